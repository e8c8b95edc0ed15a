#pragma once
// A forward-only read of a large result straight through SQLite's C interface
// on the connection Qt already holds. For the few hot reads (every reading of
// an evaluation: about 100,000 rows of up to 50 columns) where the per-value
// cost of QSqlQuery dominates. Values are bound, as everywhere else.
//
//   SqliteCursor c(db, "select ID, dos1_Leq_min from tb_dos_lei where ID_DOS = ?", {id});
//   while (c.next()) use(c.int64(0), c.number(1));
//   if (!c.error().isEmpty()) ...

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>

struct sqlite3;
struct sqlite3_stmt;

namespace qhs::db {

class SqliteCursor {
public:
    SqliteCursor(QSqlDatabase db, const QString& sql, const QVariantList& params = {});
    ~SqliteCursor();
    SqliteCursor(const SqliteCursor&) = delete;
    SqliteCursor& operator=(const SqliteCursor&) = delete;

    // Moves to the next row; false at the end or on an error (see error()).
    bool next();
    QString error() const { return m_error; }
    int columnCount() const;

    bool isNull(int col) const;
    // NaN for a null or non-numeric value.
    double number(int col) const;
    qint64 int64(int col) const;
    QString text(int col) const;
    // As QSqlQuery::value would give it: null, qlonglong, double or QString.
    QVariant value(int col) const;

private:
    sqlite3_stmt* m_stmt = nullptr;
    QString m_error;
};

// The sqlite3 handle behind a Qt connection; nullptr when the driver is not SQLite.
sqlite3* sqliteHandle(const QSqlDatabase& db);

}  // namespace qhs::db
