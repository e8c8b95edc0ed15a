// WBGT calculation of a heat evaluation of 10 events and 30,000 readings
// ("NHO06 2017", acclimatised, with clothing: every figure the newer norms
// write), against a bare SELECT of the same readings in the same run.
// Goal: at most 100 ms, and at most twice the bare SELECT.
//
//   build/bin/bench_heat [--benchmark_repetitions=5]

#include "data/Database.h"
#include "data/Schema.h"
#include "heat/CalculoIBUTGDb.h"
#include "platform/SqliteCursor.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace qhs::heat;

namespace {

constexpr int kEventos = 10;
constexpr int kLeituras = 30000;

struct Banco {
    QTemporaryDir dir;
    QSqlDatabase db;
    qint64 avaliacao = 0;
};

void exec(QSqlQuery& q)
{
    if (!q.exec()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(q.lastQuery()), qPrintable(q.lastError().text()));
        std::exit(1);
    }
}

Banco& banco()
{
    static std::unique_ptr<Banco> b = [] {
        auto x = std::make_unique<Banco>();
        x->db = qhs::data::openDatabase(x->dir.filePath(QStringLiteral("bench.db")), QStringLiteral("bench")).value();
        (void)qhs::data::ensureSchema(x->db).value();
        QSqlDatabase& db = x->db;
        db.transaction();
        QSqlQuery q(db);
        q.prepare(QStringLiteral("insert into tb_norma (ID, Descricao, Rev, AnoRev, unidade) values (3, ?, '2', '2017', ?)"));
        q.addBindValue(QStringLiteral("NHO06 2017"));
        q.addBindValue(QStringLiteral("ºC"));
        exec(q);
        // Tabelas 1 to 4 laid out from the ISO 7243 limits, 100 to 606 W.
        q.prepare(QStringLiteral("insert into tb_NHO06tabelas (Tabela, W, IBUTG, IBUTGmax) values (?, ?, ?, ?)"));
        for (int t = 1; t <= 4; ++t)
            for (int w = 100; w <= 606; w += 2) {
                const double rel = std::round((56.7 - 11.5 * std::log10(w)) * 10) / 10;
                const double ral = std::round((59.9 - 14.1 * std::log10(w)) * 10) / 10;
                q.addBindValue(t);
                q.addBindValue(w);
                q.addBindValue(t == 1 ? ral : rel);
                q.addBindValue(t == 4 ? QVariant(rel + 2) : QVariant());
                exec(q);
            }
        q.prepare(QStringLiteral("insert into tb_NHO06Q2 (TIPO, ADICAO) values (?, ?)"));
        q.addBindValue(QStringLiteral("Macacão SMS"));
        q.addBindValue(0.5);
        exec(q);
        const qint64 idVest = q.lastInsertId().toLongLong();
        q.prepare(QStringLiteral("insert into tb_avaliacao (norma, descanso, aclimatizado) values (?, ?, ?)"));
        q.addBindValue(QStringLiteral("NHO06 2017"));
        q.addBindValue(QStringLiteral("Descanso no mesmo local"));
        q.addBindValue(QStringLiteral("Sim"));
        exec(q);
        x->avaliacao = q.lastInsertId().toLongLong();

        QSqlQuery ev(db), le(db);
        ev.prepare(QStringLiteral("insert into tb_avind (ID_Avaliacao, HoraE, DescPonto, JTecnico, TaxaMetab, "
                                  "id_vestimenta, capuz) values (?, ?, ?, ?, ?, ?, ?)"));
        le.prepare(QStringLiteral("insert into tb_tempavind (ID_AvInd, ID_Avaliacao, Hora, TempBS, TempBU, TempBG, IBUTG, "
                                  "MPerfil) values (?, ?, ?, ?, ?, ?, ?, ?)"));
        const int porEvento = kLeituras / kEventos;
        for (int e = 0; e < kEventos; ++e) {
            const int inicio = 7 * 3600 + e * porEvento;  // one reading a second
            const int taxa = 200 + 30 * e;
            ev.addBindValue(x->avaliacao);
            ev.addBindValue(QStringLiteral("1899-12-30 %1").arg(QTime(0, 0).addSecs(inicio).toString("HH:mm:ss")));
            ev.addBindValue(e % 3 == 2 ? QStringLiteral("Descanso") : QStringLiteral("Trabalho"));
            ev.addBindValue(QStringLiteral("1899-12-30 00:%1:00").arg(porEvento / 60, 2, 10, QLatin1Char('0')));
            ev.addBindValue(taxa);
            ev.addBindValue(idVest);
            ev.addBindValue(e % 2);
            exec(ev);
            const qint64 idEv = ev.lastInsertId().toLongLong();
            for (int i = 0; i < porEvento; ++i) {
                const double bu = 22.0 + (i % 50) / 10.0, bg = 30.0 + (i % 70) / 10.0;
                le.addBindValue(idEv);
                le.addBindValue(x->avaliacao);
                le.addBindValue(QStringLiteral("1899-12-30 %1").arg(QTime(0, 0).addSecs(inicio + i).toString("HH:mm:ss")));
                le.addBindValue(31.0);
                le.addBindValue(bu);
                le.addBindValue(bg);
                le.addBindValue(ibutgLeitura(Ambiente::Interno, 31.0, bu, bg));
                le.addBindValue(taxa);
                exec(le);
            }
        }
        db.commit();
        const qhs::Result<ResultadoCalculo> r = calcularAvaliacao(db, x->avaliacao);
        if (!r) {
            std::fprintf(stderr, "calculation: %s\n", qPrintable(r.message()));
            std::exit(1);
        }
        std::printf("IBUTG %.1f, corrected %.1f, rate %.0f W, %zu events\n", r->ributg, r->ributgCorr.value_or(0),
                    r->rmetab, r->eventos.size());
        return x;
    }();
    return *b;
}

void BM_CalculoIBUTG(benchmark::State& state)
{
    Banco& b = banco();
    for (auto _ : state) {
        const qhs::Result<ResultadoCalculo> r = calcularAvaliacao(b.db, b.avaliacao);
        if (!r) {
            state.SkipWithError(qPrintable(r.message()));
            break;
        }
        benchmark::DoNotOptimize(r->ributg);
    }
    state.counters["leituras"] = kLeituras;
}

// The first calculation after the readings changed: every reading's figures
// are written (cleared between iterations, outside the timing).
void BM_CalculoIBUTGPrimeiro(benchmark::State& state)
{
    Banco& b = banco();
    for (auto _ : state) {
        state.PauseTiming();
        QSqlQuery q(b.db);
        q.exec(QStringLiteral("update tb_tempavind set IBUTGCorr = null, IBUTGTeto = null, IBUTGCalc = null, "
                              "IBUTGNA = null, L1 = null, L2 = null"));
        state.ResumeTiming();
        const qhs::Result<ResultadoCalculo> r = calcularAvaliacao(b.db, b.avaliacao);
        if (!r) {
            state.SkipWithError(qPrintable(r.message()));
            break;
        }
        benchmark::DoNotOptimize(r->ributg);
    }
    state.counters["leituras"] = kLeituras;
}

// Only the calculation's reads (reference tables, evaluation, readings).
void BM_LerAvaliacao(benchmark::State& state)
{
    Banco& b = banco();
    for (auto _ : state) {
        const qhs::Result<ReferenciaCalor> ref = lerReferenciaCalor(b.db);
        const qhs::Result<AvaliacaoCalor> av = lerAvaliacaoCalor(b.db, b.avaliacao);
        if (!ref || !av) {
            state.SkipWithError("read");
            break;
        }
        benchmark::DoNotOptimize(av->eventos.size());
    }
}

// The bare read of the same readings' columns the calculation reads.
void BM_SelectLeituras(benchmark::State& state)
{
    Banco& b = banco();
    for (auto _ : state) {
        qhs::db::SqliteCursor c(b.db,
                                QStringLiteral("select ID_AvInd, ID, Hora, TempBS, TempBU, TempBG, IBUTG, MPerfil "
                                               "from tb_tempavind where ID_AvInd in "
                                               "(select ID from tb_avind where ID_Avaliacao = ?) order by ID_AvInd, Hora, ID"),
                                {b.avaliacao});
        double soma = 0;
        while (c.next())
            for (int i = 0; i < 8; ++i)
                soma += c.isNull(i) ? 0 : (i == 2 ? c.text(i).size() : c.number(i));
        benchmark::DoNotOptimize(soma);
    }
}

}  // namespace

BENCHMARK(BM_SelectLeituras)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LerAvaliacao)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalculoIBUTG)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalculoIBUTGPrimeiro)->Unit(benchmark::kMillisecond);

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
