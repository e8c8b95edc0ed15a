#include "platform/SqlDialect.h"

#include <QSqlDriver>

namespace qhs::db {

namespace {
Engine engineOfDriver(const QSqlDriver* d)
{
    return d && d->dbmsType() == QSqlDriver::PostgreSQL ? Engine::Postgres : Engine::Sqlite;
}
}  // namespace

Engine engineOf(const QSqlDatabase& db)
{
    return engineOfDriver(db.driver());
}

Engine engineOf(const QSqlQuery& q)
{
    return engineOfDriver(q.driver());
}

QString returningKey(const QSqlDatabase& db, const QString& insertSql, const QString& keyColumn)
{
    if (!isPostgres(db))
        return insertSql;
    return insertSql + QStringLiteral(" RETURNING ") + keyColumn;
}

QVariant insertedKey(QSqlQuery& q)
{
    if (engineOf(q) == Engine::Postgres)
        return q.isSelect() && q.next() ? q.value(0) : QVariant();
    return q.lastInsertId();
}

QString rowIdColumn(const QSqlDatabase& db)
{
    return isPostgres(db) ? QStringLiteral("ctid") : QStringLiteral("rowid");
}

QString rowIdEquals(const QSqlDatabase& db)
{
    return isPostgres(db) ? QStringLiteral("ctid = ?::tid") : QStringLiteral("rowid = ?");
}

QString likeNoCase(const QSqlDatabase& db)
{
    return isPostgres(db) ? QStringLiteral("ilike") : QStringLiteral("like");
}

QString quoteName(Engine engine, const QString& identifier)
{
    QString s = engine == Engine::Postgres ? identifier.toLower() : identifier;
    s.replace(u'"', QStringLiteral("\"\""));
    return u'"' + s + u'"';
}

namespace {
ColumnSpelling g_spelling = nullptr;
}

void setColumnSpelling(ColumnSpelling spelling)
{
    g_spelling = spelling;
}

QString columnSpelling(const QString& table, const QString& column)
{
    return g_spelling ? g_spelling(table, column) : column;
}

}  // namespace qhs::db
