/*
 * Helpers for data tests built around TestDb, which opens a SQLite or PostgreSQL database under
 * its own connection name. It runs statements and script files against that database, reporting
 * failures through gtest. It reads back scalars, rows, table names and a text snapshot of layout
 * and contents. snapshot builds on rows, so two databases can be compared as plain text.
 * buildReference writes a reference SQLite file from the first up script plus optional SQL.
 */
#include "DataTestUtil.h"

#include "TestSupport.h"
#include "data/Database.h"
#include "data/SqlScript.h"
#include "TestEngine.h"
#include "platform/SqlDialect.h"

#include <algorithm>

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

namespace qhs::test {

namespace {
// Incremented for each TestDb so every instance gets a distinct connection name, test-db-1,
// test-db-2 and so on, letting several be open at once.
int g_serial = 0;
}

TestDb::TestDb(const QString& path, Onde onde)
    : m_path(path), m_connection(QStringLiteral("test-db-%1").arg(++g_serial))
{
    // ArquivoSqlite opens the path as given; any other mode passes it through localDoBanco first.
    const QString local = onde == Onde::ArquivoSqlite ? path : qhs::test::localDoBanco(path);
    Result<QSqlDatabase> db = qhs::data::openDatabase(local, m_connection);
    EXPECT_TRUE(db.isOk()) << qPrintable(db.message());
    // On a failed open the test is marked failed but construction continues, with m_db left
    // default and m_postgres false.
    if (db) {
        m_db = *db;
        m_postgres = qhs::db::isPostgres(m_db);
    }
}

// Empties a PostgreSQL database by dropping and recreating the public schema, which removes every
// table in it; on SQLite it does nothing.
void TestDb::esvaziar()
{
    if (!m_postgres)
        return;
    exec(QStringLiteral("DROP SCHEMA public CASCADE"));
    exec(QStringLiteral("CREATE SCHEMA public"));
}

// The handle is reset before removeDatabase so no QSqlDatabase still refers to the connection when
// it is removed.
TestDb::~TestDb()
{
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connection);
}

void TestDb::exec(const QString& sql)
{
    QSqlQuery q(m_db);
    // A fatal assertion in a void helper returns only from this function; the calling test keeps
    // running.
    ASSERT_TRUE(q.exec(sql)) << qPrintable(q.lastError().text()) << "\n" << qPrintable(sql);
}

void TestDb::runScript(const QString& path)
{
    const Status st = qhs::data::runSqlFile(m_db, path);
    ASSERT_TRUE(st.isOk()) << qPrintable(st.message());
}

QVariant TestDb::scalar(const QString& sql)
{
    QSqlQuery q(m_db);
    EXPECT_TRUE(q.exec(sql)) << qPrintable(q.lastError().text()) << "\n" << qPrintable(sql);
    // Returns a null QVariant when the query yields no row, which count turns into 0.
    return q.next() ? q.value(0) : QVariant();
}

qint64 TestDb::count(const QString& table)
{
    return scalar(QStringLiteral("SELECT count(*) FROM ") + table).toLongLong();
}

QList<QVariantMap> TestDb::rows(const QString& table)
{
    QList<QVariantMap> out;
    QSqlQuery q(m_db);
    // Rows are ordered by the dialect's row-id column, and field names are lower-cased so map keys
    // match across both backends.
    EXPECT_TRUE(q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(table, qhs::db::rowIdColumn(m_db))))
        << qPrintable(q.lastError().text());
    while (q.next()) {
        QVariantMap row;
        const QSqlRecord rec = q.record();
        for (int i = 0; i < rec.count(); ++i)
            row.insert(rec.fieldName(i).toLower(), q.value(i));
        out << row;
    }
    return out;
}

QStringList TestDb::tables()
{
    QStringList names;
    QSqlQuery q(m_db);
    // Both catalogue queries lower-case and sort the names, so lists from the two backends compare
    // directly.
    q.exec(m_postgres ? QStringLiteral("SELECT lower(table_name) FROM information_schema.tables "
                                       "WHERE table_schema = 'public' AND table_type = 'BASE TABLE' ORDER BY 1")
                      : QStringLiteral("SELECT lower(name) FROM sqlite_master WHERE type = 'table' ORDER BY 1"));
    while (q.next())
        names << q.value(0).toString();
    return names;
}

QString TestDb::snapshot()
{
    QString text;
    QSqlQuery q(m_db);
    QStringList tableNames;
    if (m_postgres) {
        // The layout as the catalogue gives it: each column with its type,
        // nullability and default, table by table.
        q.exec(QStringLiteral("SELECT table_name, column_name, data_type, is_nullable, coalesce(column_default, '') "
                              "FROM information_schema.columns WHERE table_schema = 'public' "
                              "ORDER BY table_name, ordinal_position"));
        while (q.next()) {
            text += QStringLiteral("column %1.%2 %3 %4 %5\n")
                        .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                             q.value(3).toString(), q.value(4).toString());
            if (!tableNames.contains(q.value(0).toString()))
                tableNames << q.value(0).toString();
        }
    } else {
        q.exec(QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY type, name"));
    }
    // Because !m_postgres is tested first, this loop never reads the query on PostgreSQL. On
    // SQLite it writes every sqlite_master entry with its SQL and collects the table names.
    while (!m_postgres && q.next()) {
        text += q.value(0).toString() + u' ' + q.value(1).toString() + u' ' + q.value(2).toString() + u'\n';
        if (q.value(0).toString() == u"table")
            tableNames << q.value(1).toString();
    }
    for (const QString& t : tableNames) {
        text += QStringLiteral("== ") + t + u'\n';
        QStringList lines;
        for (const QVariantMap& r : rows(t)) {
            QStringList cells;
            // QVariantMap iterates keys in sorted order, so cells appear alphabetically by column,
            // for example a=1|b=NULL.
            for (auto it = r.cbegin(); it != r.cend(); ++it)
                cells << it.key() + u'=' + (it.value().isNull() ? QStringLiteral("NULL") : it.value().toString());
            lines << cells.join(u'|');
        }
        // The server keeps no insertion order that survives an update: the
        // rows are compared as a set there.
        if (m_postgres)
            std::sort(lines.begin(), lines.end());
        for (const QString& l : lines)
            text += l + u'\n';
    }
    return text;
}

void buildReference(const QString& path, const QString& extraSql)
{
    TestDb ref(path, TestDb::Onde::ArquivoSqlite);
    ref.runScript(sourceDir() + QStringLiteral("/src/data/reference/up1.sql"));
    if (!extraSql.isEmpty()) {
        const Status st = qhs::data::runSqlScript(ref.db(), extraSql);
        ASSERT_TRUE(st.isOk()) << qPrintable(st.message());
    }
    // In DELETE journal mode SQLite keeps no journal file beside the database between
    // transactions, so the reference is a single file.
    ref.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
}

}  // namespace qhs::test
