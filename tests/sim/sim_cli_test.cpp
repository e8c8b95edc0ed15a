// How long `qhs-cli sim acudose` serves: a script's background job (standard
// input at /dev/null) must keep serving until killed; a parent holding a pipe
// ends it by closing the pipe.

#include "TestSupport.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Reads the simulator's first output line, its port path; if no whole line is buffered yet it
// waits once, up to ten seconds, before reading.
QString firstLine(QProcess& p)
{
    if (!p.canReadLine())
        p.waitForReadyRead(10000);
    return QString::fromLocal8Bit(p.readLine()).trimmed();
}

TEST(SimCli, BackgroundJobWithoutStandardInputKeepsServing)
{
    QProcess p;
    // The null device gives end-of-file at once, as a script's background job sees it; that alone
    // must not stop the simulator.
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(qhs::test::simulatorProgram(), {QStringLiteral("sim"), QStringLiteral("acudose")});
    ASSERT_TRUE(p.waitForStarted());
    const QString port = firstLine(p);
    ASSERT_TRUE(port.startsWith(QStringLiteral("/dev/"))) << port.toStdString();
    // Still running after 1.5 seconds counts as serving; finishing within that time fails the
    // test.
    EXPECT_FALSE(p.waitForFinished(1500)) << "the simulator ended on its own";
    EXPECT_TRUE(QFile::exists(port));
    p.terminate();
    EXPECT_TRUE(p.waitForFinished(5000));
}

TEST(SimCli, ClosingAHeldPipeEndsIt)
{
    QProcess p;
    p.start(qhs::test::simulatorProgram(), {QStringLiteral("sim"), QStringLiteral("acudose")});
    ASSERT_TRUE(p.waitForStarted());
    ASSERT_TRUE(firstLine(p).startsWith(QStringLiteral("/dev/")));
    EXPECT_FALSE(p.waitForFinished(500));
    // Closing the pipe is how a parent ends the simulator; it must then exit within five seconds
    // with code 0.
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(5000));
    EXPECT_EQ(p.exitCode(), 0);
}

TEST(SimCli, UntilKilledIgnoresAClosedPipe)
{
    QProcess p;
    p.start(qhs::test::simulatorProgram(),
            {QStringLiteral("sim"), QStringLiteral("acudose"), QStringLiteral("--until-killed")});
    ASSERT_TRUE(p.waitForStarted());
    ASSERT_TRUE(firstLine(p).startsWith(QStringLiteral("/dev/")));
    // With --until-killed the closed pipe is ignored, so only terminate ends the process.
    p.closeWriteChannel();
    EXPECT_FALSE(p.waitForFinished(1500));
    p.terminate();
    EXPECT_TRUE(p.waitForFinished(5000));
}

}  // namespace
