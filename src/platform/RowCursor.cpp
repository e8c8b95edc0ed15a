#include "platform/RowCursor.h"

#include "platform/DbValue.h"

#include <QSqlDriver>

#include <charconv>
#include <cmath>
#include <cstring>
#include <libpq-fe.h>
#include <limits>

namespace qhs::db {

namespace {

// Type numbers of PostgreSQL's built-in types (fixed since the first releases).
constexpr Oid kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26;
constexpr Oid kFloat4 = 700, kFloat8 = 701, kNumeric = 1700;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// A whole text as a double, locale-free ("1e-300", "NaN", "-Infinity"); false
// when the text is not a number.
bool parseDouble(const char* s, int len, double* out)
{
    const char* end = s + len;
    const auto [p, ec] = std::from_chars(s, end, *out);
    return ec == std::errc() && p == end;
}

qint64 truncated(double d)
{
    if (std::isnan(d))
        return 0;
    if (d >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (d <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return qint64(d);
}

// The text PostgreSQL reads back as exactly the same double.
QByteArray doubleText(double d)
{
    if (std::isinf(d))
        return d > 0 ? QByteArrayLiteral("Infinity") : QByteArrayLiteral("-Infinity");
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, d);
    return QByteArray(buf, int(r.ptr - buf));
}

}  // namespace

pg_conn* pgHandle(const QSqlDatabase& db)
{
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant v = db.driver()->handle();
    // Qt 6 names the type by its struct ("pg_conn*"); Qt 5 by the typedef.
    if (!v.isValid() || (qstrcmp(v.typeName(), "pg_conn*") != 0 && qstrcmp(v.typeName(), "PGconn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(v.data());
}

QString numberedPlaceholders(const QString& sql, int* count)
{
    QString out;
    out.reserve(sql.size() + 16);
    const qsizetype len = sql.size();
    int n = 0;
    qsizetype i = 0;
    // Copies sql[i, j) and moves on.
    auto copyTo = [&](qsizetype j) {
        j = std::min(j, len);
        out += QStringView(sql).mid(i, j - i);
        i = j;
    };
    while (i < len) {
        const QChar c = sql[i];
        const QChar next = i + 1 < len ? sql[i + 1] : QChar();
        if (c == u'\'' || c == u'"') {
            // A string ('') or a quoted identifier (""); a doubled quote stays
            // inside. E'...' strings also escape with a backslash.
            const bool backslash = c == u'\'' && i > 0 && (sql[i - 1] == u'E' || sql[i - 1] == u'e')
                && (i < 2 || !isIdentChar(sql[i - 2]));
            qsizetype j = i + 1;
            while (j < len) {
                if (backslash && sql[j] == u'\\') {
                    j += 2;
                } else if (sql[j] == c) {
                    if (j + 1 < len && sql[j + 1] == c) {
                        j += 2;
                    } else {
                        ++j;
                        break;
                    }
                } else {
                    ++j;
                }
            }
            copyTo(j);
        } else if (c == u'-' && next == u'-') {
            const qsizetype nl = sql.indexOf(u'\n', i);
            copyTo(nl < 0 ? len : nl);
        } else if (c == u'/' && next == u'*') {
            const qsizetype close = sql.indexOf(QStringLiteral("*/"), i + 2);
            copyTo(close < 0 ? len : close + 2);
        } else if (c == u'?') {
            out += u'$';
            out += QString::number(++n);
            ++i;
        } else {
            out += c;
            ++i;
        }
    }
    if (count)
        *count = n;
    return out;
}

QVariant storedForm(const QVariant& v)
{
    if (v.isNull())
        return QVariant();
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        return QVariant(qlonglong(v.toBool() ? 1 : 0));
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        return std::isnan(d) ? QVariant() : QVariant(d);
    }
    case QMetaType::QDateTime:
        return fromDateTime(v.toDateTime());
    case QMetaType::QDate:
        return fromDate(v.toDate());
    case QMetaType::QTime:
        return fromTime(v.toTime());
    default:
        return v;
    }
}

QString pgMessage(pg_conn* conn, pg_result* res)
{
    if (!res)
        return QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    const char* primary = PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY);
    if (!primary)
        return QString::fromUtf8(PQresultErrorMessage(res)).trimmed();
    QString msg = QString::fromUtf8(primary);
    for (const int field : {PG_DIAG_MESSAGE_DETAIL, PG_DIAG_CONTEXT})
        if (const char* more = PQresultErrorField(res, field))
            msg += u'\n' + QString::fromUtf8(more);
    return msg;
}

RowCursor::RowCursor(QSqlDatabase db, const QString& sql, const QVariantList& params, PgFetch fetch)
{
    QVariantList bound;
    bound.reserve(params.size());
    for (const QVariant& p : params)
        bound << storedForm(p);
    if (sqliteHandle(db)) {
        m_lite = std::make_unique<SqliteCursor>(db, sql, bound);
        return;
    }
    if (PGconn* conn = pgHandle(db)) {
        openPg(conn, sql, bound, fetch);
        return;
    }
    m_error = QStringLiteral("Conexão com o banco de dados não está aberta");
}

RowCursor::~RowCursor()
{
    finishPg();
}

void RowCursor::openPg(pg_conn* conn, const QString& sql, const QVariantList& params, PgFetch fetch)
{
    m_conn = conn;
    const QByteArray statement = numberedPlaceholders(sql).toUtf8();
    const int n = int(params.size());
    // Every value goes as text (bytes as binary) with no type: the server
    // reads it as the type the statement gives the placeholder.
    std::vector<QByteArray> texts(static_cast<size_t>(n));
    std::vector<const char*> values(size_t(n), nullptr);
    std::vector<int> lengths(size_t(n), 0);
    std::vector<int> formats(size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        const QVariant& p = params[i];
        if (p.isNull())
            continue;
        switch (p.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::ULong:
            texts[size_t(i)] = QByteArray::number(p.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            texts[size_t(i)] = doubleText(p.toDouble());
            break;
        case QMetaType::QByteArray:
            texts[size_t(i)] = p.toByteArray();
            formats[size_t(i)] = 1;
            break;
        default:
            texts[size_t(i)] = p.toString().toUtf8();
        }
        values[size_t(i)] = texts[size_t(i)].constData();
        lengths[size_t(i)] = int(texts[size_t(i)].size());
    }
    if (fetch == PgFetch::SingleRow) {
        if (!PQsendQueryParams(conn, statement.constData(), n, nullptr, values.data(), lengths.data(), formats.data(), 0)) {
            m_error = pgMessage(conn, nullptr);
            return;
        }
        m_pending = true;
        PQsetSingleRowMode(conn);
        readAhead();
        return;
    }
    m_res = PQexecParams(conn, statement.constData(), n, nullptr, values.data(), lengths.data(), formats.data(), 0);
    const ExecStatusType st = m_res ? PQresultStatus(m_res) : PGRES_FATAL_ERROR;
    if (st == PGRES_TUPLES_OK) {
        m_rows = PQntuples(m_res);
        takeColumns();
    } else if (st != PGRES_COMMAND_OK) {
        setPgError(m_res);
    }
}

void RowCursor::takeColumns()
{
    const int cols = PQnfields(m_res);
    m_kinds.resize(size_t(cols));
    for (int c = 0; c < cols; ++c) {
        switch (PQftype(m_res, c)) {
        case kInt8:
        case kInt4:
        case kInt2:
        case kOid:
            m_kinds[size_t(c)] = Kind::Integer;
            break;
        case kFloat8:
        case kFloat4:
            m_kinds[size_t(c)] = Kind::Real;
            break;
        case kNumeric:
            m_kinds[size_t(c)] = Kind::Numeric;
            break;
        case kBool:
            m_kinds[size_t(c)] = Kind::YesNo;
            break;
        case kBytea:
            m_kinds[size_t(c)] = Kind::Bytes;
            break;
        default:
            m_kinds[size_t(c)] = Kind::Text;
        }
    }
}

void RowCursor::setPgError(pg_result* res)
{
    m_error = pgMessage(m_conn, res);
    if (m_error.isEmpty())
        m_error = QStringLiteral("Falha na leitura do banco de dados");
}

// Reads what is left of a single-row result, so the connection is free again.
void RowCursor::finishPg()
{
    if (m_res) {
        PQclear(m_res);
        m_res = nullptr;
    }
    while (m_pending) {
        PGresult* r = PQgetResult(m_conn);
        if (!r)
            m_pending = false;
        PQclear(r);
    }
}

// The first result of a row-by-row read, taken when the cursor is made so
// that the columns are known before the first next(), as on SQLite.
void RowCursor::readAhead()
{
    m_row = -1;
    m_res = PQgetResult(m_conn);
    if (!m_res) {
        m_pending = false;
        setPgError(nullptr);
        return;
    }
    switch (PQresultStatus(m_res)) {
    case PGRES_SINGLE_TUPLE:
        takeColumns();
        m_rows = 1;
        return;
    case PGRES_TUPLES_OK: {
        // No row at all, or every row at once (single-row mode refused):
        // walked as a whole result.
        takeColumns();
        m_rows = PQntuples(m_res);
        PGresult* keep = m_res;
        m_res = nullptr;
        finishPg();
        m_res = keep;
        return;
    }
    case PGRES_COMMAND_OK:
        finishPg();
        return;
    default:
        setPgError(m_res);
        finishPg();
        return;
    }
}

bool RowCursor::next()
{
    if (m_lite)
        return m_lite->next();
    if (!m_error.isEmpty())
        return false;
    if (!m_pending) {
        if (m_row + 1 >= m_rows) {
            m_row = m_rows;
            return false;
        }
        ++m_row;
        return true;
    }
    if (m_row < 0) {  // the row read ahead
        m_row = 0;
        return true;
    }
    PQclear(m_res);
    m_res = PQgetResult(m_conn);
    if (!m_res) {
        // The rows end with a final result, never with nothing: another
        // statement on this connection has taken (and dropped) the rest.
        m_pending = false;
        m_rows = 0;
        m_error = QStringLiteral("Leitura interrompida: outro comando foi executado na mesma conexão "
                                 "antes do fim das linhas");
        return false;
    }
    switch (PQresultStatus(m_res)) {
    case PGRES_SINGLE_TUPLE:
        m_row = 0;
        return true;
    case PGRES_TUPLES_OK:  // the end
    case PGRES_COMMAND_OK:
        m_rows = 0;
        finishPg();
        return false;
    default:
        m_rows = 0;
        setPgError(m_res);
        finishPg();
        return false;
    }
}

QString RowCursor::error() const
{
    return m_lite ? m_lite->error() : m_error;
}

int RowCursor::columnCount() const
{
    return m_lite ? m_lite->columnCount() : int(m_kinds.size());
}

const char* RowCursor::pgValue(int col, int* len) const
{
    if (!m_res || col < 0 || col >= int(m_kinds.size()) || m_row < 0 || m_row >= m_rows
        || PQgetisnull(m_res, m_row, col))
        return nullptr;
    if (len)
        *len = PQgetlength(m_res, m_row, col);
    return PQgetvalue(m_res, m_row, col);
}

bool RowCursor::isNull(int col) const
{
    if (m_lite)
        return m_lite->isNull(col);
    return pgValue(col) == nullptr;
}

double RowCursor::number(int col) const
{
    if (m_lite)
        return m_lite->number(col);
    int len = 0;
    const char* s = pgValue(col, &len);
    if (!s)
        return kNaN;
    switch (m_kinds[size_t(col)]) {
    case Kind::YesNo:
        return *s == 't' ? 1.0 : 0.0;
    case Kind::Bytes:
        return kNaN;
    default: {
        double d = 0;
        return parseDouble(s, len, &d) ? d : kNaN;
    }
    }
}

qint64 RowCursor::int64(int col) const
{
    if (m_lite)
        return m_lite->int64(col);
    int len = 0;
    const char* s = pgValue(col, &len);
    if (!s)
        return 0;
    switch (m_kinds[size_t(col)]) {
    case Kind::YesNo:
        return *s == 't' ? 1 : 0;
    case Kind::Bytes:
        return 0;
    default: {
        const char* end = s + len;
        qint64 i = 0;
        const auto [p, ec] = std::from_chars(s, end, i);
        if (ec == std::errc() && (p == end || (*p != '.' && *p != 'e' && *p != 'E')))
            return i;  // an integer, or the integer a text starts with ("12 dB")
        double d = 0;
        const auto [pd, ecd] = std::from_chars(s, end, d);
        if (ecd == std::errc() || ecd == std::errc::result_out_of_range)
            return truncated(d);
        return ec == std::errc() ? i : 0;
    }
    }
}

QString RowCursor::text(int col) const
{
    if (m_lite)
        return m_lite->text(col);
    int len = 0;
    const char* s = pgValue(col, &len);
    if (!s)
        return QString();
    switch (m_kinds[size_t(col)]) {
    case Kind::YesNo:
        return *s == 't' ? QStringLiteral("1") : QStringLiteral("0");
    case Kind::Bytes:
        return QString::fromUtf8(value(col).toByteArray());
    default:
        return QString::fromUtf8(s, len);
    }
}

QVariant RowCursor::value(int col) const
{
    if (m_lite)
        return m_lite->value(col);
    int len = 0;
    const char* s = pgValue(col, &len);
    if (!s)
        return QVariant();
    switch (m_kinds[size_t(col)]) {
    case Kind::Integer:
        return QVariant(qlonglong(int64(col)));
    case Kind::Real:
        return QVariant(number(col));
    case Kind::Numeric: {
        // A sum of integers is numeric here and an integer on SQLite.
        qint64 i = 0;
        const auto [p, ec] = std::from_chars(s, s + len, i);
        if (ec == std::errc() && p == s + len)
            return QVariant(qlonglong(i));
        return QVariant(number(col));
    }
    case Kind::YesNo:
        return QVariant(qlonglong(*s == 't' ? 1 : 0));
    case Kind::Bytes: {
        size_t n = 0;
        unsigned char* raw = PQunescapeBytea(reinterpret_cast<const unsigned char*>(s), &n);
        if (!raw)
            return QVariant(QByteArray());
        QByteArray bytes(reinterpret_cast<const char*>(raw), qsizetype(n));
        PQfreemem(raw);
        return QVariant(bytes);
    }
    case Kind::Text:
        break;
    }
    return QVariant(QString::fromUtf8(s, len));
}

}  // namespace qhs::db
