// Recalculation of a 100,000-reading dosimetry evaluation, against a bare
// SELECT of the same columns in the same run. The argument of the
// recalculation and cursor cases is the engine: 0 a SQLite file, 1 a new
// database on the PostgreSQL server named by QHS_TEST_PG.
// Goals: on SQLite at most 150 ms and at most twice the bare SELECT; on
// PostgreSQL at most 300 ms.
// BM_PrimeiroRecalculoMini: the first recalculation of a freshly stored Mini
// evaluation, which also writes every reading's Lavg (98,000 of them).
//
//   build/bin/bench_recalc [--benchmark_repetitions=5]

#include "BenchServerDb.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "noise/Bandas.h"
#include "noise/Recalculo.h"
#include "platform/BulkInsert.h"
#include "platform/DbValue.h"
#include "platform/RowCursor.h"
#include "platform/SqlDialect.h"

#include <QCoreApplication>
#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <QTime>
#include <QFile>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <unistd.h>
#include <memory>

using namespace qhs::noise;

namespace {

constexpr int kLeituras = 100000;

struct Banco {
    QTemporaryDir dir;
    QSqlDatabase db;
    qint64 classica = 0;
    qint64 mini = 0;
};

QStringList colunasLeitura(bool mini)
{
    // The columns the recalculation reads, in its order.
    QStringList cols{QStringLiteral("ID"), QStringLiteral("ATIVO"), QStringLiteral("Data"), QStringLiteral("Hora")};
    const int canais = mini ? 3 : 2;
    for (int c = 1; c <= canais; ++c) {
        for (const char* n : {"Dose", "Leq_min", "Pico_min", "Max_min", "Min_min"})
            cols << QStringLiteral("dos%1_%2").arg(c).arg(QLatin1String(n));
        if (mini)
            cols << QStringLiteral("dos%1_Lavg_min").arg(c);
    }
    if (mini) {
        for (int b = 0; b < kNumBandas; ++b)
            cols << colunaBanda("dos1_", b);
    } else {
        for (int b : bandasOitava())
            cols << colunaBanda("dos1_", b);
        for (int b : bandasOitava())
            cols << colunaBanda("dos2_", b);
    }
    return cols;
}

qint64 criar(QSqlDatabase& db, bool mini)
{
    QSqlQuery q(db);
    q.prepare(qhs::db::returningKey(db, QStringLiteral("insert into tb_dos_cab (Modelo, Jornada, Data, AnaliseFreq, "
                                                       "NCDos1, FDDos1, NCDos2, FDDos2, NCDos3, FDDos3) values "
                                                       "(?, ?, ?, ?, 85, 5, 85, 3, 80, 5)")));
    q.addBindValue(mini ? QStringLiteral("Acudose Mini") : QStringLiteral("Acudose"));
    q.addBindValue(qhs::db::fromTime(QTime(8, 0)));
    q.addBindValue(qhs::db::fromDate(QDate(2026, 12, 1)));
    q.addBindValue(mini ? 2 : 1);
    q.exec();
    const qint64 id = qhs::db::insertedKey(q).toLongLong();

    QStringList cols = colunasLeitura(mini);
    cols.removeFirst();  // ID
    cols.prepend(QStringLiteral("ID_DOS"));
    // Written as a download stores them: in bulk (COPY on PostgreSQL).
    qhs::data::beginTransaction(db);
    qhs::db::BulkInsert ins(db, QStringLiteral("tb_dos_lei"), cols);
    const QDate dia(2026, 12, 1);
    QVariantList linha;
    for (int i = 1; i <= kLeituras; ++i) {
        const qint64 t = 7 * 3600 + qint64(i) * 60;  // 60 s readings, some 69 days
        linha.clear();
        linha << id;
        linha << ((i % 1000) < 20 ? 1 : 0);  // a few cuts
        linha << qhs::db::fromDate(dia.addDays(t / 86400));
        linha << qhs::db::fromTime(QTime(0, 0).addSecs(int(t % 86400)));
        const double nivel = 80 + (i % 17);
        for (int c = 0; c < (mini ? 3 : 2); ++c) {
            linha << (mini ? 0.2 : 0.2 * i) << nivel << nivel + 25 << nivel + 6
                  << (mini ? QVariant(nivel - 12) : QVariant());
            if (mini)
                linha << QVariant();
        }
        while (linha.size() < cols.size())
            linha << double(40 + (linha.size() + i) % 30);
        if (const qhs::Status st = ins.add(linha); !st) {
            std::fprintf(stderr, "insert: %s\n", qPrintable(st.message()));
            std::exit(1);
        }
    }
    if (const qhs::Status st = ins.finish(); !st) {
        std::fprintf(stderr, "insert: %s\n", qPrintable(st.message()));
        std::exit(1);
    }
    db.commit();
    return id;
}

// Removes an evaluation made by criar().
void apagar(QSqlDatabase& db, qint64 id)
{
    QSqlQuery q(db);
    for (const char* t : {"tb_dos_lei", "tb_dos_res", "tb_dos_eve"}) {
        q.prepare(QStringLiteral("delete from %1 where ID_DOS = ?").arg(QLatin1String(t)));
        q.addBindValue(id);
        q.exec();
    }
    q.prepare(QStringLiteral("delete from tb_dos_cab where ID = ?"));
    q.addBindValue(id);
    q.exec();
}

// The working database of one engine: 0 a SQLite file, 1 a new database on
// the PostgreSQL server named by QHS_TEST_PG (null when it is not set).
QSqlDatabase abrir(Banco& x, int engine)
{
    if (engine == 0)
        return qhs::data::openDatabase(x.dir.filePath(QStringLiteral("bench.db")), QStringLiteral("bench")).value();
    return qhs::bench::novoBancoNoServidor(QStringLiteral("bench_recalc"), QStringLiteral("bench-pg"));
}

Banco* banco(int engine = 0)
{
    static std::unique_ptr<Banco> bancos[2];
    if (engine == 1 && !qhs::bench::haServidor())
        return nullptr;
    if (!bancos[engine]) {
        auto x = std::make_unique<Banco>();
        x->db = abrir(*x, engine);
        qhs::data::ensureSchema(x->db).value();
        x->classica = criar(x->db, false);
        x->mini = criar(x->db, true);
        // The Mini's first recalculation writes every reading's Lavg; the
        // cases below measure the ones after it (BM_PrimeiroRecalculoMini
        // measures the first).
        if (const qhs::Result<ResultadoDos> st = recalculoNovo(x->db, x->mini); !st) {
            std::fprintf(stderr, "recalc: %s\n", qPrintable(st.message()));
            std::exit(1);
        }
        // On the server, the table as autovacuum leaves it a minute later:
        // the readings' old versions (the first Mini run rewrote 98,000 rows)
        // gone and the planner's statistics taken.
        if (engine == 1) {
            QSqlQuery q(x->db);
            if (!q.exec(QStringLiteral("vacuum analyze tb_dos_lei")))
                qFatal("bench_recalc: %s", qPrintable(q.lastError().text()));
        }
        bancos[engine] = std::move(x);
    }
    return bancos[engine].get();
}

// CPU time (ms) the server process of this PostgreSQL connection has used,
// read from /proc when the server runs on this machine; -1 otherwise. With
// the client's CPU time it tells where a recalculation's time goes.
double cpuDoServidor(QSqlDatabase& db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("select pg_backend_pid()")) || !q.next())
        return -1;
    QFile f(QStringLiteral("/proc/%1/stat").arg(q.value(0).toLongLong()));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QString t = QString::fromLatin1(f.readAll());
    const QStringList campos = t.mid(t.lastIndexOf(u')') + 2).split(u' ');
    if (campos.size() < 13)
        return -1;
    return (campos[11].toDouble() + campos[12].toDouble()) * 1000.0 / double(sysconf(_SC_CLK_TCK));  // utime + stime
}

void recalcular(benchmark::State& state, bool mini)
{
    Banco* pb = banco(int(state.range(0)));
    if (!pb) {
        state.SkipWithError(qhs::bench::kSemServidor);
        return;
    }
    Banco& b = *pb;
    const qint64 id = mini ? b.mini : b.classica;
    const double servidor0 = state.range(0) ? cpuDoServidor(b.db) : -1;
    for (auto _ : state) {
        const qhs::Result<ResultadoDos> st = recalculoNovo(b.db, id);
        if (!st) {
            state.SkipWithError(qPrintable(st.message()));
            break;
        }
        benchmark::DoNotOptimize(st->lavg[0]);
    }
    state.counters["leituras"] = kLeituras;
    if (servidor0 >= 0)
        state.counters["servidor_cpu_ms"] = (cpuDoServidor(b.db) - servidor0) / double(state.iterations());
}

void selecionar(benchmark::State& state, bool mini)
{
    Banco& b = *banco();
    const qint64 id = mini ? b.mini : b.classica;
    const QStringList cols = colunasLeitura(mini);
    for (auto _ : state) {
        QSqlQuery q(b.db);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("select ") + cols.join(QStringLiteral(", "))
                  + QStringLiteral(" from tb_dos_lei where ID_DOS = ? order by ID"));
        q.addBindValue(id);
        q.exec();
        double soma = 0;
        while (q.next())
            for (int i = 0; i < cols.size(); ++i)
                soma += q.value(i).isNull() ? 0 : 1;
        benchmark::DoNotOptimize(soma);
    }
}

// The same bare read through RowCursor, as the recalculation reads, on
// either engine.
void selecionarC(benchmark::State& state, bool mini)
{
    Banco* pb = banco(int(state.range(0)));
    if (!pb) {
        state.SkipWithError(qhs::bench::kSemServidor);
        return;
    }
    Banco& b = *pb;
    const qint64 id = mini ? b.mini : b.classica;
    const QStringList cols = colunasLeitura(mini);
    for (auto _ : state) {
        qhs::db::RowCursor q(b.db,
                             QStringLiteral("select ") + cols.join(QStringLiteral(", "))
                                 + QStringLiteral(" from tb_dos_lei where ID_DOS = ? order by ID"),
                             {id});
        double soma = 0;
        while (q.next())
            for (int i = 0; i < cols.size(); ++i)
                soma += q.isNull(i) ? 0 : q.number(i);
        benchmark::DoNotOptimize(soma);
    }
}

// The first recalculation of a Mini evaluation stored just before (not
// timed), which writes every reading's Lavg; the evaluation is removed after.
void BM_PrimeiroRecalculoMini(benchmark::State& state)
{
    Banco* pb = banco(int(state.range(0)));
    if (!pb) {
        state.SkipWithError(qhs::bench::kSemServidor);
        return;
    }
    Banco& b = *pb;
    size_t escritas = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const qint64 id = criar(b.db, true);
        state.ResumeTiming();
        const qhs::Result<ResultadoDos> st = recalculoNovo(b.db, id);
        state.PauseTiming();
        if (!st) {
            state.SkipWithError(qPrintable(st.message()));
            break;
        }
        escritas = st->lavgLeituras.size();
        apagar(b.db, id);
        state.ResumeTiming();
    }
    state.counters["lavg_escritos"] = double(escritas);
}

void BM_RecalculoClassico(benchmark::State& s) { recalcular(s, false); }
void BM_SelectClassicoC(benchmark::State& s) { selecionarC(s, false); }
void BM_SelectMiniC(benchmark::State& s) { selecionarC(s, true); }
void BM_SelectClassico(benchmark::State& s) { selecionar(s, false); }
void BM_RecalculoMini(benchmark::State& s) { recalcular(s, true); }
void BM_SelectMini(benchmark::State& s) { selecionar(s, true); }

}  // namespace

BENCHMARK(BM_SelectClassico)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectClassicoC)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecalculoClassico)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectMini)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectMiniC)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecalculoMini)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
// Last: it adds and removes an evaluation.
BENCHMARK(BM_PrimeiroRecalculoMini)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    banco();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
