// What the program says to the dosimeter and how it reads the answers,
// without a port: rule choice, listings, completeness, commands.

#include "noise/DosProtocol.h"
#include "tests/serial/FakeLink.h"

#include <gtest/gtest.h>
#include <memory>

using namespace qhs::noise;

// Each firmware text goes through dosFirmwareVersion, and that number goes to definirRegra along
// with the model. The rows show that a Mini model name wins over any firmware, so V9.0 is still
// Mini. Otherwise 4.0 and up gives Fw4 and anything below gives Classic. For example, "4.10.2"
// reads as 4.1 and so gives Fw4. "3,5b" reads as 3.5 and gives Classic. Text with no number reads
// as 0.0 and gives Classic.
TEST(DosRuleChoice, ModelThenFirmwareVersion)
{
    struct Case {
        const char* model;
        const char* firmware;
        double version;
        DosRule rule;
    } cases[] = {
        {"Acudose Mini", "V1.20", 1.2, DosRule::Mini},
        {"acudose mini", "V9.0", 9.0, DosRule::Mini},  // any letter case, whatever the firmware
        {"Acudose", "V4.10", 4.1, DosRule::Fw4},
        {"Acudose", "4", 4.0, DosRule::Fw4},
        {"Acudose", "4.0", 4.0, DosRule::Fw4},
        {"Acudose", "3.99", 3.99, DosRule::Classic},
        {"Acudose", "3,5b", 3.5, DosRule::Classic},
        {"Acudose", "4.10.2", 4.1, DosRule::Fw4},  // not "no version"
        {"", "", 0.0, DosRule::Classic},
        {"Acudose", "sem versao", 0.0, DosRule::Classic},
    };
    for (const Case& c : cases) {
        const double v = dosFirmwareVersion(QString::fromUtf8(c.firmware));
        EXPECT_DOUBLE_EQ(v, c.version) << c.firmware;
        // The Mini check inside definirRegra ignores letter case, unlike ehModeloMini at the end
        // of this file.
        EXPECT_EQ(definirRegra(QString::fromUtf8(c.model), v), c.rule) << c.model << " " << c.firmware;
    }
    // The labels are compared letter for letter, so any change to the text shown to the user
    // breaks these checks.
    EXPECT_EQ(ruleText(DosRule::Mini), QStringLiteral("ACUMINI (lista e baixa em fluxo)"));
    EXPECT_EQ(ruleText(DosRule::Fw4), QStringLiteral("ACUDOSE FW>=4 (lista antiga + baixa em fluxo)"));
    EXPECT_EQ(ruleText(DosRule::Classic), QStringLiteral("ACUDOSE ANTIGO (OK por pacote)"));
}

TEST(DosIdentification, FieldsAndMissingOnes)
{
    // The text is split on ";": the serial number comes from field 0, the model from field 2 and
    // the firmware from field 3. Field 1 and every field after 3 are ignored.
    const DosIdentification full = parseIdentification(QStringLiteral("0012345678;x;Acudose;V4.10;extra;more"));
    EXPECT_EQ(full.numSerie, QStringLiteral("0012345678"));
    EXPECT_EQ(full.modelo, QStringLiteral("Acudose"));
    EXPECT_EQ(full.firmware, QStringLiteral("V4.10"));
    // With only two fields, the missing model and firmware come back empty rather than as an
    // error, so callers must treat an empty value as unknown.
    const DosIdentification shortOne = parseIdentification(QStringLiteral("0012345678;x"));
    EXPECT_EQ(shortOne.numSerie, QStringLiteral("0012345678"));
    EXPECT_TRUE(shortOne.modelo.isEmpty());
    EXPECT_TRUE(shortOne.firmware.isEmpty());
}

// The reply alternates number lines and date lines. A number line gives a row only when its
// trimmed text passes the one-to-ninety-eight check, and the line after it becomes the date. Here
// 00, 99, 123, 7 (followed by x) and +1 all give no row, while " 98 " is trimmed to 98.
TEST(DosListing, ClassicNumbersOneToNinetyEight)
{
    const QStringList reply{"00", "01/01/24", "01", "02/12/24 08:00", "99", "03/12/24", "123", "04/12/24",
                            " 98 ", "05/12/24", "7", "x", "+1", "06/12/24", "42"};
    const QVector<DosListEntry> rows = parseListingClassic(reply);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], (DosListEntry{"01", "02/12/24 08:00", ""}));
    EXPECT_EQ(rows[1], (DosListEntry{"98", "05/12/24", ""}));
    EXPECT_EQ(rows[2], (DosListEntry{"42", "", ""}));  // a number on the last line: empty date
}

// A Mini line is split at the first ";" into the number and the rest. The rest is split at a blank
// into the time and then the date. Blank lines, a line with an empty number, and both "FIM;2" and
// "FIMX" give no row.
TEST(DosListing, MiniLines)
{
    const QStringList reply{"QZR0001;08:00:00 02/12/24", "  ", "QZR0002;03/12/24", ";08:00:00 01/01/24",
                            "QZR0003", "FIM;2", "FIMX"};
    const QVector<DosListEntry> rows = parseListingMini(reply);
    ASSERT_EQ(rows.size(), 3);
    // In the line the time comes before the blank, but the entry stores the date second and the
    // time third.
    EXPECT_EQ(rows[0], (DosListEntry{"QZR0001", "02/12/24", "08:00:00"}));
    EXPECT_EQ(rows[1], (DosListEntry{"QZR0002", "03/12/24", ""}));  // no blank: all goes to the date
    EXPECT_EQ(rows[2], (DosListEntry{"QZR0003", "", ""}));         // no ";": the whole line is the number
}

// validarArquivo returns an empty optional when the lines are accepted, and otherwise the reason.
// The line count is checked before the line contents: header plus "FIM" fails as incomplete, even
// though "FIM" is no adjustment line. The last line must be FIM or start with V*. A first line
// like "L*;1;2", or one with no ";", is not taken as the header. CR, LF and leading blanks are
// trimmed before any check.
TEST(DosCompleteness, ClassicAndFw4Downloads)
{
    const QString header = QStringLiteral("02/12/24;08:00:00;Jose;1;Prod;GHE;28800");
    const QString adj = QStringLiteral("94.0;02/12/24;07:55:00;1");
    struct Case {
        QStringList lines;
        const char* reason;  // nullptr: accepted
    } cases[] = {
        {{header, adj, "L*;1", "V*;94.1;02/12/24;16:05:00"}, nullptr},
        {{header, adj, "FIM"}, nullptr},
        {{header, "FIM"}, "arquivo incompleto: cabecalho, ajuste ou final ausente"},
        {{header, adj, "L*;1"}, "arquivo incompleto: marcador final V* nao recebido"},
        {{"L*;1;2", adj, "V*;94"}, "primeira linha nao corresponde ao cabecalho da avaliacao"},
        {{"cabecalho sem separador", adj, "V*;94"}, "primeira linha nao corresponde ao cabecalho da avaliacao"},
        {{header, "94.0", "V*;94"}, "segunda linha nao corresponde aos dados de ajuste"},
        {{header + "\r", adj + "\n", "  V*;94.1\r\n"}, nullptr},
    };
    for (const Case& c : cases) {
        const auto r = validarArquivo(c.lines);
        // gtest only evaluates the streamed message when the check fails, so r-> is reached only
        // when r holds a reason.
        if (c.reason)
            EXPECT_EQ(r.value_or(QString()), QString::fromUtf8(c.reason)) << c.lines.join('|').toStdString();
        else
            EXPECT_FALSE(r) << c.lines.join('|').toStdString() << " -> " << r->toStdString();
    }
}

// For Mini, the last line must be FIM. A first line with no ";" is refused, and so is
// "H;80.1;81.2", so having a separator alone does not make a header.
TEST(DosCompleteness, MiniNeedsItsEndLine)
{
    EXPECT_FALSE(aceitarDownload(DosRule::Mini, {"0001;60;28800", "E;1;08:00:00 02/12/24", "FIM"}));
    EXPECT_EQ(aceitarDownload(DosRule::Mini, {"0001;60;28800"}).value_or(QString()),
              QStringLiteral("arquivo incompleto: marcador final FIM nao recebido"));
    EXPECT_EQ(aceitarDownload(DosRule::Mini, {"0?01?60?28800", "FIM"}).value_or(QString()),
              QStringLiteral("primeira linha nao corresponde ao cabecalho da avaliacao"));
    EXPECT_EQ(aceitarDownload(DosRule::Mini, {"H;80.1;81.2", "FIM"}).value_or(QString()),
              QStringLiteral("primeira linha nao corresponde ao cabecalho da avaliacao"));
    // An empty list is reported before any check that depends on the rule.
    EXPECT_EQ(aceitarDownload(DosRule::Fw4, {}).value_or(QString()), QStringLiteral("nenhum dado recebido"));
    // Classic gets the same reason text that validarArquivo gives for a two-line file.
    EXPECT_EQ(aceitarDownload(DosRule::Classic, {"a;b", "FIM"}).value_or(QString()),
              QStringLiteral("arquivo incompleto: cabecalho, ajuste ou final ausente"));
}

// The third argument of isEndLine differs between calls (1, 3, 9), and the header-like texts at 1
// and 3 must not count as an end.
TEST(DosEndOfStream, HeaderTextNeverEndsIt)
{
    // A worker named "Total" in the header or adjustment line must not cut the stream.
    EXPECT_FALSE(isEndLine(DosRule::Fw4, QStringLiteral("02/12/24;08:00:00;Total Ltda;1;Prod"), 1));
    // For Fw4, an L* line is a data line and never ends the stream.
    EXPECT_FALSE(isEndLine(DosRule::Fw4, QStringLiteral("L*;02/12/24;08:01:00;1.0"), 3));
    EXPECT_TRUE(isEndLine(DosRule::Fw4, QStringLiteral("Total: 123 registros"), 9));
    EXPECT_TRUE(isEndLine(DosRule::Fw4, QStringLiteral("V*;94.1;02/12/24;16:05:00"), 9));
    // The Mini FIM end line is matched after its blanks are trimmed.
    EXPECT_TRUE(isEndLine(DosRule::Mini, QStringLiteral(" FIM "), 9));
    // The acknowledged download knows no "Total" line.
    EXPECT_FALSE(isEndLine(DosRule::Classic, QStringLiteral("Total: 123 registros"), 9));
    EXPECT_TRUE(isEndLine(DosRule::Classic, QStringLiteral("V*;94.1"), 9));
}

TEST(DosCommands, DownloadRequests)
{
    // The stream request is "4" followed by the listing number, sent in one write.
    EXPECT_EQ(streamRequest(QStringLiteral("QZR0001")), QStringLiteral("4QZR0001"));
    // The acknowledged request is split into separate writes, one character each. A one-character
    // number sends no digit: "7" gives only 4, +, +.
    EXPECT_EQ(ackRequestWrites(QStringLiteral("07")), (QStringList{"4", "0", "7", "+", "+"}));
    EXPECT_EQ(ackRequestWrites(QStringLiteral("7")), (QStringList{"4", "+", "+"}));
}

// Classic and Fw4 trim the number, check that it is 0 to 99, and build "3" + the number as two
// digits + "++". So 7 gives 307++, " 12 " gives 312++ and 0 gives 300++. Mini removes "QZR" in any
// letter case and the blanks, then sends "b" + what is left. An empty remainder gives the
// invalid-number error.
TEST(DosCommands, Delete)
{
    struct Case {
        DosRule rule;
        const char* numero;
        const char* command;
        const char* error;
    } cases[] = {
        {DosRule::Classic, "7", "307++", nullptr},
        {DosRule::Fw4, " 12 ", "312++", nullptr},
        {DosRule::Classic, "0", "300++", nullptr},
        {DosRule::Classic, "100", nullptr, "O número da avaliação deve estar entre 0 e 99."},
        {DosRule::Classic, "-1", nullptr, "O número da avaliação deve estar entre 0 e 99."},
        {DosRule::Classic, "7a", nullptr, "O número da avaliação selecionada é inválido."},
        {DosRule::Mini, "QZR0012", "b0012", nullptr},
        {DosRule::Mini, "qzr 5", "b5", nullptr},
        {DosRule::Mini, "0003", "b0003", nullptr},
        {DosRule::Mini, "QZR ", nullptr, "O número da avaliação selecionada é inválido."},
    };
    for (const Case& c : cases) {
        const DeleteCommand d = deleteCommand(c.rule, QString::fromUtf8(c.numero));
        // When a case sets no value, the field is compared with a null QString, so the command and
        // the error must never both be set.
        EXPECT_EQ(d.command, c.command ? QString::fromUtf8(c.command) : QString()) << c.numero;
        EXPECT_EQ(d.error, c.error ? QString::fromUtf8(c.error) : QString()) << c.numero;
    }
}

// --- The download attempt as a state machine, on scripted bytes and a clock
// moved by hand (no port, no event loop) ---------------------------------

namespace {

// Builds a DosRecepcao for one rule and listing number and starts it on the FakeLink runner. Every
// line passed to the line event is collected in shown, and the completion callback sets ended and
// keeps the Status. Tests then move time with advanceTo and feed bytes with reply.
struct Attempt {
    explicit Attempt(DosRule rule, const QString& numero = QStringLiteral("01"))
    {
        DosReceiveEvents ev;
        // Both callbacks capture this, so an Attempt must stay where it was built and never be
        // moved.
        ev.line = [this](const QString& l) { shown << l; };
        ex = std::make_unique<DosRecepcao>(rule, numero, ev);
        EXPECT_TRUE(link.runner.run(*ex, [this](const qhs::Status& s) {
            ended = true;
            outcome = s;
        }));
    }
    qhs::test::FakeLink link;
    std::unique_ptr<DosRecepcao> ex;
    QStringList shown;
    bool ended = false;
    qhs::Status outcome;
};

}  // namespace

TEST(DosAttemptMachine, MenuAndRequestArePausedWritesThenTheStreamEndsAtItsEndLine)
{
    Attempt a(DosRule::Fw4);
    EXPECT_EQ(a.link.written, QByteArray("+"));  // menu: "+" then 90 ms
    a.link.reply("lixo do menu\r\n");             // held, then dropped by the menu's clearing
    // At 89 ms the second "+" is not yet due, because the 90 ms pause starts at the first write.
    a.link.advanceTo(89);
    EXPECT_EQ(a.link.written, QByteArray("+"));
    a.link.advanceTo(90);
    EXPECT_EQ(a.link.written, QByteArray("++"));  // then 400 ms and the port reopened
    // The reopen comes at 490 = 90 + 400, not a millisecond earlier.
    a.link.advanceTo(489);
    EXPECT_EQ(a.link.reopens, 0);
    a.link.advanceTo(490);
    EXPECT_EQ(a.link.reopens, 1);
    EXPECT_EQ(a.link.written, QByteArray("++401"));  // the request at once, then 300 ms
    a.link.advanceTo(600);
    a.link.reply("02/12/24;08:00:00;Emp");            // arrives during the pause: kept
    a.link.advanceTo(790);
    a.link.reply("resa;1\r\n0;1;2\r\nL*;1\r\nV*;94");  // a reply split across reads
    EXPECT_FALSE(a.ended);
    // The partial "V*;94" did not end the attempt; only the "\r\n" that completes the line does.
    a.link.reply(".1\r\n");
    ASSERT_TRUE(a.ended);
    EXPECT_TRUE(a.outcome.isOk());
    // The header sent in two reads comes back as one line: "Emp" + "resa;1".
    EXPECT_EQ(a.ex->lines(), (QStringList{"02/12/24;08:00:00;Empresa;1", "0;1;2", "L*;1", "V*;94.1"}));
    EXPECT_EQ(a.shown, a.ex->lines());
    EXPECT_EQ(a.link.written, QByteArray("++401"));  // streamed: nothing acknowledged
    // After the end, link.wake is expected back at -1.
    EXPECT_EQ(a.link.wake, -1);
}

TEST(DosAttemptMachine, AcknowledgedEveryNonBlankLineBeforeTheNext)
{
    Attempt a(DosRule::Classic, QStringLiteral("07"));
    a.link.advanceTo(490);
    // "4", "0", "7", "+", "+", each followed by 90 ms.
    EXPECT_EQ(a.link.written, QByteArray("++4"));
    // The writes fall at 490, 580, 670, 760 and 850, so the second "+" is written exactly at 490 +
    // 4·90.
    a.link.advanceTo(490 + 4 * 90);
    EXPECT_EQ(a.link.written, QByteArray("++407++"));
    // The test waits to 940, the pause after the last "+", before feeding data.
    a.link.advanceTo(490 + 5 * 90);
    a.link.reply("H;1\r\n\r\nA;2\r\n");
    EXPECT_EQ(a.link.written, QByteArray("++407++OKOK"));  // the blank line is not answered
    a.link.reply("V*;1\r\n");
    ASSERT_TRUE(a.ended);
    EXPECT_EQ(a.link.written.count("OK"), 3);  // the end line too
    EXPECT_EQ(a.ex->lines().size(), 3);
}

// Each rule has a silence limit, a total limit and the receiver name that appears in its log text.
// Classic gets the longer limits of the two sets.
TEST(DosAttemptMachine, SilenceAndTotalLimitsFollowTheModel)
{
    struct Case {
        DosRule rule;
        qint64 silence, total;
        const char* receiver;
    } cases[] = {{DosRule::Mini, 4000, 180000, "StreamDownload"},
                 {DosRule::Fw4, 4000, 180000, "StreamDownload"},
                 {DosRule::Classic, 8000, 300000, "StreamDownloadAntigo"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.rule));
        // A line, then silence: ends after more than the silence, no time-out logged.
        {
            Attempt a(c.rule);
            // 2000 ms is past the slowest request: for Classic, 490 + 5·90 = 940.
            a.link.advanceTo(2000);  // menu and request are over
            const qint64 at = a.link.now;
            a.link.reply("H;1\r\n");
            // Ending takes strictly more than the silence: at at + silence the attempt is still
            // running, and at one millisecond later it has ended.
            a.link.advanceTo(at + c.silence);
            EXPECT_FALSE(a.ended);
            a.link.advanceTo(at + c.silence + 1);
            ASSERT_TRUE(a.ended);
            EXPECT_EQ(a.ex->lines(), QStringList{"H;1"});
            EXPECT_EQ(a.link.count(qhs::serial::LogLevel::Timeout), 0);
        }
        // Nothing at all: ends after more than the total, logged as TIMEOUT.
        {
            Attempt a(c.rule);
            a.link.advanceTo(2000);
            a.link.advanceTo(a.link.now + c.silence * 3);
            EXPECT_FALSE(a.ended);  // silence alone never ends an empty download
            // 1000000 ms is well past both totals, 180000 and 300000.
            a.link.advanceTo(1000000);
            ASSERT_TRUE(a.ended);
            EXPECT_TRUE(a.ex->lines().isEmpty());
            EXPECT_TRUE(a.link.logged(QString::fromLatin1(c.receiver) + QStringLiteral(": tempo total esgotado.")));
        }
    }
}

TEST(DosAttemptMachine, AbortEndsAtOnceWithoutTheRequest)
{
    Attempt a(DosRule::Fw4);
    // At 100 ms both menu "+" writes (at 0 and 90) are done, and the 400 ms pause is running.
    a.link.advanceTo(100);  // in the menu's pauses
    a.link.runner.abort();
    ASSERT_TRUE(a.ended);
    EXPECT_EQ(a.outcome.message(), QStringLiteral("cancelado pelo usuario"));
    EXPECT_TRUE(a.link.logged(QStringLiteral("Download cancelado pelo usuario.")));
    // Going far past 490 shows that neither the reopen step nor the request step ever runs after
    // the abort.
    a.link.advanceTo(5000);
    EXPECT_EQ(a.link.written, QByteArray("++"));  // no request after the abort
}

TEST(DosAttemptMachine, FailedWritesAreLoggedAndGiveNoLines)
{
    Attempt a(DosRule::Classic);
    a.link.advanceTo(490 + 5 * 90);
    // The first line is acknowledged normally while writes still work.
    a.link.reply("H;1\r\n");
    a.link.failWrites = true;  // the acknowledgement of the next line fails
    a.link.reply("A;2\r\n");
    ASSERT_TRUE(a.ended);
    // H;1 was received, yet a failed attempt gives back no lines at all.
    EXPECT_TRUE(a.ex->lines().isEmpty());
    EXPECT_TRUE(a.link.logged(QStringLiteral("StreamDownloadAntigo: falha de escrita")));
}

TEST(DosModelTable, OneRowPerRuleAndTheStoredMini)
{
    // Fw4 uses the Classic line format but its own listing and transfer, so format and rule are
    // separate fields of the table.
    EXPECT_EQ(dosModel(DosRule::Mini).format, DosFormat::Mini);
    EXPECT_EQ(dosModel(DosRule::Fw4).format, DosFormat::Classic);
    EXPECT_EQ(QString::fromLatin1(dosModel(DosRule::Mini).listCommand), QStringLiteral("5"));
    EXPECT_EQ(QString::fromLatin1(dosModel(DosRule::Classic).listCommand), QStringLiteral("1"));
    EXPECT_EQ(dosModel(DosRule::Classic).transfer, DosTransfer::Acknowledged);
    // Mini is the only rule with three channels here; Fw4 has two.
    EXPECT_EQ(dosModel(DosRule::Mini).channels, 3);
    EXPECT_EQ(dosModel(DosRule::Fw4).channels, 2);
    // A stored evaluation is a Mini only by the exact model text.
    EXPECT_TRUE(ehModeloMini(QStringLiteral("Acudose Mini")));
    // Unlike definirRegra, which ignored letter case, upper case text is not a Mini here.
    EXPECT_FALSE(ehModeloMini(QStringLiteral("ACUDOSE MINI")));
    EXPECT_FALSE(ehModeloMini(QStringLiteral("Acudose")));
    EXPECT_FALSE(ehModeloMini(QString()));
}
