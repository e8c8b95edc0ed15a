#include "platform/BulkInsert.h"

#include "platform/RowCursor.h"
#include "platform/SqliteCursor.h"

#include <QRegularExpression>

#include <algorithm>

#include <charconv>
#include <cmath>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace qhs::db {

namespace {

// COPY text sent to the server in blocks of about this size.
constexpr size_t kBlockBytes = 1 << 20;

bool isIdentifier(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)?$"));
    return re.match(name).hasMatch();
}

bool isInteger(int type)
{
    switch (type) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

bool isDateOrTime(int type)
{
    return type == QMetaType::QDateTime || type == QMetaType::QDate || type == QMetaType::QTime;
}

// A text field of COPY's text format: backslash, tab, newline and carriage
// return escaped, every other byte as it is (UTF-8).
void appendEscaped(std::string& out, const char* s, qsizetype n)
{
    for (qsizetype i = 0; i < n; ++i) {
        const char c = s[i];
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
}

void appendInteger(std::string& out, qint64 v)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// Shortest text that reads back as the same double; NaN is no value.
void appendDouble(std::string& out, double d)
{
    if (std::isnan(d)) {
        out += "\\N";
    } else if (std::isinf(d)) {
        out += d > 0 ? "Infinity" : "-Infinity";
    } else {
        char buf[32];
        const auto r = std::to_chars(buf, buf + sizeof buf, d);
        out.append(buf, r.ptr);
    }
}

// A picture as bytea's hex input ("\x0aff"), its backslash escaped for COPY.
void appendBytes(std::string& out, const QByteArray& b)
{
    static const char hex[] = "0123456789abcdef";
    out += "\\\\x";
    for (const char c : b) {
        const auto u = static_cast<unsigned char>(c);
        out += hex[u >> 4];
        out += hex[u & 15];
    }
}

}  // namespace

BulkInsert::BulkInsert(QSqlDatabase db, QString table, QStringList columns)
    : m_table(std::move(table)), m_columns(std::move(columns))
{
    if (!isIdentifier(m_table) || m_columns.isEmpty()
        || !std::all_of(m_columns.begin(), m_columns.end(), isIdentifier)) {
        m_failure = Status::error(QStringLiteral("Gravação em lote: nome de tabela ou coluna inválido (%1: %2)")
                                      .arg(m_table, m_columns.join(QStringLiteral(", "))));
        return;
    }
    if ((m_lite = sqliteHandle(db))) {
        QStringList marks;
        for (qsizetype i = 0; i < m_columns.size(); ++i)
            marks << QStringLiteral("?");
        const QByteArray sql = QStringLiteral("insert into %1 (%2) values (%3)")
                                   .arg(m_table, m_columns.join(u','), marks.join(u','))
                                   .toUtf8();
        if (sqlite3_prepare_v2(m_lite, sql.constData(), int(sql.size()), &m_stmt, nullptr) != SQLITE_OK) {
            m_stmt = nullptr;
            (void)fail(QString::fromUtf8(sqlite3_errmsg(m_lite)));
        }
        m_texts.resize(size_t(m_columns.size()));
        return;
    }
    if ((m_pg = pgHandle(db))) {
        m_block.reserve(kBlockBytes + 64 * 1024);
        return;
    }
    m_failure = Status::error(QStringLiteral("Conexão com o banco de dados não está aberta"));
}

BulkInsert::~BulkInsert()
{
    if (m_stmt)
        sqlite3_finalize(m_stmt);
    if (m_copying) {
        // Abandoned half-way: the server throws the rows away.
        PQputCopyEnd(m_pg, "gravação em lote abandonada");
        while (PGresult* r = PQgetResult(m_pg))
            PQclear(r);
    }
}

Status BulkInsert::fail(const QString& why)
{
    if (m_failure.isOk())
        m_failure = Status::error(QStringLiteral("Falha ao gravar em %1: %2").arg(m_table, why));
    return m_failure;
}

Status BulkInsert::add(const QVariantList& row)
{
    if (!m_failure.isOk())
        return m_failure;
    if (m_finished)
        return fail(QStringLiteral("gravação em lote já encerrada"));
    if (row.size() != m_columns.size())
        return fail(QStringLiteral("%1 valores para %2 colunas").arg(row.size()).arg(m_columns.size()));
    const Status s = m_lite ? addSqlite(row) : addPg(row);
    if (s.isOk())
        ++m_rows;
    return s;
}

Status BulkInsert::addSqlite(const QVariantList& row)
{
    for (int i = 0; i < int(row.size()); ++i) {
        const QVariant& v = row[i];
        const int type = v.metaType().id();
        int rc = SQLITE_OK;
        if (v.isNull()) {
            rc = sqlite3_bind_null(m_stmt, i + 1);
        } else if (type == QMetaType::Double || type == QMetaType::Float) {
            const double d = v.toDouble();
            rc = std::isnan(d) ? sqlite3_bind_null(m_stmt, i + 1) : sqlite3_bind_double(m_stmt, i + 1, d);
        } else if (isInteger(type)) {
            rc = sqlite3_bind_int64(m_stmt, i + 1, v.toLongLong());
        } else if (type == QMetaType::QByteArray) {
            QByteArray& b = m_texts[size_t(i)];
            b = v.toByteArray();
            rc = sqlite3_bind_blob(m_stmt, i + 1, b.constData(), int(b.size()), SQLITE_STATIC);
        } else {
            QByteArray& t = m_texts[size_t(i)];
            t = (isDateOrTime(type) ? storedForm(v) : v).toString().toUtf8();
            rc = sqlite3_bind_text(m_stmt, i + 1, t.constData(), int(t.size()), SQLITE_STATIC);
        }
        if (rc != SQLITE_OK) {
            sqlite3_reset(m_stmt);
            return fail(QString::fromUtf8(sqlite3_errmsg(m_lite)));
        }
    }
    const int rc = sqlite3_step(m_stmt);
    if (rc != SQLITE_DONE) {
        // The message before the reset: reset may replace it.
        const QString why = QString::fromUtf8(sqlite3_errmsg(m_lite));
        sqlite3_reset(m_stmt);
        return fail(why);
    }
    sqlite3_reset(m_stmt);
    return {};
}

Status BulkInsert::startCopy()
{
    const QByteArray sql =
        QStringLiteral("copy %1 (%2) from stdin").arg(m_table, m_columns.join(u',')).toUtf8();
    PGresult* r = PQexec(m_pg, sql.constData());
    if (r && PQresultStatus(r) == PGRES_COPY_IN) {
        PQclear(r);
        m_copying = true;
        return {};
    }
    const QString why = pgMessage(m_pg, r);
    PQclear(r);
    // Whatever else the server sent for this statement, so the connection is free.
    while (PGresult* more = PQgetResult(m_pg))
        PQclear(more);
    return fail(why);
}

Status BulkInsert::addPg(const QVariantList& row)
{
    if (!m_copying)
        if (const Status s = startCopy(); !s.isOk())
            return s;
    std::string& out = m_block;
    for (int i = 0; i < int(row.size()); ++i) {
        if (i > 0)
            out += '\t';
        const QVariant& v = row[i];
        const int type = v.metaType().id();
        if (v.isNull()) {
            out += "\\N";
        } else if (type == QMetaType::Double || type == QMetaType::Float) {
            appendDouble(out, v.toDouble());
        } else if (type == QMetaType::Bool) {
            out += v.toBool() ? '1' : '0';
        } else if (isInteger(type)) {
            appendInteger(out, v.toLongLong());
        } else if (type == QMetaType::QByteArray) {
            appendBytes(out, v.toByteArray());
        } else {
            const QVariant stored = isDateOrTime(type) ? storedForm(v) : v;
            if (stored.isNull()) {
                out += "\\N";
            } else {
                const QByteArray t = stored.toString().toUtf8();
                appendEscaped(out, t.constData(), t.size());
            }
        }
    }
    out += '\n';
    if (out.size() >= kBlockBytes)
        return sendBlock();
    return {};
}

Status BulkInsert::sendBlock()
{
    if (m_block.empty())
        return {};
    if (PQputCopyData(m_pg, m_block.data(), int(m_block.size())) != 1)
        return copyFailure();
    m_block.clear();
    return {};
}

// The server ended the COPY with an error (a value it cannot read, a key
// already there): its result says why.
Status BulkInsert::copyFailure()
{
    QString why;
    while (PGresult* r = PQgetResult(m_pg)) {
        const ExecStatusType st = PQresultStatus(r);
        if (why.isEmpty() && st != PGRES_COMMAND_OK && st != PGRES_COPY_IN)
            why = pgMessage(m_pg, r);
        if (st == PGRES_COPY_IN) {
            // Still copying (the send itself failed): give up the COPY.
            PQputCopyEnd(m_pg, "falha no envio");
        }
        PQclear(r);
    }
    m_copying = false;
    if (why.isEmpty())
        why = pgMessage(m_pg, nullptr);
    return fail(why);
}

Status BulkInsert::finish()
{
    if (!m_failure.isOk())
        return m_failure;
    if (m_finished)
        return {};
    m_finished = true;
    if (!m_copying)
        return {};  // SQLite, or no row at all
    if (const Status s = sendBlock(); !s.isOk())
        return s;
    if (PQputCopyEnd(m_pg, nullptr) != 1)
        return copyFailure();
    m_copying = false;
    QString why;
    while (PGresult* r = PQgetResult(m_pg)) {
        if (why.isEmpty() && PQresultStatus(r) != PGRES_COMMAND_OK)
            why = pgMessage(m_pg, r);
        PQclear(r);
    }
    if (!why.isEmpty())
        return fail(why);
    return {};
}

}  // namespace qhs::db
