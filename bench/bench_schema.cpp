// ensureSchema on a database that is already current (the cost of every
// program start): one read of the catalogue, no change.
// Run: build/bin/bench_schema

#include "data/Database.h"
#include "data/Schema.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void BM_EnsureSchemaOnCurrentDatabase(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString connection = QStringLiteral("bench-schema");
    {
        QSqlDatabase db = qhs::data::openDatabase(dir.filePath(QStringLiteral("Database/ibugttalvern.db")), connection).value();
        qhs::data::ensureSchema(db).value();
        // Some rows, so the file is not trivially small.
        QSqlQuery q(db);
        db.transaction();
        q.prepare(QStringLiteral("INSERT INTO tb_dos_lei (ID_DOS, dos1_Leq_min) VALUES (?, ?)"));
        for (int i = 0; i < 20000; ++i) {
            q.addBindValue(i / 1000);
            q.addBindValue(80.0 + i % 20);
            q.exec();
        }
        db.commit();
        for (auto _ : state) {
            const qhs::data::SchemaReport r = qhs::data::ensureSchema(db).value();
            if (r.changed())
                state.SkipWithError("the database was not current");
            benchmark::DoNotOptimize(r);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}
BENCHMARK(BM_EnsureSchemaOnCurrentDatabase)->Unit(benchmark::kMillisecond);

// The same on a fresh connection each time, as at program start (opening the
// file included).
void BM_OpenAndEnsureSchema(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Database/ibugttalvern.db"));
    {
        QSqlDatabase db = qhs::data::openDatabase(path, QStringLiteral("bench-schema-setup")).value();
        qhs::data::ensureSchema(db).value();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-schema-setup"));
    int n = 0;
    for (auto _ : state) {
        const QString connection = QStringLiteral("bench-schema-%1").arg(++n);
        {
            QSqlDatabase db = qhs::data::openDatabase(path, connection).value();
            benchmark::DoNotOptimize(qhs::data::ensureSchema(db).isOk());
            db.close();
        }
        QSqlDatabase::removeDatabase(connection);
    }
}
BENCHMARK(BM_OpenAndEnsureSchema)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
