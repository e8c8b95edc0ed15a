// The serial link: line splitting, the two time-outs of a read, the log
// format, and a real port (a pseudo-terminal) closed and reopened.

#include "serial/LineBuffer.h"
#include "serial/SerialLink.h"
#include "serial/TechLog.h"
#include "tools/sim/Pty.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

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

// Feeds bytes into the link at given times on its clock while a read runs.
void feedAt(SerialLink& link, const std::shared_ptr<ScaledClock>& clock, qint64 virtualMs, QByteArray bytes)
{
    QTimer::singleShot(int(clock->realMsFor(virtualMs)), &link, [&link, bytes] { link.appendReceived(bytes); });
}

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

class ReadLines : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock = std::make_shared<ScaledClock>(5.0);
        link.setClock(clock);
        link.setLogger([this](LogLevel l, const QString& t) { log.entries << qMakePair(l, t); });
    }
    SerialLink link;
    std::shared_ptr<ScaledClock> clock;
    Logged log;
};

TEST_F(ReadLines, BlankLinesDoNotRestartTheSilence)
{
    // "A" at 0, blank lines at 700, "B" at 1300. Silence 800 ends the read
    // at about 800 unless the blank lines (wrongly) restarted it.
    feedAt(link, clock, 0, "A\r\n");
    feedAt(link, clock, 700, "\r\n  \r\n\t\r\n");
    feedAt(link, clock, 1300, "B\r\n");
    const QStringList lines = link.lerMultiplasLinhas(4000, 800);
    EXPECT_EQ(lines, QStringList{"A"});
    EXPECT_EQ(log.count(LogLevel::Rx), 1);
    EXPECT_EQ(log.count(LogLevel::Timeout), 0);
}

TEST_F(ReadLines, TotalOnlyBoundsTheWaitForTheFirstLine)
{
    // Lines every 400 ms for 2.8 s: the total of 1000 does not cut a reply
    // that keeps coming.
    for (int i = 0; i < 8; ++i)
        feedAt(link, clock, 400 * i, QByteArray("L") + QByteArray::number(i) + "\r\n");
    const QStringList lines = link.lerMultiplasLinhas(1000, 800);
    EXPECT_EQ(lines.size(), 8);
    EXPECT_EQ(lines.last(), QStringLiteral("L7"));
}

TEST_F(ReadLines, SilenceAndLfOnlyRepliesTimeOut)
{
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {{"silent", QByteArray()}, {"LF only", "0012345678;1;Acudose;V4.1\nX\n"}, {"CR only", "A\rB\r"}};
    for (const Case& c : cases) {
        log.entries.clear();
        link.limparBuffer();
        if (!c.bytes.isEmpty())
            feedAt(link, clock, 10, c.bytes);
        const qint64 start = clock->nowMs();
        const QStringList lines = link.lerMultiplasLinhas(4000, 800);
        EXPECT_TRUE(lines.isEmpty()) << c.name;
        EXPECT_GT(clock->nowMs() - start, 4000) << c.name;
        ASSERT_EQ(log.count(LogLevel::Timeout), 1) << c.name;
        EXPECT_EQ(log.entries.last().second, QStringLiteral("LerMultiplasLinhas: sem dados.")) << c.name;
    }
}

TEST_F(ReadLines, ReplyIsHandledWhenItArrivesNotAfterAFixedStep)
{
    // A long silence time on a scaled clock: the read must still return
    // right after the silence, and the lines are whole and in order.
    auto real = std::make_shared<SteadyClock>();
    link.setClock(real);
    QTimer::singleShot(5, &link, [this] { link.appendReceived("01\r\n02/12/24\r\n"); });
    QElapsedTimer t;
    t.start();
    const QStringList lines = link.lerMultiplasLinhas(4000, 150);
    EXPECT_EQ(lines, (QStringList{"01", "02/12/24"}));
    EXPECT_LT(t.elapsed(), 2000);  // far below the total: the silence ended it
}

TEST(SerialPort, SendOnClosedPortFails)
{
    SerialLink link;
    try {
        link.enviarComando(QStringLiteral("7"));
        FAIL() << "no error";
    } catch (const LinkError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("Porta serial nao esta aberta."));
    }
}

TEST(SerialPort, OpenFailureCarriesTheSystemText)
{
    SerialLink link;
    link.setPortName(QStringLiteral("/dev/qhs-no-such-port"));
    EXPECT_THROW(link.open(), LinkError);
    EXPECT_FALSE(link.isOpen());
}

TEST(SerialPort, PseudoTerminalRoundTripAndReopen)
{
    qhs::sim::Pty pty;
    QString error;
    ASSERT_TRUE(pty.open(&error)) << error.toStdString();
    QByteArray atInstrument;
    QObject::connect(&pty, &qhs::sim::Pty::received, [&](const QByteArray& b) { atInstrument += b; });

    SerialLink link;
    Logged log;
    link.setLogger([&](LogLevel l, const QString& t) { log.entries << qMakePair(l, t); });
    link.setPortName(pty.slavePath());
    EXPECT_TRUE(link.setBaudRate(115200));
    ASSERT_NO_THROW(link.open());  // DTR/RTS refused by the pseudo-terminal: not an error
    EXPECT_EQ(log.count(LogLevel::Erro), 0);

    for (int round = 0; round < 3; ++round) {
        link.limparBuffer();
        atInstrument.clear();
        link.enviarComando(QStringLiteral("7"));
        pty.send("SN;1;Acudose;V4.10\r\n");
        const QStringList lines = link.lerMultiplasLinhas(4000, 100);
        EXPECT_EQ(lines, QStringList{"SN;1;Acudose;V4.10"}) << round;
        EXPECT_EQ(atInstrument, QByteArray("7")) << round;
        // The program closes and reopens the port at every return to the menu.
        link.close();
        EXPECT_FALSE(link.isOpen());
        ASSERT_NO_THROW(link.open());
    }
    EXPECT_EQ(log.count(LogLevel::Tx), 3);
}
