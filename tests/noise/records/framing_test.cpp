// Download framing helpers: end lines, record lines, text-copy kind, file
// name parts, firmware version, clock texts.

#include "records_test_util.h"

#include "noise/DosRecords.h"

using namespace qhs::noise;

TEST(DosFraming, EndLines)
{
    struct Case {
        const char* line;
        int lineNumber;
        DosFormat format;
        DosTransfer transfer;
        bool end;
    };
    const auto C = DosFormat::Classic;
    const auto M = DosFormat::Mini;
    const auto S = DosTransfer::Streamed;
    const auto A = DosTransfer::Acknowledged;
    const Case cases[] = {
        {"FIM", 5, M, S, true},
        {"  FIM  ", 5, C, A, true},
        {"FIM;", 5, C, A, false},
        {"V*;94.2;25/12/24;16:05:00", 9, C, S, true},
        {"V*;94.2;25/12/24;16:05:00", 9, C, A, true},
        {"Total de registros: 120", 9, C, S, true},
        {"Registros: 120 Total", 9, M, S, true},
        {"Total de registros: 120", 9, C, A, false},  // acknowledged downloads end only at V* / FIM
        // A header (or the classic adjustment line) holding "Total" in a text
        // field does not end the stream.
        {"25/12/24;08:00:00;Ana;1;Manutencao Total;G1;480;1;85;3;80;1;1;85;5;80;2;2;10/01/24", 1, C, S, false},
        {"94.0;24/12/24;07:55:00;Total", 2, C, S, false},
        {"QZR01;60;28800;Total;85", 1, M, S, false},
        // Record lines never end a stream even when they contain the word.
        {"L*;Total", 5, C, S, false},
        {"H;Total", 5, M, S, false},
        {"total", 5, M, S, false},  // the marker is case-sensitive
        {"L*;25/12/24;08:01:00;0.01", 5, C, S, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isDosEndLine(QString::fromLatin1(c.line), c.lineNumber, c.format, c.transfer), c.end) << c.line;
}

// A classic record line needs a '*' or '#' after its letter ("E;1" is not one), while a Mini
// record line is one letter followed by ';'. A text counts as classic when it contains "L*" or
// "R#" anywhere; anything else, including empty text, is Mini.
TEST(DosFraming, RecordLinesAndTextCopyKind)
{
    EXPECT_TRUE(isDosRecordLine(u"E*;1", DosFormat::Classic));
    EXPECT_TRUE(isDosRecordLine(u"R#;1", DosFormat::Classic));
    EXPECT_FALSE(isDosRecordLine(u"E;1", DosFormat::Classic));
    EXPECT_TRUE(isDosRecordLine(u"F;1", DosFormat::Mini));
    EXPECT_FALSE(isDosRecordLine(u"FIM", DosFormat::Mini));
    EXPECT_FALSE(isDosRecordLine(u"", DosFormat::Mini));

    EXPECT_EQ(dosFormatOfText(u"a\r\nL*;1\r\n"), DosFormat::Classic);
    EXPECT_EQ(dosFormatOfText(u"a\r\nx R# y"), DosFormat::Classic);
    EXPECT_EQ(dosFormatOfText(u"QZR01;60\r\nE;1;08:00:00 25/12/24\r\nH;1\r\n"), DosFormat::Mini);
    EXPECT_EQ(dosFormatOfText(u""), DosFormat::Mini);
}

// Every character that is not an ASCII letter, digit or underscore becomes '_': "../../etc" turns
// its six dots and slashes into six underscores. The result is cut to 40 characters.
TEST(DosFraming, SafeFileNamePart)
{
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"0012345678", "0012345678"},
        {"QZR01", "QZR01"},
        {"../../etc", "______etc"},
        {"07_incompleto_t1", "07_incompleto_t1"},
        {"a b:c\\d/e", "a_b_c_d_e"},
        {"", ""},
        {"1234567890123456789012345678901234567890XYZ", "1234567890123456789012345678901234567890"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(safeFileNamePart(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
    // Non-ASCII letters such as 'ã' are replaced too.
    EXPECT_EQ(safeFileNamePart(QStringLiteral("São")), QStringLiteral("S_o"));
}

// The first number in the text is read, with '.' or ',' as the decimal point and one fractional
// part only. So "4.1.2" gives 4.1, "FW 10.2" gives 10.2, a trailing "4." gives 4.0, and text
// without digits gives 0.
TEST(DosFraming, FirmwareVersion)
{
    struct Case {
        const char* text;
        double version;
    };
    const Case cases[] = {{"V4.10", 4.1}, {"3,5b", 3.5}, {"4.1.2", 4.1}, {"4", 4.0},    {"4.0", 4.0},
                          {"3.99", 3.99}, {"", 0.0},     {"abc", 0.0},   {"FW 10.2", 10.2}, {"4.", 4.0}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(dosFirmwareVersion(QString::fromLatin1(c.text)), c.version) << c.text;
}

// Hours do not wrap at 24: 360000 s is 100:00:00. Minutes are converted by ×60, so 75 gives
// 01:15:00.
TEST(DosFraming, ClockTexts)
{
    EXPECT_EQ(dosSecondsToClock(28800), QStringLiteral("08:00:00"));
    EXPECT_EQ(dosSecondsToClock(360000), QStringLiteral("100:00:00"));
    EXPECT_EQ(dosSecondsToClock(3661), QStringLiteral("01:01:01"));
    EXPECT_EQ(dosSecondsToClock(0), QStringLiteral("00:00:00"));
    EXPECT_EQ(dosMinutesToClock(480), QStringLiteral("08:00:00"));
    EXPECT_EQ(dosMinutesToClock(75), QStringLiteral("01:15:00"));
}
