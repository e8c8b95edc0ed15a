// Monitor and sensor records: lines -> staging, bad lines skipped whole and
// listed, coordinates with their carry, instrument numbers and copy names.

#include "heat/CalorvaRecords.h"

#include <gtest/gtest.h>

using namespace qhs::heat;

TEST(RegistrosMonitor, TemperaturasDepoisPontosLinhaRuimInteira)
{
    const QStringList linhas{
        "05/07/17;08:00:00;30,5;25,1;40,2;60,0;01/02/17",
        "05/07/17;08:01:00;30.6;25.2;40.3;61;",
        "05/07/17;08:02:00;xx;25,0;40,0;60,0;01/02/17",  // dry bulb not a number
        "05/07/17;08:03:00;30,0",                        // cut short
        "FLT",
        "05/07/17;09:00:00;0000ABCDEF12;T",              // a point, not a temperature
        "31/02/17;09:05:00;0000ABCDEF13;S",              // no such date
        "FLP",
    };
    const StagingMonitor st = lerRegistrosMonitor(linhas, QStringLiteral("IBU0000000009"));
    ASSERT_EQ(st.leituras.size(), 2u);
    EXPECT_EQ(st.leituras[0].data, QDate(2017, 7, 5));  // day first
    EXPECT_EQ(st.leituras[0].hora, QTime(8, 0, 0));
    EXPECT_DOUBLE_EQ(st.leituras[0].tempBS, 30.5);
    EXPECT_DOUBLE_EQ(st.leituras[0].tempBU, 25.1);
    EXPECT_DOUBLE_EQ(st.leituras[0].tempBG, 40.2);
    EXPECT_EQ(st.leituras[0].dataCalibracao, QDate(2017, 2, 1));
    EXPECT_DOUBLE_EQ(st.leituras[1].tempBG, 40.3);
    EXPECT_FALSE(st.leituras[1].dataCalibracao.has_value());
    ASSERT_EQ(st.pontos.size(), 1u);
    EXPECT_EQ(st.pontos[0].iButton, QStringLiteral("0000ABCDEF12"));
    EXPECT_EQ(st.pontos[0].tipo, QStringLiteral("T"));
    ASSERT_EQ(st.ruins.size(), 3u);
    EXPECT_EQ(st.ruins[0].numero, 3);
    EXPECT_EQ(st.ruins[1].numero, 4);
    EXPECT_EQ(st.ruins[2].numero, 7);
    const QString resumo = resumoLinhasRuins(st.ruins);
    EXPECT_TRUE(resumo.startsWith(QStringLiteral("Linhas ignoradas (3): linha 3"))) << resumo.toStdString();
}

TEST(RegistrosMonitor, MemoriaVaziaNaoTemRegistros)
{
    const StagingMonitor st = lerRegistrosMonitor({"FLP"}, QStringLiteral("IBU0000000009"));
    EXPECT_TRUE(st.leituras.empty());
    EXPECT_TRUE(st.pontos.empty());
    EXPECT_TRUE(st.ruins.empty());
    EXPECT_TRUE(resumoLinhasRuins(st.ruins).isEmpty());
}

TEST(RegistrosSensor, ContadorDesdeOEventoEPausa)
{
    const QStringList linhas{
        "CAL;5;01/03/26",
        "E;1;08:00:00 13/12/26",
        "H;30.0;25.0;40.0;60.0;0;0;10",    // 08:00:10
        "H;30,5;25,5;40,5;61,0;0;0;70",    // 08:01:10
        "E;2;09:00:00 13/12/26",           // pause: base 70
        "H;31.0;26.0;41.0;62.0;0;0;100",   // 09:00:30
        "G;2330.00000 S 04630.00000 W;130",// 09:01:00
        "X;anything",                       // other kind: not stored, not an error
        "E;1;23:59:50 13/12/26",
        "H;31.0;26.0;41.0;62.0;0;0;90",    // base still 70: 20 s later, next day
        "E;0;23:59:59 13/12/26",
    };
    const StagingSensor st = lerRegistrosSensor(linhas, QStringLiteral("IBU0000000007"), QStringLiteral("2.0"));
    EXPECT_TRUE(st.ruins.empty()) << resumoLinhasRuins(st.ruins).toStdString();
    EXPECT_EQ(st.dataCalibracao, QDate(2026, 3, 1));
    ASSERT_EQ(st.eventos.size(), 4u);
    EXPECT_EQ(st.eventos[1].evento, 2);
    EXPECT_EQ(st.eventos[1].hora, QTime(9, 0, 0));
    ASSERT_EQ(st.leituras.size(), 4u);
    EXPECT_EQ(st.leituras[0].hora, QTime(8, 0, 10));
    EXPECT_EQ(st.leituras[1].hora, QTime(8, 1, 10));
    EXPECT_DOUBLE_EQ(st.leituras[1].tempBU, 25.5);
    EXPECT_EQ(st.leituras[2].hora, QTime(9, 0, 30));
    EXPECT_EQ(st.leituras[3].data, QDate(2026, 12, 14));
    EXPECT_EQ(st.leituras[3].hora, QTime(0, 0, 10));
    EXPECT_EQ(st.leituras[0].dataCalibracao, QDate(2026, 3, 1));
    ASSERT_EQ(st.posicoes.size(), 1u);
    EXPECT_EQ(st.posicoes[0].hora, QTime(9, 1, 0));
    EXPECT_EQ(st.posicoes[0].latitude, QStringLiteral("-23.500000"));
    EXPECT_EQ(st.posicoes[0].longitude, QStringLiteral("-46.500000"));
}

TEST(RegistrosSensor, LinhasSemInicioOuInvalidasSaoListadas)
{
    const QStringList linhas{
        "CAL;5;01/03/26",
        "H;30.0;25.0;40.0;60.0;0;0;10",    // before any event
        "E;1;08:00:00 13/12/26",
        "H;30.0;abc;40.0;60.0;0;0;20",     // wet bulb not a number
        "H;30.0;25.0;40.0;60.0;0;0;3x",    // counter not a number
        "G;2330.00000 S;40",               // position cut short
        "H;30.0;25.0;40.0;60.0;0;0;30",
    };
    const StagingSensor st = lerRegistrosSensor(linhas, QStringLiteral("IBU0000000007"), QStringLiteral("1.0"));
    EXPECT_FALSE(st.dataCalibracao.has_value());  // firmware other than 2.0
    ASSERT_EQ(st.leituras.size(), 1u);
    EXPECT_EQ(st.leituras[0].hora, QTime(8, 0, 30));
    EXPECT_FALSE(st.leituras[0].dataCalibracao.has_value());
    ASSERT_EQ(st.ruins.size(), 4u);
    EXPECT_EQ(st.ruins[0].numero, 2);
    EXPECT_EQ(st.ruins[3].numero, 6);
}

TEST(Coordenada, GrausMinutosEVaiUm)
{
    struct Caso {
        const char* graus;
        const char* minutos;
        char hemisferio;
        const char* esperado;  // nullptr: refused
    };
    const Caso casos[] = {
        {"23", "30.00000", 'S', "-23.500000"},
        {"23", "03.00000", 'S', "-23.050000"},
        {"23", "59.99999", 'S', "-24.000000"},  // 0.9999998 carries into the degrees
        {"046", "30,00000", 'W', "-46.500000"},
        {"01", "12.00000", 'N', "1.200000"},
        {"00", "00.00000", 'S', "0.000000"},
        {"23", "ab.cdefg", 'S', nullptr},
        {"2x", "30.00000", 'S', nullptr},
        {"23", "61.00000", 'S', nullptr},
    };
    for (const Caso& c : casos) {
        const auto r = coordenada(QString::fromLatin1(c.graus), QString::fromLatin1(c.minutos), QLatin1Char(c.hemisferio));
        if (c.esperado)
            EXPECT_EQ(r.value_or(QStringLiteral("?")), QString::fromLatin1(c.esperado)) << c.graus << " " << c.minutos;
        else
            EXPECT_FALSE(r.has_value()) << c.graus << " " << c.minutos;
    }
    EXPECT_FALSE(posicao(QStringLiteral("2330.00000 X 04630.00000 W")).has_value());
}

TEST(NumeroCalorva, SoDigitos)
{
    struct Caso {
        const char* digitado;
        const char* esperado;
    };
    const Caso casos[] = {
        {"9", "IBU0000000009"},
        {" 1234567890 ", "IBU1234567890"},
        {"IBU0000000009", "IBU0000000009"},
        {"12a", nullptr},
        {"-5", nullptr},
        {"12345678901", nullptr},
        {"", nullptr},
        {"IBU12", nullptr},
    };
    for (const Caso& c : casos) {
        const auto r = numeroCalorva(QString::fromLatin1(c.digitado));
        if (c.esperado)
            EXPECT_EQ(r.value_or(QString()), QString::fromLatin1(c.esperado)) << c.digitado;
        else
            EXPECT_FALSE(r.has_value()) << c.digitado;
    }
}

TEST(NomesDasCopias, MonitorESensor)
{
    EXPECT_EQ(nomeCopiaMonitor(QStringLiteral("IBU0000000009")), QStringLiteral("CalorvaIBU0000000009.txt"));
    // Entry "00001 13/12/26 08:00:00": the separators at 6, 9, 12, 15, 18, 21 go.
    EXPECT_EQ(nomeCopiaSensor(QStringLiteral("IBU0000000007"), QStringLiteral("00001 13/12/26 08:00:00")),
              QStringLiteral("CalsentoIBU000000000700001131226080000.txt"));
}
