#pragma once
// The few places where SQLite and PostgreSQL differ, in one spot. Statements
// elsewhere are written in the SQL both engines run unchanged; what one of
// them lacks goes through here.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

namespace qhs::db {

enum class Engine { Sqlite, Postgres };

Engine engineOf(const QSqlDatabase& db);
Engine engineOf(const QSqlQuery& q);
inline bool isPostgres(const QSqlDatabase& db) { return engineOf(db) == Engine::Postgres; }

// An INSERT whose new key the caller wants: PostgreSQL gives it back through
// "RETURNING <key>", SQLite through its last row id.
//   q.prepare(db::returningKey(db, "insert into tb_x (A) values (?)"));
//   ... q.exec() ...; const qint64 id = db::insertedKey(q).toLongLong();
QString returningKey(const QSqlDatabase& db, const QString& insertSql, const QString& keyColumn = QStringLiteral("ID"));
// The key of the row the query just inserted (prepared with returningKey);
// null when there is none.
QVariant insertedKey(QSqlQuery& q);

// The column that names a row of a table without a key of its own, as a value
// that can be read and bound back ("rowid" / "ctid").
QString rowIdColumn(const QSqlDatabase& db);
// The same in a WHERE clause with one placeholder, e.g. "rowid = ?" / "ctid = ?::tid".
QString rowIdEquals(const QSqlDatabase& db);

// LIKE without regard to case, as SQLite's LIKE already is for ASCII.
QString likeNoCase(const QSqlDatabase& db);

// An identifier as the engine keeps it: PostgreSQL folds unquoted names to
// lower case, so quoted names there are written in lower case to be found by
// the unquoted statements of the rest of the program.
QString quoteName(Engine engine, const QString& identifier);

// How the program spells a column of a table (PostgreSQL gives result
// columns in lower case). The data layer installs the registry's spelling;
// without it, names come back as the engine gave them.
using ColumnSpelling = QString (*)(const QString& table, const QString& column);
void setColumnSpelling(ColumnSpelling spelling);
QString columnSpelling(const QString& table, const QString& column);

}  // namespace qhs::db
