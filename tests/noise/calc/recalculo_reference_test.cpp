// Reference figures of the recalculation: a committed text copy of a download
// goes in (tests/fixtures/noise/calc/<name>.txt), is stored and recalculated,
// and every column of its result row and the times of its events are compared
// with the committed reference file (tests/fixtures/noise/calc/<name>.ref).
//
// A deliberate change of the calculation writes the reference files again:
//   QHS_REGEN_REFERENCE=1 QHS_SOURCE_DIR=$PWD build/bin/test_noise_calc --gtest_filter='RecalculoReferencia.*'
// then review `git diff tests/fixtures/noise/calc` line by line before committing.

#include "CalcTestSupport.h"
#include "ReferenceFile.h"
#include "TestSupport.h"
#include "noise/DosTextCopy.h"
#include "noise/Recalculo.h"

#include <QFile>
#include <QMetaType>
#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>

using namespace qhs;
using namespace qhs::noise;
using namespace qhs::test::calc;
using qhs::test::fixture;
using qhs::test::ScratchDir;

namespace {

// One "table[row].column=value" line per stored value, by column name. Numbers
// with 12 significant digits (what a change of formula would move, not the
// last bits of a double), empty values as "NULL".
QStringList figuras(QSqlDatabase& db, const QString& tabela, qint64 idDos)
{
    QStringList out;
    int n = 0;
    for (const QVariantMap& row : linhas(db, QStringLiteral("select * from %1 where ID_DOS = ? order by ID").arg(tabela),
                                         {idDos})) {
        ++n;
        for (auto it = row.cbegin(); it != row.cend(); ++it) {
            if (it.key() == u"id" || it.key() == u"id_dos")
                continue;  // counters, not figures
            const QVariant v = qhs::db::asStored(it.value());  // dates as their stored text
            QString texto;
            if (v.isNull())
                texto = QStringLiteral("NULL");
            else if (v.metaType().id() == QMetaType::Double)
                texto = QString::number(v.toDouble(), 'g', 12);
            else
                texto = v.toString();
            out << QStringLiteral("%1[%2].%3=%4").arg(tabela).arg(n).arg(it.key(), texto);
        }
    }
    return out;
}

class RecalculoReferencia : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override { db = novoBanco(dir.file(QStringLiteral("ref.db")), QStringLiteral("recalc-ref")); }
    void TearDown() override
    {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("recalc-ref"));
    }
    ScratchDir dir;
    QSqlDatabase db;
};

}  // namespace

TEST_P(RecalculoReferencia, ResultRowMatchesTheReferenceFile)
{
    const QString nome = QString::fromLatin1(GetParam());
    const DosTextImportResult carga =
        importDosTextCopy(db, fixture(QStringLiteral("noise/calc/%1.txt").arg(nome)), QStringLiteral("0123456789"),
                          QStringLiteral("4.10"), {}, QDate(2026, 12, 13));
    ASSERT_TRUE(carga.ok()) << carga.store.message().toStdString();

    const Result<ResultadoDos> st = recalculoNovo(db, carga.store->headerId);
    ASSERT_TRUE(st.isOk()) << st.message().toStdString();

    const QStringList obtido = figuras(db, QStringLiteral("tb_dos_res"), carga.store->headerId)
                               + figuras(db, QStringLiteral("tb_dos_eve"), carga.store->headerId);
    ASSERT_FALSE(obtido.isEmpty());

    QHS_EXPECT_REFERENCE(obtido, fixture(QStringLiteral("noise/calc/%1.ref").arg(nome)));
}

INSTANTIATE_TEST_SUITE_P(TextCopies, RecalculoReferencia, ::testing::Values("classic_small", "mini_small"));
