// The dosimetry evaluation screen on a large database: first paint of the
// list over 1,000 stored evaluations (goal 300 ms), and opening one
// evaluation of 100,000 readings: its readings page and its charts (goal 1 s).
// Each case takes the engine as its last argument: 0 a SQLite file, 1 a new
// database on the PostgreSQL server named by QHS_TEST_PG (skipped without it).
//
//   QHS_TEST_PG=postgresql://postgres@/postgres?host=/tmp/qhs-pg build/bin/bench_eval_screen
//   (offscreen unless QT_QPA_PLATFORM is set)

#include "BenchServerDb.h"
#include "data/DM.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "noise/BandasDb.h"
#include "noise/EvaluationQueries.h"
#include "noise/Recalculo.h"
#include "noise/screens/RelDosimetria.h"
#include "noise/screens/RelDosimetriaConjuntos.h"
#include "platform/BulkInsert.h"
#include "platform/DbValue.h"
#include "platform/Dialogs.h"
#include "platform/SqlDialect.h"

#include <QApplication>
#include <QDate>
#include <QPixmap>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTime>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>

namespace {

// Any failure while filling the test database ends the process, since a partly filled database
// would skew every later case.
[[noreturn]] void falhou(const char* onde, const QString& porque)
{
    qFatal("bench_eval_screen: %s: %s", onde, qPrintable(porque));
}

// One filled database per engine. It holds 1,000 evaluation headers; the last of them also gets
// 100,000 readings and one result row. The DM is built over it only after the commit, and grande
// keeps the key of that last header.
struct Base {
    QTemporaryDir dir;
    QSqlDatabase db;
    std::unique_ptr<qhs::data::DM> dm;
    qint64 grande = 0;

    explicit Base(int engine)
    {
        // Engine 0 uses a file in the temporary folder; engine 1 uses the server database
        // bench_eval_screen, recreated empty.
        db = engine == 0 ? qhs::data::openDatabase(dir.filePath(QStringLiteral("Database/ibugttalvern.db")),
                                                   QStringLiteral("bench-tela"))
                               .value()
                         : qhs::bench::novoBancoNoServidor(QStringLiteral("bench_eval_screen"),
                                                           QStringLiteral("bench-tela-pg"));
        qhs::data::ensureSchema(db).value();
        QSqlQuery q(db);
        // The whole fill is one transaction, committed only after the headers, the readings and
        // the result are in.
        db.transaction();
        // The insert goes through returningKey, and each new key is read back with insertedKey
        // after exec, which lets one statement serve both engines.
        q.prepare(qhs::db::returningKey(
            db, QStringLiteral("insert into tb_dos_cab (Modelo, NumSerie, Data, Hora, EmpresaAvaliada, NomeAvaliado, "
                               "Matricula, Departamento, Jornada, NCDos1, THDos1, FDDos1, PFDos1, PTDos1, AnaliseFreq, "
                               "NCDos2, FDDos2, NCDos3, FDDos3) values (?,?,?,?,?,?,?,?,?,85,80,5,'A','SLOW',?,85,3,85,3)")));
        for (int i = 0; i < 1000; ++i) {
            // Two Minis in three; the last one, which gets the readings, a Mini too.
            const bool mini = i % 3 != 0 || i == 999;
            q.addBindValue(mini ? QStringLiteral("Acudose Mini") : QStringLiteral("Acudose"));
            // The serial number cycles through 17 values, padded to four digits, such as AM-0016.
            q.addBindValue(QStringLiteral("AM-%1").arg(i % 17, 4, 10, QLatin1Char('0')));
            q.addBindValue(qhs::db::fromDate(QDate(2024, 1, 1).addDays(i)));
            q.addBindValue(qhs::db::fromTime(QTime(7, 30)));
            q.addBindValue(QStringLiteral("Empresa %1 Sant'Ana").arg(i % 40));
            q.addBindValue(QStringLiteral("Trabalhador %1").arg(i));
            q.addBindValue(QString::number(1000 + i));
            q.addBindValue(QStringLiteral("Produção"));
            q.addBindValue(QStringLiteral("08:00"));
            // AnaliseFreq is bound as 2 for a Mini and 1 otherwise.
            q.addBindValue(mini ? 2 : 1);
            if (!q.exec())
                falhou("header", q.lastError().text());
            // Overwritten on every pass, so after the loop it holds the key of header 999, the one
            // that receives the readings.
            grande = qhs::db::insertedKey(q).toLongLong();
        }
        // The last one: a Mini evaluation of 100,000 one-second readings.
        qhs::db::BulkInsert lei(
            db, QStringLiteral("tb_dos_lei"),
            {QStringLiteral("ID_DOS"), QStringLiteral("Data"), QStringLiteral("Hora"), QStringLiteral("ATIVO"),
             QStringLiteral("Bandas"), QStringLiteral("dos1_Dose"), QStringLiteral("dos1_Pico_min"),
             QStringLiteral("dos1_Max_min"), QStringLiteral("dos1_Min_min"), QStringLiteral("dos1_Lavg_min"),
             QStringLiteral("dos1_Leq_min"), QStringLiteral("dos2_Dose"), QStringLiteral("dos2_Leq_min"),
             QStringLiteral("dos2_Lavg_min"), QStringLiteral("dos3_Dose"), QStringLiteral("dos3_Leq_min"),
             QStringLiteral("dos3_Lavg_min"), QStringLiteral("dos1_LEQ125"), QStringLiteral("dos1_LEQ1K")});
        const QDateTime t0(QDate(2026, 3, 10), QTime(7, 30));
        for (int i = 0; i < 100000; ++i) {
            const QDateTime t = t0.addSecs(i);
            // A level that swings by 6 around 84, with a period of about 5,655 seconds (2π × 900),
            // so the charts have shape.
            const double l = 84 + 6 * std::sin(i / 900.0);
            // The values follow the 19-column list above in order: key, date, time, ATIVO, Bandas,
            // then the channel and band fields.
            const qhs::Status st = lei.add({grande, qhs::db::fromDate(t.date()), qhs::db::fromTime(t.time()), 0, 1, 0.001,
                                            l + 25, l + 5, l - 8, l - 1, l, 0.001, l - 1, l - 2, 0.001, l + 1, l, l - 12,
                                            l - 2});
            if (!st)
                falhou("readings", st.message());
        }
        if (const qhs::Status st = lei.finish(); !st)
            falhou("readings", st.message());
        q.prepare(QStringLiteral("insert into tb_dos_res (ID_DOS, dos1_Leq, dos1_Lavg) values (?, 85, 84)"));
        q.addBindValue(grande);
        if (!q.exec())
            falhou("result", q.lastError().text());
        if (!db.commit())
            falhou("commit", db.lastError().text());
        dm = std::make_unique<qhs::data::DM>(db);
    }
};

// The database of the engine in the case's last argument; null (the case
// skipped) for PostgreSQL without a server.
Base* base(benchmark::State& state, int arg)
{
    // Slot 0 or 1 is chosen by the engine and created on first request. It is then kept for the
    // rest of the process, so every case on that engine shares one filled database.
    static std::unique_ptr<Base> bases[2];
    // arg says which of the case's arguments holds the engine, because BM_Parte keeps the engine
    // in its second argument.
    const int engine = int(state.range(arg));
    if (engine == 1 && !qhs::bench::haServidor()) {
        state.SkipWithError(qhs::bench::kSemServidor);
        return nullptr;
    }
    if (!bases[engine])
        bases[engine] = std::make_unique<Base>(engine);
    return bases[engine].get();
}

void BM_PrimeiraPinturaDaLista(benchmark::State& state)
{
    Base* pb = base(state, 0);
    if (!pb)
        return;
    Base& b = *pb;
    for (auto _ : state) {
        qhs::noise::TFRelDosimetria tela(b.dm.get(), b.dir.path());
        tela.resize(1280, 800);
        // show() opens the list, and grab() forces a full paint, so both are inside the timing.
        // The record count then checks that all 1,000 headers were loaded.
        tela.show();  // FormShow: the list is opened
        const QPixmap pm = tela.grab();
        benchmark::DoNotOptimize(pm.cacheKey());
        if (b.dm->tbdosCab->recordCount() != 1000)
            state.SkipWithError("list not filled");
        tela.close();
    }
}
BENCHMARK(BM_PrimeiraPinturaDaLista)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_AbrirAvaliacao100kLeiturasEGraficos(benchmark::State& state)
{
    Base* pb = base(state, 0);
    if (!pb)
        return;
    Base& b = *pb;
    // The screen is built and shown once, outside the loop, so only the opening of the evaluation
    // and the painting are timed.
    qhs::noise::TFRelDosimetria tela(b.dm.get(), b.dir.path());
    tela.resize(1280, 800);
    tela.show();
    for (auto _ : state) {
        // Moves the list to the large evaluation before opening it.
        b.dm->tbdosCab->locate(QStringLiteral("ID"), b.grande);
        tela.paginas()->setCurrentIndex(0);
        tela.abrirAvaliacao();  // readings read once, grids and chart data built
        tela.conjuntos()->paginasMini()->setCurrentIndex(1);
        QPixmap pm = tela.grab();  // readings page painted
        tela.paginas()->setCurrentIndex(2);  // graphs: recalculation, preparation, band charts
        pm = tela.grab();  // channel chart painted
        benchmark::DoNotOptimize(pm.cacheKey());
        // The opening counts only if all 100,000 readings came back.
        if (!tela.leituras() || tela.leituras()->size() != 100000)
            state.SkipWithError("readings not loaded");
    }
    tela.close();
}
BENCHMARK(BM_AbrirAvaliacao100kLeiturasEGraficos)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// The parts of the above, to see where the time goes.
void BM_Parte(benchmark::State& state)
{
    // Here the engine is the second argument and the part is the first.
    Base* pb = base(state, 1);
    if (!pb)
        return;
    Base& b = *pb;
    const int parte = int(state.range(0));
    for (auto _ : state) {
        // Part 0 reads the readings, part 1 recalculates while keeping Lavg, and part 2 prepares
        // the report data.
        if (parte == 0) {
            qhs::noise::LeiturasDos l;
            qhs::noise::lerLeiturasDos(b.db, b.grande, l);
            benchmark::DoNotOptimize(l.id.data());
        } else if (parte == 1) {
            qhs::noise::RecalculoOpcoes op;
            op.manterLavg = true;
            benchmark::DoNotOptimize(qhs::noise::recalculoNovo(b.db, b.grande, op).isOk());
        } else {
            benchmark::DoNotOptimize(qhs::noise::prepararRelatorio(b.db, b.grande).isOk());
        }
    }
    state.SetLabel(parte == 0 ? "ler leituras" : parte == 1 ? "recalculo (Mini)" : "PrepRelatorio");
}
// Three parts times two engines gives six cases; for example, {1, 0} times the recalculation on
// the SQLite file.
BENCHMARK(BM_Parte)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    // Offscreen unless the caller chose a platform, so the screens can be built and painted
    // without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Installed after the application exists and before any screen is built.
    qhs::installScriptedDialogs();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
