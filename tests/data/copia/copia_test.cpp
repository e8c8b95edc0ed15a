// qhs-cli db copy: a file with a dosimetry and a vibration evaluation moved to
// the server and back keeps every row and key; a destination with data is
// refused and left as it was; the server's next new row gets a new key.

#include "TestEngine.h"
#include "TestSupport.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "platform/RowCursor.h"

#include <QProcess>
#include <QSqlQuery>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

struct Saida {
    int status = -1;
    QString out, err;
};

// qhs-cli as a script runs it, with the database arguments as given (no test mapping).
Saida rodar(const QStringList& args)
{
    QProcess p;
    p.start(qhs::test::simulatorProgram(), args);
    Saida s;
    if (!p.waitForFinished(120000))
        return s;
    s.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    s.out = QString::fromUtf8(p.readAllStandardOutput());
    s.err = QString::fromUtf8(p.readAllStandardError());
    return s;
}

// Every row of every registry table, in key (or stored) order, as text.
QMap<QString, QStringList> conteudo(const QString& local)
{
    QMap<QString, QStringList> r;
    const QString con = QUuid::createUuid().toString(QUuid::Id128);
    {
        qhs::Result<QSqlDatabase> db = qhs::data::openDatabase(local, con);
        if (!db) {
            ADD_FAILURE() << db.message().toStdString();
            return r;
        }
        for (const qhs::data::TableDef& t : qhs::data::schemaTables()) {
            const QString ordem = t.key() ? t.key()->name : t.columnNames().join(QStringLiteral(", "));
            qhs::db::RowCursor c(*db, QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                          .arg(t.columnNames().join(QStringLiteral(", ")), t.name, ordem));
            QStringList linhas;
            while (c.next()) {
                QStringList v;
                for (int i = 0; i < c.columnCount(); ++i)
                    v << (c.isNull(i) ? QStringLiteral("<null>") : c.value(i).toString());
                linhas << v.join(u'|');
            }
            EXPECT_TRUE(c.error().isEmpty()) << t.name.toStdString() << ": " << c.error().toStdString();
            r[t.name.toLower()] = linhas;
        }
        db->close();
    }
    QSqlDatabase::removeDatabase(con);
    return r;
}

TEST(DbCopia, FileToServerAndBackKeepsEveryRowAndRefusesADestinationWithData)
{
    if (!qhs::test::testandoPostgres())
        GTEST_SKIP() << "a cópia precisa de um servidor PostgreSQL de teste (QHS_TEST_PG)";
    qhs::test::ScratchDir dir;
    const QString a = dir.file("a.db"), volta = dir.file("volta.db");
    const Saida dos = rodar({"--db", a, "dos", "import-txt", qhs::test::fixture("noise/calc/mini_small.txt"),
                             "--serial", "0012345678"});
    ASSERT_EQ(0, dos.status) << dos.err.toStdString();
    const Saida vib = rodar({"--db", a, "vib", "import-txt",
                             qhs::test::sourceDir() + "/tests/fixtures/vibration/legado_ab.txt"});
    ASSERT_EQ(0, vib.status) << vib.err.toStdString();
    const QMap<QString, QStringList> original = conteudo(a);
    ASSERT_EQ(1, original.value("tb_dos_cab").size());
    ASSERT_EQ(1, original.value("tb_vib_cab").size());
    ASSERT_FALSE(original.value("tb_dos_lei").isEmpty());

    const QString servidor = qhs::test::localDoBanco(dir.file("servidor.db"));
    const Saida ida = rodar({"db", "copy", "--from", a, "--to", servidor});
    ASSERT_EQ(0, ida.status) << ida.err.toStdString();
    EXPECT_TRUE(ida.out.contains("tb_dos_cab: 1 linhas\n")) << ida.out.toStdString();
    EXPECT_TRUE(ida.out.contains(QStringLiteral("tb_dos_lei: %1 linhas\n").arg(original.value("tb_dos_lei").size())));
    EXPECT_TRUE(ida.out.contains("tb_vib_cab: 1 linhas\n"));
    EXPECT_EQ(qsizetype(qhs::data::schemaTables().size()), ida.out.count('\n'));
    const QMap<QString, QStringList> noServidor = conteudo(servidor);
    for (auto it = original.cbegin(); it != original.cend(); ++it)
        EXPECT_EQ(it.value(), noServidor.value(it.key())) << it.key().toStdString();

    const Saida deVolta = rodar({"db", "copy", "--from", servidor, "--to", volta});
    ASSERT_EQ(0, deVolta.status) << deVolta.err.toStdString();
    EXPECT_EQ(original, conteudo(volta));

    // A destination that already holds an evaluation: refused, nothing written.
    const Saida recusa = rodar({"db", "copy", "--from", a, "--to", servidor});
    EXPECT_EQ(1, recusa.status);
    EXPECT_TRUE(recusa.out.isEmpty());
    EXPECT_TRUE(recusa.err.contains("já tem dados")) << recusa.err.toStdString();
    EXPECT_EQ(noServidor, conteudo(servidor));

    // The same figures recalculated from the file and from the server.
    const QList<QStringList> calculos{{"dos", "recalc", "1"}, {"dos", "show", "1"}, {"vib", "show", "1"}};
    for (const QStringList& c : calculos) {
        SCOPED_TRACE(c.join(' ').toStdString());
        const Saida noArquivo = rodar(QStringList{"--db", a} + c);
        const Saida naRede = rodar(QStringList{"--db", servidor} + c);
        ASSERT_EQ(0, noArquivo.status) << noArquivo.err.toStdString();
        ASSERT_EQ(0, naRede.status) << naRede.err.toStdString();
        if (c[1] == "show")
            EXPECT_FALSE(noArquivo.out.trimmed().isEmpty());
        EXPECT_EQ(noArquivo.out, naRede.out);
    }

    // The server's key generators moved past the copied keys.
    const Saida outra = rodar({"--db", servidor, "dos", "import-txt", qhs::test::fixture("noise/calc/mini_small.txt"),
                               "--serial", "0099999999"});
    ASSERT_EQ(0, outra.status) << outra.err.toStdString();
    const QMap<QString, QStringList> depois = conteudo(servidor);
    ASSERT_EQ(2, depois.value("tb_dos_cab").size());
    EXPECT_TRUE(depois.value("tb_dos_cab")[1].startsWith("2|")) << depois.value("tb_dos_cab")[1].toStdString();
}

}  // namespace
