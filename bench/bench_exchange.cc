// Exchange files: write and read back 100,000 rows of a dosimetry-readings-like
// table (30 columns: integers, reals, date/times, a yes/no) in the XML form,
// and read the same rows in the binary ADTG form (written by the tests'
// TableGram encoder).
//
//   build/bin/bench_exchange [--benchmark_repetitions=3]
//
// Counters: rows/s and the file size in bytes.

#include "AdtgTestEncoder.h"
#include "exchange/AdtgReader.h"
#include "exchange/RowsetXml.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>

using namespace qhs::exchange;
using namespace qhs::exchange::test;

namespace {

constexpr int kRows = 100000;

// tb_dos_lei-like: keys, date, time, 2 x (dose, peak, max, Lavg, Leq and 8
// octave bands), state and band flag: 30 columns.
QStringList doubleColumns()
{
    QStringList names;
    for (const char* ch : {"dos1_", "dos2_"}) {
        for (const char* n : {"Dose", "Pico_min", "Max_min", "Lavg_min", "Leq_min"})
            names << QString::fromLatin1(ch) + QString::fromLatin1(n);
        for (const char* b : {"LEQ63", "LEQ125", "LEQ250", "LEQ500", "LEQ1k", "LEQ2k"})
            names << QString::fromLatin1(ch) + QString::fromLatin1(b);
    }
    return names;  // 22
}

QList<QVariant> rowValues(int i)
{
    const QDateTime base(QDate(2026, 12, 13), QTime(8, 0), Qt::UTC);
    QList<QVariant> v = {qlonglong(i + 1), qlonglong(7), QDateTime(QDate(2026, 12, 13), QTime(0, 0), Qt::UTC),
                         QDateTime(QDate(1899, 12, 30), base.addSecs(i).time(), Qt::UTC)};
    const double b = (i % 200) / 10.0;
    for (int k = 0; k < 22; ++k)
        v << 60.5 + k + b;
    v << qlonglong(i % 2) << qlonglong(0) << (i % 3 == 0) << QVariant();
    return v;
}

const ExchangeTable& table()
{
    static const ExchangeTable t = [] {
        ExchangeTable t;
        (void)t.addColumn({QStringLiteral("ID"), ColumnType::Integer, 0, false});
        (void)t.addColumn({QStringLiteral("ID_DOS"), ColumnType::Integer, 0, true});
        (void)t.addColumn({QStringLiteral("Data"), ColumnType::DateTime, 0, true});
        (void)t.addColumn({QStringLiteral("Hora"), ColumnType::DateTime, 0, true});
        for (const QString& n : doubleColumns())
            (void)t.addColumn({n, ColumnType::Double, 0, true});
        (void)t.addColumn({QStringLiteral("ATIVO"), ColumnType::Integer, 0, true});
        (void)t.addColumn({QStringLiteral("Regua"), ColumnType::Integer, 0, true});
        (void)t.addColumn({QStringLiteral("Bandas"), ColumnType::Bool, 0, true});
        (void)t.addColumn({QStringLiteral("Obs"), ColumnType::Text, 50, true});
        t.reserveRows(kRows);
        for (int i = 0; i < kRows; ++i)
            if (!t.appendRow(rowValues(i)))
                std::abort();
        return t;
    }();
    return t;
}

const QByteArray& xmlFile()
{
    static const QByteArray b = *writeRowsetXml(table());
    return b;
}

const QByteArray& adtgFile()
{
    static const QByteArray b = [] {
        QList<AdtgColumn> cols = {{QStringLiteral("ID"), dbtype::I4, 4, colflag::FIXED, 0, {}},
                                  nullableColumn(QStringLiteral("ID_DOS"), dbtype::I4, 4),
                                  nullableColumn(QStringLiteral("Data"), dbtype::DATE, 8),
                                  nullableColumn(QStringLiteral("Hora"), dbtype::DATE, 8)};
        for (const QString& n : doubleColumns())
            cols << nullableColumn(n, dbtype::R8, 8);
        cols << nullableColumn(QStringLiteral("ATIVO"), dbtype::I2, 2)
             << nullableColumn(QStringLiteral("Regua"), dbtype::I4, 4)
             << nullableColumn(QStringLiteral("Bandas"), dbtype::BOOL, 2)
             << nullableColumn(QStringLiteral("Obs"), dbtype::WSTR, 50);
        AdtgEncoder enc(cols);
        for (int i = 0; i < kRows; ++i)
            enc.addRow(rowValues(i));
        return enc.bytes();
    }();
    return b;
}

void BM_WriteXml(benchmark::State& state)
{
    const ExchangeTable& t = table();
    qsizetype bytes = 0;
    for (auto _ : state) {
        const auto xml = writeRowsetXml(t);
        if (!xml)
            state.SkipWithError("write failed");
        bytes = xml->size();
        benchmark::DoNotOptimize(xml->constData());
    }
    state.counters["rows_per_s"] = benchmark::Counter(double(kRows), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["file_bytes"] = double(bytes);
}

void BM_ReadXml(benchmark::State& state)
{
    const QByteArray& xml = xmlFile();
    for (auto _ : state) {
        const auto t = readRowsetXml(xml);
        if (!t || t->rowCount() != kRows)
            state.SkipWithError("read failed");
    }
    state.counters["rows_per_s"] = benchmark::Counter(double(kRows), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["file_bytes"] = double(xml.size());
}

void BM_ReadAdtg(benchmark::State& state)
{
    const QByteArray& adtg = adtgFile();
    {
        const auto t = readAdtg(adtg);  // the same table as the XML benchmarks
        if (!t || !t->sameAs(table()))
            state.SkipWithError("the ADTG file does not read back to the table");
    }
    for (auto _ : state) {
        const auto t = readAdtg(adtg);
        if (!t || t->rowCount() != kRows)
            state.SkipWithError("read failed");
    }
    state.counters["rows_per_s"] = benchmark::Counter(double(kRows), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["file_bytes"] = double(adtg.size());
}

}  // namespace

BENCHMARK(BM_WriteXml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadXml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAdtg)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
