// The pure parts of the heat instruments' protocol: commands, replies, end rules.

#include "heat/CalorvaProtocol.h"

#include <gtest/gtest.h>

using namespace qhs::heat;

TEST(ProtocoloCalorva, Comandos)
{
    EXPECT_EQ(comandoSelecionar(QStringLiteral("IBU0000000009")), QStringLiteral("atdnIBU0000000009\r\n"));
    EXPECT_EQ(comandoBaixarArquivo(QStringLiteral("00003 13/12/26 08:00:00")), QStringLiteral("400003"));
    EXPECT_TRUE(selecaoConfirmada(QStringLiteral("OK\r\n")));
    EXPECT_FALSE(selecaoConfirmada(QStringLiteral("ERROR\r\n")));
    const QString comNulo = QStringLiteral("a\r\n") + QChar(0) + QStringLiteral("b");
    EXPECT_EQ(normalizarRecebido(comNulo), QStringLiteral("a\r\nb"));
}

TEST(ProtocoloCalorva, Identificacao)
{
    const auto id = lerIdentificacao(QStringLiteral("0000000009;x;Calsento;2.0.1\r\n"));
    ASSERT_TRUE(id);
    EXPECT_EQ(id->numero, QStringLiteral("IBU0000000009"));
    EXPECT_EQ(id->modelo, QStringLiteral("Calsento"));
    EXPECT_EQ(id->versao, QStringLiteral("2.0"));
    EXPECT_FALSE(lerIdentificacao(QStringLiteral("")));
    EXPECT_FALSE(lerIdentificacao(QStringLiteral("lixo")));
}

TEST(ProtocoloCalorva, BuscaEListaDeArquivos)
{
    // Every instrument line of the reply is listed (once), other lines not.
    const QString busca = QStringLiteral("OK\r\nIBU0000000009\r\nIBU0000000010\r\nIBU0000000009\r\nIBU12\r\n");
    EXPECT_EQ(instrumentosEncontrados(busca), (QStringList{"IBU0000000009", "IBU0000000010"}));
    const QString lista = QStringLiteral("@\r\n00001 13/12/26 08:00:00\r\ncurta\r\n00002 14/12/26 09:00:00\r\n");
    EXPECT_EQ(arquivosDoSensor(lista), (QStringList{"00001 13/12/26 08:00:00", "00002 14/12/26 09:00:00"}));
}

TEST(ProtocoloCalorva, PassosDoDownloadDoMonitor)
{
    struct Caso {
        const char* recebido;
        PassoMonitor::Tipo tipo;
        const char* linha;
    };
    const Caso casos[] = {
        {"", PassoMonitor::Nada, ""},
        {"\r\n", PassoMonitor::Nada, ""},
        {"05/07/17;08:00:00;30.5", PassoMonitor::Incompleto, ""},  // no CR yet: not acknowledged
        {"05/07/17;08:00:00;30.5;25.1\r\n", PassoMonitor::Registro, "05/07/17;08:00:00;30,5;25,1"},
        {"\r\nFLT\r\n", PassoMonitor::Registro, "FLT"},
        {"FLP\r\n", PassoMonitor::Fim, "FLP"},
    };
    for (const Caso& c : casos) {
        const PassoMonitor p = passoMonitor(QString::fromLatin1(c.recebido));
        EXPECT_EQ(p.tipo, c.tipo) << c.recebido;
        EXPECT_EQ(p.linha, QString::fromLatin1(c.linha)) << c.recebido;
    }
    EXPECT_TRUE(arquivoSensorCompleto(QStringLiteral("H;1;2\r\nE;0;08:00:00 13/12/26\r\n")));
    EXPECT_FALSE(arquivoSensorCompleto(QStringLiteral("H;1;2\r\nE;1;08:00:00 13/12/26\r\n")));
}
