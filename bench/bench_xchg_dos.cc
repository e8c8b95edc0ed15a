// Export and import of a 100,000-reading dosimetry through exchange files,
// each against a bare SQLite pass over the same rows in the same run:
//   BM_BareRead   every tb_dos_lei column of the evaluation, read row by row
//   BM_Export     exportarDosimetria: the five tables read and written as XML
//   BM_BareWrite  the same rows inserted with one bound statement, one transaction
//   BM_Import     importarPastaDosimetria: the five files read and appended
//                 under new keys, one transaction
// and where the import's time goes: BM_ImportLoadOnly (the five files read).
//
//   build/bin/bench_xchg_dos [--benchmark_repetitions=3]
//
// Goal: export within 3x the bare read, import within 3x the bare write.

#include "data/Database.h"
#include "data/Schema.h"
#include "exchange/db/DosExchange.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

using namespace qhs;
using namespace qhs::exchange;

namespace {

constexpr int kLeituras = 100000;

[[noreturn]] void falhar(const QString& o)
{
    std::fprintf(stderr, "%s\n", o.toLocal8Bit().constData());
    std::abort();
}

struct Ambiente {
    QTemporaryDir dir;
    QSqlDatabase origem, destino;
    qint64 id = 0;
    QStringList colunas;            // tb_dos_lei columns but the key
    QList<QVariantList> linhas;     // the rows as stored, for the bare write
    QString pasta;                  // an exported folder, for the import
};

QSqlDatabase abrir(const QString& arquivo, const QString& conexao)
{
    Result<QSqlDatabase> db = data::openDatabase(arquivo, conexao);
    if (!db)
        falhar(db.message());
    if (Result<data::SchemaReport> r = data::ensureSchema(*db); !r)
        falhar(r.message());
    return *db;
}

void executar(QSqlQuery& q)
{
    if (!q.exec())
        falhar(q.lastQuery());
}

// The reading columns a classic two-channel download fills: the interval
// values and their "_x" copies and the octave bands of channels 1 and 2.
bool classica(const QString& n)
{
    if (!n.startsWith(QLatin1String("dos1_")) && !n.startsWith(QLatin1String("dos2_")))
        return false;
    static const QStringList terco{"LEQ80",   "LEQ100",  "LEQ160",  "LEQ200",  "LEQ315",  "LEQ400", "LEQ630",
                                   "LEQ800",  "LEQ1250", "LEQ1600", "LEQ2500", "LEQ3150", "LEQ5000", "LEQ6300"};
    return !terco.contains(n.mid(5));
}

// A classic two-channel evaluation: every reading with its levels, bands and "x" copies.
Ambiente& ambiente()
{
    static Ambiente* a = [] {
        auto* e = new Ambiente;
        e->origem = abrir(e->dir.filePath("origem.db"), "bench-origem");
        e->destino = abrir(e->dir.filePath("destino.db"), "bench-destino");
        QSqlQuery q(e->origem);
        q.prepare("insert into tb_dos_cab (Modelo, NumSerie, Data, Hora, interDL) values (?, ?, ?, ?, ?)");
        q.addBindValue("Acudose");
        q.addBindValue("0012345678");
        q.addBindValue("2026-12-13 00:00:00");
        q.addBindValue("1899-12-30 08:00:00");
        q.addBindValue(60);
        executar(q);
        e->id = q.lastInsertId().toLongLong();
        const data::TableDef* t = data::findTable(u"tb_dos_lei");
        for (const data::ColumnDef& c : t->columns)
            if (!c.primaryKey)
                e->colunas << c.name;
        QStringList marcas(e->colunas.size(), QStringLiteral("?"));
        e->linhas.reserve(kLeituras);
        for (int i = 0; i < kLeituras; ++i) {
            QVariantList v;
            for (const QString& n : e->colunas) {
                const data::ColumnDef* c = t->column(n);
                if (n == "ID_DOS")
                    v << e->id;
                else if (n == "Data")
                    v << QStringLiteral("2026-12-13 00:00:00");
                else if (n == "Hora")
                    v << QTime(0, 0).addSecs(8 * 3600 + i % 57600).toString("'1899-12-30 'HH:mm:ss");
                else if (c->type == data::ColumnType::Integer)
                    v << (n == "SEQ" ? i + 1 : (i % 7 == 0 ? 1 : 0));
                else if (classica(n))
                    v << 60.5 + (i % 400) / 10.0 + v.size();
                else
                    v << QVariant();  // third channel and third-octave bands: not in a classic download
            }
            e->linhas << v;
        }
        e->origem.transaction();
        QSqlQuery ins(e->origem);
        ins.prepare(QStringLiteral("insert into tb_dos_lei (%1) values (%2)").arg(e->colunas.join(','), marcas.join(',')));
        for (const QVariantList& v : e->linhas) {
            for (int k = 0; k < v.size(); ++k)
                ins.bindValue(k, v[k]);
            executar(ins);
        }
        e->origem.commit();
        Result<QString> p = exportarDosimetria(e->origem, e->id, e->dir.filePath("pronta"));
        if (!p)
            falhar(p.message());
        e->pasta = *p;
        return e;
    }();
    return *a;
}

void limparDestino(QSqlDatabase& db)
{
    QSqlQuery q(db);
    for (const char* t : kTabelasDos)
        if (!q.exec(QStringLiteral("delete from %1").arg(t)))
            falhar(t);
}

void BM_BareRead(benchmark::State& state)
{
    Ambiente& e = ambiente();
    for (auto _ : state) {
        QSqlQuery q(e.origem);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("select ID, %1 from tb_dos_lei where ID_DOS = ? order by ID").arg(e.colunas.join(',')));
        q.addBindValue(e.id);
        executar(q);
        const int n = int(e.colunas.size()) + 1;
        qint64 linhas = 0;
        while (q.next()) {
            for (int k = 0; k < n; ++k)
                benchmark::DoNotOptimize(q.value(k));
            ++linhas;
        }
        if (linhas != kLeituras)
            falhar("leitura incompleta");
    }
    state.counters["rows/s"] = benchmark::Counter(double(kLeituras), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Export(benchmark::State& state)
{
    Ambiente& e = ambiente();
    int n = 0;
    for (auto _ : state) {
        Result<QString> r = exportarDosimetria(e.origem, e.id, e.dir.filePath(QString("export%1").arg(n++)));
        if (!r)
            falhar(r.message());
        state.PauseTiming();
        QDir(*r).removeRecursively();
        state.ResumeTiming();
    }
    state.counters["rows/s"] = benchmark::Counter(double(kLeituras), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_BareWrite(benchmark::State& state)
{
    Ambiente& e = ambiente();
    const QStringList marcas(e.colunas.size(), QStringLiteral("?"));
    for (auto _ : state) {
        e.destino.transaction();
        QSqlQuery q(e.destino);
        q.prepare(QStringLiteral("insert into tb_dos_lei (%1) values (%2)").arg(e.colunas.join(','), marcas.join(',')));
        for (const QVariantList& v : e.linhas) {
            for (int k = 0; k < v.size(); ++k)
                q.bindValue(k, v[k]);
            executar(q);
        }
        e.destino.commit();
        state.PauseTiming();
        limparDestino(e.destino);
        state.ResumeTiming();
    }
    state.counters["rows/s"] = benchmark::Counter(double(kLeituras), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Import(benchmark::State& state)
{
    Ambiente& e = ambiente();
    for (auto _ : state) {
        Result<ImportacaoDos> r = importarPastaDosimetria(e.destino, e.pasta, SeJaExistir::Importar);
        if (!r || r->leituras != kLeituras)
            falhar(r ? QStringLiteral("importação incompleta") : r.message());
        state.PauseTiming();
        limparDestino(e.destino);
        state.ResumeTiming();
    }
    state.counters["rows/s"] = benchmark::Counter(double(kLeituras), benchmark::Counter::kIsIterationInvariantRate);
}

// Where the time goes in the import: the five files read back.
void BM_ImportLoadOnly(benchmark::State& state)
{
    Ambiente& e = ambiente();
    for (auto _ : state) {
        Result<ArquivosDos> a = carregarDosimetria(e.pasta);
        if (!a || a->tabelas[2].rowCount() != kLeituras)
            falhar(QStringLiteral("carga incompleta"));
    }
    state.counters["rows/s"] = benchmark::Counter(double(kLeituras), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_BareRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Export)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BareWrite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportLoadOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
