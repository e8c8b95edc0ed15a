// Dosimeter download storage: parse + store of a 100,000-reading text copy,
// against a bare insert of the same reading rows into the same kind of
// database, measured in the same run.
//
//   build/bin/bench_dos_store [--benchmark_repetitions=3]
//
// Goal: parse + store >= 20,000 reading lines/s and >= 0.3 of the bare
// insert rate (counter "vs_bare_*" of BM_ImportTextCopy).
//
// The store and the whole import take the engine as their argument: 0 the
// SQLite file, 1 a PostgreSQL server (the cluster named by QHS_TEST_PG, e.g.
// "postgresql://postgres@/postgres?host=/tmp/qhs-pg"; skipped without it).
// Goal on PostgreSQL: the import at least 0.5 of the SQLite rate.

#include "BenchServerDb.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "noise/DosRecords.h"
#include "noise/DosStore.h"
#include "noise/DosTextCopy.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>

using namespace qhs::noise;
using qhs::Result;

namespace {

// Used for the generated download, for the items-per-second rates and for the reading count the
// whole import must report.
constexpr int kReadings = 100000;

// A classic download: header, adjustment, start event, the readings, stop
// event, result and final verification, as the instrument sends them.
QStringList classicDownload(int readings)
{
    QStringList l;
    // Three lines come before the readings and three after them, so readings + 8 leaves room to
    // spare.
    l.reserve(readings + 8);
    l << QStringLiteral("25/12/24;08:00:00;J. D'Avila;M.123;Manutencao;GHE 1;28800;1;85.0;3;80.0;1;1;85.0;5;80.0;2;2;10/01/24")
      << QStringLiteral("94.0;24/12/24;07:55:00;S") << QStringLiteral("E*;1;25/12/24;08:00:00");
    for (int i = 0; i < readings; ++i) {
        // s counts seconds from midnight: i = 0 gives 28,860, which prints as 08:01:00. The hour
        // is taken modulo 24, so late readings wrap past midnight while the date field stays
        // 25/12/24. For example, i = 99,999 gives 128,860, which prints as 11:47:40.
        const int s = 8 * 3600 + 60 + i;  // one reading a second after 08:01
        QString line = QStringLiteral("L*;25/12/24;%1:%2:%3")
                           .arg(s / 3600 % 24, 2, 10, QLatin1Char('0'))
                           .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
                           .arg(s % 60, 2, 10, QLatin1Char('0'));
        // b runs from 0.0 to 19.9 in steps of 0.1 and repeats every 200 readings, so the levels
        // vary without growing.
        const double b = (i % 200) / 10.0;
        // Two channels, each with a dose (0.0123 and then 1.0123), four levels and nine band
        // values. That is 14 fields per channel after the three fields of the reading itself.
        for (int ch = 0; ch < 2; ++ch) {
            line += QStringLiteral(";%1;%2;%3;%4;%5")
                        .arg(0.0123 + ch, 0, 'f', 4)
                        .arg(110.2 + b, 0, 'f', 1)
                        .arg(95.4 + b, 0, 'f', 1)
                        .arg(84.7 + b, 0, 'f', 1)
                        .arg(85.9 + b, 0, 'f', 1);
            for (int k = 0; k < 9; ++k)
                line += u';' + QString::number(60.5 + k + b, 'f', 1);
        }
        l << line;
    }
    l << QStringLiteral("E*;0;25/12/24;16:00:00");
    QString res = QStringLiteral("R#;25/12/24;16:00:00;28800;0");
    // Thirty-eight result values, from 70.5 up to 107.5.
    for (int i = 0; i < 38; ++i)
        res += u';' + QString::number(70.5 + i, 'f', 1);
    l << res << QStringLiteral("V*;94.2;25/12/24;16:05:00");
    return l;
}

// Shared state for all cases: one generated download, its text copy written once into a temporary
// folder, and a counter that gives each new working database a distinct name.
struct Env {
    QTemporaryDir dir;
    QString copyPath;
    QStringList lines;
    int dbSerial = 0;

    // If the text copy cannot be written, the run stops, because the import case would have
    // nothing to read.
    Env()
    {
        lines = classicDownload(kReadings);
        const qhs::Result<QString> written =
            writeDosTextCopy(dir.filePath(QStringLiteral("TXT-Dos")), QStringLiteral("0012345678"), QStringLiteral("07"),
                             lines, QDateTime(QDate(2026, 12, 13), QTime(9, 0)));
        if (!written)
            qFatal("cannot write the text copy: %s", qPrintable(written.message()));
        copyPath = *written;
    }

    // A new, empty working database with the full layout: a file, or a new
    // database on the server (engine 1).
    QSqlDatabase freshDb(QString* connection, int engine = 0)
    {
        *connection = QStringLiteral("bench-%1").arg(++dbSerial);
        // Engine 0 gets a file named after the connection, such as bench-3.db. Since the serial
        // grows on every call, no iteration reuses an earlier database.
        if (engine == 0) {
            const QString path = dir.filePath(*connection + QStringLiteral(".db"));
            QSqlDatabase db = qhs::data::openDatabase(path, *connection).value();
            qhs::data::ensureSchema(db).value();
            return db;
        }
        // The server database takes the same serial, for example bench_dos_store_3. It is dropped
        // and recreated empty before the layout is applied.
        QSqlDatabase db =
            qhs::bench::novoBancoNoServidor(QStringLiteral("bench_dos_store_%1").arg(dbSerial), *connection);
        qhs::data::ensureSchema(db).value();
        return db;
    }
    // Close the connection, release this handle, then remove the connection. Removing it while the
    // handle is still held would leave the connection in use.
    static void drop(QSqlDatabase& db, const QString& connection)
    {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connection);
    }
};

// A function-local static, so the 100,000 lines and the text copy are built on the first call,
// inside main after the application exists, and then shared by every case.
Env& env()
{
    static Env e;
    return e;
}

// The reading rows of the download, already converted (no parsing timed).
const DosStaging& staged()
{
    // Parsed once and reused by both bare inserts and by BM_StoreOnly, so none of them times the
    // conversion.
    static const DosStaging s = [] {
        DosParseOptions o;
        o.modelo = QStringLiteral("Acudose");
        o.numSerie = QStringLiteral("0012345678");
        o.firmware = QStringLiteral("4.10");
        o.requestedNumber = QStringLiteral("07");
        return parseDosRecords(env().lines, DosFormat::Classic, o);
    }();
    return s;
}

// The reading columns the download fills (the storage names only these).
const std::vector<int>& usedColumns()
{
    // A column is kept as soon as any reading has a non-null value in it; the inner loop stops at
    // that first hit. Columns that are null in every reading are left out, and the kept ones stay
    // in dosReadingColumns order.
    static const std::vector<int> used = [] {
        std::vector<int> u;
        const DosStaging& s = staged();
        for (int c = 0; c < dosReadingColumns().size(); ++c)
            for (const DosReading& r : s.readings)
                if (!dosIsNull(r.values[size_t(c)])) {
                    u.push_back(c);
                    break;
                }
        return u;
    }();
    return used;
}

// Four fixed columns followed by the used reading columns, with one "?" per column. For example,
// three used columns give seven columns and seven marks.
QString readingInsertSql()
{
    QStringList cols{QStringLiteral("ID_DOS"), QStringLiteral("Data"), QStringLiteral("Hora"), QStringLiteral("ATIVO")};
    for (int c : usedColumns())
        cols << dosReadingColumns()[c];
    QStringList marks;
    for (int i = 0; i < cols.size(); ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("INSERT INTO tb_dos_lei (") + cols.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
           + marks.join(QStringLiteral(", ")) + u')';
}

// Bare insert through Qt: one prepared statement over the same columns as
// the storage, values bound from the already converted rows, one transaction.
void BM_BareInsertQt(benchmark::State& state)
{
    const DosStaging& s = staged();
    const QString sql = readingInsertSql();
    // Values pre-made as the driver takes them.
    std::vector<QVariantList> rows;
    rows.reserve(s.readings.size());
    for (const DosReading& r : s.readings) {
        // Every row gets key 1, one fixed date, the time written on the 1899-12-30 base date, and
        // ATIVO 0.
        QVariantList v{QVariant(qint64(1)), QVariant(QStringLiteral("2024-12-25 00:00:00")),
                       QVariant(r.hora.toString(QStringLiteral("1899-12-30 HH:mm:ss"))), QVariant(0)};
        for (int c : usedColumns()) {
            const double x = r.values[size_t(c)];
            // A null reading is bound as a null that still carries the double type, rather than as
            // a number.
            v << (dosIsNull(x) ? QVariant(QMetaType::fromType<double>()) : QVariant(x));
        }
        rows.push_back(std::move(v));
    }
    for (auto _ : state) {
        // Creating the empty database and its layout is paused, so only the inserts and the commit
        // are timed. Dropping the database is paused the same way further down.
        state.PauseTiming();
        QString conn;
        QSqlDatabase db = env().freshDb(&conn);
        state.ResumeTiming();
        {
            // All 100,000 rows go into one transaction with a single prepared statement, re-bound
            // for each row.
            db.transaction();
            QSqlQuery q(db);
            q.prepare(sql);
            for (const QVariantList& row : rows) {
                for (int i = 0; i < row.size(); ++i)
                    q.bindValue(i, row[i]);
                // The first failing insert marks the case as errored and stops inserting rows in
                // this iteration.
                if (!q.exec()) {
                    state.SkipWithError(qPrintable(q.lastError().text()));
                    break;
                }
            }
            db.commit();
        }
        state.PauseTiming();
        Env::drop(db, conn);
        state.ResumeTiming();
    }
    // Rows per iteration times the iteration count gives the rows/s rate that RatioReporter reads.
    state.SetItemsProcessed(state.iterations() * int64_t(rows.size()));
}

// Bare insert through the SQLite C interface of the same connection (the
// library the Qt driver already loaded), the fastest way to put these rows in.
struct SqliteApi {
    // Function pointers typed by the sqlite3.h declarations, so each call is checked against the
    // header's signature even though the addresses are found at run time.
    decltype(&sqlite3_prepare_v2) prepare = nullptr;
    decltype(&sqlite3_bind_double) bindDouble = nullptr;
    decltype(&sqlite3_bind_int64) bindInt64 = nullptr;
    decltype(&sqlite3_bind_text) bindText = nullptr;
    decltype(&sqlite3_bind_null) bindNull = nullptr;
    decltype(&sqlite3_step) step = nullptr;
    decltype(&sqlite3_reset) reset = nullptr;
    decltype(&sqlite3_finalize) finalize = nullptr;
    decltype(&sqlite3_exec) exec = nullptr;
    // Usable only when all nine symbols were found.
    bool ok() const { return prepare && bindDouble && bindInt64 && bindText && bindNull && step && reset && finalize && exec; }
};

SqliteApi loadSqlite()
{
    SqliteApi a;
    // RTLD_NOLOAD returns a handle only if the library is already in the process. Here it is
    // loaded by the Qt SQLite driver. Otherwise an empty table comes back and the case is skipped.
    void* h = dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (!h)
        return a;
    // A symbol that is not found stays null and makes ok() false.
    a.prepare = reinterpret_cast<decltype(a.prepare)>(dlsym(h, "sqlite3_prepare_v2"));
    a.bindDouble = reinterpret_cast<decltype(a.bindDouble)>(dlsym(h, "sqlite3_bind_double"));
    a.bindInt64 = reinterpret_cast<decltype(a.bindInt64)>(dlsym(h, "sqlite3_bind_int64"));
    a.bindText = reinterpret_cast<decltype(a.bindText)>(dlsym(h, "sqlite3_bind_text"));
    a.bindNull = reinterpret_cast<decltype(a.bindNull)>(dlsym(h, "sqlite3_bind_null"));
    a.step = reinterpret_cast<decltype(a.step)>(dlsym(h, "sqlite3_step"));
    a.reset = reinterpret_cast<decltype(a.reset)>(dlsym(h, "sqlite3_reset"));
    a.finalize = reinterpret_cast<decltype(a.finalize)>(dlsym(h, "sqlite3_finalize"));
    a.exec = reinterpret_cast<decltype(a.exec)>(dlsym(h, "sqlite3_exec"));
    return a;
}

void BM_BareInsertSqliteC(benchmark::State& state)
{
    const DosStaging& s = staged();
    // The SQL and every time text are converted to UTF-8 before the loop, so text formatting is
    // not part of the measured insert.
    const QByteArray sql = readingInsertSql().toUtf8();
    std::vector<QByteArray> horas;
    horas.reserve(s.readings.size());
    for (const DosReading& r : s.readings)
        horas.push_back(r.hora.toString(QStringLiteral("1899-12-30 HH:mm:ss")).toUtf8());
    for (auto _ : state) {
        state.PauseTiming();
        QString conn;
        QSqlDatabase db = env().freshDb(&conn);
        // The driver hands out its native handle as a QVariant. It is used only when its type name
        // reads "sqlite3*"; any other driver gives a null handle.
        const QVariant hv = db.driver()->handle();
        sqlite3* h = hv.isValid() && qstrcmp(hv.typeName(), "sqlite3*") == 0 ? *static_cast<sqlite3* const*>(hv.data())
                                                                            : nullptr;
        const SqliteApi api = loadSqlite();
        // Without a handle or the interface, the case is skipped, and the fresh database is
        // dropped before the loop is left.
        if (!h || !api.ok()) {
            state.SkipWithError("SQLite C interface not reachable");
            Env::drop(db, conn);
            break;
        }
        state.ResumeTiming();
        // The same transaction shape as the Qt case: BEGIN, one statement prepared per iteration,
        // a reset after each row so the statement is reused, then finalize and COMMIT, all of it
        // timed.
        api.exec(h, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        api.prepare(h, sql.constData(), int(sql.size()), &st, nullptr);
        for (size_t k = 0; k < s.readings.size(); ++k) {
            const DosReading& r = s.readings[k];
            api.bindInt64(st, 1, 1);
            // SQLITE_STATIC means SQLite does not copy the text. The literal and the horas buffers
            // outlive every step, so that is allowed here.
            api.bindText(st, 2, "2024-12-25 00:00:00", -1, SQLITE_STATIC);
            api.bindText(st, 3, horas[k].constData(), int(horas[k].size()), SQLITE_STATIC);
            api.bindInt64(st, 4, 0);
            // Parameters are numbered from 1. The four fixed ones take 1 to 4, so the used columns
            // start at 5, in the same order as readingInsertSql.
            int i = 5;
            for (int c : usedColumns()) {
                const double x = r.values[size_t(c)];
                if (dosIsNull(x))
                    api.bindNull(st, i++);
                else
                    api.bindDouble(st, i++, x);
            }
            // Each single-row insert must end in SQLITE_DONE; any other code marks the case and
            // stops the rows.
            if (api.step(st) != SQLITE_DONE) {
                state.SkipWithError("insert failed");
                break;
            }
            api.reset(st);
        }
        api.finalize(st);
        api.exec(h, "COMMIT", nullptr, nullptr, nullptr);
        state.PauseTiming();
        Env::drop(db, conn);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(s.readings.size()));
}

// Parsing alone (lines already in memory).
void BM_ParseOnly(benchmark::State& state)
{
    DosParseOptions o;
    o.modelo = QStringLiteral("Acudose");
    o.numSerie = QStringLiteral("0012345678");
    o.firmware = QStringLiteral("4.10");
    o.requestedNumber = QStringLiteral("07");
    for (auto _ : state) {
        // DoNotOptimize keeps the parse result from being discarded as unused.
        const DosStaging s = parseDosRecords(env().lines, DosFormat::Classic, o);
        benchmark::DoNotOptimize(s.readings.size());
    }
    state.SetItemsProcessed(state.iterations() * kReadings);
}

// Storing alone (rows already parsed): header, details, check, one transaction.
void BM_StoreOnly(benchmark::State& state)
{
    const DosStaging& s = staged();
    DosStoreOptions o;
    // Checks the stored number against "07", the same requested number the rows were parsed with
    // in staged().
    o.verifyNumber = true;
    o.requestedNumber = QStringLiteral("07");
    const int engine = int(state.range(0));
    // With no server named, engine 1 is marked as errored before any database is made.
    if (engine == 1 && qEnvironmentVariable("QHS_TEST_PG").isEmpty()) {
        state.SkipWithError("QHS_TEST_PG not set: no PostgreSQL server to measure");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        QString conn;
        QSqlDatabase db = env().freshDb(&conn, engine);
        state.ResumeTiming();
        const Result<DosStored> r = storeDosEvaluation(db, s, o);
        // On failure, the case is marked and the database is still dropped; the loop is left only
        // after that.
        if (!r.isOk())
            state.SkipWithError(qPrintable(r.message()));
        state.PauseTiming();
        Env::drop(db, conn);
        state.ResumeTiming();
        if (!r.isOk())
            break;
    }
    state.SetItemsProcessed(state.iterations() * kReadings);
}

// The whole load of a text copy: read the file, parse, store in one
// transaction, check the stored header.
void BM_ImportTextCopy(benchmark::State& state)
{
    const int engine = int(state.range(0));
    if (engine == 1 && qEnvironmentVariable("QHS_TEST_PG").isEmpty()) {
        state.SkipWithError("QHS_TEST_PG not set: no PostgreSQL server to measure");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        QString conn;
        QSqlDatabase db = env().freshDb(&conn, engine);
        state.ResumeTiming();
        const DosTextImportResult r =
            importDosTextCopy(db, env().copyPath, QStringLiteral("0012345678"), QStringLiteral("4.10"));
        // The || stops evaluating once the import reports a failure, so the reading count is read
        // only from a successful store.
        if (!r.ok() || r.store->readings != kReadings) {
            state.SkipWithError(qPrintable(QStringLiteral("import failed: ") + r.store.message()));
            Env::drop(db, conn);
            break;
        }
        state.PauseTiming();
        Env::drop(db, conn);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kReadings);
}

// Prints the rates and the ratios once every benchmark has run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Records items_per_second under the run's name, with "/args" appended when there are
    // arguments, such as "BM_ImportTextCopy/0". A median aggregate replaces a plain run's rate.
    // Once a median is stored, later plain runs of that name no longer overwrite it.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // The median of the repetitions when there are several, else the run.
        for (const Run& r : runs) {
            if (r.error_occurred)
                continue;
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (r.run_type != Run::RT_Iteration && !median)
                continue;
            const auto it = r.counters.find("items_per_second");
            if (it == r.counters.end())
                continue;
            const std::string name =
                r.run_name.function_name + (r.run_name.args.empty() ? std::string() : "/" + r.run_name.args);
            if (median || !m_fromMedian.count(name)) {
                m_rates[name] = it->second.value;
                if (median)
                    m_fromMedian.insert(name);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // Runs after the console table. Each ratio is the full import rate over another rate: for
    // example, an import at 25,000 lines/s against a Qt bare insert at 60,000 rows/s prints 0.42.
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        // These names must match the keys built in ReportRuns. The bare inserts take no argument,
        // so their keys have no suffix.
        const double imp = rate("BM_ImportTextCopy/0"), qt = rate("BM_BareInsertQt"), c = rate("BM_BareInsertSqliteC");
        const double pg = rate("BM_ImportTextCopy/1");
        std::printf("\nparse+store: %.0f reading lines/s (goal 20000)\n", imp);
        // Each comparison is printed only when both of its rates were recorded, which leaves out
        // skipped or filtered cases.
        if (pg > 0 && imp > 0)
            std::printf("parse+store on PostgreSQL: %.0f reading lines/s, %.2f of SQLite (goal >= 0.5)\n", pg, pg / imp);
        if (qt > 0)
            std::printf("bare insert via QtSql: %.0f rows/s, ratio %.2f (goal >= 0.3)\n", qt, imp / qt);
        if (c > 0)
            std::printf("bare insert via SQLite C: %.0f rows/s, ratio %.2f\n", c, imp / c);
    }

private:
    // A name that was never recorded gives 0.
    double rate(const std::string& name) const
    {
        const auto it = m_rates.find(name);
        return it == m_rates.end() ? 0 : it->second;
    }
    std::map<std::string, double> m_rates;
    std::set<std::string> m_fromMedian;
};

}  // namespace

// Three fixed iterations on wall-clock time, so waiting on the disk or the server counts toward
// each rate.
BENCHMARK(BM_BareInsertQt)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_BareInsertSqliteC)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
// The argument is the engine: 0 for the SQLite file, 1 for the PostgreSQL server.
BENCHMARK(BM_StoreOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ImportTextCopy)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // An unknown command-line argument ends the program with status 1 before anything runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    // The custom reporter replaces the default one, so the summary lines follow the usual table.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
