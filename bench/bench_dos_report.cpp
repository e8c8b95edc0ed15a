// The full dosimetry report of a 24-hour evaluation (1,440 readings per
// channel, Acudose Mini with third-octave bands): every result, histogram,
// graph, statistics picture and band histogram checked, from the stored rows
// to the PDF file. Goal: within 2 s.

#include "../tests/noise/reports/DosReportFixture.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "noise/BandasDb.h"
#include "noise/reports/DosReport.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace qhs::noise;
using namespace qhs::noise::reports;

namespace {

// Builds a temporary database with one Mini evaluation of state.range(0) readings, 480 or 1440,
// starting at midnight. It prepares that evaluation once, before the loop, and switches on every
// histogram, graph and statistics choice on all three channels plus the band histograms. Only
// imprimirRelatorioDos is timed, and the page count of the last iteration becomes the "pages"
// counter.
void BM_DosReport24h(benchmark::State& state)
{
    QTemporaryDir dir;
    QSqlDatabase db = qhs::data::openDatabase(dir.filePath(QStringLiteral("bench.db")), QStringLiteral("bench-report")).value();
    qhs::data::ensureSchema(db).value();
    qhs::test::dosreport::Avaliacao a;
    a.modelo = QStringLiteral("Acudose Mini");
    a.analiseFreq = 2;
    a.leituras = int(state.range(0));
    a.inicio = QDateTime(QDate(2026, 11, 10), QTime(0, 0));
    const qint64 id = qhs::test::dosreport::criar(db, a);
    // A failed preparation marks the case as errored before any iteration runs, so no report time
    // is recorded.
    if (const qhs::Status prep = prepararRelatorio(db, id); !prep) {
        state.SkipWithError(qPrintable(prep.message()));
        return;
    }

    OpcoesRelatorio o = opcoesIniciais(a.modelo, a.analiseFreq);
    // Channels 0 to 2; canais is indexed with size_t, so c must stay non-negative.
    for (int c = 0; c < 3; ++c) {
        selecionarHistogramas(o, c, true);
        selecionarGraficos(o, c, true);
        o.canais[size_t(c)].estatistica = {true, true};
    }
    selecionarBandas(o, true);
    AmbienteRelatorio amb;
    amb.appDir = dir.path();
    amb.pastaImagens = dir.path();
    int paginas = 0;
    for (auto _ : state) {
        const ResultadoImpressao r = imprimirRelatorioDos(db, id, o, amb);  // includes the PDF copy
        // A failed print, or one that wrote no PDF copy, marks the case as errored.
        if (!r.ok || r.copiaPdf.isEmpty())
            state.SkipWithError("report not written");
        paginas = r.paginas;
    }
    state.counters["pages"] = paginas;
    db.close();
    // The handle is released before removeDatabase, so no QSqlDatabase object still refers to the
    // connection when it is removed.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("bench-report"));
}
// Two sizes, 480 and 1440 readings, each timed over three iterations and reported in milliseconds.
BENCHMARK(BM_DosReport24h)->Arg(480)->Arg(1440)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    // Without a display the GUI application could not start, so offscreen is chosen unless the
    // caller already set a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
