/*
 * Writes many rows into one table, either through SQLite by re-binding one prepared insert per
 * row, or through PostgreSQL's COPY FROM STDIN. The COPY starts with the first row, in binary
 * format when every column's type is one written here, otherwise as text. Rows build up in m_block
 * and go to the server about a mebibyte at a time. The first failure is kept in m_failure and
 * returned by every later add or finish. The order is add for each row, then finish once; an
 * unfinished COPY is abandoned by the destructor, so the server keeps none of its rows.
 */
#include "platform/BulkInsert.h"

#include "platform/RowCursor.h"
#include "platform/SqliteCursor.h"

#include <QDate>
#include <QRegularExpression>

#include <algorithm>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <cmath>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace qhs::db {

namespace {

// COPY text sent to the server in blocks of about this size.
constexpr size_t kBlockBytes = 1 << 20;

// Accepts a bare name or schema.name made of letters, digits and underscores, not starting with a
// digit: "public.tbdos" passes, "a.b.c" or a name with a space fails. Names go into the SQL text
// unquoted, and the constructor refuses any other name before building SQL from it.
bool isIdentifier(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)?$"));
    return re.match(name).hasMatch();
}

// Bool counts as an integer, so on SQLite true and false bind as 1 and 0, and wholeNumber reads
// them as 1 and 0.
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
    // Bytes at or above 0x80 pass untouched, so multi-byte UTF-8 characters survive; "a<tab>b"
    // becomes a, backslash, t, b.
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
    // 24 bytes hold any qint64: at most 19 digits plus a sign.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// Shortest text that reads back as the same double; NaN is no value.
void appendDouble(std::string& out, double d)
{
    // NaN becomes COPY's null marker; infinities are spelled the way PostgreSQL reads them.
    if (std::isnan(d)) {
        out += "\\N";
    } else if (std::isinf(d)) {
        out += d > 0 ? "Infinity" : "-Infinity";
    } else {
        char buf[32];
        // to_chars with no format gives the shortest text that reads back as the same double, well
        // within 32 bytes.
        const auto r = std::to_chars(buf, buf + sizeof buf, d);
        out.append(buf, r.ptr);
    }
}

// A picture as bytea's hex input ("\x0aff"), its backslash escaped for COPY.
void appendBytes(std::string& out, const QByteArray& b)
{
    static const char hex[] = "0123456789abcdef";
    // COPY's text format turns the doubled backslash into one, so bytea receives "\x" and hex
    // pairs: bytes 0x0a 0xff are sent as backslash, backslash, "x0aff".
    out += "\\\\x";
    for (const char c : b) {
        const auto u = static_cast<unsigned char>(c);
        out += hex[u >> 4];
        out += hex[u & 15];
    }
}


// Type numbers of PostgreSQL's built-in types (fixed since the first releases).
constexpr unsigned kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25;
constexpr unsigned kFloat4 = 700, kFloat8 = 701, kVarchar = 1043, kTimestamp = 1114;

// Columns COPY's binary format is written for here; a table with any other
// type goes as text.
bool binaryType(unsigned oid)
{
    // A single column of any other type, such as numeric, sends the whole table as text.
    switch (oid) {
    case kBool: case kBytea: case kInt8: case kInt2: case kInt4: case kText:
    case kFloat4: case kFloat8: case kVarchar: case kTimestamp:
        return true;
    default:
        return false;
    }
}

// Used only in the message for a value that does not fit; text and bytea columns give "?", but
// their values never fail.
const char* typeName(unsigned oid)
{
    switch (oid) {
    case kBool: return "boolean";
    case kInt8: return "bigint";
    case kInt4: return "integer";
    case kInt2: return "smallint";
    case kFloat4: return "real";
    case kFloat8: return "double precision";
    case kTimestamp: return "timestamp";
    default: return "?";
    }
}

void put16(std::string& out, qint16 v)
{
    // Big-endian, as binary COPY requires: 258 gives bytes 0x01 0x02.
    const auto u = static_cast<quint16>(v);
    out += char(u >> 8);
    out += char(u & 0xff);
}

void put32(std::string& out, qint32 v)
{
    const auto u = static_cast<quint32>(v);
    for (int shift = 24; shift >= 0; shift -= 8)
        out += char((u >> shift) & 0xff);
}

void put64(std::string& out, qint64 v)
{
    const auto u = static_cast<quint64>(v);
    for (int shift = 56; shift >= 0; shift -= 8)
        out += char((u >> shift) & 0xff);
}

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
qint64 daysFromCivil(qint64 y, unsigned m, unsigned d)
{
    // Counts years from March so the leap day falls at the end; eras are 400-year cycles of 146097
    // days, and 719468 is the offset to 1970-01-01. For 2000-01-01: y=1999, era=4, yoe=399,
    // doy=306, doe=146037, giving 584388+146037-719468 = 10957.
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + qint64(doe) - 719468;
}

// "yyyy-MM-dd HH:mm:ss" (or with a "T", or a bare date) as microseconds from
// 2000-01-01 00:00:00, PostgreSQL's binary timestamp.
bool timestampMicros(const QString& t, qint64* out)
{
    // Reads n decimal digits starting at from; fails when the string ends first or a character is
    // not a digit.
    const auto digits = [&t](int from, int n, int* v) {
        int r = 0;
        for (int i = from; i < from + n; ++i) {
            if (i >= t.size() || !t[i].isDigit())
                return false;
            r = r * 10 + t[i].digitValue();
        }
        *v = r;
        return true;
    };
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
    // Only 10 characters (a date) or 19 (date and time) are accepted, so fractional seconds or a
    // time zone fail.
    if (t.size() != 10 && t.size() != 19)
        return false;
    if (!digits(0, 4, &y) || t[4] != u'-' || !digits(5, 2, &mo) || t[7] != u'-' || !digits(8, 2, &d))
        return false;
    if (t.size() == 19
        && (!(t[10] == u' ' || t[10] == u'T') || !digits(11, 2, &h) || t[13] != u':' || !digits(14, 2, &mi)
            || t[16] != u':' || !digits(17, 2, &se)))
        return false;
    // QDate::isValid rejects a day such as the 30th of February, and a leap second of 60 is
    // refused.
    if (!QDate::isValid(y, mo, d) || h > 23 || mi > 59 || se > 59)
        return false;
    // For "2000-01-02 00:00:01": days=1, so ((24)*60)*60*1000000 + 1000000 = 86401000000; dates
    // before 2000 give negative values.
    const qint64 days = daysFromCivil(y, unsigned(mo), unsigned(d)) - daysFromCivil(2000, 1, 1);
    *out = ((days * 24 + h) * 60 + mi) * 60 * 1000000LL + qint64(se) * 1000000LL;
    return true;
}

// Integer types are taken directly; doubles only when whole and within about ±9.2e18, just inside
// qint64's range, so 3.0 passes and 3.5 fails. Anything else is read as trimmed text: " 42 "
// passes, while "4.0", "+4" and an empty string fail.
bool wholeNumber(const QVariant& v, qint64* out)
{
    const int type = v.metaType().id();
    if (isInteger(type)) {
        *out = v.toLongLong();
        return true;
    }
    if (type == QMetaType::Double || type == QMetaType::Float) {
        const double d = v.toDouble();
        if (d != std::floor(d) || d < -9.2e18 || d > 9.2e18)
            return false;
        *out = qint64(d);
        return true;
    }
    const QByteArray s = v.toString().trimmed().toUtf8();
    const auto [p, ec] = std::from_chars(s.constData(), s.constData() + s.size(), *out);
    return ec == std::errc() && p == s.constData() + s.size() && !s.isEmpty();
}

// Numeric types are taken as they are; text must parse whole with '.' as the decimal point
// whatever the locale, so "1.5" passes and "1,5" fails.
bool realNumber(const QVariant& v, double* out)
{
    const int type = v.metaType().id();
    if (type == QMetaType::Double || type == QMetaType::Float || isInteger(type)) {
        *out = v.toDouble();
        return true;
    }
    const QByteArray s = v.toString().trimmed().toUtf8();
    const auto [p, ec] = std::from_chars(s.constData(), s.constData() + s.size(), *out);
    return ec == std::errc() && p == s.constData() + s.size() && !s.isEmpty();
}
}  // namespace

BulkInsert::BulkInsert(QSqlDatabase db, QString table, QStringList columns)
    : m_table(std::move(table)), m_columns(std::move(columns))
{
    // A bad name stores the failure and stops, so every add and finish returns it without touching
    // the database.
    if (!isIdentifier(m_table) || m_columns.isEmpty()
        || !std::all_of(m_columns.begin(), m_columns.end(), isIdentifier)) {
        m_failure = Status::error(QStringLiteral("Gravação em lote: nome de tabela ou coluna inválido (%1: %2)")
                                      .arg(m_table, m_columns.join(QStringLiteral(", "))));
        return;
    }
    // One "?" per column; the statement is prepared once and reused for every row, and m_texts
    // gets one buffer per column.
    if ((m_lite = sqliteHandle(db))) {
        QStringList marks;
        for (qsizetype i = 0; i < m_columns.size(); ++i)
            marks << QStringLiteral("?");
        const QByteArray sql = QStringLiteral("insert into %1 (%2) values (%3)")
                                   .arg(m_table, m_columns.join(u','), marks.join(u','))
                                   .toUtf8();
        // A failed prepare leaves m_stmt null with m_failure set, and add checks m_failure first,
        // so addSqlite never runs on a null statement.
        if (sqlite3_prepare_v2(m_lite, sql.constData(), int(sql.size()), &m_stmt, nullptr) != SQLITE_OK) {
            m_stmt = nullptr;
            (void)fail(QString::fromUtf8(sqlite3_errmsg(m_lite)));
        }
        m_texts.resize(size_t(m_columns.size()));
        return;
    }
    if ((m_pg = pgHandle(db))) {
        // Extra room because the row that crosses kBlockBytes is appended before the block is
        // sent.
        m_block.reserve(kBlockBytes + 64 * 1024);
        return;
    }
    m_failure = Status::error(QStringLiteral("Conexão com o banco de dados não está aberta"));
}

BulkInsert::~BulkInsert()
{
    // The statement is finalized; only a PostgreSQL batch can have a COPY open for abandonCopy to
    // end.
    if (m_stmt)
        sqlite3_finalize(m_stmt);
    // Abandoned half-way: the server throws the rows away.
    abandonCopy(QStringLiteral("gravação em lote abandonada"));
}

Status BulkInsert::fail(const QString& why)
{
    // Keeps the first failure only; later calls return that first message unchanged.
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
    // m_rows counts only rows that were accepted.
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
        // Parameters are numbered from 1, hence i + 1.
        if (v.isNull()) {
            rc = sqlite3_bind_null(m_stmt, i + 1);
        } else if (type == QMetaType::Double || type == QMetaType::Float) {
            const double d = v.toDouble();
            // NaN is stored as NULL, as on the PostgreSQL paths.
            rc = std::isnan(d) ? sqlite3_bind_null(m_stmt, i + 1) : sqlite3_bind_double(m_stmt, i + 1, d);
        } else if (isInteger(type)) {
            rc = sqlite3_bind_int64(m_stmt, i + 1, v.toLongLong());
        } else if (type == QMetaType::QByteArray) {
            QByteArray& b = m_texts[size_t(i)];
            b = v.toByteArray();
            // SQLITE_STATIC does not copy, so the bytes live in m_texts until the next row
            // overwrites that column's buffer, after the step has run.
            rc = sqlite3_bind_blob(m_stmt, i + 1, b.constData(), int(b.size()), SQLITE_STATIC);
        } else {
            QByteArray& t = m_texts[size_t(i)];
            // Dates and times go through storedForm before becoming text; every other type uses
            // its own text form.
            t = (isDateOrTime(type) ? storedForm(v) : v).toString().toUtf8();
            rc = sqlite3_bind_text(m_stmt, i + 1, t.constData(), int(t.size()), SQLITE_STATIC);
        }
        if (rc != SQLITE_OK) {
            sqlite3_reset(m_stmt);
            return fail(QString::fromUtf8(sqlite3_errmsg(m_lite)));
        }
    }
    // Each row is stepped once and the statement reset, so the same prepared insert serves the
    // next row.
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
    // Refused while the connection is in the middle of another command.
    if (PQtransactionStatus(m_pg) == PQTRANS_ACTIVE)
        return fail(QString::fromUtf8(kConnectionBusy));
    const QString cols = m_columns.join(u',');
    // The columns' types, from an empty select: binary COPY needs each value
    // in its column's own form. It also names a missing table or column.
    {
        // "where false" returns no rows but the column types, in the order of m_columns, which is
        // the order addBinary reads m_types.
        const QByteArray probe = QStringLiteral("select %1 from %2 where false").arg(cols, m_table).toUtf8();
        PGresult* r = PQexec(m_pg, probe.constData());
        if (!r || PQresultStatus(r) != PGRES_TUPLES_OK) {
            const QString why = pgMessage(m_pg, r);
            PQclear(r);
            return fail(why);
        }
        m_types.clear();
        // m_binary stays true only if every column's type passes binaryType.
        m_binary = true;
        for (int c = 0; c < PQnfields(r); ++c) {
            m_types.push_back(PQftype(r, c));
            m_binary = m_binary && binaryType(m_types.back());
        }
        PQclear(r);
    }
    const QByteArray sql = QStringLiteral("copy %1 (%2) from stdin%3")
                               .arg(m_table, cols, m_binary ? QStringLiteral(" (format binary)") : QString())
                               .toUtf8();
    PGresult* r = PQexec(m_pg, sql.constData());
    if (r && PQresultStatus(r) == PGRES_COPY_IN) {
        PQclear(r);
        m_copying = true;
        if (m_binary) {
            // Ten characters plus the literal's terminating NUL make the 11-byte signature binary
            // COPY expects, followed by zero flags and a zero-length header extension.
            static const char signature[] = "PGCOPY\n\377\r\n";  // 11 bytes with its final NUL
            m_block.append(signature, 11);
            put32(m_block, 0);  // flags
            put32(m_block, 0);  // header extension
        }
        return {};
    }
    const QString why = pgMessage(m_pg, r);
    PQclear(r);
    // Whatever else the server sent for this statement, so the connection is free.
    while (PGresult* more = PQgetResult(m_pg))
        PQclear(more);
    return fail(why);
}

// One row of COPY's binary format: the field count, then each value's length
// and bytes (-1 for NULL), integers big-endian.
Status BulkInsert::addBinary(const QVariantList& row)
{
    std::string& out = m_block;
    // rowStart lets a value that does not fit undo the partly written row.
    const size_t rowStart = out.size();
    put16(out, qint16(row.size()));
    for (int i = 0; i < int(row.size()); ++i) {
        const QVariant& v = row[i];
        const unsigned type = m_types[size_t(i)];
        const int vt = v.metaType().id();
        // NULL and NaN are written as length -1, binary COPY's null.
        if (v.isNull() || ((vt == QMetaType::Double || vt == QMetaType::Float) && std::isnan(v.toDouble()))) {
            put32(out, -1);
            continue;
        }
        bool ok = true;
        switch (type) {
        case kInt8:
        case kInt4:
        case kInt2: {
            qint64 n = 0;
            ok = wholeNumber(v, &n);
            if (ok && type == kInt8) {
                put32(out, 8);
                put64(out, n);
            } else if (ok && type == kInt4 && n >= INT32_MIN && n <= INT32_MAX) {
                put32(out, 4);
                put32(out, qint32(n));
            } else if (ok && type == kInt2 && n >= INT16_MIN && n <= INT16_MAX) {
                put32(out, 2);
                put16(out, qint16(n));
            } else {
                ok = false;
            }
            break;
        }
        case kFloat8:
        case kFloat4: {
            double d = 0;
            ok = realNumber(v, &d);
            if (ok && type == kFloat8) {
                put32(out, 8);
                quint64 bits = 0;
                std::memcpy(&bits, &d, 8);
                put64(out, qint64(bits));
            } else if (ok) {
                // Narrowed to float for a real column; the bits go out big-endian like any 32-bit
                // integer.
                const float f = float(d);
                quint32 bits = 0;
                std::memcpy(&bits, &f, 4);
                put32(out, 4);
                put32(out, qint32(bits));
            }
            break;
        }
        case kBool: {
            qint64 n = 0;
            ok = wholeNumber(v, &n);
            // Any nonzero number is true, so "2" is stored as true.
            put32(out, 1);
            out += char(n != 0 ? 1 : 0);
            break;
        }
        case kTimestamp: {
            qint64 us = 0;
            // The bytes are written even when the text does not parse; the failure check below
            // removes them.
            ok = timestampMicros((isDateOrTime(vt) ? storedForm(v) : v).toString(), &us);
            put32(out, 8);
            put64(out, us);
            break;
        }
        case kBytea: {
            const QByteArray b = v.toByteArray();
            put32(out, qint32(b.size()));
            out.append(b.constData(), size_t(b.size()));
            break;
        }
        default: {  // text
            const QByteArray t = (isDateOrTime(vt) ? storedForm(v) : v).toString().toUtf8();
            put32(out, qint32(t.size()));
            out.append(t.constData(), size_t(t.size()));
        }
        }
        // The partial row is cut off and the COPY abandoned, which discards every row already sent
        // in it, before the failure is kept.
        if (!ok) {
            out.resize(rowStart);
            const QString why = QStringLiteral("valor \"%1\" não serve para a coluna %2 (%3)")
                                    .arg(v.toString(), m_columns[i], QLatin1String(typeName(type)));
            abandonCopy(why);
            return fail(why);
        }
    }
    // Sent once the block reaches about a mebibyte; smaller remainders wait for finish.
    if (out.size() >= kBlockBytes)
        return sendBlock();
    return {};
}

// Ends a COPY the server must not keep: it throws the rows away (and fails
// the transaction, which the caller rolls back).
void BulkInsert::abandonCopy(const QString& why)
{
    // Ending with a message makes the server fail the COPY; draining the results frees the
    // connection.
    if (!m_copying)
        return;
    m_block.clear();
    PQputCopyEnd(m_pg, why.toUtf8().constData());
    while (PGresult* r = PQgetResult(m_pg))
        PQclear(r);
    m_copying = false;
}

Status BulkInsert::addPg(const QVariantList& row)
{
    // COPY starts only with the first row, so a batch with no rows sends nothing to the server.
    if (!m_copying)
        if (const Status s = startCopy(); !s.isOk())
            return s;
    if (m_binary)
        return addBinary(row);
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
            // storedForm can yield a null value, written as COPY's null marker.
            if (stored.isNull()) {
                out += "\\N";
            } else {
                const QByteArray t = stored.toString().toUtf8();
                appendEscaped(out, t.constData(), t.size());
            }
        }
    }
    // Each text row ends with a newline; fields are separated by tabs.
    out += '\n';
    if (out.size() >= kBlockBytes)
        return sendBlock();
    return {};
}

Status BulkInsert::sendBlock()
{
    if (m_block.empty())
        return {};
    // PQputCopyData returns 1 when the data was queued; anything else goes to copyFailure, and the
    // block is kept.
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
    // Takes the first result that is not a success; when none says why, the connection's own
    // message is used.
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
    // A stored failure is returned again; a second call after success returns success.
    if (!m_failure.isOk())
        return m_failure;
    if (m_finished)
        return {};
    // Set before sending, so any add after finish fails even when finish itself fails.
    m_finished = true;
    if (!m_copying)
        return {};  // SQLite, or no row at all
    if (m_binary)
        put16(m_block, -1);  // the end of the rows
    if (const Status s = sendBlock(); !s.isOk())
        return s;
    if (PQputCopyEnd(m_pg, nullptr) != 1)
        return copyFailure();
    m_copying = false;
    QString why;
    // The server's verdict on the whole COPY, such as a duplicate key, arrives here; the first
    // non-success result becomes the failure.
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
