#include "platform/SqliteCursor.h"

#include <QSqlDriver>
#include <cmath>
#include <limits>
#include <sqlite3.h>

namespace qhs::db {

sqlite3* sqliteHandle(const QSqlDatabase& db)
{
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(v.data());
}

SqliteCursor::SqliteCursor(QSqlDatabase db, const QString& sql, const QVariantList& params)
{
    sqlite3* h = sqliteHandle(db);
    if (!h) {
        m_error = QStringLiteral("Conexão não é SQLite ou não está aberta");
        return;
    }
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(h, text.constData(), int(text.size()), &m_stmt, nullptr) != SQLITE_OK) {
        m_error = QString::fromUtf8(sqlite3_errmsg(h));
        m_stmt = nullptr;
        return;
    }
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& p = params[i];
        int rc = SQLITE_OK;
        if (p.isNull()) {
            rc = sqlite3_bind_null(m_stmt, i + 1);
        } else {
            switch (p.metaType().id()) {
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Bool:
                rc = sqlite3_bind_int64(m_stmt, i + 1, p.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(m_stmt, i + 1, p.toDouble());
                break;
            default: {
                const QByteArray s = p.toString().toUtf8();
                rc = sqlite3_bind_text(m_stmt, i + 1, s.constData(), int(s.size()), SQLITE_TRANSIENT);
            }
            }
        }
        if (rc != SQLITE_OK) {
            m_error = QString::fromUtf8(sqlite3_errmsg(h));
            return;
        }
    }
}

SqliteCursor::~SqliteCursor()
{
    if (m_stmt)
        sqlite3_finalize(m_stmt);
}

bool SqliteCursor::next()
{
    if (!m_stmt || !m_error.isEmpty())
        return false;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        m_error = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_stmt)));
    return false;
}

int SqliteCursor::columnCount() const
{
    return m_stmt ? sqlite3_column_count(m_stmt) : 0;
}

bool SqliteCursor::isNull(int col) const
{
    return sqlite3_column_type(m_stmt, col) == SQLITE_NULL;
}

double SqliteCursor::number(int col) const
{
    switch (sqlite3_column_type(m_stmt, col)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_stmt, col);
    case SQLITE_TEXT: {
        // A number kept as text (older layouts): read it locale-free.
        const char* s = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, col));
        char* end = nullptr;
        const double d = std::strtod(s, &end);
        return (end && end != s && *end == '\0') ? d : std::numeric_limits<double>::quiet_NaN();
    }
    default:
        return std::numeric_limits<double>::quiet_NaN();
    }
}

qint64 SqliteCursor::int64(int col) const
{
    return sqlite3_column_int64(m_stmt, col);
}

QString SqliteCursor::text(int col) const
{
    const auto* s = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, col));
    return s ? QString::fromUtf8(s, sqlite3_column_bytes(m_stmt, col)) : QString();
}

QVariant SqliteCursor::value(int col) const
{
    switch (sqlite3_column_type(m_stmt, col)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(m_stmt, col)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, col));
    case SQLITE_TEXT:
        return QVariant(text(col));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(m_stmt, col)),
                                   sqlite3_column_bytes(m_stmt, col)));
    default:
        return QVariant();
    }
}

}  // namespace qhs::db
