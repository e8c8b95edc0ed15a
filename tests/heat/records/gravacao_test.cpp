// Storage of monitor and sensor records in one transaction, explicit overlap
// check, text copies written and loaded back.

#include "../GatilhoCalor.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "heat/CalorvaStore.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace qhs;
using namespace qhs::heat;

namespace {

int contar(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next()) {
        ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return -1;
    }
    return q.value(0).toInt();
}

const QStringList kMemoria{
    "05/07/17;08:00:00;30,5;25,1;40,2;60,0;01/02/17",
    "05/07/17;08:01:00;30,6;25,2;40,3;61,0;01/02/17",
    "05/07/17;08:02:00;30,7;25,3;xx;62,0;01/02/17",
    "FLT",
    "05/07/17;09:00:00;0000ABCDEF12;T",
    "FLP",
};

class Gravacao : public ::testing::Test {
protected:
    void SetUp() override { db = qhs::test::novoBanco(dir.file(QStringLiteral("t.db"))); }
    qhs::test::ScratchDir dir;
    QSqlDatabase db;
};

}  // namespace

TEST_F(Gravacao, MonitorNumaTransacaoComValoresGuardados)
{
    const StagingMonitor st = lerRegistrosMonitor(kMemoria, QStringLiteral("IBU0000000009"));
    Result<ResumoGravacao> r = gravarMonitor(db, st);
    ASSERT_TRUE(r) << r.message().toStdString();
    EXPECT_EQ(r->leituras, 2);
    EXPECT_EQ(r->pontos, 1);
    // The bad line is reported once, in the note.
    EXPECT_EQ(r.message().count(QStringLiteral("linha ")), 1) << r.message().toStdString();
    EXPECT_EQ(contar(db, "select count(*) from tb_temperatura where Regua = 'IBU0000000009' and Data = '2017-07-05 00:00:00' "
                         "and Hora = '1899-12-30 08:01:00' and TempBS = 30.6 and TempBG = 40.3 "
                         "and DataCalibracao = '2017-02-01 00:00:00'"),
              1);
    EXPECT_EQ(contar(db, "select count(*) from tb_temperatura where TempBG is null"), 0);  // no half-filled row
    EXPECT_EQ(contar(db, "select count(*) from tb_ponto where NSerieRegua = 'IBU0000000009' and IButton = '0000ABCDEF12'"),
              1);
}

TEST_F(Gravacao, DownloadSobrepostoDeixaDeFora)
{
    const StagingMonitor st = lerRegistrosMonitor(kMemoria, QStringLiteral("IBU0000000009"));
    ASSERT_TRUE(gravarMonitor(db, st));
    // The next download holds the same records plus one newer reading.
    QStringList mais = kMemoria;
    mais.insert(2, "05/07/17;08:05:00;31,0;25,5;41,0;60,0;01/02/17");
    Result<ResumoGravacao> r = gravarMonitor(db, lerRegistrosMonitor(mais, QStringLiteral("IBU0000000009")));
    ASSERT_TRUE(r) << r.message().toStdString();
    EXPECT_EQ(r->leituras, 1);
    EXPECT_EQ(r->pontos, 0);
    EXPECT_EQ(r->repetidas, 3);
    EXPECT_TRUE(r.message().contains(QStringLiteral("3 registros já gravados"))) << r.message().toStdString();
    EXPECT_EQ(contar(db, "select count(*) from tb_temperatura"), 3);
    // Another instrument's identical times are not an overlap.
    Result<ResumoGravacao> outro = gravarMonitor(db, lerRegistrosMonitor(kMemoria, QStringLiteral("IBU0000000010")));
    ASSERT_TRUE(outro);
    EXPECT_EQ(outro->leituras, 2);
    EXPECT_EQ(outro->repetidas, 0);
}

TEST_F(Gravacao, FalhaNaoDeixaNadaDoDownload)
{
    ASSERT_TRUE(qhs::test::gatilhoRecusa(db, "recusa", "before insert", "tb_ponto", "ponto recusado"));
    Result<ResumoGravacao> r = gravarMonitor(db, lerRegistrosMonitor(kMemoria, QStringLiteral("IBU0000000009")));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.status().severity(), Severity::Error);
    EXPECT_TRUE(r.message().contains(QStringLiteral("ponto recusado")));
    EXPECT_EQ(contar(db, "select count(*) from tb_temperatura"), 0);
}

TEST_F(Gravacao, SensorEventosLeiturasPosicoes)
{
    const QStringList linhas{
        "CAL;5;01/03/26",
        "E;1;08:00:00 13/12/26",
        "H;30.0;25.0;40.0;60.0;0;0;10",
        "G;2359.99999 S 04630.00000 W;20",
        "E;0;08:10:00 13/12/26",
    };
    const StagingSensor st = lerRegistrosSensor(linhas, QStringLiteral("IBU0000000007"), QStringLiteral("2.0"));
    Result<ResumoGravacao> r = gravarSensor(db, st);
    ASSERT_TRUE(r) << r.message().toStdString();
    EXPECT_EQ(r->eventos, 2);
    EXPECT_EQ(r->leituras, 1);
    EXPECT_EQ(r->posicoes, 1);
    EXPECT_EQ(contar(db, "select count(*) from tb_temp_gps where NSERIE = 'IBU0000000007' and LATITUDE = '-24.000000' "
                         "and LONGITUDE = '-46.500000' and HORA = '1899-12-30 08:00:20'"),
              1);
    EXPECT_EQ(contar(db, "select count(*) from tb_temperatura where Regua = 'IBU0000000007' "
                         "and DataCalibracao = '2026-03-01 00:00:00' and Hora = '1899-12-30 08:00:10'"),
              1);
    // The same file again stores nothing new.
    Result<ResumoGravacao> de_novo = gravarSensor(db, st);
    ASSERT_TRUE(de_novo);
    EXPECT_EQ(de_novo->repetidas, 4);
    EXPECT_EQ(contar(db, "select count(*) from tb_tempevento"), 2);
}

TEST_F(Gravacao, CopiaGravadaECarregada)
{
    Result<QString> caminho = gravarCopia(QString::fromLatin1(kPastaCopiaMonitor),
                                          nomeCopiaMonitor(QStringLiteral("IBU0000000009")), kMemoria);
    ASSERT_TRUE(caminho) << caminho.message().toStdString();
    EXPECT_TRUE(caminho->endsWith(QStringLiteral("TXTCalorva/CalorvaIBU0000000009.txt")));
    QFile f(*caminho);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("05/07/17;08:00:00;30,5;25,1;40,2;60,0;01/02/17\r\n"));

    Result<ResumoGravacao> r = carregarCopiaMonitor(db, *caminho, QStringLiteral("IBU0000000009"));
    ASSERT_TRUE(r) << r.message().toStdString();
    EXPECT_EQ(r->leituras, 2);
    EXPECT_EQ(r->pontos, 1);
    EXPECT_EQ(r->linhasRuins, 1);

    Result<ResumoGravacao> falta = carregarCopiaSensor(db, dir.file("nada.txt"), QStringLiteral("IBU1"), "2.0");
    ASSERT_FALSE(falta);
    EXPECT_EQ(falta.message(), QString::fromUtf8(kMsgErroAberturaArquivo));
}

TEST_F(Gravacao, FimDoDownloadGravaCopiaECarrega)
{
    const QStringList sensor{"CAL;5;01/03/26", "E;1;08:00:00 13/12/26", "H;30.0;25.0;40.0;60.0;0;0;10",
                             "E;0;08:10:00 13/12/26"};
    Result<ResumoGravacao> s = concluirDownloadSensor(db, dir.path(), QStringLiteral("IBU0000000007"),
                                                      QStringLiteral("00001 13/12/26 08:00:00"), "2.0", sensor);
    ASSERT_TRUE(s) << s.message().toStdString();
    EXPECT_EQ(s->leituras, 1);
    EXPECT_TRUE(QFile::exists(dir.file("TXTCalsento/CalsentoIBU000000000700001131226080000.txt")));

    Result<ResumoGravacao> m = concluirDownloadMonitor(db, dir.path(), QStringLiteral("IBU0000000009"), kMemoria);
    ASSERT_TRUE(m) << m.message().toStdString();
    EXPECT_EQ(m->leituras, 2);
    EXPECT_TRUE(QFile::exists(dir.file("TXTCalorva/CalorvaIBU0000000009.txt")));

    // A folder that cannot be made: nothing stored.
    QFile bloqueio(dir.file("ocupado"));
    ASSERT_TRUE(bloqueio.open(QIODevice::WriteOnly));
    bloqueio.close();
    Result<ResumoGravacao> falha =
        concluirDownloadMonitor(db, dir.file("ocupado"), QStringLiteral("IBU0000000011"), kMemoria);
    ASSERT_FALSE(falha);
    EXPECT_EQ(contar(db, "select count(*) from tb_temperatura where Regua = 'IBU0000000011'"), 0);
}
