// The command line against the simulated meter run as a separate process, as
// a user or a script would: "sim tremora" on one side, "vib list / download /
// show" on the other.

#include "TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

using namespace qhs::test;

namespace {

struct CliRun {
    int code = -1;
    QString out, err;
};

CliRun cli(const QStringList& args)
{
    QProcess p;
    p.start(simulatorProgram(), args);
    CliRun r;
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.code = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// The simulator as a child: its first output line is the port path.
class SimProcess {
public:
    explicit SimProcess(const QStringList& args)
    {
        m_p.start(simulatorProgram(), QStringList{"sim", "tremora"} + args);
        if (m_p.waitForStarted(5000) && m_p.waitForReadyRead(5000)) {
            while (!m_p.canReadLine() && m_p.waitForReadyRead(2000)) {
            }
            port = QString::fromUtf8(m_p.readLine()).trimmed();
        }
    }
    ~SimProcess()
    {
        m_p.closeWriteChannel();  // standard input closed: the simulator ends
        if (!m_p.waitForFinished(5000))
            m_p.kill();
        m_p.waitForFinished();
    }
    QString port;

private:
    QProcess m_p;
};

}  // namespace

TEST(VibCli, ListDownloadAllAndShowAgainstTheSimulator)
{
    ScratchDir dir;
    const QString db = dir.file(QStringLiteral("vib.db"));
    SimProcess sim({"--dialect", "v3", "--evaluations", "2", "--samples", "3"});
    ASSERT_TRUE(sim.port.startsWith(QStringLiteral("/dev/"))) << sim.port.toStdString();

    const CliRun list = cli({"--db", db, "vib", "list", "--port", sim.port});
    ASSERT_EQ(list.code, 0) << list.err.toStdString();
    EXPECT_EQ(list.out, QStringLiteral("1;11/03/24;08:10:00\n2;12/03/24;08:20:00\n"));
    EXPECT_TRUE(list.err.contains(QStringLiteral("Regra=V3")));

    const CliRun down = cli({"--db", db, "vib", "download", "--port", sim.port, "--all"});
    ASSERT_EQ(down.code, 0) << down.err.toStdString();
    EXPECT_EQ(down.out, QStringLiteral("1 ok 1\n2 ok 2\n"));
    EXPECT_EQ(QDir(dir.file(QStringLiteral("TXT-Vib"))).entryList(QDir::Files).size(), 2);

    const CliRun show = cli({"--db", db, "vib", "show", "2"});
    ASSERT_EQ(show.code, 0) << show.err.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(show.out.toUtf8()).object();
    ASSERT_TRUE(o.contains(QStringLiteral("tb_vib_cab")));
    EXPECT_EQ(o.value(QStringLiteral("tb_vib_cab")).toObject().value(QStringLiteral("ID")).toInt(), 2);
    EXPECT_EQ(o.value(QStringLiteral("tb_vib_cab")).toObject().value(QStringLiteral("NumSerie")).toString(),
              QStringLiteral("TR-0042"));
    EXPECT_TRUE(o.value(QStringLiteral("tb_vib_res")).isNull());  // not calculated yet
    EXPECT_TRUE(o.value(QStringLiteral("componentes")).isArray());

    const CliRun missing = cli({"--db", db, "vib", "show", "99"});
    EXPECT_EQ(missing.code, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("Avaliação 99 não encontrada.")));
}

TEST(VibCli, FailedDownloadPrintsTheReasonAndExitsOne)
{
    ScratchDir dir;
    const QString db = dir.file(QStringLiteral("vib.db"));
    SimProcess sim({"--dialect", "legacy", "--evaluations", "1", "--samples", "3", "--fault", "no-fim"});
    ASSERT_FALSE(sim.port.isEmpty());
    const CliRun down = cli({"--db", db, "vib", "download", "--port", sim.port, "001"});
    EXPECT_EQ(down.code, 1);
    EXPECT_TRUE(down.out.startsWith(QStringLiteral("001 failed Download LEGADO incompleto"))) << down.out.toStdString();

    const CliRun show = cli({"--db", db, "vib", "show", "1"});
    EXPECT_EQ(show.code, 1);  // nothing was stored
}
