// qhs-cli db init / db maintain / db build-reference.

#include "DataTestUtil.h"
#include "TestSupport.h"
#include "data/Schema.h"

#include <QProcess>
#include <gtest/gtest.h>

using qhs::test::ScratchDir;
using qhs::test::TestDb;

namespace {

struct CliRun {
    int exitCode = -1;
    QString out, err;
};

CliRun cli(const QStringList& args)
{
    QProcess p;
    p.start(qhs::test::simulatorProgram(), args);
    CliRun r;
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

}  // namespace

TEST(CliDb, InitCreatesThenFindsTheDatabaseCurrent)
{
    ScratchDir dir;
    const QString db = dir.file(QStringLiteral("novo/w.db"));
    CliRun r = cli({QStringLiteral("--db"), db, QStringLiteral("db"), QStringLiteral("init")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    EXPECT_TRUE(lines.contains(QStringLiteral("Tabela criada: tb_dos_perfil")));
    EXPECT_EQ(lines.filter(QStringLiteral("Tabela criada: ")).size(), qhs::data::schemaTables().size());

    r = cli({QStringLiteral("--db"), db, QStringLiteral("db"), QStringLiteral("init")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("Banco de dados já está atualizado"))) << r.out.toStdString();
}

TEST(CliDb, InitOnAnEarlierLayoutListsTheAddedColumns)
{
    ScratchDir dir;
    const QString db = dir.file(QStringLiteral("w.db"));
    {
        TestDb t(db);
        t.runScript(qhs::test::fixture(QStringLiteral("data/earlier_layout.sql")));
    }
    const CliRun r = cli({QStringLiteral("--db"), db, QStringLiteral("db"), QStringLiteral("init")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Coluna adicionada: tb_dos_lei.ATIVO\n")));
    EXPECT_FALSE(r.out.contains(QStringLiteral("Tabela criada: tb_dos_lei\n")));
}

TEST(CliDb, MaintainRunsAListOrReportsTheError)
{
    ScratchDir dir;
    const QString db = dir.file(QStringLiteral("w.db"));
    const QString up1 = dir.file(QStringLiteral("Up1.db"));

    CliRun r = cli({QStringLiteral("--db"), db, QStringLiteral("db"), QStringLiteral("maintain"), QStringLiteral("acudose")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.endsWith(QStringLiteral("Processo executado.\n"))) << r.out.toStdString();

    // No reference database at the given path: error on stderr, non-zero exit.
    r = cli({QStringLiteral("--db"), db, QStringLiteral("db"), QStringLiteral("maintain"), QStringLiteral("calorva"),
             QStringLiteral("--ref"), up1});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.err.contains(QStringLiteral("não encontrado"))) << r.err.toStdString();
    EXPECT_FALSE(r.out.contains(QStringLiteral("Processo executado.")));

    // The build's own command makes the reference database; then the list runs.
    r = cli({QStringLiteral("db"), QStringLiteral("build-reference"), QStringLiteral("--sql"),
             qhs::test::sourceDir() + QStringLiteral("/src/data/reference/up1.sql"), QStringLiteral("--out"), up1});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    r = cli({QStringLiteral("--db"), db, QStringLiteral("db"), QStringLiteral("maintain"), QStringLiteral("calorva"),
             QStringLiteral("--ref"), up1});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Tabela tb_norma substituída: 5 linha(s).")));
    {
        TestDb t(db);
        EXPECT_EQ(t.count(QStringLiteral("tb_norma")), 5);
    }

    r = cli({QStringLiteral("--db"), db, QStringLiteral("db"), QStringLiteral("maintain"), QStringLiteral("outro")});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral("calorva|acudose|tremora")));
}

TEST(CliDb, BuildReferenceRefusesABrokenScript)
{
    ScratchDir dir;
    const QString sql = dir.file(QStringLiteral("bad.sql"));
    QFile f(sql);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("CREATE TABLE a (x INTEGER);\nINSERT INTO nao_existe VALUES (1);\n");
    f.close();
    const QString out = dir.file(QStringLiteral("Up1.db"));
    const CliRun r = cli({QStringLiteral("db"), QStringLiteral("build-reference"), QStringLiteral("--sql"), sql,
                          QStringLiteral("--out"), out});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("nao_existe"))) << r.err.toStdString();
    // No half-built reference is left behind.
    EXPECT_FALSE(QFile::exists(out));
}
