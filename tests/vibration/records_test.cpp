// Vibration record readers: both dialects, the field checks, the conversions.

#include "VibTestSupport.h"
#include "vibration/VibRecords.h"
#include "vibration/VibText.h"

#include <gtest/gtest.h>

using namespace qhs::vibration;
using qhs::test::vibLog;

namespace {

const QString kValues = QStringLiteral("0.30;0.90;0.01;1.20;2.00;0.50");

QString v3Hist(const QString& time, const QString& designator, const QString& bat = QStringLiteral("87"))
{
    return QStringLiteral("L#;12/03/24;%1;%2;%3;x;%3;x;%3;%4").arg(time, designator, kValues, bat);
}

QString legacyBlock(const QString& am)
{
    return QStringLiteral("1;%1;0,9;0,01;1,2;2;0,5;2;0,2;0,6;0,01;0,8;1,5;0,4;3;0,5;1,1;0,02;1,6;3;0,7").arg(am);
}

}  // namespace

TEST(VibLegacyReader, ReadsHeaderChannelsAndEveryRecordKind)
{
    const VibStaging s = parseVibLegado(qhs::test::vibFixture(QStringLiteral("legado_ab.txt")));
    ASSERT_TRUE(s.headerOk) << s.headerError.toStdString();
    const VibHeader& h = s.header;
    EXPECT_EQ(h.modelo, u"Tremora");
    EXPECT_EQ(h.numSerie, u"TR-0042");
    EXPECT_EQ(h.versaoFirmware, u"2.10");
    EXPECT_DOUBLE_EQ(h.nivelBat, 87.5);
    EXPECT_DOUBLE_EQ(h.interDL, 1.0);
    EXPECT_EQ(h.data, QDate(2024, 3, 12));
    EXPECT_EQ(h.hora, QTime(8, 0));
    EXPECT_EQ(h.dataCalibEquip, QDate(2024, 1, 15));

    const VibChannel& a = h.canal[0];
    EXPECT_EQ(a.tipo, u"00001");
    EXPECT_EQ(a.range, u"10");
    EXPECT_EQ(a.numCertCalib, u"ACC123");
    EXPECT_EQ(a.dataCalib, QDate(2024, 1, 10));
    EXPECT_DOUBLE_EQ(a.sns[0], 10200.0);  // 10,2 x 1000
    EXPECT_DOUBLE_EQ(a.sns[2], 10400.0);
    ASSERT_TRUE(a.axesRead);
    EXPECT_EQ(a.tipoPond, u"WB");
    EXPECT_EQ(a.eixo[2], u"Z");
    EXPECT_EQ(a.eixoP[2], u"001");
    EXPECT_DOUBLE_EQ(a.eixoF[0], 1.4);
    EXPECT_DOUBLE_EQ(a.eixoF[2], 1.0);
    EXPECT_EQ(h.canal[1].tipo, u"00002");
    EXPECT_EQ(h.canal[1].dataCalib, QDate(2024, 1, 11));  // four-digit year

    ASSERT_EQ(s.events.size(), 2);
    EXPECT_EQ(s.events[0].status, u"1");
    EXPECT_EQ(s.events[0].origem, u"T");
    ASSERT_EQ(s.med.size(), 2u);
    EXPECT_DOUBLE_EQ(s.med[0].axis[0].v[0], 0.30);  // VMedAMR_AX
    EXPECT_DOUBLE_EQ(s.med[0].axis[0].v[5], 0.50);  // VVDVj_AX
    EXPECT_DOUBLE_EQ(s.med[0].axis[2].v[1], 1.10);  // VMax_AZ
    EXPECT_DOUBLE_EQ(s.med[0].axis[3].v[0], 2.00);  // VMedAMR_BX
    EXPECT_DOUBLE_EQ(s.med[1].axis[0].v[0], 0.40);
    EXPECT_DOUBLE_EQ(s.med[1].nivelBat, 86.0);
    ASSERT_EQ(s.resC.size(), 1u);
    ASSERT_EQ(s.resF.size(), 1u);
    ASSERT_EQ(s.gps.size(), 1);
    EXPECT_EQ(s.gps[0].latitude, u"-23.502057");
    EXPECT_EQ(s.gps[0].longitude, u"-46.642797");
    EXPECT_TRUE(vibLog(s, kVibLogParser).isEmpty()) << vibLog(s, kVibLogParser).join(u'|').toStdString();
}

// The sampled time of a legacy result line is a clock text; its colons are
// part of it (01:30:00 is 5400 s, not the number 13000).
TEST(VibLegacyReader, SampledTimeOfResultLinesIsAClockText)
{
    const VibStaging s = parseVibLegado(qhs::test::vibFixture(QStringLiteral("legado_ab.txt")));
    ASSERT_EQ(s.resC.size(), 1u);
    ASSERT_TRUE(s.resC[0].tempoAmostrado.has_value());
    EXPECT_EQ(*s.resC[0].tempoAmostrado, 5400);
    ASSERT_TRUE(s.resF[0].tempoAmostrado.has_value());
    EXPECT_EQ(*s.resF[0].tempoAmostrado, 5400);
}

TEST(VibLegacyReader, ChannelANotConnectedMakesLinesCarryChannelBOnly)
{
    const QStringList lines{QStringLiteral("007"), QStringLiteral("12/03/24;08:00:00;TR-0042;15/01/24;2.10;87;1"),
                            QStringLiteral("NC"), QStringLiteral("00002;50;ACC456;11/01/24;1;1;1"),
                            QStringLiteral("ACT3;HA;X;002;1;Y;002;1;Z;002;1"),
                            QStringLiteral("L#;12/03/24;08:00:01;") + legacyBlock(QStringLiteral("2,5")) + QStringLiteral(";80")};
    const VibStaging s = parseVibLegado(lines);
    ASSERT_TRUE(s.headerOk);
    EXPECT_EQ(s.header.canal[0].tipo, u"NC");
    EXPECT_EQ(s.header.canal[1].tipo, u"00002");
    ASSERT_EQ(s.med.size(), 1u);
    EXPECT_FALSE(s.med[0].axis[0].set);
    EXPECT_DOUBLE_EQ(s.med[0].axis[3].v[0], 2.5);
    EXPECT_DOUBLE_EQ(s.med[0].nivelBat, 80.0);
}

// A legacy text needs its first line, header and both channel lines: a
// shorter one must not pass for a stored evaluation.
TEST(VibLegacyReader, TextUnderFiveLinesHasNoHeader)
{
    const QStringList lines{QStringLiteral("007"), QStringLiteral("12/03/24;08:00:00;TR-0042;15/01/24;2.10;87;1"),
                            QStringLiteral("NC"), QStringLiteral("NC")};
    const VibStaging s = parseVibLegado(lines);
    EXPECT_FALSE(s.headerOk);
    EXPECT_TRUE(s.headerError.contains(u"ao menos 5")) << s.headerError.toStdString();
}

// Every record kind has its field count; a line with one field too few or too
// many is skipped whole with a reason, and the lines around it still count.
TEST(VibReaders, LinesWithWrongFieldCountsAreSkippedWithAReason)
{
    const QString a = legacyBlock(QStringLiteral("0,3"));
    struct Case {
        const char* name;
        VibDialect dialect;
        QString line;
        const char* reason;
    };
    const QList<Case> cases{
        {"legacy history one field short", VibDialect::Legado,
         QStringLiteral("L#;12/03/24;08:00:05;") + a + u';' + a.section(u';', 0, 19) + QStringLiteral(";87"), "Hist legado: linha ignorada: 45 campos, esperados 46"},
        {"legacy history one field long", VibDialect::Legado,
         QStringLiteral("L#;12/03/24;08:00:05;") + a + u';' + a + QStringLiteral(";87;9"), "Hist legado: linha ignorada: 47 campos, esperados 46"},
        {"legacy result without sampled time", VibDialect::Legado,
         QStringLiteral("C#;12/03/24;08:00:05;") + a + u';' + a + QStringLiteral(";87"), "ResC legado: linha ignorada: 46 campos, esperados 47"},
        {"legacy event short", VibDialect::Legado, QStringLiteral("E#;12/03/24;08:00:05;1;T"), "Evento: linha ignorada: 5 campos"},
        {"legacy gps long", VibDialect::Legado, QStringLiteral("G#;12/03/24;08:00:05;2330.1,S,04638.5,W;x"), "GPS legado: linha ignorada: 5 campos"},
        {"V3 history short", VibDialect::V3,
         QStringLiteral("L#;12/03/24;08:00:05;AX;%1;x;%1;x;%1").arg(kValues), "HistV3: linha ignorada: 24 campos, esperados 25"},
        {"V3 result group cut short", VibDialect::V3,
         QStringLiteral("C#;12/03/24;08:00:05;AX;0.3;0.9;0.01;1.2;2"), "ResCV3: linha ignorada"},
        {"V3 result with extra fields", VibDialect::V3,
         QStringLiteral("F#;12/03/24;08:00:05;AX;%1;00:00:02;87;1;2").arg(kValues), "ResFV3: linha ignorada"},
        {"V3 band line with 33 values", VibDialect::V3,
         QStringLiteral("FOAX#;") + QStringList(33, QStringLiteral("0.1")).join(u';'), "BandasFV3: linha ignorada: 33 campos, esperados 34"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList lines = c.dialect == VibDialect::V3 ? qhs::test::v3Head() : qhs::test::legacyHead();
        const QString good = c.dialect == VibDialect::V3 ? v3Hist(QStringLiteral("08:00:01"), QStringLiteral("AX"))
                                                         : QStringLiteral("L#;12/03/24;08:00:01;") + a + u';' + a + QStringLiteral(";87");
        lines << good << c.line << good;
        const VibStaging s = parseVibRecords(lines, c.dialect);
        ASSERT_TRUE(s.headerOk);
        EXPECT_EQ(s.skippedLines, 1);
        EXPECT_EQ(vibLog(s, kVibLogParser, QString::fromLatin1(c.reason)).size(), 1)
            << vibLog(s, kVibLogParser).join(u'|').toStdString();
        EXPECT_EQ(s.med.size(), 2u);
        EXPECT_TRUE(s.resC.empty() && s.resF.empty() && s.bandsF.empty() && s.events.isEmpty() && s.gps.isEmpty());
    }
}

TEST(VibV3Reader, ReadsHeaderWithEitherDecimalMarkAndRefusesNoInterval)
{
    struct Case {
        const char* header;
        double bat;
        double interDL;
        bool intervalLogged;
    };
    const QList<Case> cases{
        {"A7;12/03/24;08:00:00;TR1;15/01/24;3.02;87.5;0.5", 87.5, 0.5, false},
        {"A7;12/03/24;08:00:00;TR1;15/01/24;3,02;87,5;2", 87.5, 2.0, false},
        {"A7;12/03/24;08:00:00;TR1;15/01/24;3.02;87.5;0", 87.5, 0.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        const VibStaging s = parseVibV3(qhs::test::v3Head(QString::fromLatin1(c.header)));
        ASSERT_TRUE(s.headerOk);
        EXPECT_DOUBLE_EQ(s.header.nivelBat, c.bat);
        EXPECT_DOUBLE_EQ(s.header.interDL, c.interDL);
        EXPECT_EQ(s.header.arq, u"A7");
        EXPECT_EQ(vibLog(s, kVibLogParser, QStringLiteral("Intervalo de registro invalido")).size(), c.intervalLogged ? 1 : 0);
    }
}

TEST(VibV3Reader, ReadsFixtureWithBandsFollowingTheirHistoryRow)
{
    const VibStaging s = parseVibV3(qhs::test::vibFixture(QStringLiteral("v3_a.txt")));
    ASSERT_TRUE(s.headerOk);
    EXPECT_EQ(s.lineCount, 13);  // the blank line is not counted
    EXPECT_EQ(s.header.canal[0].tipo, u"00001");
    EXPECT_DOUBLE_EQ(s.header.canal[0].eixoF[1], 1.4);
    EXPECT_EQ(s.header.canal[1].tipo, u"NC");
    ASSERT_EQ(s.med.size(), 2u);
    EXPECT_EQ(s.med[0].axis[0].label, u"AX");
    EXPECT_DOUBLE_EQ(s.med[0].axis[2].v[3], 1.20);  // VPico_AZ from the third group
    EXPECT_FALSE(s.med[0].axis[3].set);
    ASSERT_EQ(s.bands.size(), 1u);
    EXPECT_EQ(s.bands[0].canal, u"AX");
    EXPECT_EQ(s.bands[0].medIndex, 0);
    EXPECT_DOUBLE_EQ(s.bands[0].values[0], 0.01);
    EXPECT_DOUBLE_EQ(s.bands[0].values[33], 0.34);
    ASSERT_EQ(s.bandsF.size(), 1u);
    ASSERT_EQ(s.resC.size(), 1u);
    EXPECT_DOUBLE_EQ(s.resC[0].nivelBat, 87.0);
    ASSERT_EQ(s.resF.size(), 1u);
    EXPECT_EQ(s.resF[0].tempoAmostrado.value_or(-1), 2);
    EXPECT_EQ(vibLog(s, kVibLogParser, QStringLiteral("V3: linha nao interpretada: FIM")).size(), 1);
}

// One V3 history line fills one channel. The other channel's line of the same
// instant belongs to the same sample, so it fills the same row (as result
// lines do); a repeated line of the same channel stays a row of its own.
TEST(VibV3Reader, HistoryLinesOfBothChannelsAtOneInstantMakeOneRow)
{
    struct Case {
        const char* name;
        QStringList data;
        size_t rows;
        int merged;
    };
    const QList<Case> cases{
        {"A then B, same time", {v3Hist("08:00:01", "AX"), v3Hist("08:00:01", "BX")}, 1, 1},
        {"B then A, same time", {v3Hist("08:00:01", "bx"), v3Hist("08:00:01", "AY")}, 1, 1},
        {"A and B, different times", {v3Hist("08:00:01", "AX"), v3Hist("08:00:02", "BX")}, 2, 0},
        {"A twice, same time", {v3Hist("08:00:01", "AX"), v3Hist("08:00:01", "AX")}, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VibStaging s = parseVibV3(qhs::test::v3Head() + c.data);
        EXPECT_EQ(s.med.size(), c.rows);
        EXPECT_EQ(s.mergedHistory, c.merged);
    }
    const VibStaging s = parseVibV3(qhs::test::v3Head() << v3Hist("08:00:01", "BX") << v3Hist("08:00:01", "AX"));
    ASSERT_EQ(s.med.size(), 1u);
    EXPECT_EQ(s.med[0].axis[0].label, u"AX");
    EXPECT_EQ(s.med[0].axis[5].label, u"BZ");
}

TEST(VibV3Reader, ResultLinesOfBothChannelsAtOneInstantMakeOneRow)
{
    const QString a = QStringLiteral("C#;12/03/24;08:00:01;AX;%1;AY;%1;AZ;%1;2;87").arg(kValues);
    const QString b = QStringLiteral("C#;12/03/24;08:00:01;BX;%1;BY;%1;BZ;%1;2").arg(kValues);
    const VibStaging s = parseVibV3(qhs::test::v3Head() << a << b);
    ASSERT_EQ(s.resC.size(), 1u);
    EXPECT_TRUE(s.resC[0].axis[0].set);
    EXPECT_TRUE(s.resC[0].axis[5].set);
    EXPECT_DOUBLE_EQ(s.resC[0].nivelBat, 2.0);  // B's line has no battery field: T's digits
}

TEST(VibReaders, GpsPositionsAreReadLocaleFreeOrSkipped)
{
    struct Case {
        const char* field;
        const char* lat;  // nullptr: skipped
        const char* lon;
        const char* reason;
    };
    const QList<Case> cases{
        {"2330.1234,S,04638.5678,W", "-23.502057", "-46.642797", nullptr},
        {"2330,1234,S,04638,5678,W", "-23.502057", "-46.642797", nullptr},  // "," decimal mark
        {"0030.0000,N,00015.0000,E", "0.500000", "0.250000", nullptr},
        {"2330S,04638.5678,W", nullptr, nullptr, "posicao ignorada: 2330S"},
        {"2330.1234,X,04638.5678,W", nullptr, nullptr, "Direcao GPS invalida: X"},
        {"9530.0000,N,04638.5678,W", nullptr, nullptr, "Graus GPS fora da faixa"},
        {"2375.0000,N,04638.5678,W", nullptr, nullptr, "Minutos GPS invalidos"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const VibStaging s =
            parseVibV3(qhs::test::v3Head() << QStringLiteral("G#;12/03/24;08:00:01;") + QString::fromLatin1(c.field));
        if (c.lat) {
            ASSERT_EQ(s.gps.size(), 1);
            EXPECT_EQ(s.gps[0].latitude, QString::fromLatin1(c.lat));
            EXPECT_EQ(s.gps[0].longitude, QString::fromLatin1(c.lon));
        } else {
            EXPECT_TRUE(s.gps.isEmpty());
            EXPECT_EQ(vibLog(s, kVibLogParser, QString::fromLatin1(c.reason)).size(), 1)
                << vibLog(s, kVibLogParser).join(u'|').toStdString();
        }
    }
}

TEST(VibV3Reader, ChannelLinesAreFoundWhicheverChannelIsConnected)
{
    const QString hdr = QStringLiteral("A7;12/03/24;08:00:00;TR1;15/01/24;3.02;87;1");
    const QString ch = QStringLiteral("00002;50;ACC;11/01/24;1;1;1");
    const QString ax = QStringLiteral("ACT3:HA:X:002:1:Y:002:1:Z:002:1");
    const QString ev = QStringLiteral("E#;12/03/24;08:00:00;1;T;87");
    struct Case {
        const char* name;
        QStringList lines;
        const char* tipoA;
        const char* tipoB;
    };
    const QList<Case> cases{
        {"A and B", {hdr, ch, ax, ch, ax, ev, ev}, "00002", "00002"},
        {"A only", {hdr, ch, ax, QStringLiteral("NC"), ev, ev}, "00002", "NC"},
        {"B only", {hdr, QStringLiteral("NC"), ch, ax, ev, ev}, "NC", "00002"},
        {"none", {hdr, QStringLiteral("NC"), QStringLiteral("NC"), ev, ev}, "NC", "NC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VibStaging s = parseVibV3(c.lines);
        EXPECT_EQ(s.header.canal[0].tipo, QString::fromLatin1(c.tipoA));
        EXPECT_EQ(s.header.canal[1].tipo, QString::fromLatin1(c.tipoB));
        EXPECT_EQ(s.events.size(), 2);
        EXPECT_TRUE(vibLog(s, kVibLogParser, QStringLiteral("linha nao interpretada")).isEmpty());
    }
}

TEST(VibV3Reader, BandLinesNeedTheirTagAndAHistoryRow)
{
    const QString values = QStringList(34, QStringLiteral("0.1")).join(u';');
    const VibStaging s = parseVibV3(qhs::test::v3Head() << QStringLiteral("OAX#;") + values
                                                        << QStringLiteral("OBX#;") + values);
    EXPECT_TRUE(s.bands.empty());
    EXPECT_EQ(vibLog(s, kVibLogParser, QStringLiteral("BandasV3: linha sem historico")).size(), 1);
    EXPECT_EQ(vibLog(s, kVibLogParser, QStringLiteral("V3: linha nao interpretada: OBX#")).size(), 1);
}

TEST(VibText, FiltersAndConversions)
{
    EXPECT_EQ(limparTexto(QStringLiteral("\tAç#b (1,2)\r\n")), u"A  b (1,2)");
    EXPECT_EQ(filtrarIdentificador(QStringLiteral(" TR-00 42/x ")), u"TR-0042x");
    EXPECT_EQ(filtrarNumero(QStringLiteral("~1,5e-3 m")), u"1,5e-3");
    EXPECT_EQ(filtrarDataHora(QStringLiteral(" 12/03/24 08:00h ")), u"12/03/24 08:00");

    const QList<std::pair<const char*, const char*>> zeros{{"007", "7"}, {"000", "0"}, {"", "0"}, {" 120 ", "120"}};
    for (const auto& [in, out] : zeros)
        EXPECT_EQ(removerZerosEsquerda(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;

    struct Num {
        const char* text;
        std::optional<double> value;
    };
    for (const Num& n : QList<Num>{{"0.35", 0.35}, {"0,35", 0.35}, {"-1.5e2", -150.0}, {"", std::nullopt},
                                   {"1,234.5", std::nullopt}, {"1ee2", std::nullopt}})
        EXPECT_EQ(parseVibNumber(QString::fromLatin1(n.text)), n.value) << n.text;

    struct Date {
        const char* text;
        QDate date;
    };
    for (const Date& d : QList<Date>{{"12/03/24", QDate(2024, 3, 12)}, {"12/03/2024", QDate(2024, 3, 12)},
                                     {"31/02/2024", QDate()}, {"12-03-24", QDate()}})
        EXPECT_EQ(parseVibDate(QString::fromLatin1(d.text)).value_or(QDate()), d.date) << d.text;

    struct Dur {
        const char* text;
        std::optional<qint64> seconds;
    };
    for (const Dur& d : QList<Dur>{{"01:30:00", 5400}, {"1:30:59", 5459}, {"25:00:00", 90000}, {"00:02", 120},
                                   {"013000", std::nullopt}, {"01:60:00", std::nullopt}})
        EXPECT_EQ(parseVibDuration(QString::fromLatin1(d.text)), d.seconds) << d.text;
    EXPECT_EQ(durationText(5459), u"1:30:59");
    EXPECT_EQ(durationText(90000), u"25:00:00");
}

TEST(VibReaders, DateConversionLogsImpossibleDates)
{
    QStringList lines = qhs::test::legacyHead();
    lines << QStringLiteral("E#;31/02/2024;08:00:00;1;T;87");
    const VibStaging s = parseVibLegado(lines);
    ASSERT_EQ(s.events.size(), 1);
    EXPECT_FALSE(s.events[0].data.isValid());
    EXPECT_EQ(vibLog(s, kVibLogParser, QStringLiteral("Data invalida: 31/02/2024")).size(), 1);
}

TEST(VibReaders, DialectOfATextCopyFromItsFirstField)
{
    struct Case {
        QStringList lines;
        VibDialect dialect;
    };
    const QList<Case> cases{
        {{QStringLiteral("001;TREMORA")}, VibDialect::Legado},
        {{QString(), QStringLiteral("  "), QStringLiteral("A007;12/03/24")}, VibDialect::V3},
        {{QStringLiteral("1e5;x")}, VibDialect::Legado},
        {{QStringLiteral(";x")}, VibDialect::Legado},
        {{}, VibDialect::Legado},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vibDialectOfLines(c.lines), c.dialect) << c.lines.join(u'|').toStdString();
}
