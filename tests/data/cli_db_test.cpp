// qhs-cli db init / db maintain / db build-reference, and what every command
// shares: the global options, "help", and a clean standard error.

#include "DataTestUtil.h"
#include "CliProcess.h"
#include "TestSupport.h"
#include "TestEngine.h"
#include "data/Schema.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using qhs::test::CliRun;
using qhs::test::runCli;
using qhs::test::ScratchDir;
using qhs::test::TestDb;

namespace {

// Wraps runCli with 20000 as its limit and the system environment by default; the standard-error
// tests pass a trimmed environment in its place.
CliRun cli(const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    return runCli(args, 20000, env);
}

}  // namespace

// The first init creates every table of schemaTables, printing one "Tabela criada: " line for
// each. A second init on the same path must then find nothing to do.
TEST(CliDb, InitCreatesThenFindsTheDatabaseCurrent)
{
    ScratchDir dir;
    const QString db = dir.file(QStringLiteral("novo/w.db"));
    // The TestDb is a temporary, so it is destroyed at the end of this statement and its
    // connection is closed before qhs-cli opens the same database.
    TestDb(db).esvaziar();  // on the server: a database without tables, as a new file is
    CliRun r = cli({QStringLiteral("--db"), db, QStringLiteral("db"), QStringLiteral("init")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    EXPECT_TRUE(lines.contains(QStringLiteral("Tabela criada: tb_dos_perfil")));
    // The count must equal schemaTables().size() exactly, so a table that is skipped or created
    // twice shows up as a mismatch.
    EXPECT_EQ(lines.filter(QStringLiteral("Tabela criada: ")).size(), qhs::data::schemaTables().size());

    // Same arguments again: this time the output must begin with the up-to-date message rather
    // than any creation lines.
    r = cli({QStringLiteral("--db"), db, QStringLiteral("db"), QStringLiteral("init")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("Banco de dados já está atualizado"))) << r.out.toStdString();
}

// All four processes are started before any is waited on, so their inits race over the same new
// database. Three rounds give the race more chances to show. Every process must exit 0, and
// exactly one may report creating tb_empresa.
TEST(CliDb, InitsStartedTogetherOnANewFileAllSucceedAndOneCreates)
{
    // Two desktops (or scripts) opening a new database at once: each reads the
    // catalogue, finds it empty and creates the tables; the second used to fail
    // with "table tb_empresa already exists".
    for (int round = 0; round < 3; ++round) {
        ScratchDir dir;
        const QString db = dir.file(QStringLiteral("junto.db"));
        // QProcess is a QObject and cannot be copied, so the vector holds owning pointers.
        std::vector<std::unique_ptr<QProcess>> ps;
        for (int i = 0; i < 4; ++i) {
            ps.push_back(std::make_unique<QProcess>());
            ps.back()->start(qhs::test::simulatorProgram(),
                             {QStringLiteral("--db"), db, QStringLiteral("db"), QStringLiteral("init")});
        }
        int criaram = 0;
        for (auto& p : ps) {
            // A process that does not finish within 30000 ms stops the test here instead of
            // leaving the other checks to time out.
            ASSERT_TRUE(p->waitForFinished(30000));
            const QString err = QString::fromUtf8(p->readAllStandardError());
            EXPECT_EQ(p->exitCode(), 0) << err.toStdString();
            // Only the creator prints tb_empresa's line; a process that found the tables already
            // made prints none.
            if (QString::fromUtf8(p->readAllStandardOutput()).contains(QStringLiteral("Tabela criada: tb_empresa")))
                ++criaram;
        }
        EXPECT_EQ(criaram, 1) << "round " << round;
    }
}

// The earlier-layout fixture is written through a scoped TestDb, which closes its connection
// before qhs-cli runs. Init must then add the missing column without recreating the table.
TEST(CliDb, InitOnAnEarlierLayoutListsTheAddedColumns)
{
    if (qhs::test::testandoPostgres())
        GTEST_SKIP() << "earlier layouts exist only as SQLite files written by earlier versions";
    ScratchDir dir;
    const QString db = dir.file(QStringLiteral("w.db"));
    {
        TestDb t(db);
        t.runScript(qhs::test::fixture(QStringLiteral("data/earlier_layout.sql")));
    }
    const CliRun r = cli({QStringLiteral("--db"), db, QStringLiteral("db"), QStringLiteral("init")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // The trailing newline makes the match cover the whole line, so a longer table or column name
    // with this prefix does not count.
    EXPECT_TRUE(r.out.contains(QStringLiteral("Coluna adicionada: tb_dos_lei.ATIVO\n")));
    EXPECT_FALSE(r.out.contains(QStringLiteral("Tabela criada: tb_dos_lei\n")));
}

// The acudose list needs no reference database; calorva reads its tables from the file named by
// --ref. An unknown list name is a usage error with exit code 2.
TEST(CliDb, MaintainRunsAListOrReportsTheError)
{
    ScratchDir dir;
    const QString db = dir.file(QStringLiteral("w.db"));
    const QString up1 = dir.file(QStringLiteral("Up1.db"));

    CliRun r = cli({QStringLiteral("--db"), db, QStringLiteral("db"), QStringLiteral("maintain"), QStringLiteral("acudose")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.endsWith(QStringLiteral("Processo executado.\n"))) << r.out.toStdString();

    // No reference database at the given path: error on stderr, non-zero exit.
    r = cli({QStringLiteral("--db"), db, QStringLiteral("db"), QStringLiteral("maintain"), QStringLiteral("calorva"),
             QStringLiteral("--ref"), up1});
    // The calorva run fails before doing any work, so the completion line must not appear on
    // standard output.
    EXPECT_NE(r.code, 0);
    EXPECT_TRUE(r.err.contains(QStringLiteral("não encontrado"))) << r.err.toStdString();
    EXPECT_FALSE(r.out.contains(QStringLiteral("Processo executado.")));

    // The build's own command makes the reference database; then the list runs.
    r = cli({QStringLiteral("db"), QStringLiteral("build-reference"), QStringLiteral("--sql"),
             qhs::test::sourceDir() + QStringLiteral("/src/data/reference/up1.sql"), QStringLiteral("--out"), up1});
    // Builds Up1.db from the source tree's up1.sql, so the following calorva run has a reference
    // file to read.
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    r = cli({QStringLiteral("--db"), db, QStringLiteral("db"), QStringLiteral("maintain"), QStringLiteral("calorva"),
             QStringLiteral("--ref"), up1});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // The printed count and the row count checked below must agree: 5 rows are reported and 5 rows
    // are stored.
    EXPECT_TRUE(r.out.contains(QStringLiteral("Tabela tb_norma substituída: 5 linha(s).")));
    {
        TestDb t(db);
        EXPECT_EQ(t.count(QStringLiteral("tb_norma")), 5);
    }

    r = cli({QStringLiteral("--db"), db, QStringLiteral("db"), QStringLiteral("maintain"), QStringLiteral("outro")});
    // Exit code 2 marks a usage error; a command that fails while running, such as a broken
    // build-reference script, exits with 1 instead.
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral("calorva|acudose|tremora")));
}

// The script's first statement succeeds and its second fails. The test checks that the error names
// the missing table and that no output file is left behind.
TEST(CliDb, BuildReferenceRefusesABrokenScript)
{
    ScratchDir dir;
    const QString sql = dir.file(QStringLiteral("bad.sql"));
    QFile f(sql);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The successful CREATE comes before the failure, so something has already been written when
    // the error occurs; this is what makes the leftover-file check meaningful.
    f.write("CREATE TABLE a (x INTEGER);\nINSERT INTO nao_existe VALUES (1);\n");
    f.close();
    const QString out = dir.file(QStringLiteral("Up1.db"));
    const CliRun r = cli({QStringLiteral("db"), QStringLiteral("build-reference"), QStringLiteral("--sql"), sql,
                          QStringLiteral("--out"), out});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("nao_existe"))) << r.err.toStdString();
    // No half-built reference is left behind.
    EXPECT_FALSE(QFile::exists(out));
}

// A machine without a desktop session has no XDG_RUNTIME_DIR; the command line
// still prints only its own words.
TEST(CliDb, NoDesktopSessionLeavesStandardErrorClean)
{
    ScratchDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without XDG_RUNTIME_DIR, any platform warning would reach standard error, which the checks
    // below require to be exactly empty.
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));  // qhs-cli chooses offscreen itself
    const QString db = dir.file(QStringLiteral("w.db"));
    // Covers both a command that opens a database and one that opens none.
    for (const QStringList& args : {QStringList{QStringLiteral("--db"), db, QStringLiteral("db"), QStringLiteral("init")},
                                    QStringList{QStringLiteral("help")}}) {
        const CliRun r = cli(args, env);
        EXPECT_EQ(r.code, 0) << args.join(u' ').toStdString();
        EXPECT_EQ(r.err, QString()) << args.join(u' ').toStdString();
        EXPECT_FALSE(r.out.isEmpty()) << args.join(u' ').toStdString();
    }
    // A refused command still says why, and only that.
    const CliRun r = cli({QStringLiteral("--db"), db, QStringLiteral("db"), QStringLiteral("maintain"),
                          QStringLiteral("outro")},
                         env);
    EXPECT_EQ(r.code, 2);
    // The whole standard error must be the usage line, with nothing printed before or after it.
    EXPECT_EQ(r.err, QStringLiteral("Uso: db maintain calorva|acudose|tremora [--ref Up1.db]\n"));
}

// "help" lists each command's usage with a description line under it.
TEST(CliDb, HelpDescribesEveryCommand)
{
    // In help, each usage line is indented by two spaces and is followed by a description indented
    // by six spaces.
    const CliRun r = cli({QStringLiteral("help")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(u'\n');
    const QStringList comandos{QStringLiteral("db build-reference --sql FILE --out FILE"),
                               QStringLiteral("db init"),
                               QStringLiteral("db maintain calorva|acudose|tremora [--ref Up1.db]"),
                               QStringLiteral("dos cut ID --first READING_ID --last READING_ID --reason TEXT"),
                               QStringLiteral("dos delete --port PATH [--baud N] NUMBER"),
                               QStringLiteral("dos download --port PATH [--baud N] (--all | NUMBER...)"),
                               QStringLiteral("dos import-txt FILE --serial DIGITS10 [--firmware TEXT]"),
                               QStringLiteral("dos list --port PATH [--baud N]"),
                               QStringLiteral("dos recalc ID [--keep-lavg]"),
                               QStringLiteral("dos report ID --pdf OUT [--profile NAME]"),
                               QStringLiteral("dos restore ID"),
                               QStringLiteral("dos show ID"),
                               QStringLiteral("dos stats ID")};
    for (const QString& c : comandos) {
        // indexOf compares whole lines, so each usage line must match exactly, including its
        // two-space indent.
        const qsizetype i = lines.indexOf(QStringLiteral("  ") + c);
        ASSERT_GE(i, 0) << c.toStdString();
        // Checked first so that lines[i + 1] is never read past the end of the list.
        ASSERT_LT(i + 1, lines.size());
        // The description: indented further, a sentence in its own line.
        EXPECT_TRUE(lines[i + 1].startsWith(QStringLiteral("      ")) && lines[i + 1].trimmed().size() > 10)
            << c.toStdString() << ": " << lines[i + 1].toStdString();
    }
    // Every command, whichever area registered it, has its description.
    const qsizetype inicio = lines.indexOf(QStringLiteral("Comandos:"));
    ASSERT_GE(inicio, 0);
    // Lines indented by two spaces but not six are treated as command lines, and each must be
    // followed by a six-space description. Other lines, such as blank ones, are skipped.
    for (qsizetype i = inicio + 1; i < lines.size(); ++i) {
        if (!lines[i].startsWith(QStringLiteral("  ")) || lines[i].startsWith(QStringLiteral("      ")))
            continue;
        EXPECT_TRUE(i + 1 < lines.size() && lines[i + 1].startsWith(QStringLiteral("      ")))
            << "no description: " << lines[i].toStdString();
    }
    // "--help" is the same list; no command at all is a usage error with it.
    EXPECT_EQ(cli({QStringLiteral("--help")}).out, r.out);
    // With no arguments at all, the help text still goes to standard output, but the exit code is
    // 2.
    const CliRun nada = cli({});
    EXPECT_EQ(nada.code, 2);
    EXPECT_EQ(nada.out, r.out);
}

// Each case is rejected during argument parsing, with exit code 2 and an exact message on standard
// error.
TEST(CliDb, UnknownWordsAreUsageErrors)
{
    ScratchDir dir;
    const QString db = dir.file(QStringLiteral("w.db"));
    struct Caso {
        QStringList args;
        // The messages are kept as UTF-8 literals and converted with fromUtf8 before comparison,
        // because some of them contain accented letters.
        const char* erro;
    } casos[] = {
        {{QStringLiteral("--depurar"), QStringLiteral("db"), QStringLiteral("init")}, "Opção desconhecida: --depurar\n"},
        {{QStringLiteral("--db"), db, QStringLiteral("db"), QStringLiteral("apagar")}, "Comando desconhecido: db apagar\n"},
        // An option the command does not know, and one without its value.
        {{QStringLiteral("--db"), db, QStringLiteral("db"), QStringLiteral("init"), QStringLiteral("--force")},
         "Uso: db init\n"},
        {{QStringLiteral("--db"), db, QStringLiteral("db"), QStringLiteral("maintain"), QStringLiteral("acudose"),
          QStringLiteral("--ref")},
         "Uso: db maintain calorva|acudose|tremora [--ref Up1.db]\n"},
    };
    for (const Caso& c : casos) {
        const CliRun r = cli(c.args);
        EXPECT_EQ(r.code, 2) << c.args.join(u' ').toStdString();
        EXPECT_EQ(r.err, QString::fromUtf8(c.erro)) << c.args.join(u' ').toStdString();
    }
    // None of the cases ever opened the database, so no file exists at its path.
    EXPECT_FALSE(QFile::exists(db));  // nothing was run
}
