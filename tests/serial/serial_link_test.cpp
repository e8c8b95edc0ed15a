// The serial link: line splitting, exchanges fed by scripted bytes on a clock
// moved by hand (split replies, the two time-outs of a reply, abort, refusal,
// write and port failures, timer pauses), the log format, and a real port (a
// pseudo-terminal) closed and reopened.

#include "serial/Exchanges.h"
#include "serial/LineBuffer.h"
#include "serial/SerialLink.h"
#include "serial/TechLog.h"
#include "tests/serial/FakeLink.h"
#include "tools/sim/Pty.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <memory>

using namespace qhs::serial;

namespace {

struct Logged {
    QList<QPair<LogLevel, QString>> entries;
    int count(LogLevel l) const
    {
        int n = 0;
        for (const auto& e : entries)
            n += e.first == l;
        return n;
    }
};

}  // namespace

TEST(LineBuffer, SplitsOnlyAtCrLf)
{
    LineBuffer b;
    b.append("A\rB\nC\r");
    EXPECT_FALSE(b.hasLine());
    b.append("\n\r\nD");
    auto first = b.takeLine();
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, QByteArray("A\rB\nC"));  // a lone CR or LF stays inside the line
    auto blank = b.takeLine();
    ASSERT_TRUE(blank);
    EXPECT_TRUE(blank->isEmpty());
    EXPECT_FALSE(b.takeLine());
    EXPECT_EQ(b.contents(), QByteArray("D"));
    b.append("\r");
    EXPECT_FALSE(b.takeLine());  // CR at the end may still get its LF
    b.append("\n");
    EXPECT_EQ(b.takeLine().value_or("?"), QByteArray("D"));
}

TEST(LineBuffer, LongStreamKeepsOrder)
{
    LineBuffer b;
    QByteArray all;
    for (int i = 0; i < 20000; ++i)
        all += "L*;" + QByteArray::number(i) + "\r\n";
    // Arrives in awkward pieces, splitting CR from LF.
    for (qsizetype at = 0; at < all.size(); at += 7)
        b.append(all.mid(at, 7));
    for (int i = 0; i < 20000; ++i) {
        auto l = b.takeLine();
        ASSERT_TRUE(l) << i;
        ASSERT_EQ(*l, "L*;" + QByteArray::number(i));
    }
    EXPECT_EQ(b.size(), 0);
}

TEST(TechLog, LineFormatAndLevels)
{
    const QDateTime t(QDate(2026, 3, 4), QTime(9, 5, 7));
    EXPECT_EQ(formatLogLine(t, LogLevel::Info, QStringLiteral("Desconectado.")),
              QStringLiteral("[04/03/2026 09:05:07] [INFO] Desconectado."));
    const QStringList expected{"INFO", "AVISO", "ERRO", "SUCESSO", "TX", "RX", "TIMEOUT", "PARSER", "BANCO"};
    const LogLevel levels[] = {LogLevel::Info, LogLevel::Aviso, LogLevel::Erro, LogLevel::Sucesso, LogLevel::Tx,
                               LogLevel::Rx, LogLevel::Timeout, LogLevel::Parser, LogLevel::Banco};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(levelText(levels[i]), expected[i]);
    EXPECT_EQ(formatLogLine(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)), LogLevel::Rx, "a\r\nb"),
              QStringLiteral("[31/12/2026 23:59:59] [RX] a\r\nb"));
    EXPECT_EQ(trimCtl(QStringLiteral("\x01 \t ab c\x1a\r\n")), QStringLiteral("ab c"));
}

// A command and its multi-line reply, driven by scripted bytes on a clock
// moved by hand: no port, no event loop.
class ReadLines : public ::testing::Test {
protected:
    // Starts "7" with total 4000 and silence 800 at time 0.
    void start(qint64 total = 4000, qint64 silence = 800)
    {
        ex = std::make_unique<CommandReply>(QStringLiteral("7"), total, silence);
        ASSERT_TRUE(link.runner.run(*ex, [this](const qhs::Status& s) {
            ended = true;
            outcome = s;
        }));
    }
    qhs::test::FakeLink link;
    std::unique_ptr<CommandReply> ex;
    bool ended = false;
    qhs::Status outcome;
};

TEST_F(ReadLines, ReplySplitAcrossReadsIsOneLine)
{
    start();
    EXPECT_EQ(link.written, QByteArray("7"));
    EXPECT_TRUE(link.logged(QStringLiteral("7")));  // TX
    link.advanceTo(100);
    link.reply("0012345678;1;Acu");
    link.advanceTo(300);
    link.reply("dose;V4.10\r");  // CR and LF in different reads
    link.advanceTo(350);
    link.reply("\n");
    EXPECT_FALSE(ended);
    link.advanceTo(350 + 800);  // exactly the silence: not more than it yet
    EXPECT_FALSE(ended);
    link.advanceTo(350 + 801);
    ASSERT_TRUE(ended);
    EXPECT_TRUE(outcome.isOk());
    EXPECT_EQ(ex->lines(), QStringList{"0012345678;1;Acudose;V4.10"});
    EXPECT_EQ(link.count(LogLevel::Rx), 1);
    EXPECT_FALSE(link.runner.busy());
}

TEST_F(ReadLines, BlankLinesDoNotRestartTheSilence)
{
    // "A" at 0, blank lines at 700, "B" at 1300: the silence of 800 ends
    // the reply at 801 unless the blank lines (wrongly) restarted it.
    start();
    link.reply("A\r\n");
    link.advanceTo(700);
    link.reply("\r\n  \r\n\t\r\n");
    link.advanceTo(801);
    ASSERT_TRUE(ended);
    link.reply("B\r\n");  // too late: stays in the buffer
    EXPECT_EQ(ex->lines(), QStringList{"A"});
    EXPECT_EQ(link.count(LogLevel::Rx), 1);
    EXPECT_EQ(link.count(LogLevel::Timeout), 0);
}

TEST_F(ReadLines, TotalOnlyBoundsTheWaitForTheFirstLine)
{
    // Lines every 400 ms for 2.8 s: the total of 1000 does not cut a reply
    // that keeps coming.
    start(1000, 800);
    for (int i = 0; i < 8; ++i) {
        link.advanceTo(400 * i);
        link.reply(QByteArray("L") + QByteArray::number(i) + "\r\n");
    }
    EXPECT_FALSE(ended);
    link.advanceTo(2800 + 801);
    ASSERT_TRUE(ended);
    EXPECT_EQ(ex->lines().size(), 8);
    EXPECT_EQ(ex->lines().last(), QStringLiteral("L7"));
}

TEST_F(ReadLines, SilenceAndLfOnlyRepliesTimeOut)
{
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {{"silent", QByteArray()}, {"LF only", "0012345678;1;Acudose;V4.1\nX\n"}, {"CR only", "A\rB\r"}};
    for (const Case& c : cases) {
        link.entries.clear();
        link.runner.buffer().clear();
        link.now = 0;
        ended = false;
        start();
        link.advanceTo(10);
        link.reply(c.bytes);
        link.advanceTo(4000);
        EXPECT_FALSE(ended) << c.name;  // not more than the total yet
        link.advanceTo(4001);
        ASSERT_TRUE(ended) << c.name;
        EXPECT_EQ(outcome.severity(), qhs::Severity::Warning) << c.name;
        EXPECT_TRUE(ex->lines().isEmpty()) << c.name;
        ASSERT_EQ(link.count(LogLevel::Timeout), 1) << c.name;
        EXPECT_EQ(link.entries.last().second, QStringLiteral("LerMultiplasLinhas: sem dados.")) << c.name;
    }
}

TEST_F(ReadLines, AbortEndsAtOnceAndFreesTheLink)
{
    start();
    link.reply("A\r\n");
    link.runner.abort();
    ASSERT_TRUE(ended);
    EXPECT_EQ(outcome.severity(), qhs::Severity::Warning);
    EXPECT_EQ(outcome.message(), QStringLiteral("cancelado pelo usuario"));
    EXPECT_EQ(link.wake, -1);  // no timer left behind
    // Free again: the next exchange starts.
    ended = false;
    start();
    EXPECT_FALSE(ended);
    EXPECT_EQ(link.written, QByteArray("77"));
}

TEST_F(ReadLines, SecondExchangeIsRefusedWhileOneRuns)
{
    start();
    CommandReply other(QStringLiteral("1"), 8000, 1500);
    bool otherEnded = false;
    const qhs::Status refused = link.runner.run(other, [&](const qhs::Status&) { otherEnded = true; });
    EXPECT_EQ(refused.severity(), qhs::Severity::Warning);
    EXPECT_FALSE(otherEnded);
    EXPECT_EQ(link.written, QByteArray("7"));  // "1" never went out
}

TEST_F(ReadLines, FailedWriteAndPortFailureEndWithAnError)
{
    link.failWrites = true;
    start();
    ASSERT_TRUE(ended);  // the command could not be sent
    EXPECT_EQ(outcome.severity(), qhs::Severity::Error);
    EXPECT_EQ(outcome.message(), QStringLiteral("falha de escrita"));
    EXPECT_EQ(link.count(LogLevel::Tx), 0);

    link.failWrites = false;
    ended = false;
    start();
    link.runner.fail(qhs::Status::error(QStringLiteral("Erro na porta serial: removida")));
    ASSERT_TRUE(ended);
    EXPECT_EQ(outcome.message(), QStringLiteral("Erro na porta serial: removida"));
}

TEST(Script, PausesAreTimerStatesAndRawBytesGoOut)
{
    // A modem-like guard: 1 s of silence, "+++", 1 s, then "ATZ\r".
    qhs::test::FakeLink link;
    Script s;
    s.pause(1000).raw("+++").pause(1000).send(QStringLiteral("ATZ\r"));
    ScriptExchange ex(std::move(s));
    bool ended = false;
    ASSERT_TRUE(link.runner.run(ex, [&](const qhs::Status& st) { ended = st.isOk(); }));
    EXPECT_TRUE(link.written.isEmpty());
    link.reply("OK\r");  // held while the script runs
    link.advanceTo(999);
    EXPECT_TRUE(link.written.isEmpty());
    link.advanceTo(1000);
    EXPECT_EQ(link.written, QByteArray("+++"));
    link.advanceTo(1999);
    EXPECT_FALSE(ended);
    link.advanceTo(2000);
    EXPECT_EQ(link.written, QByteArray("+++ATZ\r"));
    EXPECT_TRUE(ended);
    EXPECT_EQ(link.count(LogLevel::Tx), 1);  // only the text step is logged
    EXPECT_EQ(link.runner.buffer().contents(), QByteArray("OK\r"));
}

TEST(SerialPort, SendOnClosedPortFails)
{
    SerialLink link;
    const qhs::Status s = link.enviarComando(QStringLiteral("7"));
    EXPECT_EQ(s.severity(), qhs::Severity::Error);
    EXPECT_EQ(s.message(), QStringLiteral("Porta serial nao esta aberta."));
}

TEST(SerialPort, OpenFailureCarriesTheSystemText)
{
    SerialLink link;
    link.setPortName(QStringLiteral("/dev/qhs-no-such-port"));
    const qhs::Status s = link.open();
    EXPECT_EQ(s.severity(), qhs::Severity::Error);
    EXPECT_FALSE(s.message().isEmpty());
    EXPECT_FALSE(link.isOpen());
}

TEST(SerialPort, PseudoTerminalRoundTripAndReopen)
{
    qhs::sim::Pty pty;
    QString error;
    ASSERT_TRUE(pty.open(&error)) << error.toStdString();
    QByteArray atInstrument;
    QObject::connect(&pty, &qhs::sim::Pty::received, [&](const QByteArray& b) {
        atInstrument += b;
        if (b.contains('7'))
            pty.send("SN;1;Acudose;V4.10\r\n");
    });

    SerialLink link;
    Logged log;
    link.setLogger([&](LogLevel l, const QString& t) { log.entries << qMakePair(l, t); });
    link.setPortName(pty.slavePath());
    EXPECT_TRUE(link.setBaudRate(115200));
    ASSERT_TRUE(link.open());  // DTR/RTS refused by the pseudo-terminal: not an error
    EXPECT_EQ(log.count(LogLevel::Erro), 0);

    for (int round = 0; round < 3; ++round) {
        link.limparBuffer();
        atInstrument.clear();
        CommandReply ex(QStringLiteral("7"), 4000, 100);
        EXPECT_TRUE(link.runToEnd(ex)) << round;
        EXPECT_EQ(ex.lines(), QStringList{"SN;1;Acudose;V4.10"}) << round;
        EXPECT_EQ(atInstrument, QByteArray("7")) << round;
        EXPECT_FALSE(link.busy());
        // The program closes and reopens the port at every return to the menu.
        link.close();
        EXPECT_FALSE(link.isOpen());
        ASSERT_TRUE(link.open());
    }
    EXPECT_EQ(log.count(LogLevel::Tx), 3);
}

TEST(SerialPort, ScaledClockRunsLongLimitsFast)
{
    // A 4 s total on a clock 1000 times faster: the real timer waits about
    // 4 ms, and the time-out is still judged on the link's clock.
    auto clock = std::make_shared<ScaledClock>(1000.0);
    SerialLink link;
    link.setClock(clock);
    Logged log;
    link.setLogger([&](LogLevel l, const QString& t) { log.entries << qMakePair(l, t); });
    link.appendReceived("\r\n");  // a blank line: no reply
    CommandReply ex(QStringLiteral("7"), 4000, 800);
    const qint64 start = clock->nowMs();
    const qhs::Status s = link.runToEnd(ex);  // the port is closed: sending fails at once
    EXPECT_EQ(s.message(), QStringLiteral("Porta serial nao esta aberta."));
    ScriptExchange pause(Script().pause(4000));
    EXPECT_TRUE(link.runToEnd(pause));
    EXPECT_GE(clock->nowMs() - start, 4000);
}
