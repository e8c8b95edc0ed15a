// Paced dosimeter download through the simulator: 10,000 readings at
// 115200 bit/s (10 bits a byte on the line), for the streamed rules (Mini and
// FW>=4) and the acknowledged one (classic, every line answered "OK").
//
// Reported per rule:
//   wire_s   time the bytes take on the line: the instrument's lines plus, for
//            the acknowledged rule, the program's "OK"s
//   recv_s   from the first byte of the first line to the end line, as the
//            program saw it (the first line's wire time added to the time
//            between first and last line received)
//   ratio    recv_s / wire_s (goal: within 1.03)
//   total_s  the whole evaluation: return to the menu, request pauses,
//            reception, text copy and storage in one transaction
//   store_s  after the end line: text copy and storage
//   prog_turn_ms  acknowledged: mean time per line from the line's last byte
//            leaving the simulator to the program's "OK" reaching it
//   sim_late_ms   mean lateness per line of the simulator's own paced writes
//            (scheduling of its thread; not the program's doing)
//
// Run: bench_dos_download [--benchmark_filter=Classic]

#include "data/Database.h"
#include "data/Schema.h"
#include "noise/DosDownload.h"
#include "tools/sim/SimHost.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace qhs;

namespace {

constexpr int kReadings = 10000;
constexpr qint32 kBaud = 115200;

void runDownload(benchmark::State& state, sim::SimRule rule)
{
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    QSqlDatabase db = data::openDatabase(dir.filePath(QStringLiteral("Database/ibugttalvern.db")),
                                         QStringLiteral("bench_%1").arg(int(rule))).value();
    data::ensureSchema(db).value();

    sim::SimConfig cfg;
    cfg.rule = rule;
    cfg.baud = kBaud;
    cfg.paced = true;
    sim::generateEvaluations(cfg, 1, kReadings);
    const QStringList lines = cfg.evaluations.first().lines;
    const QString numero = cfg.evaluations.first().numero;
    qint64 bytes = 0;
    for (const QString& l : lines)
        bytes += l.size() + 2;
    if (rule == sim::SimRule::Classic)
        bytes += 2 * lines.size();  // the "OK" after every line
    const double wire = double(bytes) * 10.0 / kBaud;
    const double firstLineWire = double(lines.first().size() + 2) * 10.0 / kBaud;

    sim::SimHost host(cfg);
    if (!host.ok()) {
        state.SkipWithError(host.error().toStdString().c_str());
        return;
    }
    const QString model = rule == sim::SimRule::Mini ? QStringLiteral("Acudose Mini") : QStringLiteral("Acudose");
    const QString fw = rule == sim::SimRule::Mini ? QStringLiteral("V1.20")
                       : rule == sim::SimRule::Fw4 ? QStringLiteral("V4.10")
                                                   : QStringLiteral("V3.20");

    for (auto _ : state) {
        noise::DosDownload d;
        d.setDatabase(db);
        d.preConfigurar(host.portPath(), kBaud, QStringLiteral("0012345678"), model, fw);
        if (!d.reabrirPreConfigurado()) {
            state.SkipWithError("port");
            return;
        }
        QElapsedTimer clock;
        qint64 firstNs = -1, lastNs = -1;
        int received = 0;
        d.onRawLine = [&](const QString&) {
            const qint64 t = clock.nsecsElapsed();
            if (firstNs < 0)
                firstNs = t;
            lastNs = t;
            ++received;
        };
        const qint64 turn0 = host.ackTurnaroundNs(), late0 = host.lateWritesNs();
        clock.start();
        const noise::DosDownloadResult r = d.baixarAvaliacao(numero);
        const double total = double(clock.nsecsElapsed()) / 1e9;
        if (!r.ok || received != lines.size()) {
            state.SkipWithError(("download failed: " + r.reason).toStdString().c_str());
            return;
        }
        const double recv = double(lastNs - firstNs) / 1e9 + firstLineWire;
        state.SetIterationTime(total);
        state.counters["lines"] = double(lines.size());
        state.counters["bytes"] = double(bytes);
        state.counters["wire_s"] = wire;
        state.counters["recv_s"] = recv;
        state.counters["ratio"] = recv / wire;
        state.counters["total_s"] = total;
        state.counters["store_s"] = total - double(lastNs) / 1e9;
        state.counters["prog_turn_ms"] = double(host.ackTurnaroundNs() - turn0) / 1e6 / lines.size();
        state.counters["sim_late_ms"] = double(host.lateWritesNs() - late0) / 1e6 / lines.size();
    }
    db.close();
}

void BM_Download_Mini_Streamed(benchmark::State& s) { runDownload(s, sim::SimRule::Mini); }
void BM_Download_Fw4_Streamed(benchmark::State& s) { runDownload(s, sim::SimRule::Fw4); }
void BM_Download_Classic_Acknowledged(benchmark::State& s) { runDownload(s, sim::SimRule::Classic); }

}  // namespace

BENCHMARK(BM_Download_Mini_Streamed)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_Download_Fw4_Streamed)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_Download_Classic_Acknowledged)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
