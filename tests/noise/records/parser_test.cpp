// Record parsers: classic and Mini lines -> staged rows.

#include "records_test_util.h"

#include "noise/DosRecords.h"

#include <QLocale>

using namespace qhs::noise;
using namespace qhs::test;

namespace {

// Classic header with the given journey, codes and names; the other fields fixed.
QString classicHeader(const QString& nome = QStringLiteral("Ana"), const QString& jornada = QStringLiteral("480"),
                      const QString& pt1 = QStringLiteral("1"), const QString& pf1 = QStringLiteral("1"),
                      const QString& nc1 = QStringLiteral("85.0"))
{
    // Multi-argument arg fills %1 to %5 in order: nome is field 3, jornada field 7, the response
    // and weighting codes fields 12 and 13, and NCDos1 field 9 (%5). Field 10 holds 3, read as
    // fd[0].
    return QStringLiteral("25/12/24;08:00:00;%1;M1;Dep;G1;%2;1;%5;3;80.0;%3;%4;85.0;5;80.0;2;2;10/01/24")
        .arg(nome, jornada, pt1, pf1, nc1);
}

// Classic adjustment line: last adjustment value, date, time and the adjusted flag, in that order.
const QString kAdjust = QStringLiteral("94.0;24/12/24;07:55:00;S");

// Mini header fields: InterDL is 2, NCDos1 is 5, AJData with its time is 21 and the adjustment
// value 22, the final verification is 23 and 24, the start of the evaluation is 25, the
// calibration date 26 and AnaliseFreq 27.
QString miniHeader(const QString& interDL = QStringLiteral("60"), const QString& nc1 = QStringLiteral("85.0"),
                   const QString& calibration = QStringLiteral("10/01/24"), const QString& analise = QStringLiteral("1"))
{
    return QStringLiteral("QZR01;%1;28800;0;%2;3;80.0;000;000;85.0;5;80.0;001;001;90.0;5;0.0;002;002;3.9;"
                          "07:55:00 24/12/24;94.0;16:05:00 25/12/24;94.2;08:00:00 25/12/24;%3;%4")
        .arg(interDL, nc1, calibration, analise);
}

// A Mini reading line with dose first. The accumulated-seconds field is appended only when acc is
// non-null, so the default reading has no count.
QString miniReading(const QString& dose = QStringLiteral("0.0100"), const QString& acc = QString())
{
    QString l = QStringLiteral("H;") + dose + QStringLiteral(";111.0;96.0;61.0;87.0;0.02;111;96;61;87;0.03;111;96;61;87");
    if (!acc.isNull())
        l += u';' + acc;
    return l;
}

}  // namespace

// ---------------------------------------------------------------------------
// Classic format

TEST(ClassicParser, FixtureDownloadBecomesHeaderAndDetailRows)
{
    // classic_small.txt holds a complete classic download. Codes 1 and 2 become Slow/A and Fast/C,
    // and the verification value 94.2 against the 94.0 adjustment gives a deviation of 0.2,
    // written with a comma.
    const DosStaging s = parseDosRecords(recordFixture(QStringLiteral("classic_small.txt")), DosFormat::Classic,
                                         classicOptions());
    ASSERT_TRUE(s.headerOk) << s.headerError.toStdString();
    const DosHeader& h = s.header;
    EXPECT_EQ(h.modelo, QStringLiteral("Acudose"));
    EXPECT_EQ(h.numSerie, QStringLiteral("0012345678"));
    EXPECT_EQ(h.versaoFirmware, QStringLiteral("4.10"));
    EXPECT_EQ(h.numArquivo, QStringLiteral("07"));
    EXPECT_EQ(h.analiseFreq, 1);
    EXPECT_EQ(h.data, QDate(2024, 12, 25));
    EXPECT_EQ(h.hora, QTime(8, 0, 0));
    // Text fields exactly as received: the "." of names is not a decimal point.
    EXPECT_EQ(h.nomeAvaliado, QStringLiteral("J. D'Avila"));
    EXPECT_EQ(h.matricula, QStringLiteral("M.123"));
    EXPECT_EQ(h.departamento, QStringLiteral("Manut. Total"));
    EXPECT_EQ(h.grpHomogeneo, QStringLiteral("GHE 1.2"));
    EXPECT_EQ(h.jornada, QStringLiteral("00:08:00"));  // seconds on firmware 4.10
    EXPECT_DOUBLE_EQ(h.nc[0], 85.0);
    EXPECT_DOUBLE_EQ(h.fd[1], 5.0);
    EXPECT_TRUE(dosIsNull(h.nc[2]));
    EXPECT_EQ(h.pt[0], QStringLiteral("Slow"));
    EXPECT_EQ(h.pf[0], QStringLiteral("A"));
    EXPECT_EQ(h.pt[1], QStringLiteral("Fast"));
    EXPECT_EQ(h.pf[1], QStringLiteral("C"));
    EXPECT_EQ(h.dataCalibracao, QDate(2024, 1, 10));
    EXPECT_DOUBLE_EQ(h.ajValorUltimoAjuste, 94.0);
    EXPECT_EQ(h.ajData, QDate(2024, 12, 24));
    EXPECT_EQ(h.ajHora, QTime(7, 55));
    EXPECT_EQ(h.ajAjustado, QStringLiteral("S"));

    ASSERT_EQ(s.events.size(), 4);
    EXPECT_EQ(s.events[1].status, 2);
    EXPECT_EQ(s.events[1].data, QDate(2024, 12, 25));
    EXPECT_EQ(s.events[1].hora, QTime(8, 2, 30));

    ASSERT_EQ(s.readings.size(), 3u);
    const DosReading& r = s.readings[1];
    EXPECT_EQ(r.data, QDate(2024, 12, 25));
    EXPECT_EQ(r.hora, QTime(8, 2));
    // Readings expose their columns by name through value(). Values missing from the line read
    // back as the null value tested by dosIsNull, as dos3_Dose does here.
    EXPECT_DOUBLE_EQ(r.value(u"dos1_Dose"), 0.02);
    EXPECT_DOUBLE_EQ(r.value(u"dos1_Lavg_min"), 87.0);
    EXPECT_DOUBLE_EQ(r.value(u"dos1_LEQ31_5"), 62.0);
    EXPECT_DOUBLE_EQ(r.value(u"dos1_LEQ8K"), 70.0);
    EXPECT_DOUBLE_EQ(r.value(u"dos2_Dose"), 0.04);
    EXPECT_DOUBLE_EQ(r.value(u"dos2_LEQ8K"), 60.0);
    EXPECT_TRUE(dosIsNull(r.value(u"dos3_Dose")));
    EXPECT_FALSE(r.bandas.has_value());

    ASSERT_EQ(s.results.size(), 1);
    const DosResult& res = s.results[0];
    EXPECT_EQ(res.tempoDecorrido, QStringLiteral("08:00:00"));
    EXPECT_EQ(res.tempoDecorridox, QStringLiteral("08:00:00"));
    EXPECT_EQ(res.tempoPausa, QStringLiteral("00:10:00"));
    EXPECT_DOUBLE_EQ(res.value(u"dos1_Dose"), 45.5);
    EXPECT_DOUBLE_EQ(res.value(u"dos1_Min"), 60.2);
    EXPECT_DOUBLE_EQ(res.value(u"dos1_LEQ8K"), 78.5);
    EXPECT_DOUBLE_EQ(res.value(u"dos2_NEN"), 84.0);
    // The downloaded copies, Min excepted.
    EXPECT_DOUBLE_EQ(res.value(u"dos1x_Twa"), 84.9);
    EXPECT_DOUBLE_EQ(res.value(u"dos2x_LEQ31_5"), 65.5);
    // -1 means there is no such column at all, which is why the downloaded copies never carry a
    // Min.
    EXPECT_EQ(dosResultColumnIndex(u"dos1x_Min"), -1);

    ASSERT_EQ(s.checks.size(), 1);
    EXPECT_EQ(s.checks[0].valorDB, QStringLiteral("94,2"));
    EXPECT_EQ(s.checks[0].desvioDB, QStringLiteral("0,2"));
    EXPECT_EQ(s.checks[0].hora, QTime(16, 5));
    // gtest evaluates the streamed message only when the expectation fails, so first() is reached
    // only on a non-empty log.
    EXPECT_TRUE(s.log.isEmpty()) << s.log.first().text.toStdString();
}

// Firmware with major version 1 gives the journey in minutes; any other version, including none,
// gives seconds. For example "90" on firmware "1" is 90 min, 01:30:00. A journey that is not a
// whole number is stored as received.
TEST(ClassicParser, JourneyUnitFollowsFirmware)
{
    struct Case {
        const char* firmware;
        const char* jornada;
        const char* expected;
    };
    const Case cases[] = {
        {"1.05", "480", "08:00:00"},   // firmware 1.x counts minutes
        {"1", "90", "01:30:00"},
        {"4.10", "480", "00:08:00"},   // later firmware counts seconds
        {"", "28800", "08:00:00"},
        {"10.2", "480", "00:08:00"},   // major version 10, not 1
        {"4.10", "8h", "8h"},          // not a whole number: kept as received
    };
    for (const Case& c : cases) {
        const QStringList lines{classicHeader(QStringLiteral("Ana"), QString::fromLatin1(c.jornada)), kAdjust};
        const DosStaging s = parseDosRecords(lines, DosFormat::Classic, classicOptions(QString::fromLatin1(c.firmware)));
        ASSERT_TRUE(s.headerOk);
        EXPECT_EQ(s.header.jornada, QString::fromLatin1(c.expected)) << "firmware " << c.firmware;
    }
}

// Only the codes 1, 2 and 3 are translated. Any other text, including "001", is stored unchanged
// in both the response and the weighting field.
TEST(ClassicParser, WeightingAndResponseCodes)
{
    struct Case {
        const char* code;
        const char* response;
        const char* weighting;
    };
    const Case cases[] = {{"1", "Slow", "A"}, {"2", "Fast", "C"}, {"3", "Impulse", "Z"}, {"4", "4", "4"},
                          {"001", "001", "001"}};
    for (const Case& c : cases) {
        const QString code = QString::fromLatin1(c.code);
        const QStringList lines{classicHeader(QStringLiteral("Ana"), QStringLiteral("480"), code, code), kAdjust};
        const DosStaging s = parseDosRecords(lines, DosFormat::Classic, classicOptions());
        EXPECT_EQ(s.header.pt[0], QString::fromLatin1(c.response)) << c.code;
        EXPECT_EQ(s.header.pf[0], QString::fromLatin1(c.weighting)) << c.code;
    }
}

// Each bad adjustment field is cleared and logged once in the parser log, naming the field as
// received after trimming. A comma is not accepted as a decimal point here, so " 94,0 " is
// refused.
TEST(ClassicParser, AdjustmentLineProblemsAreLoggedAndCleared)
{
    struct Case {
        const char* line;
        const char* message;
    };
    const Case cases[] = {
        {"9x4;24/12/24;07:55:00;S", "Ajuste: valor invalido (\"9x4\") ignorado."},
        {"94.0;31/02/24;07:55:00;S", "Ajuste: data invalida (\"31/02/24\") ignorada."},
        {"94.0;24/12/24;25:61:00;S", "Ajuste: hora invalida (\"25:61:00\") ignorada."},
        {" 94,0 ;24/12/24;07:55:00;S", "Ajuste: valor invalido (\"94,0\") ignorado."},
    };
    for (const Case& c : cases) {
        const DosStaging s = parseDosRecords({classicHeader(), QString::fromLatin1(c.line)}, DosFormat::Classic,
                                             classicOptions());
        ASSERT_TRUE(s.headerOk);
        EXPECT_EQ(logTexts(s, kDosLogParser), QStringList{QString::fromLatin1(c.message)}) << c.line;
    }
    // Empty fields are simply absent, without a message.
    const DosStaging s = parseDosRecords({classicHeader(), QStringLiteral(";;;")}, DosFormat::Classic, classicOptions());
    EXPECT_TRUE(s.log.isEmpty());
    EXPECT_TRUE(dosIsNull(s.header.ajValorUltimoAjuste));
    EXPECT_FALSE(s.header.ajData.isValid());
}

// "8x5" in field 9 clears nc[0] only, with a message in the database log. Codes 2 and 3 still
// become Fast and Z, and the calibration date is still read.
TEST(ClassicParser, BadHeaderNumberIsClearedAndTheRestKept)
{
    const QStringList lines{classicHeader(QStringLiteral("Ana"), QStringLiteral("480"), QStringLiteral("2"),
                                          QStringLiteral("3"), QStringLiteral("8x5")),
                            kAdjust};
    const DosStaging s = parseDosRecords(lines, DosFormat::Classic, classicOptions());
    ASSERT_TRUE(s.headerOk);
    EXPECT_TRUE(dosIsNull(s.header.nc[0]));
    EXPECT_DOUBLE_EQ(s.header.fd[0], 3.0);  // fields after the bad one are still read
    EXPECT_EQ(s.header.pt[0], QStringLiteral("Fast"));
    EXPECT_EQ(s.header.pf[0], QStringLiteral("Z"));
    EXPECT_EQ(s.header.dataCalibracao, QDate(2024, 1, 10));
    EXPECT_EQ(logTexts(s, kDosLogBanco),
              QStringList{QStringLiteral("Cabecalho: campo 9 (NCDos1) com valor invalido (\"8x5\") ignorado.")});
}

// Each of these stops the header from being stored. The error starts with a fixed sentence
// followed by the reason: no lines, a header without its adjustment line, or a first line that is
// a record line or blank.
TEST(ClassicParser, HeaderThatCannotBeStored)
{
    struct Case {
        QStringList lines;
        const char* why;
    };
    const Case cases[] = {
        {{}, "nenhuma linha recebida"},
        {{classicHeader()}, "linha de ajuste ausente"},
        {{QStringLiteral("L*;25/12/24;08:01:00;1"), kAdjust}, "primeira linha nao corresponde ao cabecalho da avaliacao"},
        {{QStringLiteral("   "), kAdjust}, "primeira linha nao corresponde ao cabecalho da avaliacao"},
    };
    for (const Case& c : cases) {
        const DosStaging s = parseDosRecords(c.lines, DosFormat::Classic, classicOptions());
        EXPECT_FALSE(s.headerOk) << c.why;
        EXPECT_TRUE(s.headerError.startsWith(QStringLiteral("o cabecalho nao foi confirmado no banco de dados")));
        EXPECT_TRUE(s.headerError.contains(QString::fromLatin1(c.why))) << s.headerError.toStdString();
    }
}

// The requested file number is stored as exactly two characters: an empty request becomes "00" and
// "123" is cut to "12".
TEST(ClassicParser, NumberOfTheEvaluation)
{
    struct Case {
        const char* requested;
        const char* stored;
    };
    const Case cases[] = {{"07", "07"}, {"", "00"}, {"123", "12"}};
    for (const Case& c : cases) {
        const DosStaging s = parseDosRecords({classicHeader(), kAdjust}, DosFormat::Classic,
                                             classicOptions(QStringLiteral("4.1"), QString::fromLatin1(c.requested)));
        EXPECT_EQ(s.header.numArquivo, QString::fromLatin1(c.stored));
    }
}

TEST(ClassicParser, RecordLinesThatFailAreSkippedWithTheirMessage)
{
    const QStringList lines{
        classicHeader(),
        kAdjust,
        QStringLiteral("L*;25/12/24;08:01:00;0.01;110;95;85;86;60;61;62;63;64;65;66;67;68;0.02;111;96;84;85;50;51;52;53;54;55;56;57;58"),
        QStringLiteral("L*;25/12/24;08:02:00;0.01;11O;95;85;86;60;61;62;63;64;65;66;67;68;0.02;111;96;84;85;50;51;52;53;54;55;56;57;58"),
        QStringLiteral("L*;99/99/99;08:03:00;0.03"),
        QStringLiteral("E*;x;25/12/24;08:00:00"),
        QStringLiteral("E*;1;25/12/24;8h"),
        QStringLiteral("V*;abc;25/12/24;16:05:00"),
        QStringLiteral("R#;25/12/24;16:00:00;8h;600;45.5;9l.0"),
        QStringLiteral("FIM"),
        QStringLiteral("Total de registros: 3"),
    };
    const DosStaging s = parseDosRecords(lines, DosFormat::Classic, classicOptions());
    ASSERT_TRUE(s.headerOk);
    ASSERT_EQ(s.readings.size(), 2u);  // the one with "11O" is dropped whole
    EXPECT_EQ(s.readings[1].line, 5);
    EXPECT_FALSE(s.readings[1].data.isValid());
    EXPECT_DOUBLE_EQ(s.readings[1].value(u"dos1_Dose"), 0.03);
    EXPECT_TRUE(dosIsNull(s.readings[1].value(u"dos1_Pico_min")));
    ASSERT_EQ(s.events.size(), 1);
    EXPECT_FALSE(s.events[0].hora.isValid());
    ASSERT_EQ(s.checks.size(), 1);
    // The verification with value "abc" is still stored, with both the value and the deviation
    // empty.
    EXPECT_TRUE(s.checks[0].valorDB.isNull());
    EXPECT_TRUE(s.checks[0].desvioDB.isNull());
    ASSERT_EQ(s.results.size(), 1);
    EXPECT_EQ(s.results[0].tempoDecorrido, QStringLiteral("8h"));
    EXPECT_DOUBLE_EQ(s.results[0].value(u"dos1_Dose"), 45.5);
    EXPECT_TRUE(dosIsNull(s.results[0].value(u"dos1_Dosep")));
    EXPECT_EQ(s.skippedLines, 2);

    // The database log takes the dropped rows, the result time kept as received and the cleared
    // result field. The parser log takes the cleared dates, times and verification value.
    EXPECT_EQ(logTexts(s, kDosLogBanco),
              (QStringList{
                  QStringLiteral("Leitura: linha 4: campo 5 (dos1_Pico_min) com valor invalido (\"11O\"); leitura ignorada."),
                  QStringLiteral("Evento: linha 6: status invalido (\"x\"); evento ignorado."),
                  QStringLiteral("Resultado(tempo): linha 9: tempo invalido (\"8h\") mantido como recebido."),
                  QStringLiteral("Resultado: linha 9: campo 7 (dos1_Dosep) com valor invalido (\"9l.0\") ignorado."),
              }));
    EXPECT_EQ(logTexts(s, kDosLogParser),
              (QStringList{
                  QStringLiteral("Leitura: linha 5: data invalida (\"99/99/99\") ignorada."),
                  QStringLiteral("Evento: linha 7: hora invalida (\"8h\") ignorada."),
                  QStringLiteral("Verificacao final: valor invalido (\"abc\") ignorado."),
              }));
}

TEST(ClassicParser, CalibrationDeviation)
{
    struct Case {
        const char* adjust;
        const char* value;
        const char* valorDB;
        const char* desvio;
    };
    const Case cases[] = {
        {"94.0", "94.2", "94,2", "0,2"},
        {"94.0", "93.95", "93,95", "-0,1"},  // halves away from zero
        {"114.0", "113.6", "113,6", "-0,4"},
        {"", "94.2", "94,2", ""},           // no adjustment value: no deviation
    };
    for (const Case& c : cases) {
        const QStringList lines{classicHeader(), QString::fromLatin1(c.adjust) + QStringLiteral(";24/12/24;07:55:00;S"),
                                QStringLiteral("V*;") + QString::fromLatin1(c.value) + QStringLiteral(";25/12/24;16:05:00")};
        const DosStaging s = parseDosRecords(lines, DosFormat::Classic, classicOptions());
        ASSERT_EQ(s.checks.size(), 1);
        EXPECT_EQ(s.checks[0].valorDB, QString::fromLatin1(c.valorDB));
        EXPECT_EQ(s.checks[0].desvioDB, QString::fromLatin1(c.desvio)) << c.value;
    }
}

TEST(ClassicParser, DatesAndNumbersDoNotDependOnTheSystemLocale)
{
    // The original program reread dates through the system's short date
    // format; here "25/12/24" is the 25th of December 2024 under any locale.
    const QLocale previous;
    // German uses ',' as its decimal separator, so "94.0" reads as 94 and the deviation stays
    // "0,2" under each default only if parsing ignores the default locale. The previous default is
    // restored after the loop.
    for (const QLocale& loc : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany),
                               QLocale(QLocale::Portuguese, QLocale::Brazil)}) {
        QLocale::setDefault(loc);
        const DosStaging s = parseDosRecords(recordFixture(QStringLiteral("classic_small.txt")), DosFormat::Classic,
                                             classicOptions());
        EXPECT_EQ(s.header.data, QDate(2024, 12, 25)) << loc.name().toStdString();
        EXPECT_DOUBLE_EQ(s.header.ajValorUltimoAjuste, 94.0);
        ASSERT_EQ(s.checks.size(), 1);
        EXPECT_EQ(s.checks[0].desvioDB, QStringLiteral("0,2"));
    }
    QLocale::setDefault(previous);
}

// ---------------------------------------------------------------------------
// Mini format

TEST(MiniParser, FixtureDownloadBecomesHeaderAndDetailRows)
{
    // mini_small.txt holds a complete Mini download. Its journey of 28800 s becomes 08:00:00, and
    // its GPS position is converted to decimal degrees.
    const DosStaging s = parseDosRecords(recordFixture(QStringLiteral("mini_small.txt")), DosFormat::Mini,
                                         miniOptions());
    ASSERT_TRUE(s.headerOk) << s.headerError.toStdString();
    const DosHeader& h = s.header;
    EXPECT_EQ(h.modelo, QStringLiteral("Acudose Mini"));  // whatever the identification said
    EXPECT_EQ(h.numArquivo, QStringLiteral("QZR01"));
    EXPECT_EQ(h.interDL, 60);
    EXPECT_EQ(h.jornada, QStringLiteral("08:00:00"));
    EXPECT_EQ(h.nivelSeg, QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(h.nc[2], 90.0);
    EXPECT_DOUBLE_EQ(h.th[2], 0.0);
    EXPECT_EQ(h.pt[0], QStringLiteral("Slow"));
    EXPECT_EQ(h.pf[1], QStringLiteral("C"));
    EXPECT_EQ(h.pt[2], QStringLiteral("Impulse"));
    EXPECT_DOUBLE_EQ(h.nivelBat, 3.9);
    EXPECT_EQ(h.ajHora, QTime(7, 55));
    EXPECT_EQ(h.ajData, QDate(2024, 12, 24));
    EXPECT_DOUBLE_EQ(h.ajValorUltimoAjuste, 94.0);
    EXPECT_EQ(h.hora, QTime(8, 0));
    EXPECT_EQ(h.data, QDate(2024, 12, 25));
    EXPECT_EQ(h.dataCalibracao, QDate(2024, 1, 10));
    EXPECT_EQ(h.analiseFreq, 1);
    EXPECT_TRUE(s.calibrationWarning.isEmpty());

    // The final verification travels in the header.
    ASSERT_EQ(s.checks.size(), 1);
    EXPECT_EQ(s.checks[0].valorDB, QStringLiteral("94,2"));
    EXPECT_EQ(s.checks[0].desvioDB, QStringLiteral("0,2"));
    EXPECT_EQ(s.checks[0].data, QDate(2024, 12, 25));
    EXPECT_EQ(s.checks[0].hora, QTime(16, 5));

    ASSERT_EQ(s.events.size(), 3);
    EXPECT_EQ(s.events[2].hora, QTime(8, 10));

    ASSERT_EQ(s.readings.size(), 3u);
    // Stamped with the latest event's time plus the seconds since that event.
    EXPECT_EQ(s.readings[0].hora, QTime(8, 1));   // accumulated 60 s
    EXPECT_EQ(s.readings[1].hora, QTime(8, 2));   // no count: interval x 2
    EXPECT_EQ(s.readings[2].hora, QTime(8, 11));  // one interval after the resume at 08:10
    EXPECT_EQ(s.readings[2].data, QDate(2024, 12, 25));
    EXPECT_DOUBLE_EQ(s.readings[0].value(u"dos3_Dose"), 0.03);
    EXPECT_DOUBLE_EQ(s.readings[0].value(u"dos1_Min_min"), 61.0);
    EXPECT_DOUBLE_EQ(s.readings[0].value(u"dos2_Leq_min"), 87.0);
    EXPECT_EQ(s.readings[0].bandas, 1);
    EXPECT_DOUBLE_EQ(s.readings[0].value(u"dos1_LEQ62_5"), 70.0);
    EXPECT_DOUBLE_EQ(s.readings[0].value(u"dos1_LEQ8K"), 77.0);
    EXPECT_FALSE(s.readings[1].bandas.has_value());
    EXPECT_TRUE(dosIsNull(s.readings[1].value(u"dos1_LEQ62_5")));
    EXPECT_EQ(s.readings[2].bandas, 1);

    ASSERT_EQ(s.gps.size(), 1);
    // "2330.00000,S" is 23° 30′, that is 23.5 with S making it negative. "04603.00000,W" is 46° 3′
    // = 46.05, written with three integer digits.
    EXPECT_EQ(s.gps[0].latitude, QStringLiteral("-23.500000"));
    EXPECT_EQ(s.gps[0].longitude, QStringLiteral("-046.050000"));
    EXPECT_EQ(s.gps[0].tempoDecorrido, QStringLiteral("00:01:00"));

    ASSERT_EQ(s.results.size(), 1);
    const DosResult& r = s.results[0];
    EXPECT_EQ(r.data, QDate(2024, 12, 25));
    EXPECT_EQ(r.tempoPausa, QStringLiteral("00:00:00"));
    EXPECT_EQ(r.tempoDecorrido, QStringLiteral("08:00:00"));
    EXPECT_DOUBLE_EQ(r.value(u"dos1_Lavg"), 85.1);
    EXPECT_DOUBLE_EQ(r.value(u"dos2_Min"), 58.8);
    EXPECT_DOUBLE_EQ(r.value(u"dos3_Pico"), 115.0);
    EXPECT_DOUBLE_EQ(r.value(u"dos3x_Lavg"), 81.0);
    EXPECT_DOUBLE_EQ(r.value(u"dos2x_Max"), 99.9);
    EXPECT_TRUE(dosIsNull(r.value(u"dos1x_Dosep")));  // left to the recalculation
    EXPECT_TRUE(s.log.isEmpty()) << s.log.first().text.toStdString();
}

// Mini reading times depend on counters kept while parsing, so the same lines parsed twice must
// give identical stamps.
TEST(MiniParser, ReadingTimeStateStartsFreshAtEveryParse)
{
    const QStringList lines = recordFixture(QStringLiteral("mini_small.txt"));
    const DosStaging first = parseDosRecords(lines, DosFormat::Mini, miniOptions());
    // A second download with the same content gets the same stamps (the
    // counters of the first one do not carry over).
    const DosStaging second = parseDosRecords(lines, DosFormat::Mini, miniOptions());
    ASSERT_EQ(first.readings.size(), second.readings.size());
    for (size_t i = 0; i < first.readings.size(); ++i) {
        EXPECT_EQ(first.readings[i].data, second.readings[i].data);
        EXPECT_EQ(first.readings[i].hora, second.readings[i].hora);
    }
    // A download without events counts from the header's start.
    const DosStaging noEvent =
        parseDosRecords({miniHeader(), miniReading(), miniReading(), miniReading(QStringLiteral("0.01"), QStringLiteral("600"))},
                        DosFormat::Mini, miniOptions());
    ASSERT_EQ(noEvent.readings.size(), 3u);
    EXPECT_EQ(noEvent.readings[0].hora, QTime(8, 1));
    EXPECT_EQ(noEvent.readings[1].hora, QTime(8, 2));
    EXPECT_EQ(noEvent.readings[2].hora, QTime(8, 10));
}

// InterDL is 300 s and the event is at 23:55:00 on 31/12/24. One interval later is 00:00:00, and
// the date rolls to 1 Jan 2025. The failed reading still takes its slot, so the last one is 23:55
// + 3 × 300 s = 00:10:00.
TEST(MiniParser, ReadingStampsAcrossMidnightAndDroppedReadings)
{
    const QStringList lines{
        miniHeader(QStringLiteral("300")),
        QStringLiteral("E;1;23:55:00 31/12/24"),
        miniReading(),                       // 00:00:00 on the 1st
        miniReading(QStringLiteral("x")),    // dropped, but its slot is counted
        miniReading(),                       // 00:10:00
    };
    const DosStaging s = parseDosRecords(lines, DosFormat::Mini, miniOptions());
    ASSERT_EQ(s.readings.size(), 2u);
    EXPECT_EQ(s.readings[0].data, QDate(2025, 1, 1));
    EXPECT_EQ(s.readings[0].hora, QTime(0, 0));
    EXPECT_EQ(s.readings[1].hora, QTime(0, 10));
    EXPECT_EQ(logTexts(s, kDosLogBanco),
              QStringList{QStringLiteral("Leitura: linha 4: campo 2 (dos1_Dose) com valor invalido (\"x\"); leitura ignorada.")});
}

TEST(MiniParser, BandLineBelongsToTheReadingJustBefore)
{
    const QString bands = QStringLiteral("B;70;71;72;73;74;75;76;77");
    const QStringList lines{miniHeader(), QStringLiteral("E;1;08:00:00 25/12/24"), miniReading(),
                            miniReading(QStringLiteral("bad")), bands, bands.left(2) + QStringLiteral("80")};
    const DosStaging s = parseDosRecords(lines, DosFormat::Mini, miniOptions());
    ASSERT_EQ(s.readings.size(), 1u);
    // The older reading is not touched by the band lines of the failed one.
    EXPECT_FALSE(s.readings[0].bandas.has_value());
    EXPECT_TRUE(dosIsNull(s.readings[0].value(u"dos1_LEQ62_5")));
    const QStringList banco = logTexts(s, kDosLogBanco);
    ASSERT_EQ(banco.size(), 3);
    EXPECT_EQ(banco[1], QStringLiteral("Bandas: linha 5 sem leitura valida imediatamente antes; bandas ignoradas."));
    EXPECT_EQ(banco[2], QStringLiteral("Bandas: linha 6 sem leitura valida imediatamente antes; bandas ignoradas."));

    // A band line before any reading is skipped too.
    const DosStaging early = parseDosRecords({miniHeader(), bands, miniReading()}, DosFormat::Mini, miniOptions());
    ASSERT_EQ(early.readings.size(), 1u);
    EXPECT_FALSE(early.readings[0].bandas.has_value());
    EXPECT_EQ(early.skippedLines, 1);
}

// Mode 1 fills the eight octave bands from LEQ62_5 to LEQ8K and ignores a ninth value. In mode 2
// the 22 values fill the bands from LEQ62_5 to LEQ8K in order, so value 72, the 13th, lands in
// LEQ1K. Modes 0 and 21 store no level.
TEST(MiniParser, BandLinesByAnalysisMode)
{
    QStringList third;
    for (int i = 0; i < 22; ++i)
        third << QString::number(60 + i);
    struct Case {
        const char* analise;
        QString line;
        const char* column;
        double expected;  // NaN: no level stored
    };
    const Case cases[] = {
        {"1", QStringLiteral("B;70;71;72;73;74;75;76;77;99"), "dos1_LEQ62_5", 70},
        {"1", QStringLiteral("B;70;71;72;73;74;75;76;77;99"), "dos1_LEQ8K", 77},
        {"1", QStringLiteral("B;70;71;72;73;74;75;76;77;99"), "dos1_LEQ80", qQNaN()},
        {"2", QStringLiteral("B;") + third.join(u';'), "dos1_LEQ62_5", 60},
        {"2", QStringLiteral("B;") + third.join(u';'), "dos1_LEQ80", 61},
        {"2", QStringLiteral("B;") + third.join(u';'), "dos1_LEQ1K", 72},
        {"2", QStringLiteral("B;") + third.join(u';'), "dos1_LEQ8K", 81},
        {"0", QStringLiteral("B;70;71;72;73;74;75;76;77"), "dos1_LEQ62_5", qQNaN()},
        {"21", QStringLiteral("B;70;71;72;73;74;75;76;77"), "dos1_LEQ125", qQNaN()},
    };
    for (const Case& c : cases) {
        const QStringList lines{miniHeader(QStringLiteral("60"), QStringLiteral("85.0"), QStringLiteral("10/01/24"),
                                           QString::fromLatin1(c.analise)),
                                miniReading(), c.line};
        const DosStaging s = parseDosRecords(lines, DosFormat::Mini, miniOptions());
        ASSERT_EQ(s.readings.size(), 1u);
        EXPECT_EQ(s.readings[0].bandas, 1) << "AnaliseFreq " << c.analise;  // marked in every mode
        const double v = s.readings[0].value(QString::fromLatin1(c.column));
        if (dosIsNull(c.expected))
            EXPECT_TRUE(dosIsNull(v)) << c.analise << " " << c.column;
        else
            EXPECT_DOUBLE_EQ(v, c.expected) << c.analise << " " << c.column;
    }
}

// A Mini header field that cannot be read stops the whole download. The error names the field
// number and column, and no reading is parsed. A comma decimal ("8,5") and month 13 are both
// refused.
TEST(MiniParser, HeaderFieldThatCannotBeReadStopsTheDownload)
{
    struct Case {
        QString header;
        const char* why;
    };
    const Case cases[] = {
        {miniHeader(QStringLiteral("6O")), "campo 2 (InterDL) com valor invalido (\"6O\")"},
        {miniHeader(QStringLiteral("60"), QStringLiteral("8,5")), "campo 5 (NCDos1) com valor invalido (\"8,5\")"},
        {miniHeader(QStringLiteral("60"), QStringLiteral("85"), QStringLiteral("10/01/24"), QStringLiteral("x")),
         "campo 27 (AnaliseFreq) com valor invalido (\"x\")"},
        {QString(miniHeader()).replace(QStringLiteral("07:55:00 24/12/24"), QStringLiteral("07:55:00 24/13/24")),
         "campo 21 (AJData) com valor invalido (\"24/13/24\")"},
    };
    for (const Case& c : cases) {
        const DosStaging s = parseDosRecords({c.header, miniReading()}, DosFormat::Mini, miniOptions());
        EXPECT_FALSE(s.headerOk);
        EXPECT_TRUE(s.headerError.contains(QString::fromLatin1(c.why))) << s.headerError.toStdString();
        EXPECT_TRUE(s.readings.empty());
    }
    // The verification fields of the header do not stop it.
    const QString badCheck = QString(miniHeader()).replace(QStringLiteral(";94.2;"), QStringLiteral(";9x;"));
    const DosStaging s = parseDosRecords({badCheck}, DosFormat::Mini, miniOptions());
    EXPECT_TRUE(s.headerOk);
    ASSERT_EQ(s.checks.size(), 1);
    EXPECT_TRUE(s.checks[0].valorDB.isNull());
    EXPECT_EQ(logTexts(s, kDosLogParser), QStringList{QStringLiteral("Verificacao final: valor invalido (\"9x\") ignorado.")});
}

TEST(MiniParser, UnreadableCalibrationDateBecomesOneYearBeforeToday)
{
    // Letters, an empty field and an impossible date (31 Feb) all take the same fallback. The
    // warning separates its two lines with '\r' and writes the date as dd/MM/yyyy.
    for (const char* cal : {"xx/yy/zz", "", "31/02/24"}) {
        const DosStaging s = parseDosRecords({miniHeader(QStringLiteral("60"), QStringLiteral("85"), QString::fromLatin1(cal))},
                                             DosFormat::Mini, miniOptions());
        ASSERT_TRUE(s.headerOk);
        EXPECT_EQ(s.header.dataCalibracao, QDate(2025, 12, 13)) << cal;  // today 13/12/2026 - 365 days
        EXPECT_EQ(s.calibrationWarning, QStringLiteral("Data de calibração inválida\rAjustada para 13/12/2025"));
    }
}

// Latitude is ddmm.mmmmm and longitude dddmm.mmmmm. S and W make them negative, and the result has
// six decimals. For example "0115.30000,N" is 1 + 15.3/60 = 1.255. "2359.99999" is 23.99999983…,
// which rounds up to 24.000000.
TEST(MiniParser, GpsPositions)
{
    struct Case {
        const char* position;
        const char* latitude;   // nullptr: the point is skipped
        const char* longitude;
    };
    const Case cases[] = {
        {"2330.00000,S,04603.00000,W", "-23.500000", "-046.050000"},
        {"0115.30000,N,00130.00000,E", "01.255000", "001.500000"},
        {"2359.99990,S,04659.99990,W", "-23.999998", "-046.999998"},
        {"2359.99999,S,04659.99999,W", "-24.000000", "-047.000000"},  // rounding carries into the degrees
        {"23AB.00000,S,04603.00000,W", nullptr, nullptr},
        {"2330.00000,S,046", nullptr, nullptr},
        {"", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        // A GPS line holds the position's four comma-separated parts, then the elapsed time. Each
        // unreadable position is dropped with one database-log message.
        const QStringList lines{miniHeader(), QStringLiteral("G;%1;00:05:00").arg(QString::fromLatin1(c.position))};
        const DosStaging s = parseDosRecords(lines, DosFormat::Mini, miniOptions());
        if (!c.latitude) {
            EXPECT_TRUE(s.gps.isEmpty()) << c.position;
            EXPECT_EQ(logTexts(s, kDosLogBanco).size(), 1);
            continue;
        }
        ASSERT_EQ(s.gps.size(), 1) << c.position;
        EXPECT_EQ(s.gps[0].latitude, QString::fromLatin1(c.latitude)) << c.position;
        EXPECT_EQ(s.gps[0].longitude, QString::fromLatin1(c.longitude)) << c.position;
    }
}

TEST(MiniParser, LinesDispatchedByFirstCharacter)
{
    // Only a line whose first character is a known record letter is parsed. Empty text, "FIM;1;2",
    // "Total: 3", the unknown letter X and " H" with a leading space are all passed over without a
    // message.
    const QStringList lines{miniHeader(), QString(), QStringLiteral("FIM;1;2"), QStringLiteral("Total: 3"),
                            QStringLiteral("X;1;2"), QStringLiteral(" H;0.01")};
    const DosStaging s = parseDosRecords(lines, DosFormat::Mini, miniOptions());
    ASSERT_TRUE(s.headerOk);
    EXPECT_TRUE(s.readings.empty());
    EXPECT_TRUE(s.results.isEmpty());
    EXPECT_TRUE(s.log.isEmpty());
}

TEST(MiniParser, DownloadThatStopsAfterItsHeaderIsKept)
{
    // A download with only its header is still stored, with the one verification taken from the
    // header's own fields.
    const DosStaging s = parseDosRecords({miniHeader()}, DosFormat::Mini, miniOptions());
    EXPECT_TRUE(s.headerOk);
    EXPECT_EQ(s.checks.size(), 1);
    EXPECT_TRUE(s.readings.empty());
}
