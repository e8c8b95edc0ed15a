#pragma once
// Helpers of the database-layer tests.

#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

namespace qhs::test {

// A database file opened on a connection of its own, closed and removed on
// destruction.
class TestDb {
public:
    // Where the database lives: the tests' engine (a SQLite file, or under
    // QHS_TEST_PG a database of the server named after the file), or always a
    // SQLite file (the heat reference database is a file beside the program).
    enum class Onde { Motor, ArquivoSqlite };
    explicit TestDb(const QString& path, Onde onde = Onde::Motor);
    ~TestDb();
    TestDb(const TestDb&) = delete;
    TestDb& operator=(const TestDb&) = delete;
    QSqlDatabase& db() { return m_db; }
    QString path() const { return m_path; }

    bool postgres() const { return m_postgres; }
    // A database without any table, as a new file is: on the server the test
    // database starts with the full layout, which this drops.
    void esvaziar();
    // Runs a statement; fails the test on error.
    void exec(const QString& sql);
    // Runs a script file of tests/fixtures/data (or any path); fails the test on error.
    void runScript(const QString& path);
    // First column of the first row of a query (invalid QVariant when no row).
    QVariant scalar(const QString& sql);
    qint64 count(const QString& table);
    // Every row of a table in rowid order (on the server in its physical order), each as column -> value.
    QList<QVariantMap> rows(const QString& table);
    // Lower-case table names of the database.
    QStringList tables();
    // Layout and content of every table as text: equal texts, equal databases.
    QString snapshot();

private:
    QString m_path;
    QString m_connection;
    QSqlDatabase m_db;
    bool m_postgres = false;
};

// The reference database built from src/data/reference/up1.sql at path, with
// the extra statements (";"-separated script) run on it afterwards.
void buildReference(const QString& path, const QString& extraSql = {});

}  // namespace qhs::test
