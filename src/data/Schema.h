#pragma once
// The layout of the working database, written once: every table and every
// column with its kind, width, nullability and default. Creating a new
// database, bringing an older one up to date, the maintenance lists, the
// exchange files and the dataset adapters all read this one registry.
//
// Storage of each kind (see also platform/DbValue.h):
//             SQLite                               PostgreSQL
//   counter   INTEGER PRIMARY KEY AUTOINCREMENT    bigint identity primary key (keys never reused)
//   integer   INTEGER                              bigint
//   double    REAL                                 double precision
//   text n    TEXT (the width n is kept here)      text (neither engine enforces the width)
//   memo      TEXT                                 text
//   date/time TEXT "yyyy-MM-dd HH:mm:ss"           timestamp(0) without time zone
//   yes/no    INTEGER 0/1                          bigint 0/1 (the program compares with 0/1)
//   picture   BLOB                                 bytea
// On PostgreSQL the names are created in lower case, so the program's
// unquoted names find them.

#include "platform/Result.h"
#include "platform/SqlDialect.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace qhs::data {

enum class ColumnType { Counter, Integer, Double, Text, Memo, DateTime, YesNo, Picture };

struct ColumnDef {
    QString name;          // as the program writes it (SQL names are case-insensitive)
    ColumnType type = ColumnType::Text;
    int width = 0;         // characters of a text column; 0 for the other kinds
    bool notNull = false;
    bool primaryKey = false;  // counters, and tb_norma.ID (a key assigned by the data)
    QVariant defaultValue;    // invalid: no default

    // The declared type of the column: "INTEGER", "REAL", "TEXT" or "BLOB" on
    // SQLite; "bigint", "double precision", "text", "timestamp(0)" or "bytea"
    // on PostgreSQL.
    QString sqlType(db::Engine engine = db::Engine::Sqlite) const;
    // The column's definition in CREATE TABLE, e.g. "ATIVO INTEGER DEFAULT 0".
    QString definition(db::Engine engine = db::Engine::Sqlite) const;
    // The definition used by ALTER TABLE ADD COLUMN: a NOT NULL column cannot
    // be added without a default, so such a column gets the empty value of its
    // kind ('' or 0) as default when it has none of its own.
    QString addDefinition(db::Engine engine = db::Engine::Sqlite) const;
    bool isText() const { return type == ColumnType::Text || type == ColumnType::Memo; }
};

struct IndexDef {
    QString name;     // e.g. "ix_tb_dos_lei_ID_DOS"
    QString column;   // the detail-link column it serves
};

struct TableDef {
    QString name;
    QList<ColumnDef> columns;
    QList<IndexDef> indexes;  // detail links (ID_DOS, ID_Vib, ...)
    // The counter key came after the table had shipped without one
    // (tb_normax, tb_normay): an earlier database gets it numbered in its
    // stored row order, where any other table missing its key is refused.
    bool keyAddedLater = false;

    // Case-insensitive; nullptr when the table has no such column.
    const ColumnDef* column(QStringView columnName) const;
    // The primary key column, nullptr for the tables without one
    // (tb_ponto, tb_vib_freq_f_ca, tb_vib_freq_f_cb).
    const ColumnDef* key() const;
    QStringList columnNames() const;
    // CREATE TABLE statement with every column.
    QString createSql(db::Engine engine = db::Engine::Sqlite) const;
};

// Every table of the working database, in creation order.
const QList<TableDef>& schemaTables();
// Case-insensitive lookup; nullptr for an unknown table.
const TableDef* findTable(QStringView tableName);
// Shortcut: the column of a table, nullptr when either is unknown.
const ColumnDef* findColumn(QStringView tableName, QStringView columnName);

// The six heat reference tables refilled from the reference database by the
// "Calorva" maintenance list, in refill order.
QStringList heatReferenceTables();

// An idempotent data update that brings rows written by older versions to
// the current meaning. Its values are bound, never pasted into the SQL.
struct DataFix {
    QString description;  // shown in the reports, Portuguese
    QString sql;          // with "?" placeholders
    QVariantList values;
};
// The fixes that ensureSchema runs when it had to change the layout.
const QList<DataFix>& schemaFixes();

// What ensureSchema did. All empty for a database already current.
struct SchemaReport {
    QStringList createdTables;   // table names
    QStringList addedColumns;    // "table.column"
    QStringList createdIndexes;  // index names
    QStringList fixes;           // "description: n linha(s)"
    bool changed() const
    {
        return !createdTables.isEmpty() || !addedColumns.isEmpty() || !createdIndexes.isEmpty() || !fixes.isEmpty();
    }
    // One line per action, Portuguese, for logs and the command line.
    QStringList lines() const;
};

// Brings the open database to the full layout of the registry in one run and
// in one transaction: creates each missing table and index, adds each missing
// column (ALTER TABLE ADD COLUMN, one by one), then runs schemaFixes().
// A key added later (TableDef::keyAddedLater) is numbered in the stored row
// order: SQLite rebuilds the table with the key taking each row's rowid (its
// other rows, columns, indexes and triggers kept); PostgreSQL adds the
// identity column, which numbers the existing rows.
// A database already current is read once (one query over the catalogue) and
// left untouched. Two programs starting together on a new database do not
// collide: the second waits for the first (SQLite's write lock, taken before
// the catalogue is read again; an advisory lock on PostgreSQL) and finds the
// work done. Columns that the database has and the
// registry does not are left alone. On failure everything is rolled back and
// the error carries the driver's message.
Result<SchemaReport> ensureSchema(QSqlDatabase& db);

// True when the database has every table, column and index of the registry;
// false too when its layout cannot be read (ensureSchema then says why).
bool schemaIsCurrent(QSqlDatabase& db);

}  // namespace qhs::data
