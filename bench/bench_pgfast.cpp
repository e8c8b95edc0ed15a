// The engine-neutral fast paths side by side: 100,000 rows of 50 columns
// (keys, a date, a yes/no and 46 reals, as a wide reading table) written with
// BulkInsert and read back with RowCursor, on SQLite and on PostgreSQL; for
// comparison the same write with one prepared QSqlQuery per row (as the stores
// do today) and the same read through QSqlQuery.
//
//   build/bin/bench_pgfast                      SQLite only
//   QHS_TEST_PG=postgresql://postgres@/postgres?host=/tmp/qhs-pg-x build/bin/bench_pgfast
//
// Benchmark arguments: engine (0 SQLite, 1 PostgreSQL); for the RowCursor read
// also the PostgreSQL fetch (0 single-row mode, the default; 1 whole result).

#include "platform/BulkInsert.h"
#include "platform/DbValue.h"
#include "platform/RowCursor.h"

#include <QCoreApplication>
#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <QTime>
#include <QUrl>
#include <QUrlQuery>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using qhs::db::BulkInsert;
using qhs::db::PgFetch;
using qhs::db::RowCursor;

namespace {

constexpr int kRows = 100000;
constexpr int kReals = 46;  // + id, id_dos, data, ativo = 50 columns

struct Engine {
    QSqlDatabase db;
    bool ready = false;
};

QTemporaryDir& scratch()
{
    static QTemporaryDir dir;
    return dir;
}

Engine engines[2];
QString schemaName;

QStringList columns()
{
    QStringList cols{QStringLiteral("id"), QStringLiteral("id_dos"), QStringLiteral("data"), QStringLiteral("ativo")};
    for (int i = 1; i <= kReals; ++i)
        cols << QStringLiteral("v%1").arg(i);
    return cols;
}

QString createTable(bool pg, const QString& name)
{
    QString sql = pg ? QStringLiteral("create table %1 (id bigint primary key, id_dos bigint, "
                                      "data timestamp(0) without time zone, ativo bigint")
                     : QStringLiteral("create table %1 (id integer primary key, id_dos integer, data text, "
                                      "ativo integer");
    sql = sql.arg(name);
    for (int i = 1; i <= kReals; ++i)
        sql += QStringLiteral(", v%1 %2").arg(i).arg(pg ? QStringLiteral("double precision") : QStringLiteral("real"));
    return sql + u')';
}

bool exec(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(sql), qPrintable(q.lastError().text()));
        return false;
    }
    return true;
}

// One reading: values that change from row to row, as a download's do.
void fillRow(QVariantList& row, int i)
{
    static const QDateTime start(QDate(2026, 12, 13), QTime(8, 0));
    row[0] = qlonglong(i + 1);
    row[1] = qlonglong(1);
    row[2] = qhs::db::fromDateTime(start.addSecs(i));
    row[3] = qlonglong(i % 7 == 0 ? 0 : 1);
    for (int c = 0; c < kReals; ++c)
        row[4 + c] = 40.0 + (i % 1000) * 0.0137 + c * 0.731;
}

bool bulkFill(QSqlDatabase& db, const QString& table)
{
    QVariantList row;
    row.resize(4 + kReals);
    db.transaction();
    BulkInsert ins(db, table, columns());
    for (int i = 0; i < kRows; ++i) {
        fillRow(row, i);
        if (qhs::Status s = ins.add(row); !s) {
            std::fprintf(stderr, "%s\n", qPrintable(s.message()));
            db.rollback();
            return false;
        }
    }
    if (qhs::Status s = ins.finish(); !s) {
        std::fprintf(stderr, "%s\n", qPrintable(s.message()));
        db.rollback();
        return false;
    }
    return db.commit();
}

bool open(int e)
{
    Engine& en = engines[e];
    if (e == 0) {
        en.db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-sqlite"));
        en.db.setDatabaseName(scratch().filePath(QStringLiteral("bench.db")));
        if (!en.db.open())
            return false;
        // As the program opens its file (data/Database.cpp).
        exec(en.db, QStringLiteral("pragma journal_mode = wal"));
        exec(en.db, QStringLiteral("pragma synchronous = normal"));
        exec(en.db, QStringLiteral("pragma mmap_size = 268435456"));
        exec(en.db, QStringLiteral("pragma cache_size = -65536"));
    } else {
        const QString url = qEnvironmentVariable("QHS_TEST_PG");
        if (url.isEmpty())
            return false;
        const QUrl u(url);
        const QString host = QUrlQuery(u).queryItemValue(QStringLiteral("host"));
        en.db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("bench-pg"));
        en.db.setHostName(host.isEmpty() ? u.host() : host);
        if (u.port() > 0)
            en.db.setPort(u.port());
        en.db.setUserName(u.userName());
        en.db.setPassword(u.password());
        en.db.setDatabaseName(u.path().mid(1));
        if (!en.db.open()) {
            std::fprintf(stderr, "PostgreSQL: %s\n", qPrintable(en.db.lastError().text()));
            return false;
        }
        schemaName = QStringLiteral("bench_pgfast_%1").arg(QCoreApplication::applicationPid());
        exec(en.db, QStringLiteral("drop schema if exists %1 cascade").arg(schemaName));
        exec(en.db, QStringLiteral("create schema %1").arg(schemaName));
        exec(en.db, QStringLiteral("set search_path to %1").arg(schemaName));
    }
    // The table the reads read, filled once, with the index the reading tables have.
    en.ready = exec(en.db, createTable(e == 1, QStringLiteral("lei")))
               && exec(en.db, QStringLiteral("create index ix_lei_id_dos on lei (id_dos)"))
               && bulkFill(en.db, QStringLiteral("lei"));
    if (e == 1)
        exec(en.db, QStringLiteral("vacuum analyze lei"));
    return en.ready;
}

Engine* engineFor(benchmark::State& state)
{
    Engine& en = engines[state.range(0)];
    if (!en.ready) {
        state.SkipWithError(state.range(0) == 1 ? "PostgreSQL: QHS_TEST_PG não definido ou servidor fora do ar"
                                                : "SQLite não abriu");
        return nullptr;
    }
    return &en;
}

// An empty table for each write, made outside the timing.
void freshTable(Engine& en, bool pg)
{
    exec(en.db, QStringLiteral("drop table if exists escrita"));
    exec(en.db, createTable(pg, QStringLiteral("escrita")));
}

void BM_BulkInsert(benchmark::State& state)
{
    Engine* en = engineFor(state);
    if (!en)
        return;
    for (auto _ : state) {
        state.PauseTiming();
        freshTable(*en, state.range(0) == 1);
        state.ResumeTiming();
        if (!bulkFill(en->db, QStringLiteral("escrita")))
            state.SkipWithError("falha na gravação");
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

// One prepared QSqlQuery per row, the way the stores write today.
void BM_QtInsertPerRow(benchmark::State& state)
{
    Engine* en = engineFor(state);
    if (!en)
        return;
    const QStringList cols = columns();
    QStringList marks;
    for (int i = 0; i < cols.size(); ++i)
        marks << QStringLiteral("?");
    QVariantList row;
    row.resize(cols.size());
    for (auto _ : state) {
        state.PauseTiming();
        freshTable(*en, state.range(0) == 1);
        state.ResumeTiming();
        en->db.transaction();
        QSqlQuery q(en->db);
        q.prepare(QStringLiteral("insert into escrita (%1) values (%2)").arg(cols.join(u','), marks.join(u',')));
        for (int i = 0; i < kRows; ++i) {
            fillRow(row, i);
            for (int c = 0; c < row.size(); ++c)
                q.bindValue(c, row[c]);
            if (!q.exec()) {
                state.SkipWithError(qPrintable(q.lastError().text()));
                break;
            }
        }
        en->db.commit();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

QString selectAll()
{
    return QStringLiteral("select %1 from lei where id_dos = ? order by id").arg(columns().join(u','));
}

void BM_RowCursorRead(benchmark::State& state)
{
    Engine* en = engineFor(state);
    if (!en)
        return;
    const PgFetch fetch = state.range(1) == 1 ? PgFetch::Whole : PgFetch::SingleRow;
    const QString sql = selectAll();
    for (auto _ : state) {
        RowCursor c(en->db, sql, {1}, fetch);
        double sum = 0;
        qint64 keys = 0;
        int rows = 0;
        while (c.next()) {
            ++rows;
            keys += c.int64(0) + c.int64(3);
            benchmark::DoNotOptimize(c.value(2));
            for (int i = 4; i < 4 + kReals; ++i)
                sum += c.number(i);
        }
        if (rows != kRows)
            state.SkipWithError(qPrintable(QStringLiteral("%1 linhas; %2").arg(rows).arg(c.error())));
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(keys);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_QSqlQueryRead(benchmark::State& state)
{
    Engine* en = engineFor(state);
    if (!en)
        return;
    const QString sql = selectAll();
    for (auto _ : state) {
        QSqlQuery q(en->db);
        q.setForwardOnly(true);
        q.prepare(sql);
        q.addBindValue(1);
        q.exec();
        double sum = 0;
        qint64 keys = 0;
        int rows = 0;
        while (q.next()) {
            ++rows;
            keys += q.value(0).toLongLong() + q.value(3).toLongLong();
            benchmark::DoNotOptimize(q.value(2));
            for (int i = 4; i < 4 + kReals; ++i)
                sum += q.value(i).toDouble();
        }
        if (rows != kRows)
            state.SkipWithError(qPrintable(QStringLiteral("%1 linhas; %2").arg(rows).arg(q.lastError().text())));
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(keys);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

}  // namespace

BENCHMARK(BM_BulkInsert)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_QtInsertPerRow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RowCursorRead)->Args({0, 0})->Args({1, 0})->Args({1, 1})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_QSqlQueryRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    open(0);
    open(1);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (engines[1].db.isOpen())
        exec(engines[1].db, QStringLiteral("drop schema if exists %1 cascade").arg(schemaName));
    return 0;
}
