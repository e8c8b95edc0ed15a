#include "platform/RowCursor.h"

#include "platform/DbValue.h"

#include <QHash>
#include <QSqlDriver>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <libpq-fe.h>
#include <limits>
#include <optional>

namespace qhs::db {

namespace {

// Type numbers of PostgreSQL's built-in types (fixed since the first releases).
constexpr Oid kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26;
constexpr Oid kFloat4 = 700, kFloat8 = 701, kNumeric = 1700;
constexpr Oid kName = 19, kText = 25, kBpchar = 1042, kVarchar = 1043, kDate = 1082, kTimestamp = 1114;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

qint64 truncatedDouble(double d)
{
    if (std::isnan(d))
        return 0;
    if (d >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (d <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return qint64(d);
}

// Types whose binary form is read here. A result with only such columns comes
// in binary form: the server formats no number and the client parses none
// (a wide table of reals reads in half the time). Any other column (numeric,
// time zones, intervals...) and the whole result comes as text.
bool binaryReadable(Oid t)
{
    switch (t) {
    case kBool: case kBytea: case kInt8: case kInt2: case kInt4: case kName: case kText:
    case kBpchar: case kVarchar: case kFloat4: case kFloat8: case kDate: case kTimestamp:
        return true;
    default:
        return false;
    }
}

// Big-endian signed integer of 2, 4 or 8 bytes.
qint64 bigEndian(const char* s, int len)
{
    quint64 u = 0;
    for (int i = 0; i < len; ++i)
        u = (u << 8) | static_cast<unsigned char>(s[i]);
    if (len == 2)
        return qint16(u);
    if (len == 4)
        return qint32(u);
    return qint64(u);
}

double bigEndianReal(const char* s, int len)
{
    const quint64 u = quint64(bigEndian(s, len));
    if (len == 4) {
        const auto bits = quint32(u);
        float f = 0;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    double d = 0;
    std::memcpy(&d, &u, 8);
    return d;
}

// The civil date of a day counted from 1970-01-01 (proleptic Gregorian).
void civilFromDays(qint64 z, qint64* y, unsigned* m, unsigned* d)
{
    z += 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    *d = doy - (153 * mp + 2) / 5 + 1;
    *m = mp < 10 ? mp + 3 : mp - 9;
    *y = qint64(yoe) + era * 400 + (*m <= 2);
}

constexpr qint64 kDays1970To2000 = 10957;

// As PostgreSQL writes a date ("yyyy-MM-dd"), from days since 2000-01-01.
std::string dateText(qint64 days)
{
    if (days == std::numeric_limits<qint32>::max())
        return "infinity";
    if (days == std::numeric_limits<qint32>::min())
        return "-infinity";
    qint64 y = 0;
    unsigned m = 0, d = 0;
    civilFromDays(days + kDays1970To2000, &y, &m, &d);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u", static_cast<long long>(y), m, d);
    return buf;
}

// As PostgreSQL writes a timestamp ("yyyy-MM-dd HH:mm:ss", then the
// fraction when there is one), from microseconds since 2000-01-01.
std::string timestampText(qint64 us)
{
    if (us == std::numeric_limits<qint64>::max())
        return "infinity";
    if (us == std::numeric_limits<qint64>::min())
        return "-infinity";
    constexpr qint64 kDay = 86400LL * 1000000LL;
    qint64 days = us / kDay, rest = us % kDay;
    if (rest < 0) {
        rest += kDay;
        --days;
    }
    const qint64 secs = rest / 1000000, micros = rest % 1000000;
    std::string out = dateText(days);
    char buf[32];
    std::snprintf(buf, sizeof buf, " %02d:%02d:%02d", int(secs / 3600), int(secs / 60 % 60), int(secs % 60));
    out += buf;
    if (micros) {
        std::snprintf(buf, sizeof buf, ".%06d", int(micros));
        std::string f = buf;
        while (f.back() == '0')
            f.pop_back();
        out += f;
    }
    return out;
}

// The integer a text starts with, as SQLite reads one ("12 dB" is 12, "3.7"
// is 3); 0 when it starts with none.
qint64 leadingInteger(const char* s, const char* end)
{
    qint64 i = 0;
    const auto [p, ec] = std::from_chars(s, end, i);
    if (ec == std::errc() && (p == end || (*p != '.' && *p != 'e' && *p != 'E')))
        return i;
    double d = 0;
    const auto [pd, ecd] = std::from_chars(s, end, d);
    if (ecd == std::errc() || ecd == std::errc::result_out_of_range)
        return truncatedDouble(d);
    return ec == std::errc() ? i : 0;
}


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

// The text PostgreSQL reads back as exactly the same double.
QByteArray doubleText(double d)
{
    if (std::isnan(d))
        return QByteArrayLiteral("NaN");
    if (std::isinf(d))
        return d > 0 ? QByteArrayLiteral("Infinity") : QByteArrayLiteral("-Infinity");
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, d);
    return QByteArray(buf, int(r.ptr - buf));
}

// Whether a statement's result is all of binary-readable types, learnt once
// per statement text (values are bound, so the texts are few).
struct FormatCache {
    std::mutex lock;
    QHash<QByteArray, bool> binary;
};

FormatCache& formatCache()
{
    static FormatCache cache;
    return cache;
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

const char* const kConnectionBusy =
    "A conexão com o banco de dados ainda está lendo outra consulta; termine aquela leitura antes";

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
    if (PQtransactionStatus(conn) == PQTRANS_ACTIVE) {
        // Another read still has rows coming on this connection (a cursor or
        // a forward-only query): a new statement would make libpq drop them.
        m_error = QString::fromUtf8(kConnectionBusy);
        return;
    }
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
    // The first time a statement is seen it is prepared and described, to
    // learn whether its result can come in binary form; later it goes at once.
    std::optional<bool> binary;
    {
        FormatCache& cache = formatCache();
        const std::lock_guard<std::mutex> hold(cache.lock);
        if (const auto it = cache.binary.constFind(statement); it != cache.binary.cend())
            binary = *it;
    }
    if (!binary) {
        PGresult* r = PQprepare(conn, "", statement.constData(), n, nullptr);
        if (!r || PQresultStatus(r) != PGRES_COMMAND_OK) {
            setPgError(r);
            PQclear(r);
            return;
        }
        PQclear(r);
        r = PQdescribePrepared(conn, "");
        if (!r || PQresultStatus(r) != PGRES_COMMAND_OK) {
            setPgError(r);
            PQclear(r);
            return;
        }
        bool all = true;
        for (int c = 0; c < PQnfields(r); ++c)
            all = all && binaryReadable(PQftype(r, c));
        PQclear(r);
        FormatCache& cache = formatCache();
        const std::lock_guard<std::mutex> hold(cache.lock);
        if (cache.binary.size() > 4096)
            cache.binary.clear();
        cache.binary.insert(statement, all);
        m_binary = all;
        m_prepared = true;
    } else {
        m_binary = *binary;
    }
    const int format = m_binary ? 1 : 0;
    if (fetch == PgFetch::SingleRow) {
        const int sent = m_prepared ? PQsendQueryPrepared(conn, "", n, values.data(), lengths.data(), formats.data(), format)
                                    : PQsendQueryParams(conn, statement.constData(), n, nullptr, values.data(),
                                                        lengths.data(), formats.data(), format);
        if (!sent) {
            m_error = pgMessage(conn, nullptr);
            return;
        }
        m_pending = true;
        PQsetSingleRowMode(conn);
        fetchAhead();
        if (m_kinds.empty() && !m_aheadError.isEmpty())
            m_error = m_aheadError;  // the statement itself failed
        return;
    }
    m_res = m_prepared ? PQexecPrepared(conn, "", n, values.data(), lengths.data(), formats.data(), format)
                       : PQexecParams(conn, statement.constData(), n, nullptr, values.data(), lengths.data(),
                                      formats.data(), format);
    const ExecStatusType st = m_res ? PQresultStatus(m_res) : PGRES_FATAL_ERROR;
    if (st == PGRES_TUPLES_OK) {
        m_rows = PQntuples(m_res);
        takeColumns(m_res);
    } else if (st != PGRES_COMMAND_OK) {
        setPgError(m_res);
    }
}

void RowCursor::takeColumns(pg_result* res)
{
    const int cols = PQnfields(res);
    m_kinds.resize(size_t(cols));
    for (int c = 0; c < cols; ++c) {
        const Oid type = PQftype(res, c);
        if (m_binary && !binaryReadable(type)) {
            // The table changed since the statement was first described.
            m_error = QStringLiteral("A estrutura do banco mudou durante a leitura; repita a operação");
            const std::lock_guard<std::mutex> hold(formatCache().lock);
            formatCache().binary.clear();
        }
        switch (type) {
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
        case kTimestamp:
            m_kinds[size_t(c)] = Kind::Stamp;
            break;
        case kDate:
            m_kinds[size_t(c)] = Kind::Day;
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

// Reads what is left of a row-by-row result, so the connection is free again.
void RowCursor::drainPg()
{
    while (m_pending) {
        PGresult* r = PQgetResult(m_conn);
        if (!r)
            m_pending = false;
        PQclear(r);
    }
}

void RowCursor::finishPg()
{
    PQclear(m_res);
    m_res = nullptr;
    PQclear(m_ahead);
    m_ahead = nullptr;
    drainPg();
}

// Takes the next result of a row-by-row read, one row ahead of the caller: when
// the last row is handed over the end has been read, and the connection is
// free for the next statement at once (as after a one-row read).
void RowCursor::fetchAhead()
{
    PGresult* r = PQgetResult(m_conn);
    if (!r) {
        // The rows end with a final result, never with nothing: another
        // statement on this connection has taken (and dropped) the rest.
        m_pending = false;
        m_aheadError = QStringLiteral("Leitura interrompida: outro comando foi executado na mesma conexão "
                                      "antes do fim das linhas");
        return;
    }
    const ExecStatusType st = PQresultStatus(r);
    if (st == PGRES_SINGLE_TUPLE) {
        if (m_kinds.empty())
            takeColumns(r);
        m_ahead = r;
        return;
    }
    if (st == PGRES_TUPLES_OK || st == PGRES_COMMAND_OK) {
        if (m_kinds.empty())
            takeColumns(r);
        drainPg();
        if (st == PGRES_TUPLES_OK && PQntuples(r) > 0) {
            // Every row at once (single-row mode refused): walked as a whole result.
            PQclear(m_res);
            m_res = r;
            m_rows = PQntuples(r);
            m_row = -1;
            return;
        }
        PQclear(r);
        return;
    }
    m_aheadError = pgMessage(m_conn, r);
    if (m_aheadError.isEmpty())
        m_aheadError = QStringLiteral("Falha na leitura do banco de dados");
    PQclear(r);
    drainPg();
}

bool RowCursor::next()
{
    if (m_lite)
        return m_lite->next();
    if (!m_error.isEmpty())
        return false;
    if (m_ahead) {
        PQclear(m_res);
        m_res = m_ahead;
        m_ahead = nullptr;
        m_rows = 1;
        m_row = 0;
        if (m_pending)
            fetchAhead();
        return true;
    }
    if (!m_aheadError.isEmpty()) {
        m_error = m_aheadError;
        m_rows = 0;
        return false;
    }
    if (m_row + 1 >= m_rows) {
        m_row = m_rows;
        return false;
    }
    ++m_row;
    return true;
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
        return (m_binary ? *s != 0 : *s == 't') ? 1.0 : 0.0;
    case Kind::Bytes:
        return kNaN;
    case Kind::Integer:
        if (m_binary)
            return double(bigEndian(s, len));
        break;
    case Kind::Real:
        if (m_binary)
            return bigEndianReal(s, len);
        break;
    case Kind::Stamp:
    case Kind::Day:
        return kNaN;  // a date is no number
    default:
        break;
    }
    double d = 0;
    return parseDouble(s, len, &d) ? d : kNaN;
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
        return (m_binary ? *s != 0 : *s == 't') ? 1 : 0;
    case Kind::Bytes:
        return 0;
    case Kind::Integer:
        if (m_binary)
            return bigEndian(s, len);
        break;
    case Kind::Real:
        if (m_binary)
            return truncatedDouble(bigEndianReal(s, len));
        break;
    case Kind::Stamp:
    case Kind::Day:
        if (m_binary) {
            const QByteArray t = text(col).toLatin1();
            return leadingInteger(t.constData(), t.constData() + t.size());
        }
        break;
    default:
        break;
    }
    return leadingInteger(s, s + len);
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
        return (m_binary ? *s != 0 : *s == 't') ? QStringLiteral("1") : QStringLiteral("0");
    case Kind::Bytes:
        return QString::fromUtf8(value(col).toByteArray());
    case Kind::Integer:
        if (m_binary)
            return QString::number(bigEndian(s, len));
        break;
    case Kind::Real:
        if (m_binary)
            return QString::fromLatin1(doubleText(bigEndianReal(s, len)));
        break;
    case Kind::Stamp:
        if (m_binary)
            return QString::fromStdString(timestampText(bigEndian(s, len)));
        break;
    case Kind::Day:
        if (m_binary)
            return QString::fromStdString(dateText(bigEndian(s, len)));
        break;
    default:
        break;
    }
    return QString::fromUtf8(s, len);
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
    case Kind::YesNo:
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
    case Kind::Bytes: {
        if (m_binary)
            return QVariant(QByteArray(s, len));
        size_t n = 0;
        unsigned char* raw = PQunescapeBytea(reinterpret_cast<const unsigned char*>(s), &n);
        if (!raw)
            return QVariant(QByteArray());
        QByteArray bytes(reinterpret_cast<const char*>(raw), qsizetype(n));
        PQfreemem(raw);
        return QVariant(bytes);
    }
    case Kind::Stamp:
    case Kind::Day:
    case Kind::Text:
        break;
    }
    return QVariant(text(col));
}

}  // namespace qhs::db
