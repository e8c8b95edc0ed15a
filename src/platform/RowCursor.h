#pragma once
// A forward-only read of a large result on either database engine, for the
// few hot reads (every reading of an evaluation: about 100,000 rows of up to
// 50 columns) where the per-value cost of QSqlQuery dominates.
//
//   RowCursor c(db, "select ID, dos1_Leq_min from tb_dos_lei where ID_DOS = ?", {id});
//   while (c.next()) use(c.int64(0), c.number(1));
//   if (!c.error().isEmpty()) ...
//
// The engine is the connection's driver: QSQLITE reads through SQLite's C
// interface (SqliteCursor), QPSQL through libpq on the PGconn Qt holds. Values
// come out the same on both, so callers never ask which engine it is:
//   integers (and yes/no)      -> qlonglong
//   reals (double precision)   -> double ("NaN"/"Infinity" as stored)
//   texts                      -> QString (UTF-8)
//   dates/times                -> QString "yyyy-MM-dd HH:mm:ss" (platform/DbValue.h)
//   pictures (bytea / blob)    -> QByteArray
//   NULL                       -> null QVariant; number() gives NaN
//
// Parameters are written "?" and bound, never pasted into the text: QString,
// integers, double (NaN = no value = NULL, as SQLite stores it), bool (0/1),
// null, QDateTime/QDate/QTime (as the stored "yyyy-MM-dd HH:mm:ss" text).
//
// On PostgreSQL the rows come one at a time (libpq's single-row mode): a
// 100,000-row read needs no more memory than one row, and is twice as fast as
// holding the whole result (bench_pgfast). While such a cursor is open its
// connection takes no other statement (one would fail with "another command
// is already in progress"): read, close the cursor (leave its scope), then
// write, as the hot reads do. PgFetch::Whole lifts that, at that cost. A
// failed statement inside a transaction aborts that transaction there (the
// caller rolls back). Dropping a cursor before its last row reads the rest
// from the server, so the connection is free again.
//
// A result whose columns are all of common types (integers, reals, yes/no,
// texts, pictures, dates, timestamps) comes in PostgreSQL's binary form: the
// server formats no real and the client parses none. Any other column type
// (numeric, intervals...) and it comes as text; the values are the same. The
// first time a statement text is seen it is prepared and described to learn
// which (two more round trips); after that it is sent at once.

#include "platform/SqliteCursor.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>
#include <vector>

struct pg_conn;
struct pg_result;

namespace qhs::db {

// How the PostgreSQL path fetches the rows (SQLite ignores it). SingleRow:
// row by row, the default (see above). Whole: the whole result held by libpq
// when the cursor is made; the connection is free again at once.
enum class PgFetch { SingleRow, Whole };

class RowCursor {
public:
    RowCursor(QSqlDatabase db, const QString& sql, const QVariantList& params = {},
              PgFetch fetch = PgFetch::SingleRow);
    ~RowCursor();
    RowCursor(const RowCursor&) = delete;
    RowCursor& operator=(const RowCursor&) = delete;

    // Moves to the next row; false at the end or on an error (see error()).
    bool next();
    QString error() const;
    int columnCount() const;

    bool isNull(int col) const;
    // NaN for a null or non-numeric value.
    double number(int col) const;
    // 0 for a null value; a real is truncated.
    qint64 int64(int col) const;
    // The value as text; a null QString for NULL.
    QString text(int col) const;
    // As QSqlQuery::value would give it on SQLite: null, qlonglong, double,
    // QString or QByteArray.
    QVariant value(int col) const;

private:
    enum class Kind : unsigned char { Integer, Real, Numeric, YesNo, Bytes, Stamp, Day, Text };

    void openPg(pg_conn* conn, const QString& sql, const QVariantList& params, PgFetch fetch);
    const char* pgValue(int col, int* len = nullptr) const;
    void takeColumns(pg_result* res);
    void fetchAhead();
    void drainPg();
    void setPgError(pg_result* res);
    void finishPg();

    std::unique_ptr<SqliteCursor> m_lite;
    pg_conn* m_conn = nullptr;
    pg_result* m_res = nullptr;    // the current row (or the whole result)
    pg_result* m_ahead = nullptr;  // row by row: the next row, read ahead
    QString m_aheadError;          // row by row: the error after the rows read ahead
    std::vector<Kind> m_kinds;
    int m_row = -1;
    int m_rows = 0;
    bool m_pending = false;  // single-row mode: results still to be read
    bool m_binary = false;    // the result in binary form (every column of a type read here)
    bool m_prepared = false;  // the statement prepared (unnamed) to be described first
    QString m_error;
};

// The message when a PostgreSQL connection still has rows of another read
// coming: nothing is sent then (libpq would drop that read's rows).
extern const char* const kConnectionBusy;

// The PGconn behind a Qt connection; nullptr when the driver is not PostgreSQL
// or the connection is closed.
pg_conn* pgHandle(const QSqlDatabase& db);

// "?" placeholders as PostgreSQL's $1..$n; a "?" inside a quoted string, a
// quoted identifier or a comment is left alone. *count gets n.
QString numberedPlaceholders(const QString& sql, int* count = nullptr);

// A bound value as this program stores it: bool as 0/1, NaN as null,
// QDateTime/QDate/QTime as "yyyy-MM-dd HH:mm:ss" text; others unchanged.
QVariant storedForm(const QVariant& v);

// The message of a failed PostgreSQL result (primary text, then detail and
// context on their own lines), or the connection's message when there is no
// result.
QString pgMessage(pg_conn* conn, pg_result* res);

}  // namespace qhs::db
