// The heat-stress download end to end: the simulated monitor, sensor and
// radio modem on a real pseudo-terminal (own thread), the program's side
// through QSerialPort, a fresh database. Assertions on the bytes the
// instrument received, the rows stored and the text copies kept.

#include "../CalorvaFixtures.h"
#include "TestSupport.h"
#include "app/cli/Command.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "heat/CalorvaDownload.h"
#include "heat/CalorvaModem.h"
#include "tools/sim/CalorvaSim.h"
#include "TestEngine.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QFile>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace qhs;
using namespace qhs::heat;

namespace {

using test::calorva::arquivo;
using test::calorva::kMemoria;

struct Bancada {
    test::ScratchDir pasta;
    QString conexao;
    QSqlDatabase db;
    std::unique_ptr<sim::CalorvaSimHost> sim;
    std::unique_ptr<CalorvaDownload> d;

    // clockFactor: how much faster than real time the link's clock runs.
    Bancada(sim::CalorvaConfig cfg, double clockFactor)
    {
        static int n = 0;
        conexao = QStringLiteral("heat_e2e_%1").arg(++n);
        db = data::openDatabase(qhs::test::localDoBanco(pasta.file(QStringLiteral("Database/ibugttalvern.db"))), conexao).value();
        EXPECT_TRUE(data::ensureSchema(db).isOk());
        sim = std::make_unique<sim::CalorvaSimHost>(std::move(cfg));
        EXPECT_TRUE(sim->ok()) << sim->error().toStdString();
        d = std::make_unique<CalorvaDownload>(db, pasta.path());
        if (clockFactor != 1.0)
            d->link().setClock(std::make_shared<serial::ScaledClock>(clockFactor));
        EXPECT_TRUE(d->conectar(sim->portPath()).isOk());
    }
    ~Bancada()
    {
        d.reset();
        sim.reset();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(conexao);
    }
    int linhas(const char* tabela) const
    {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("select count(*) from ") + QLatin1String(tabela)) || !q.next())
            return -1;
        return q.value(0).toInt();
    }
    QStringList copia(const QString& pastaCopia, const QString& nome) const
    {
        QFile f(QDir(pasta.path()).filePath(pastaCopia + u'/' + nome));
        if (!f.open(QIODevice::ReadOnly))
            return {QStringLiteral("<sem copia>")};
        return QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
    // What the instrument received, once it holds `esperado` (the last bytes
    // may still be on their way when the program's exchange ends), or after 2 s.
    QByteArray rx(const QByteArray& esperado = QByteArray())
    {
        QElapsedTimer t;
        t.start();
        while (!esperado.isEmpty() && sim->sim().rxLog().size() < esperado.size() && t.elapsed() < 2000)
            QThread::msleep(5);
        return sim->sim().rxLog();
    }
};

sim::CalorvaConfig monitor(const QString& faults = QString())
{
    sim::CalorvaConfig c;
    c.memory = kMemoria;
    QString erro;
    EXPECT_TRUE(sim::parseCalorvaFaults(faults, c.faults, &erro)) << erro.toStdString();
    return c;
}

}  // namespace

TEST(CalorvaE2E, MonitorPorCaboConfirmaCadaRegistro)
{
    // The same download whether each reply line arrives whole or in two writes.
    for (const char* falhas : {"", "split"}) {
        SCOPED_TRACE(falhas);
        Bancada b(monitor(QString::fromLatin1(falhas)), 1.0);
        const auto r = b.d->baixarMonitor();
        ASSERT_TRUE(r) << r.status().message().toStdString();
        EXPECT_EQ(r->nSerie, QStringLiteral("IBU0000000009"));
        // "7", "4", then one "OK" per line before "FLP": exactly five.
        EXPECT_EQ(b.rx(QByteArray("74OKOKOKOKOK")), QByteArray("74OKOKOKOKOK"));
        EXPECT_EQ(b.linhas("tb_temperatura"), 3);
        EXPECT_EQ(b.linhas("tb_ponto"), 1);
        QSqlQuery q(b.db);
        ASSERT_TRUE(q.exec("select TempBS, TempBU, Regua from tb_temperatura order by Hora") && q.next());
        EXPECT_DOUBLE_EQ(q.value(0).toDouble(), 30.5);
        EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 25.1);
        EXPECT_EQ(q.value(2).toString(), QStringLiteral("IBU0000000009"));
        EXPECT_EQ(b.copia("TXTCalorva", "CalorvaIBU0000000009.txt").size(), 6);
    }
}

TEST(CalorvaE2E, ConfirmacaoPerdidaEhReenviada)
{
    // The acknowledgement of line 2 is lost: after 8 s of silence "OK" goes
    // again and the memory still arrives whole (one "OK" more than lines).
    Bancada b(monitor("lost-ack=2"), 40.0);
    const auto r = b.d->baixarMonitor();
    ASSERT_TRUE(r) << r.status().message().toStdString();
    EXPECT_EQ(b.rx().count("OK"), 6);
    EXPECT_EQ(b.linhas("tb_temperatura"), 3);
}

TEST(CalorvaE2E, DownloadCortadoNaoGravaNadaEGuardaACopia)
{
    struct Caso {
        const char* falhas;
        int linhasNaCopia;  // what arrived before the cut
    };
    const Caso casos[] = {
        {"silence", 0},     // nothing after "4"
        {"truncate=1", 1},  // cut after the first reading
        {"truncate=4", 4},  // cut right after "FLT"
        {"truncate=5", 5},  // cut before "FLP"
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.falhas);
        Bancada b(monitor(QString::fromLatin1(c.falhas)), 100.0);
        if (QByteArray(c.falhas) == "silence") {
            // Silent from the start: the identification itself fails.
            const auto r = b.d->baixarMonitor();
            ASSERT_FALSE(r);
            EXPECT_EQ(r.status().message(), QString::fromUtf8(kMsgErroConexao));
            EXPECT_EQ(b.rx(QByteArray("7")), QByteArray("7"));
            continue;
        }
        const auto r = b.d->baixarMonitor();
        ASSERT_FALSE(r);
        EXPECT_EQ(r.status().severity(), Severity::Warning);
        EXPECT_TRUE(r.status().message().startsWith(QStringLiteral("Operação abortada\nFalha na comunicação")))
            << r.status().message().toStdString();
        EXPECT_TRUE(r.status().message().contains(QStringLiteral("nada foi gravado")));
        EXPECT_EQ(b.linhas("tb_temperatura"), 0);
        EXPECT_EQ(b.linhas("tb_ponto"), 0);
        EXPECT_EQ(b.copia("TXTCalorva", "CalorvaIBU0000000009.txt").size(), c.linhasNaCopia);
    }
}

TEST(CalorvaE2E, MonitorPeloModem)
{
    sim::CalorvaConfig cfg = monitor("deaf-node=IBU0000000008");
    cfg.link = sim::CalorvaConfig::Link::Modem;
    cfg.nodes = QStringList{"IBU0000000007", "IBU0000000008", "IBU0000000009"};
    Bancada b(cfg, 20.0);

    const auto achados = b.d->buscar();
    ASSERT_TRUE(achados) << achados.status().message().toStdString();
    EXPECT_EQ(*achados, cfg.nodes);
    EXPECT_EQ(b.rx(QByteArray("+++atnd\r\nOK")), QByteArray("+++atnd\r\nOK"));

    // A node the modem lists but cannot reach: nothing is asked of a monitor.
    b.sim->sim().clearRxLog();
    const auto surdo = b.d->baixarMonitor(QStringLiteral("IBU0000000008"));
    ASSERT_FALSE(surdo);
    EXPECT_EQ(surdo.status().message(), QString::fromUtf8(kMsgEquipamentoNaoSelecionado));
    EXPECT_EQ(b.rx(QByteArray("+++atdnIBU0000000008\r\n")), QByteArray("+++atdnIBU0000000008\r\n"));
    EXPECT_EQ(b.linhas("tb_temperatura"), 0);

    b.sim->sim().clearRxLog();
    const auto r = b.d->baixarMonitor(QStringLiteral("IBU0000000009"));
    ASSERT_TRUE(r) << r.status().message().toStdString();
    EXPECT_EQ(b.sim->sim().selectedNode(), QStringLiteral("IBU0000000009"));
    EXPECT_EQ(b.rx(QByteArray("+++atdnIBU0000000009\r\n4OKOKOKOKOK")), QByteArray("+++atdnIBU0000000009\r\n4OKOKOKOKOK"));
    EXPECT_EQ(b.linhas("tb_temperatura"), 3);
    EXPECT_EQ(b.linhas("tb_ponto"), 1);
    QSqlQuery q(b.db);
    ASSERT_TRUE(q.exec("select distinct Regua from tb_temperatura") && q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("IBU0000000009"));
}

TEST(CalorvaE2E, SensorListaEBaixaDoisArquivos)
{
    sim::CalorvaConfig cfg;
    cfg.sensor = true;
    cfg.sensorFiles = {arquivo(1, "08:00:00"), arquivo(2, "09:00:00"), arquivo(3, "10:00:00")};
    Bancada b(cfg, 1.0);  // real time: the 300 ms between the two commands is measured

    const auto lista = b.d->listarArquivosSensor();
    ASSERT_TRUE(lista) << lista.status().message().toStdString();
    ASSERT_EQ(lista->size(), 3);
    EXPECT_EQ(lista->at(2).numero, QStringLiteral("00003"));
    EXPECT_EQ(lista->at(2).data, QStringLiteral("05/07/17"));
    EXPECT_EQ(lista->at(2).hora, QStringLiteral("10:00:00"));

    b.sim->sim().clearRxLog();
    const auto r = b.d->baixarArquivosSensor({"1", "3"});
    ASSERT_TRUE(r) << r.status().message().toStdString();
    ASSERT_EQ(r->size(), 2);
    for (const auto& a : *r)
        EXPECT_TRUE(a.status.isOk()) << a.status.message().toStdString();
    EXPECT_EQ(b.rx(QByteArray("7@400001400001400003400003")), QByteArray("7@400001400001400003400003"));
    // Each file's command twice, the second 300 ms after the first.
    QList<qint64> momentos;
    for (const auto& c : b.sim->sim().rxChunks())
        if (c.bytes == "400003")
            momentos << c.ns;
    ASSERT_EQ(momentos.size(), 2);
    // Measured on arrival: a loaded machine may deliver the first a little
    // late, so a few ms less is still the 300 ms pause; more than 600 is not it.
    const double ms = double(momentos[1] - momentos[0]) / 1e6;
    EXPECT_GE(ms, 280.0);
    EXPECT_LT(ms, 600.0);
    // Two files of two readings, two events and one position each.
    EXPECT_EQ(b.linhas("tb_temperatura"), 4);
    EXPECT_EQ(b.linhas("tb_tempevento"), 4);
    EXPECT_EQ(b.linhas("tb_temp_gps"), 2);
    EXPECT_EQ(b.copia("TXTCalsento", "CalsentoIBU000000000900003050717100000.txt"), arquivo(3, "10:00:00").lines);
}

TEST(CalorvaE2E, ArquivoDoSensorCortado)
{
    sim::CalorvaConfig cfg;
    cfg.sensor = true;
    cfg.sensorFiles = {arquivo(1, "08:00:00")};
    cfg.faults.truncateAfter = 3;
    Bancada b(cfg, 50.0);
    const auto r = b.d->baixarArquivosSensor({"1"});
    ASSERT_TRUE(r);
    ASSERT_EQ(r->size(), 1);
    EXPECT_FALSE(r->at(0).status.isOk());
    EXPECT_TRUE(r->at(0).status.message().contains(QStringLiteral("incompleto"))) << r->at(0).status.message().toStdString();
    EXPECT_EQ(b.linhas("tb_temperatura"), 0);
    EXPECT_EQ(b.linhas("tb_tempevento"), 0);
    EXPECT_EQ(b.copia("TXTCalsento", "CalsentoIBU000000000900001050717080000.txt").size(), 3);
}

TEST(CalorvaE2E, ComandosDaLinhaDeComando)
{
    sim::CalorvaConfig cfg;
    cfg.sensor = true;
    cfg.sensorFiles = {arquivo(1, "08:00:00"), arquivo(2, "09:00:00")};
    Bancada b(cfg, 1.0);
    b.d.reset();  // the commands open the port themselves
    const QString base = b.pasta.file(QStringLiteral("cli.db"));

    struct Caso {
        QStringList palavras;
        int saida;
        QString impresso;
    };
    const Caso casos[] = {
        {{"heat", "sensor-list", "--port", b.sim->portPath()}, 0,
         "00001;05/07/17;08:00:00\n00002;05/07/17;09:00:00\n"},
        {{"heat", "sensor-download", "--port", b.sim->portPath(), "2", "7"}, 1, "00002 ok\n7 failed arquivo não listado pelo sensor\n"},
        {{"heat", "sensor-download", "--port", b.sim->portPath(), "--all"}, 0, "00001 ok\n00002 ok\n"},
        {{"heat", "sensor-download", "--port", b.sim->portPath()}, 2, ""},  // neither --all nor a number
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.palavras.join(u' ').toStdString());
        QString out, err;
        QTextStream o(&out), e(&err);
        cli::Context ctx{base, &o, &e};
        EXPECT_EQ(cli::runCommandLine(QStringList{"--db", base} + c.palavras, ctx), c.saida) << err.toStdString();
        o.flush();
        EXPECT_EQ(out, c.impresso);
    }
}

TEST(CalorvaE2E, ImportacaoDeCopiaPeloNome)
{
    test::ScratchDir pasta;
    auto db = data::openDatabase(qhs::test::localDoBanco(pasta.file(QStringLiteral("x.db"))), QStringLiteral("heat_e2e_txt")).value();
    ASSERT_TRUE(data::ensureSchema(db).isOk());
    auto escrever = [&](const QString& nome, const QStringList& linhas) {
        QFile f(pasta.file(nome));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(linhas.join(QStringLiteral("\r\n")).toLatin1() + "\r\n");
        return f.fileName();
    };
    {
        CalorvaDownload d(db, pasta.path());
        const auto m = d.importarCopia(escrever("CalorvaIBU0000000012.txt", kMemoria));
        ASSERT_TRUE(m) << m.status().message().toStdString();
        EXPECT_EQ(m->leituras, 3);
        EXPECT_EQ(m->pontos, 1);
        const auto s = d.importarCopia(escrever("CalsentoIBU000000001200001050717080000.txt", arquivo(1, "08:00:00").lines));
        ASSERT_TRUE(s) << s.status().message().toStdString();
        EXPECT_EQ(s->leituras, 2);
        EXPECT_EQ(s->eventos, 2);
        EXPECT_EQ(s->posicoes, 1);
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("select count(*) from tb_temperatura where Regua = 'IBU0000000012' and DataCalibracao is not null") && q.next());
        EXPECT_EQ(q.value(0).toInt(), 5);  // the sensor's header date read as firmware 2.0's

        // A name without the instrument, and a sensor's content under a monitor's name.
        const auto semNumero = d.importarCopia(escrever("dados.txt", kMemoria));
        EXPECT_EQ(semNumero.status().severity(), Severity::Warning);
        const auto trocado = d.importarCopia(escrever("CalorvaIBU0000000013.txt", arquivo(1, "08:00:00").lines));
        EXPECT_EQ(trocado.status().severity(), Severity::Warning);
        ASSERT_TRUE(q.exec("select count(*) from tb_temperatura") && q.next());
        EXPECT_EQ(q.value(0).toInt(), 5);
    }
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("heat_e2e_txt"));
}
