#pragma once
// Appends many rows to one table, inside the caller's open transaction, by
// the fastest way each engine offers: on SQLite one prepared statement reused
// row after row; on PostgreSQL one COPY ... FROM STDIN, sent in 1 MiB blocks.
// COPY goes in its binary form when every column is bigint/integer/smallint,
// double precision/real, boolean, text/varchar, bytea or timestamp (the
// server then parses no number: half its time on a wide table of reals), and
// as COPY text otherwise. A value that does not fit its column (a fraction or
// a word for an integer, a date not written "yyyy-MM-dd[ HH:mm:ss]") fails
// the write as the server would.
//
//   db.transaction();
//   BulkInsert ins(db, "tb_dos_lei", {"ID_DOS", "DATA", "dos1_Leq_min"});
//   for (...) if (Status s = ins.add({id, data, leq}); !s) { db.rollback(); return s; }
//   if (Status s = ins.finish(); !s) { db.rollback(); return s; }
//   db.commit();
//
// Values as RowCursor binds them (platform/RowCursor.h): integers, double (NaN
// = no value = NULL, Infinity kept), bool as 0/1, QString, null,
// QDateTime/QDate/QTime as the stored "yyyy-MM-dd HH:mm:ss" text, QByteArray
// as a picture. New keys are not returned: a caller that needs each new row's
// key inserts it on its own.
//
// A failure comes back as an error Status with the server's words (on
// PostgreSQL possibly only at finish(), when the server has read the data);
// from then on every call returns it. Nothing is rolled back here: the caller
// rolls its transaction back, and nothing of it stays. A BulkInsert dropped
// before finish() abandons the rows: on PostgreSQL the COPY is cancelled, which
// fails the caller's transaction.

#include "platform/Result.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct pg_conn;

namespace qhs::db {

class BulkInsert {
public:
    BulkInsert(QSqlDatabase db, QString table, QStringList columns);
    ~BulkInsert();
    BulkInsert(const BulkInsert&) = delete;
    BulkInsert& operator=(const BulkInsert&) = delete;

    // One row, its values in the order of the columns.
    Status add(const QVariantList& row);
    // Writes what is still buffered and ends the statement.
    Status finish();
    // Rows accepted by add() so far.
    qint64 rows() const { return m_rows; }

private:
    Status fail(const QString& why);
    Status addSqlite(const QVariantList& row);
    Status addPg(const QVariantList& row);
    Status startCopy();
    Status addBinary(const QVariantList& row);
    void abandonCopy(const QString& why);
    Status sendBlock();
    Status copyFailure();

    QString m_table;
    QStringList m_columns;
    Status m_failure;  // the first failure; ok while none
    qint64 m_rows = 0;
    bool m_finished = false;

    sqlite3* m_lite = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    std::vector<QByteArray> m_texts;  // texts bound to the current row

    pg_conn* m_pg = nullptr;
    bool m_copying = false;
    bool m_binary = false;        // COPY's binary format: every column of a type written here
    std::vector<unsigned> m_types;  // the columns' PostgreSQL types
    std::string m_block;  // COPY text waiting to be sent
};

}  // namespace qhs::db
