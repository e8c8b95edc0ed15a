// Recalculation of a 100,000-reading dosimetry evaluation, against a bare
// SELECT of the same columns in the same run.
// Goal: at most 150 ms, and at most twice the bare SELECT.
//
//   build/bin/bench_recalc [--benchmark_repetitions=5]

#include "data/Database.h"
#include "data/Schema.h"
#include "noise/Bandas.h"
#include "noise/Recalculo.h"
#include "platform/DbValue.h"
#include "platform/SqlDialect.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include "platform/SqliteCursor.h"
#include <QStringList>
#include <QTemporaryDir>
#include <QTime>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

using namespace qhs::noise;

namespace {

constexpr int kLeituras = 100000;

struct Banco {
    QTemporaryDir dir;
    QSqlDatabase db;
    qint64 classica = 0;
    qint64 mini = 0;
    double primeiraMiniMs = 0;  // the first Mini run writes every per-reading Lavg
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
    QStringList marcas;
    for (int i = 0; i < cols.size(); ++i)
        marcas << QStringLiteral("?");
    db.transaction();
    QSqlQuery ins(db);
    ins.prepare(QStringLiteral("insert into tb_dos_lei (%1) values (%2)").arg(cols.join(u','), marcas.join(u',')));
    const QDate dia(2026, 12, 1);
    for (int i = 1; i <= kLeituras; ++i) {
        const qint64 t = 7 * 3600 + qint64(i) * 60;  // 60 s readings, some 69 days
        int k = 0;
        ins.bindValue(k++, id);
        ins.bindValue(k++, (i % 1000) < 20 ? 1 : 0);  // a few cuts
        ins.bindValue(k++, qhs::db::fromDate(dia.addDays(t / 86400)));
        ins.bindValue(k++, qhs::db::fromTime(QTime(0, 0).addSecs(int(t % 86400))));
        const double nivel = 80 + (i % 17);
        for (int c = 0; c < (mini ? 3 : 2); ++c) {
            ins.bindValue(k++, mini ? 0.2 : 0.2 * i);
            ins.bindValue(k++, nivel);
            ins.bindValue(k++, nivel + 25);
            ins.bindValue(k++, nivel + 6);
            ins.bindValue(k++, mini ? QVariant(nivel - 12) : QVariant());
            if (mini)
                ins.bindValue(k++, QVariant());
        }
        while (k < cols.size()) {
            const int v = 40 + (k + i) % 30;
            ins.bindValue(k++, double(v));
        }
        if (!ins.exec()) {
            std::fprintf(stderr, "insert: %s\n", qPrintable(ins.lastError().text()));
            std::exit(1);
        }
    }
    db.commit();
    return id;
}

// The working database of one engine: 0 a SQLite file, 1 a new database on
// the PostgreSQL server named by QHS_TEST_PG (null when it is not set).
QSqlDatabase abrir(Banco& x, int engine)
{
    if (engine == 0)
        return qhs::data::openDatabase(x.dir.filePath(QStringLiteral("bench.db")), QStringLiteral("bench")).value();
    qhs::data::DatabaseLocation where =
        qhs::data::DatabaseLocation::parse(qEnvironmentVariable("QHS_TEST_PG")).value();
    {
        QSqlDatabase a = qhs::data::openDatabase(where, QStringLiteral("bench-admin")).value();
        QSqlQuery q(a);
        if (!q.exec(QStringLiteral("DROP DATABASE IF EXISTS bench_recalc"))
            || !q.exec(QStringLiteral("CREATE DATABASE bench_recalc")))
            qFatal("bench_recalc: %s", qPrintable(q.lastError().text()));
        q.finish();
        a.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-admin"));
    where.database = QStringLiteral("bench_recalc");
    return qhs::data::openDatabase(where, QStringLiteral("bench-pg")).value();
}

Banco* banco(int engine = 0)
{
    static std::unique_ptr<Banco> bancos[2];
    if (engine == 1 && qEnvironmentVariable("QHS_TEST_PG").isEmpty())
        return nullptr;
    if (!bancos[engine]) {
        auto x = std::make_unique<Banco>();
        x->db = abrir(*x, engine);
        qhs::data::ensureSchema(x->db).value();
        x->classica = criar(x->db, false);
        x->mini = criar(x->db, true);
        QElapsedTimer t;
        t.start();
        const qhs::Result<ResultadoDos> st = recalculoNovo(x->db, x->mini);
        x->primeiraMiniMs = double(t.nsecsElapsed()) / 1e6;
        if (!st) {
            std::fprintf(stderr, "recalc: %s\n", qPrintable(st.message()));
            std::exit(1);
        }
        std::printf("%s: first Mini recalculation (writes %zu per-reading Lavg): %.1f ms\n",
                    engine ? "PostgreSQL" : "SQLite", st->lavgLeituras.size(), x->primeiraMiniMs);
        bancos[engine] = std::move(x);
    }
    return bancos[engine].get();
}

void recalcular(benchmark::State& state, bool mini)
{
    Banco* pb = banco(int(state.range(0)));
    if (!pb) {
        state.SkipWithError("QHS_TEST_PG not set: no PostgreSQL server to measure");
        return;
    }
    Banco& b = *pb;
    const qint64 id = mini ? b.mini : b.classica;
    for (auto _ : state) {
        const qhs::Result<ResultadoDos> st = recalculoNovo(b.db, id);
        if (!st) {
            state.SkipWithError(qPrintable(st.message()));
            break;
        }
        benchmark::DoNotOptimize(st->lavg[0]);
    }
    state.counters["leituras"] = kLeituras;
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

// The same bare read through SQLite's C interface, as the recalculation reads.
void selecionarC(benchmark::State& state, bool mini)
{
    Banco& b = *banco();
    const qint64 id = mini ? b.mini : b.classica;
    const QStringList cols = colunasLeitura(mini);
    for (auto _ : state) {
        qhs::db::SqliteCursor q(b.db,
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

void BM_RecalculoClassico(benchmark::State& s) { recalcular(s, false); }
void BM_SelectClassicoC(benchmark::State& s) { selecionarC(s, false); }
void BM_SelectMiniC(benchmark::State& s) { selecionarC(s, true); }
void BM_SelectClassico(benchmark::State& s) { selecionar(s, false); }
void BM_RecalculoMini(benchmark::State& s) { recalcular(s, true); }
void BM_SelectMini(benchmark::State& s) { selecionar(s, true); }

}  // namespace

BENCHMARK(BM_SelectClassico)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectClassicoC)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecalculoClassico)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectMini)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectMiniC)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecalculoMini)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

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
