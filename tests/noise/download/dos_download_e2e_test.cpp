// The dosimeter download end to end: the program's link over QSerialPort on a
// real pseudo-terminal, a simulated instrument of each rule on the other end,
// a fresh database. Asserts what reaches the database, the text copies, the
// log and the bytes the instrument received.

#include "DownloadHarness.h"

#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qhs;
using namespace qhs::test;
using noise::DosRule;
using sim::SimRule;

namespace {

// Names the parameterised instances, so test names end in /Mini, /Fw4 or /Classic.
const char* ruleName(SimRule r)
{
    return r == SimRule::Mini ? "Mini" : r == SimRule::Fw4 ? "Fw4" : "Classic";
}

// The rule the program is expected to detect for each simulated rule; Classic is the fallback
// branch.
DosRule programRule(SimRule r)
{
    return r == SimRule::Mini ? DosRule::Mini : r == SimRule::Fw4 ? DosRule::Fw4 : DosRule::Classic;
}

// Identification for connectPreconfigured, which skips the identify exchange. Mini reports as
// Acudose Mini; Fw4 and Classic both report as Acudose and differ only in firmware.
QString modelOf(SimRule r) { return r == SimRule::Mini ? QStringLiteral("Acudose Mini") : QStringLiteral("Acudose"); }
QString firmwareOf(SimRule r)
{
    return r == SimRule::Mini ? QStringLiteral("V1.20") : r == SimRule::Fw4 ? QStringLiteral("V4.10") : QStringLiteral("V3.20");
}

// Every table a download can write. storedRows sums their counts, so a single zero check covers
// all of them; a failed count query adds -1 and also fails that check.
const char* kTables[] = {"tb_dos_cab", "tb_dos_eve", "tb_dos_lei", "tb_dos_res", "tb_dos_vfi", "tb_dos_gps"};

int storedRows(const DownloadHarness& h)
{
    int n = 0;
    for (const char* t : kTables)
        n += h.rows(t);
    return n;
}

class PerRule : public ::testing::TestWithParam<SimRule> {};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Rules, PerRule, ::testing::Values(SimRule::Mini, SimRule::Fw4, SimRule::Classic),
                         [](const auto& info) { return std::string(ruleName(info.param)); });

TEST_P(PerRule, IdentifyListDownloadDelete)
{
    const SimRule rule = GetParam();
    // Seven evaluations of four readings each. The evaluations are copied before cfg goes to the
    // harness, and are later used to count the lines each one sends.
    sim::SimConfig cfg = simConfig(rule, 7, 4);
    const auto evaluations = cfg.evaluations;
    // Factor 4 makes the link's time limits run four times faster than real time.
    DownloadHarness h(cfg, 4.0);
    ASSERT_TRUE(h.sim->ok()) << h.sim->error().toStdString();

    ASSERT_TRUE(h.connect());
    EXPECT_EQ(h.d.regra(), programRule(rule));
    EXPECT_EQ(h.d.numSerie(), QStringLiteral("0012345678"));
    EXPECT_TRUE(h.logContains(QStringLiteral("Regra=") + noise::ruleText(programRule(rule))));

    const auto listed = h.d.listarAvaliacoes();
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 7);
    QStringList numbers;
    for (const auto& e : *listed)
        numbers << e.numero;
    // The listing must keep the simulator's order. Later checks pair numbers[i] with
    // evaluations[i] and with the sorted copy names.
    EXPECT_EQ(numbers, h.sim->evaluationNumbers());
    EXPECT_FALSE(listed->first().data.isEmpty());

    // Clearing the received bytes here means the rx checks below see only the batch, not the
    // earlier identify and list exchanges.
    h.sim->clearRxLog();
    const noise::DosBatchResult batch = h.d.baixarMarcados(numbers.mid(0, 3));
    ASSERT_TRUE(batch.started);
    EXPECT_EQ(batch.successes, 3);
    EXPECT_EQ(batch.failures, 0);
    EXPECT_FALSE(batch.cancelled);
    EXPECT_EQ(h.messages.last(), QStringLiteral("Baixa concluida com sucesso!\r\n3 avaliacao(oes) importada(s)."));
    EXPECT_EQ(h.rows("tb_dos_cab"), 3);
    // 3 evaluations × 4 readings = 12 reading rows.
    EXPECT_EQ(h.rows("tb_dos_lei"), 12);
    EXPECT_EQ(h.logCount(QStringLiteral("SUCESSO")), 3);
    QSet<qint64> ids;
    for (const auto& item : batch.items)
        ids.insert(item.id);
    // Each item has a distinct stored ID, and none of them is 0.
    EXPECT_EQ(ids.size(), 3);
    EXPECT_FALSE(ids.contains(0));

    // One text copy per evaluation, named by serial and number.
    const QStringList copies = h.textCopies();
    ASSERT_EQ(copies.size(), 3);
    // Copy names are sorted by QDir::Name. Copy i matches evaluation i only while the numbers sort
    // in the same order as they were listed.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(copies[i].startsWith(QStringLiteral("acudose0012345678_") + numbers[i] + u'_')) << copies[i].toStdString();

    // What the instrument received.
    const QByteArray rx = h.rx();
    int lines = 0;
    for (int i = 0; i < 3; ++i) {
        // Sums the lines of the three downloaded evaluations; for Classic this is the expected
        // number of OKs.
        lines += evaluations[i].lines.size();
        const QByteArray n = numbers[i].toLatin1();
        EXPECT_TRUE(rx.contains("++4" + n)) << rx.toStdString();  // menu first, then the request
    }
    // Only the classic rule answers each line with OK; Mini and Fw4 must receive none.
    if (rule == SimRule::Classic)
        EXPECT_EQ(rx.count("OK"), lines);  // every line acknowledged, the end line included
    else
        EXPECT_EQ(rx.count("OK"), 0);

    // Delete the seventh evaluation.
    h.sim->clearRxLog();
    ASSERT_TRUE(h.d.excluirAvaliacao(numbers[6]));
    // The delete command must be the last thing sent, so the check uses endsWith. Mini uses a
    // different command form from the other two rules.
    const QByteArray expected = rule == SimRule::Mini ? QByteArray("b0007") : QByteArray("307++");
    EXPECT_TRUE(h.rx().endsWith(expected)) << h.rx().toStdString();
    EXPECT_EQ(h.messages.last(), QStringLiteral("Arquivo excluído com sucesso!"));
    EXPECT_FALSE(h.sim->evaluationNumbers().contains(numbers[6]));
    // A fresh listing shows that the instrument itself dropped the evaluation: 7 − 1 = 6.
    const auto again = h.d.listarAvaliacoes();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->size(), 6);
}

TEST_P(PerRule, SecondAttemptStoresTheEvaluationOnce)
{
    const SimRule rule = GetParam();
    sim::SimConfig cfg = simConfig(rule, 1, 10);
    // The secondAttempt fault makes the first attempt come out invalid, so the batch retries.
    // Factor 20 shortens the waits.
    cfg.faults.secondAttempt = true;
    DownloadHarness h(cfg, 20.0);
    ASSERT_TRUE(h.connectPreconfigured(modelOf(rule), firmwareOf(rule)));
    const QString n = h.sim->evaluationNumbers().first();
    const noise::DosBatchResult batch = h.d.baixarMarcados({n});
    EXPECT_EQ(batch.successes, 1);
    ASSERT_EQ(batch.items.size(), 1);
    EXPECT_EQ(batch.items[0].attempts, 2);
    EXPECT_EQ(h.sim->downloadRequests(), 2);
    // The retry stores one header and its 10 readings, not two copies of the evaluation.
    EXPECT_EQ(h.rows("tb_dos_cab"), 1);
    EXPECT_EQ(h.rows("tb_dos_lei"), 10);
    EXPECT_TRUE(h.logContains(QStringLiteral("Avaliacao %1: tentativa 1 invalida (").arg(n)));
    EXPECT_TRUE(h.logContains(QStringLiteral("reiniciando a comunicacao para uma nova tentativa.")));
    const QStringList copies = h.textCopies();
    // Two copies are kept: the complete one and the invalid first attempt, which is tagged
    // _incompleto_t1_.
    ASSERT_EQ(copies.size(), 2);
    EXPECT_EQ(copies.filter(QStringLiteral("_") + n + QStringLiteral("_incompleto_t1_")).size(), 1);
}

TEST_P(PerRule, DownloadCutAtAnyPointStoresNothing)
{
    const SimRule rule = GetParam();
    // Line count of a one-evaluation, six-reading download, computed once so the cut points can be
    // derived from it.
    const int total = simConfig(rule, 1, 6).evaluations.first().lines.size();
    // Early cuts land in the header and total − 1 drops only the last line. For example, if total
    // were 20 the cuts would be 1, 2, 3, 10 and 19. Every cut must leave nothing stored.
    for (int cut : {1, 2, 3, total / 2, total - 1}) {
        SCOPED_TRACE(cut);
        sim::SimConfig cfg = simConfig(rule, 1, 6);
        cfg.faults.truncateAfter = cut;
        // A fresh harness for each cut, so each case starts with an empty database and an empty
        // scratch folder.
        DownloadHarness h(cfg, 40.0);
        ASSERT_TRUE(h.connectPreconfigured(modelOf(rule), firmwareOf(rule)));
        const QString n = h.sim->evaluationNumbers().first();
        const noise::DosBatchResult batch = h.d.baixarMarcados({n});
        EXPECT_EQ(batch.failures, 1);
        ASSERT_EQ(batch.items.size(), 1);
        EXPECT_FALSE(batch.items[0].ok);
        // Either reason is accepted, because the cut point decides whether the header match or the
        // completeness check fails first.
        EXPECT_TRUE(batch.items[0].reason.startsWith(QStringLiteral("arquivo incompleto")) ||
                    batch.items[0].reason.contains(QStringLiteral("nao corresponde")))
            << batch.items[0].reason.toStdString();
        EXPECT_EQ(storedRows(h), 0);
        // Both attempts fail, and each keeps an _incompleto_t copy, hence the two copies checked
        // below.
        EXPECT_TRUE(h.logContains(QStringLiteral("tentativa 2 invalida")));
        EXPECT_TRUE(h.summaries.last().contains(QStringLiteral("nao baixada")));
        EXPECT_TRUE(h.messages.last().startsWith(QStringLiteral("Baixa finalizada.\r\nSucesso: 0    Falhas: 1")));
        EXPECT_EQ(h.textCopies().filter(QStringLiteral("_incompleto_t")).size(), 2);
    }
}

TEST_P(PerRule, SilentInstrumentTimesOut)
{
    const SimRule rule = GetParam();
    sim::SimConfig cfg = simConfig(rule, 1, 3);
    cfg.faults.silence = true;
    DownloadHarness h(cfg, 1000.0);  // the 180 s and 300 s limits pass in well under a second
    ASSERT_TRUE(h.connectPreconfigured(modelOf(rule), firmwareOf(rule)));
    const noise::DosBatchResult batch = h.d.baixarMarcados({h.sim->evaluationNumbers().first()});
    ASSERT_EQ(batch.items.size(), 1);
    EXPECT_EQ(batch.items[0].reason, QStringLiteral("nenhum dado recebido"));
    const QString who = rule == SimRule::Classic ? QStringLiteral("StreamDownloadAntigo") : QStringLiteral("StreamDownload");
    EXPECT_EQ(h.logCount(QStringLiteral("TIMEOUT")), 2);
    EXPECT_TRUE(h.logContains(who + QStringLiteral(": tempo total esgotado.")));
    EXPECT_EQ(storedRows(h), 0);
    EXPECT_TRUE(h.textCopies().isEmpty());  // nothing received, nothing to keep

    // With the instrument silent, identification and listing also fail after the batch. The
    // listing returns an empty list rather than no value, and says so in a message.
    EXPECT_FALSE(h.d.lerIdentificacao());
    EXPECT_EQ(h.messages.last(),
              QStringLiteral("Nao foi possivel identificar o equipamento.\r\nVerifique a velocidade (bps) e a conexao."));
    const auto listed = h.d.listarAvaliacoes();
    ASSERT_TRUE(listed);
    EXPECT_TRUE(listed->isEmpty());
    EXPECT_EQ(h.messages.last(), QStringLiteral("Nenhuma avaliacao encontrada no equipamento."));
}

TEST_P(PerRule, GarbledHeaderIsNeverStored)
{
    const SimRule rule = GetParam();
    sim::SimConfig cfg = simConfig(rule, 1, 3);
    // garbleLine = 1 corrupts the evaluation's first line, so the download must fail with a
    // non-empty reason and store nothing.
    cfg.faults.garbleLine = 1;
    DownloadHarness h(cfg, 40.0);
    ASSERT_TRUE(h.connectPreconfigured(modelOf(rule), firmwareOf(rule)));
    const noise::DosBatchResult batch = h.d.baixarMarcados({h.sim->evaluationNumbers().first()});
    EXPECT_EQ(batch.failures, 1);
    EXPECT_EQ(storedRows(h), 0);
    ASSERT_EQ(batch.items.size(), 1);
    EXPECT_FALSE(batch.items[0].reason.isEmpty());
}

TEST(DosDownloadFaults, GarbledReadingIsSkippedTheRestStored)
{
    sim::SimConfig cfg = simConfig(SimRule::Fw4, 1, 5);
    cfg.faults.garbleLine = 4;  // the first "L*" line
    DownloadHarness h(cfg, 20.0);
    ASSERT_TRUE(h.connectPreconfigured(QStringLiteral("Acudose"), QStringLiteral("V4.10")));
    const noise::DosBatchResult batch = h.d.baixarMarcados({QStringLiteral("01")});
    EXPECT_EQ(batch.successes, 1);
    EXPECT_EQ(h.rows("tb_dos_cab"), 1);
    // Five readings sent, one garbled and skipped: 5 − 1 = 4 stored.
    EXPECT_EQ(h.rows("tb_dos_lei"), 4);
}

TEST(DosDownloadFaults, BlankLinesAreNeitherKeptNorAcknowledged)
{
    sim::SimConfig cfg = simConfig(SimRule::Classic, 1, 5);
    const int lines = cfg.evaluations.first().lines.size();
    // Even with blank lines in the stream, raw lines and OKs must both equal the evaluation's real
    // line count.
    cfg.faults.blankLines = true;
    DownloadHarness h(cfg, 10.0);
    ASSERT_TRUE(h.connect());
    h.sim->clearRxLog();
    const noise::DosBatchResult batch = h.d.baixarMarcados({QStringLiteral("01")});
    EXPECT_EQ(batch.successes, 1);
    EXPECT_EQ(h.raw.size(), lines);
    EXPECT_EQ(h.rx().count("OK"), lines);
    EXPECT_EQ(h.rows("tb_dos_lei"), 5);
}

TEST(DosDownloadFaults, LfOnlyRepliesAreNotLines)
{
    sim::SimConfig cfg = simConfig(SimRule::Fw4, 1, 3);
    // Replies ending in LF alone are not taken as lines, so identification waits until its single
    // timeout.
    cfg.faults.lfOnly = true;
    DownloadHarness h(cfg, 20.0);
    EXPECT_FALSE(h.connect());
    EXPECT_TRUE(h.d.conectado());  // the port is open; only the identification failed
    EXPECT_EQ(h.d.regra(), DosRule::None);
    EXPECT_EQ(h.logCount(QStringLiteral("TIMEOUT")), 1);
}

TEST(DosDownloadFaults, SlowStreamBelowTheSilenceLimitArrivesWhole)
{
    sim::SimConfig cfg = simConfig(SimRule::Mini, 1, 4);
    // A 40 ms gap per line on the real-time clock stays under the silence limit, so the whole
    // stream arrives.
    cfg.faults.slowMs = 40;
    const int lines = cfg.evaluations.first().lines.size();
    DownloadHarness h(cfg);
    ASSERT_TRUE(h.connectPreconfigured(QStringLiteral("Acudose Mini"), QStringLiteral("V1.20")));
    const noise::DosBatchResult batch = h.d.baixarMarcados({QStringLiteral("QZR0001")});
    EXPECT_EQ(batch.successes, 1);
    EXPECT_EQ(h.raw.size(), lines);
}

TEST(DosDownloadFaults, HeaderTextWithTotalDoesNotEndTheStream)
{
    sim::SimConfig cfg;
    cfg.rule = SimRule::Fw4;
    sim::GenerateOptions o;
    o.readings = 5;
    // A name containing "Total" checks that header text does not end the stream early. The
    // evaluation is built by generateClassic but served under the Fw4 rule.
    o.nomeAvaliado = QStringLiteral("Total Montagens Ltda");
    const sim::GeneratedEvaluation g = sim::generateClassic(o);
    cfg.evaluations.push_back({g.numero, g.data, g.hora, g.lines});
    DownloadHarness h(cfg, 10.0);
    ASSERT_TRUE(h.connectPreconfigured(QStringLiteral("Acudose"), QStringLiteral("V4.10")));
    const noise::DosBatchResult batch = h.d.baixarMarcados({g.numero});
    EXPECT_EQ(batch.successes, 1);
    EXPECT_EQ(h.raw.size(), g.lines.size());
    EXPECT_EQ(h.rows("tb_dos_lei"), 5);
}

TEST(DosDownloadControl, AbortStopsTheBatchAndStoresNothing)
{
    sim::SimConfig cfg = simConfig(SimRule::Fw4, 3, 20);
    cfg.faults.slowMs = 20;
    DownloadHarness h(cfg);
    ASSERT_TRUE(h.connectPreconfigured(QStringLiteral("Acudose"), QStringLiteral("V4.10")));
    // On the first raw line the abort is queued to the event loop instead of being called inside
    // the callback; the guard stops further aborts once the download is cancelled.
    h.d.onRawLine = [&h](const QString&) {
        if (h.d.baixando() && !h.d.cancelado())
            QTimer::singleShot(0, [&h] { h.d.abortar(); });
    };
    const noise::DosBatchResult batch = h.d.baixarMarcados(h.sim->evaluationNumbers());
    EXPECT_TRUE(batch.cancelled);
    EXPECT_EQ(batch.successes, 0);
    // Only the first evaluation was started: one item, one download request, and nothing stored.
    EXPECT_EQ(batch.items.size(), 1);
    EXPECT_EQ(h.messages.last(), QStringLiteral("Baixa interrompida pelo usuario.\r\n0 avaliacao(oes) baixada(s) com sucesso."));
    EXPECT_TRUE(h.logContains(QStringLiteral("Download cancelado pelo usuario.")));
    EXPECT_EQ(storedRows(h), 0);
    EXPECT_EQ(h.sim->downloadRequests(), 1);
    EXPECT_FALSE(h.d.ocupado());
    EXPECT_FALSE(h.d.baixando());
}

TEST(DosDownloadControl, CommandsAreRefusedWhileBusy)
{
    sim::SimConfig cfg = simConfig(SimRule::Fw4, 1, 10);
    cfg.faults.slowMs = 5;
    DownloadHarness h(cfg, 2.0);
    ASSERT_TRUE(h.connectPreconfigured(QStringLiteral("Acudose"), QStringLiteral("V4.10")));
    const QString port = h.sim->portPath();
    int refused = 0;
    bool tried = false;
    // Each command is tried once, on the first raw line, while the download waits on the
    // instrument. Each refusal adds one to the count, 8 in total, and logs one AVISO line.
    h.d.onRawLine = [&](const QString&) {
        if (tried)
            return;
        tried = true;
        // Clicks that arrive while the download waits for the instrument.
        EXPECT_TRUE(h.d.ocupado());
        refused += !h.d.conectar(port, 38400);
        refused += !h.d.desconectar();
        refused += !h.d.lerIdentificacao();
        refused += !h.d.listarAvaliacoes().has_value();
        refused += !h.d.excluirAvaliacao(QStringLiteral("01"));
        refused += !h.d.carregarTxt(QStringLiteral("x.txt"), QStringLiteral("0012345678")).ok;
        refused += !h.d.baixarMarcados({QStringLiteral("01")}).started;
        refused += !h.d.baixarAvaliacao(QStringLiteral("01")).ok;
    };
    h.sim->clearRxLog();
    const noise::DosBatchResult batch = h.d.baixarMarcados({QStringLiteral("01")});
    EXPECT_EQ(refused, 8);
    EXPECT_EQ(h.logCount(QStringLiteral("AVISO")), 8);
    EXPECT_EQ(batch.successes, 1);
    EXPECT_EQ(h.rows("tb_dos_cab"), 1);
    EXPECT_TRUE(h.d.conectado());
    // The refused commands sent nothing to the instrument: there is still only one download
    // request.
    EXPECT_EQ(h.sim->downloadRequests(), 1);
    EXPECT_FALSE(h.rx().contains('7'));  // no identification slipped in
}

TEST(DosDownloadControl, NothingWithoutAConnection)
{
    DownloadHarness h(simConfig(SimRule::Fw4, 1, 3));
    // The harness never connects here, so the batch is refused before any byte reaches the
    // simulator.
    const noise::DosBatchResult batch = h.d.baixarMarcados({QStringLiteral("01")});
    EXPECT_FALSE(batch.started);
    EXPECT_EQ(h.messages.last(), QStringLiteral("A porta serial nao esta conectada.\r\nConecte o equipamento antes de continuar."));
    EXPECT_TRUE(h.logContains(QStringLiteral("[ERRO] Operacao tentada com porta nao conectada.")));
    EXPECT_FALSE(h.d.excluirAvaliacao(QStringLiteral("01")));
    EXPECT_TRUE(h.rx().isEmpty());
}

TEST(DosDownloadControl, OpenFailureIsReported)
{
    DownloadHarness h(simConfig(SimRule::Fw4, 1, 3));
    EXPECT_FALSE(h.d.conectar(QStringLiteral("/dev/qhs-no-such-port"), 38400));
    EXPECT_FALSE(h.d.conectado());
    EXPECT_TRUE(h.messages.last().startsWith(QStringLiteral("Nao foi possivel abrir a porta serial.\r\n")));
    EXPECT_TRUE(h.logContains(QStringLiteral("[ERRO] Falha ao abrir porta: ")));
}

TEST(DosDownloadControl, TextCopyLoadsBack)
{
    DownloadHarness h(simConfig(SimRule::Classic, 1, 4), 10.0);
    ASSERT_TRUE(h.connectPreconfigured(QStringLiteral("Acudose"), QStringLiteral("V3.20")));
    const noise::DosBatchResult batch = h.d.baixarMarcados({QStringLiteral("01")});
    ASSERT_EQ(batch.successes, 1);
    const QString copy = batch.items[0].txtPath;
    ASSERT_TRUE(QFile::exists(copy));

    // Loading the saved copy with another serial stores it a second time: 2 headers and 4 + 4 = 8
    // readings. The download then takes the given serial.
    const noise::DosTxtLoadResult loaded = h.d.carregarTxt(copy, QStringLiteral("0099887766"));
    EXPECT_TRUE(loaded.ok) << loaded.error.toStdString();
    EXPECT_EQ(loaded.kind, QStringLiteral("ANTIGO"));
    EXPECT_EQ(h.rows("tb_dos_cab"), 2);
    EXPECT_EQ(h.rows("tb_dos_lei"), 8);
    EXPECT_EQ(h.messages.last(), QStringLiteral("Arquivo TXT importado com sucesso."));
    EXPECT_EQ(h.d.numSerie(), QStringLiteral("0099887766"));

    // A missing file fails without touching the database; the counts stay at 2.
    EXPECT_FALSE(h.d.carregarTxt(QStringLiteral("nao-existe.txt"), QStringLiteral("0099887766")).ok);
    EXPECT_EQ(h.messages.last(), QStringLiteral("Arquivo nao encontrado."));
    EXPECT_EQ(h.rows("tb_dos_cab"), 2);
}

TEST(DosDownloadControl, StartedBatchRunsWhileTheCallerGoesOn)
{
    sim::SimConfig cfg = simConfig(SimRule::Classic, 2, 5);
    DownloadHarness h(cfg, 10.0);
    ASSERT_TRUE(h.connectPreconfigured(QStringLiteral("Acudose"), QStringLiteral("V3.20")));
    QEventLoop loop;
    std::optional<noise::DosBatchResult> done;
    // Returns at once and reports through the callback, which keeps the result and ends the local
    // event loop.
    const Status started = h.d.iniciarBaixa(h.sim->evaluationNumbers(), [&](const noise::DosBatchResult& b) {
        done = b;
        loop.quit();
    });
    ASSERT_TRUE(started.isOk()) << started.message().toStdString();
    // Returned at once: the exchange is running and a second one is refused.
    EXPECT_FALSE(done.has_value());
    EXPECT_TRUE(h.d.ocupado());
    // A second start while busy gets a Warning status, and its callback must never run.
    const Status second = h.d.iniciarBaixa({QStringLiteral("01")}, [](const noise::DosBatchResult&) { FAIL(); });
    EXPECT_EQ(second.severity(), Severity::Warning);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);  // a hung exchange fails below, not forever
    loop.exec();
    ASSERT_TRUE(done.has_value());
    EXPECT_EQ(done->successes, 2);
    EXPECT_FALSE(h.d.ocupado());
    EXPECT_EQ(h.rows("tb_dos_cab"), 2);
    EXPECT_EQ(h.messages.last(), QStringLiteral("Baixa concluida com sucesso!\r\n2 avaliacao(oes) importada(s)."));
    // Free again: a plain command runs.
    EXPECT_TRUE(h.d.listarAvaliacoes().has_value());
}

TEST(DosDownloadControl, PortLostMidBatchEndsItWithAnError)
{
    // Slow evaluations of 20 readings keep the batch running long enough for the port to be lost
    // in the middle of a stream.
    sim::SimConfig cfg = simConfig(SimRule::Fw4, 2, 20);
    cfg.faults.slowMs = 10;
    DownloadHarness h(cfg, 4.0);
    ASSERT_TRUE(h.connectPreconfigured(QStringLiteral("Acudose"), QStringLiteral("V4.10")));
    const QStringList numbers = h.sim->evaluationNumbers();
    bool pulled = false;
    h.d.onRawLine = [&](const QString&) {
        if (!pulled) {
            pulled = true;
            // The reset is queued, so the raw-line callback returns before the simulator's side of
            // the pseudo-terminal is destroyed.
            QTimer::singleShot(0, [&h] { h.sim.reset(); });  // the instrument's end of the line goes away
        }
    };
    const noise::DosBatchResult batch = h.d.baixarMarcados(numbers);
    EXPECT_TRUE(pulled);
    EXPECT_EQ(batch.successes, 0);
    // The port error fails both the current evaluation and the remaining one: 0 successes, 2
    // failures, and nothing stored.
    EXPECT_EQ(batch.failures, 2);
    EXPECT_TRUE(h.logContains(QStringLiteral("[ERRO] Erro na porta serial: ")));
    EXPECT_FALSE(h.d.ocupado());
    EXPECT_FALSE(h.d.baixando());
    EXPECT_EQ(h.rows("tb_dos_cab"), 0);
    EXPECT_TRUE(h.messages.last().startsWith(QStringLiteral("Baixa finalizada.\r\nSucesso: 0    Falhas: 2")));
}
