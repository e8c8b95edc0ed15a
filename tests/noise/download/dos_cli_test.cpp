// The command line against the simulator run as a separate process, as a
// user or a script would: "sim acudose" on one side, "dos list / download /
// delete" on the other.

#include "CliProcess.h"
#include "TestDatabase.h"
#include "TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace qhs::test;

namespace {

// Every CLI run gets a 20 second limit, so a hung exchange fails the test instead of blocking the
// suite.
CliRun cliRun(const QStringList& args)
{
    return runCli(args, 20000);
}

}  // namespace

TEST(DosCli, ReplayedCopyDownloadedAndDeleted)
{
    ScratchDir dir;
    const QString rxLog = dir.file("rx.bin");
    // The same committed copy is passed twice, so the simulator lists two identical evaluations,
    // 01 and 02. --rx-log records every byte the simulator receives, for the checks at the end.
    SimProcess sim(QStringLiteral("acudose"), {"--rule", "classic", "--from-txt", fixture("noise/download/classic_total_no_nome.txt"),
                    "--from-txt", fixture("noise/download/classic_total_no_nome.txt"), "--rx-log", rxLog});
    ASSERT_TRUE(sim.port.startsWith("/dev/")) << sim.port.toStdString();

    const CliRun list = cliRun({"dos", "list", "--port", sim.port});
    ASSERT_EQ(list.code, 0) << list.err.toStdString();
    EXPECT_EQ(list.out, QStringLiteral("01;01/01/24 08:00;\n02;01/01/24 08:00;\n"));

    const QString db = dir.file("Database/ibugttalvern.db");
    // Only 02 is downloaded. The output line gives the number, the result and the stored ID, which
    // is 1 in the fresh database.
    const CliRun dl = cliRun({"--db", db, "dos", "download", "--port", sim.port, "02"});
    ASSERT_EQ(dl.code, 0) << dl.err.toStdString();
    EXPECT_EQ(dl.out, QStringLiteral("02 ok 1\n"));
    EXPECT_TRUE(dl.err.contains(QStringLiteral("] [TX] 7")));
    EXPECT_TRUE(dl.err.contains(QStringLiteral("] [RX] V*;94.1;02/12/24;08:10:00")));
    EXPECT_TRUE(dl.err.contains(QStringLiteral("] [SUCESSO] Avaliacao 02 importada (ID 1).")));

    // This delete passes no --db and only talks to the instrument. The following list shows that
    // only 02 remains.
    const CliRun del = cliRun({"dos", "delete", "--port", sim.port, "1"});
    ASSERT_EQ(del.code, 0) << del.err.toStdString();
    const CliRun after = cliRun({"dos", "list", "--port", sim.port});
    EXPECT_EQ(after.out, QStringLiteral("02;01/01/24 08:00;\n"));

    QFile rx(rxLog);
    ASSERT_TRUE(rx.open(QIODevice::ReadOnly));
    const QByteArray bytes = rx.readAll();
    // The download request for 02 is followed by eleven OKs, one for each line received, since the
    // classic rule acknowledges every line.
    EXPECT_TRUE(bytes.contains("++402++" + QByteArray("OK").repeated(11))) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("7++301++"));  // identify, back to the menu, delete 1 as "01"
}

TEST(DosCli, FailedDownloadsExitOneWithTheirReason)
{
    ScratchDir dir;
    // garble=1 corrupts the first line of each evaluation, so both downloads fail the header check
    // and the exit code is 1.
    SimProcess sim(QStringLiteral("acudose"), {"--rule", "fw4", "--evaluations", "2", "--readings", "3", "--fault", "garble=1"});
    ASSERT_TRUE(sim.port.startsWith("/dev/"));
    const CliRun dl = cliRun({"--db", dir.file("t.db"), "dos", "download", "--port", sim.port, "--all"});
    EXPECT_EQ(dl.code, 1);
    EXPECT_EQ(dl.out, QStringLiteral("01 failed primeira linha nao corresponde ao cabecalho da avaliacao\n"
                                     "02 failed primeira linha nao corresponde ao cabecalho da avaliacao\n"));
    // The database was opened and laid out, and holds nothing of the failed downloads.
    if (!testandoPostgres())
        EXPECT_TRUE(QFile::exists(dir.file("t.db")));
    {
        // The same path is opened under a separate connection name. The inner block ends the
        // QSqlDatabase and the query before removeDatabase, so Qt can drop the connection with
        // nothing still using it.
        QSqlDatabase db = novoBanco(dir.file("t.db"), QStringLiteral("dos-cli-falhas"));
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("select count(*) from tb_dos_cab")) && q.next());
        EXPECT_EQ(q.value(0).toInt(), 0);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("dos-cli-falhas"));
}

TEST(DosCli, BadArguments)
{
    // Exit code 2 marks a usage error that is caught before any port is used; exit code 1 marks a
    // runtime failure, here a port that cannot be opened.
    EXPECT_EQ(cliRun({"dos", "download", "--port", "/dev/null"}).code, 2);  // neither --all nor numbers
    EXPECT_EQ(cliRun({"dos", "list"}).code, 2);
    EXPECT_EQ(cliRun({"sim", "acudose", "--fault", "meteoro"}).code, 2);
    EXPECT_EQ(cliRun({"dos", "list", "--port", "/dev/qhs-no-such-port"}).code, 1);
}
