// Reference rows of the record parsers and the storage: a committed download
// (tests/fixtures/noise/records/<name>.txt) is parsed and stored, and every
// stored value of every table it fills is compared with the committed
// reference file (tests/fixtures/noise/records/<name>.ref).
//
// A deliberate change of the parsers or the storage writes the files again:
//   QHS_REGEN_REFERENCE=1 QHS_SOURCE_DIR=$PWD build/bin/test_dos_records --gtest_filter='RegistrosReferencia.*'
// then review `git diff tests/fixtures/noise/records` line by line before committing.

#include "TestDatabase.h"
#include "ReferenceFile.h"
#include "TestSupport.h"
#include "noise/DosStore.h"
#include "platform/DbValue.h"
#include "platform/SqlDialect.h"
#include "records_test_util.h"

#include <QFile>
#include <QMetaType>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <gtest/gtest.h>

using namespace qhs;
using namespace qhs::noise;
using namespace qhs::test;

namespace {

// One "table[row].column=value" line per stored value, by column name; keys
// (ID, ID_DOS) left out; numbers with 12 significant digits; NULL spelled out.
QStringList linhasGravadas(QSqlDatabase& db, const QString& tabela, qint64 idDos)
{
    QStringList out;
    QSqlQuery q(db);
    const QString chave = tabela == u"tb_dos_cab" ? QStringLiteral("ID") : QStringLiteral("ID_DOS");
    q.prepare(QStringLiteral("select * from %1 where %2 = ? order by ID").arg(tabela, chave));
    q.addBindValue(idDos);
    if (!q.exec()) {
        ADD_FAILURE() << tabela.toStdString() << ": " << q.lastError().text().toStdString();
        return out;
    }
    int n = 0;
    while (q.next()) {
        ++n;
        const QSqlRecord r = q.record();
        for (int c = 0; c < r.count(); ++c) {
            // The registry's spelling: PostgreSQL gives the names in lower case.
            const QString coluna = qhs::db::columnSpelling(tabela, r.fieldName(c));
            if (coluna.compare(u"ID", Qt::CaseInsensitive) == 0 || coluna.compare(u"ID_DOS", Qt::CaseInsensitive) == 0)
                continue;
            // Dates as their stored text on either engine.
            const QVariant v = qhs::db::asStored(q.value(c));
            QString texto;
            if (v.isNull())
                texto = QStringLiteral("NULL");
            else if (v.metaType().id() == QMetaType::Double)
                texto = QString::number(v.toDouble(), 'g', 12);
            else
                texto = v.toString();
            out << QStringLiteral("%1[%2].%3=%4").arg(tabela).arg(n).arg(coluna, texto);
        }
    }
    return out;
}

struct Caso {
    const char* nome;
    DosFormat formato;
};

class RegistrosReferencia : public ::testing::TestWithParam<Caso> {
protected:
    void SetUp() override { db = novoBanco(dir.file(QStringLiteral("ref.db")), QStringLiteral("records-ref")); }
    void TearDown() override
    {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("records-ref"));
    }
    ScratchDir dir;
    QSqlDatabase db;
};

}  // namespace

TEST_P(RegistrosReferencia, StoredRowsMatchTheReferenceFile)
{
    const Caso c = GetParam();
    const QString nome = QString::fromLatin1(c.nome);
    const DosParseOptions opcoes = c.formato == DosFormat::Mini ? miniOptions() : classicOptions();
    const Result<DosStored> gravado =
        importDosDownload(db, recordFixture(nome + QStringLiteral(".txt")), c.formato, opcoes);
    ASSERT_TRUE(gravado.isOk()) << gravado.message().toStdString();

    QStringList obtido;
    for (const char* tabela : {"tb_dos_cab", "tb_dos_eve", "tb_dos_lei", "tb_dos_res", "tb_dos_vfi", "tb_dos_gps"})
        obtido << linhasGravadas(db, QString::fromLatin1(tabela), gravado->headerId);
    ASSERT_FALSE(obtido.isEmpty());

    QHS_EXPECT_REFERENCE(obtido, fixture(QStringLiteral("noise/records/%1.ref").arg(nome)));
}

INSTANTIATE_TEST_SUITE_P(Downloads, RegistrosReferencia,
                         ::testing::Values(Caso{"classic_small", DosFormat::Classic}, Caso{"mini_small", DosFormat::Mini}),
                         [](const auto& info) { return std::string(info.param.nome); });
