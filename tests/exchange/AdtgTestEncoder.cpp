/*
 * Builds Adtg byte streams for tests, field by field, in little-endian order. The encoder is given
 * its columns once; each add call then appends one tagged record to m_rows, and the change, insert
 * and row calls raise the row count. bytes() writes the header, handler, result, empty context and
 * table parts, one part per column, then the collected rows and a closing 0x0F token. Rows must be
 * added before bytes() is called, because the result part carries the row count taken at that
 * moment.
 */
#include "AdtgTestEncoder.h"

#include <QDate>
#include <QTime>

#include <cstring>

namespace qhs::exchange::test {

namespace {

void put8(QByteArray& b, quint8 v) { b.append(char(v)); }
// Low byte first: 0x1234 is written as 34 12.
void put16(QByteArray& b, quint16 v)
{
    b.append(char(v & 0xFF));
    b.append(char(v >> 8));
}
void put32(QByteArray& b, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}
void put64(QByteArray& b, quint64 v)
{
    for (int i = 0; i < 8; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}
// Writes the double's IEEE bit pattern unchanged, low byte first.
void putDouble(QByteArray& b, double d)
{
    quint64 bits;
    std::memcpy(&bits, &d, sizeof bits);
    put64(b, bits);
}
// One 16-bit unit per QChar, so characters outside the BMP go out as their two surrogate units.
QByteArray utf16le(const QString& s)
{
    QByteArray b;
    for (QChar c : s)
        put16(b, c.unicode());
    return b;
}
// The prefix counts UTF-16 units, not bytes: "tb_teste" is written as 08 00 followed by 16 bytes,
// and an empty string as 00 00 alone.
void putLengthPrefixed(QByteArray& b, const QString& s)
{
    put16(b, quint16(s.size()));
    b += utf16le(s);
}
// A part: its token, its 2-byte size, its body.
QByteArray part(quint8 token, const QByteArray& body)
{
    QByteArray b;
    put8(b, token);
    put16(b, quint16(body.size()));
    return b + body;
}

const QByteArray kFoxRowsetGuid = QByteArray::fromHex("b692f23f04b2cf118d2300aa005ffe58");
const QByteArray kResultGuid = QByteArray::fromHex("d2ad63f602ebcf11b0e300aa003f000f");

}  // namespace

// Text types are variable length and so get a length prefix in value(); every other type is marked
// FIXED. The ordinal is left at 0 for the constructor to fill in.
AdtgColumn nullableColumn(const QString& name, quint16 type, quint32 maxLength)
{
    const bool text = type == dbtype::STR || type == dbtype::WSTR || type == dbtype::BSTR;
    return {name, type, maxLength,
            colflag::WRITEUNKNOWN | colflag::NULLABLE | colflag::MAYBENULL | (text ? 0u : colflag::FIXED), 0, {}};
}

// A zero ordinal becomes the column's 1-based position; ordinals already set are kept.
AdtgEncoder::AdtgEncoder(QList<AdtgColumn> columns) : m_cols(std::move(columns))
{
    for (int i = 0; i < m_cols.size(); ++i)
        if (m_cols[i].ordinal == 0)
            m_cols[i].ordinal = quint16(i + 1);
}

// The value is days since 1899-12-30 plus the fraction of the day. Before that date the fraction
// is subtracted, so 1899-12-29 06:00 gives -1 - 0.25 = -1.25.
double AdtgEncoder::oleDate(const QDateTime& dt)
{
    const qint64 days = QDate(1899, 12, 30).daysTo(dt.date());
    const double frac = dt.time().msecsSinceStartOfDay() / 86400000.0;
    return days >= 0 ? double(days) + frac : double(days) - frac;
}

QByteArray AdtgEncoder::value(const AdtgColumn& c, const QVariant& v) const
{
    QByteArray b;
    // A QByteArray value is copied as-is, whatever the column type, so a test can inject bytes of
    // its own. A type not handled below yields no bytes.
    if (v.metaType().id() == QMetaType::QByteArray)
        return v.toByteArray();
    switch (c.dbType) {
    case dbtype::I1:
    case dbtype::UI1: put8(b, quint8(v.toLongLong())); break;
    case dbtype::I2: put16(b, quint16(v.toLongLong())); break;
    case dbtype::I4: put32(b, quint32(v.toLongLong())); break;
    case dbtype::I8: put64(b, quint64(v.toLongLong())); break;
    case dbtype::R4: {
        const float f = v.toFloat();
        quint32 bits;
        std::memcpy(&bits, &f, sizeof bits);
        put32(b, bits);
        break;
    }
    case dbtype::R8: putDouble(b, v.toDouble()); break;
    // Scaled by 10000 and truncated toward zero: 1.23456 becomes 12345.
    case dbtype::CY: put64(b, quint64(qint64(v.toDouble() * 10000.0))); break;
    case dbtype::DATE: putDouble(b, oleDate(v.toDateTime())); break;
    case dbtype::BOOL: put16(b, v.toBool() ? 0xFFFF : 0x0000); break;
    case dbtype::DBTIMESTAMP: {
        const QDateTime dt = v.toDateTime();
        put16(b, quint16(dt.date().year()));
        put16(b, quint16(dt.date().month()));
        put16(b, quint16(dt.date().day()));
        put16(b, quint16(dt.time().hour()));
        put16(b, quint16(dt.time().minute()));
        put16(b, quint16(dt.time().second()));
        // The fraction field holds nanoseconds, so 250 ms is written as 250000000.
        put32(b, quint32(dt.time().msec()) * 1000000u);
        break;
    }
    case dbtype::STR:
    case dbtype::WSTR:
    case dbtype::BSTR: {
        // STR as Windows-1252: the Latin-1 range is the same byte.
        const QByteArray data =
            c.dbType == dbtype::STR && !unicodeStrings ? v.toString().toLatin1() : utf16le(v.toString());
        // FIXED columns get no prefix. With maxLength up to 255 the prefix is one byte, otherwise
        // four. With shortWideLengthInChars a wide "abc" gets 3 instead of 6.
        if (!(c.flags & colflag::FIXED)) {
            const bool wide = c.dbType != dbtype::STR || unicodeStrings;
            if (c.maxLength <= 255)
                put8(b, quint8(wide && shortWideLengthInChars ? data.size() / 2 : data.size()));
            else
                put32(b, quint32(data.size()));
        }
        b += data;
        break;
    }
    default: break;
    }
    return b;
}

QByteArray AdtgEncoder::originalRowData(const QList<QVariant>& values) const
{
    // Presence map: one bit per nullable column, the first column in the most
    // significant bit; then the values of the columns that have one.
    QByteArray map;
    QByteArray data;
    // k counts only nullable columns, so a new map byte starts at every eighth of them. For three
    // nullable columns holding (x, null, y) the map is 0xA0.
    int k = 0;
    for (int i = 0; i < m_cols.size(); ++i) {
        const AdtgColumn& c = m_cols[i];
        const bool nullable = c.flags & (colflag::NULLABLE | colflag::MAYBENULL);
        // A value missing from a short list counts as null. A non-nullable column with no value
        // gets no map bit and no bytes.
        const bool present = values.value(i).isValid();
        if (nullable) {
            if (k % 8 == 0)
                map.append('\0');
            if (present)
                map[k / 8] = char(uchar(map[k / 8]) | (0x80 >> (k % 8)));
            ++k;
        }
        if (present)
            data += value(c, values[i]);
    }
    return map + data;
}

QByteArray AdtgEncoder::updateRowData(const QMap<int, QVariant>& changed) const
{
    // Unlike the presence map, both maps here have a bit for every column, indexed by column
    // position. Changing only column 1 to null on three columns gives updated 0x40, forcedNull
    // 0x40 and no data.
    const int mapBytes = (int(m_cols.size()) + 7) / 8;
    QByteArray updated(mapBytes, '\0'), forcedNull(mapBytes, '\0'), data;
    for (int i = 0; i < m_cols.size(); ++i) {
        if (!changed.contains(i))
            continue;
        updated[i / 8] = char(uchar(updated[i / 8]) | (0x80 >> (i % 8)));
        if (changed[i].isValid())
            data += value(m_cols[i], changed[i]);
        else
            forcedNull[i / 8] = char(uchar(forcedNull[i / 8]) | (0x80 >> (i % 8)));
    }
    return updated + forcedNull + data;
}

void AdtgEncoder::addRow(const QList<QVariant>& values)
{
    put8(m_rows, 0x07);
    m_rows += originalRowData(values);
    ++m_rowCount;
}

void AdtgEncoder::addInsert(const QList<QVariant>& values)
{
    // Every given column is marked updated; invalid values are sent as forced nulls.
    QMap<int, QVariant> all;
    for (int i = 0; i < values.size(); ++i)
        all.insert(i, values[i]);
    put8(m_rows, 0x0D);
    m_rows += updateRowData(all);
    ++m_rowCount;
}

// The original record and its update record make one row in the count.
void AdtgEncoder::addChange(const QList<QVariant>& original, const QMap<int, QVariant>& changed)
{
    put8(m_rows, 0x07);
    m_rows += originalRowData(original);
    put8(m_rows, 0x0A);
    m_rows += updateRowData(changed);
    ++m_rowCount;
}

// Writes the original record followed by the bare 0x0C token. m_rowCount is not increased, so the
// count in the result part leaves out deleted rows.
void AdtgEncoder::addDelete(const QList<QVariant>& original)
{
    put8(m_rows, 0x07);
    m_rows += originalRowData(original);
    put8(m_rows, 0x0C);
}

QByteArray AdtgEncoder::bytes() const
{
    QByteArray b;
    // Header: token, size 7, "TG!", version 0.0, byte order, non-Unicode strings.
    put8(b, 0x01);
    put8(b, 0x07);
    b += "TG!";
    put16(b, 0);
    put8(b, byteOrder);
    put8(b, unicodeStrings ? 0x01 : 0x00);

    QByteArray handler = kFoxRowsetGuid;
    put8(handler, 0x01);       // update columns only
    putLengthPrefixed(handler, QString());  // original URL
    putLengthPrefixed(handler, QString());  // update URL
    putLengthPrefixed(handler, QString());  // friendly name
    put16(handler, 0x0001);    // synchronous
    b += part(0x02, handler);

    QByteArray result = kResultGuid;
    put8(result, 0);  // reserved
    put8(result, 0);  // snapshot
    put8(result, 0);  // not normalized
    // When declaredColumns is zero or more, it replaces the real column count in the result part
    // only. The table part and the column parts still use m_cols.
    const quint16 count = quint16(declaredColumns >= 0 ? declaredColumns : m_cols.size());
    put16(result, count);  // visible
    put16(result, count);  // total
    put16(result, 0);      // computed
    put16(result, 1);      // tables
    put16(result, 0);      // order by
    // Reads m_rowCount when bytes() is called, which is why every add call must come first.
    put32(result, quint32(m_rowCount));
    b += part(0x03, result);

    b += part(0x10, QByteArray());  // context without properties

    QByteArray table;
    put16(table, 1);
    putLengthPrefixed(table, QStringLiteral("tb_teste"));
    putLengthPrefixed(table, QStringLiteral("tb_teste"));
    put16(table, 0);  // code page
    put16(table, quint16(m_cols.size()));
    put16(table, 0);  // no key columns
    b += part(0x05, table);

    for (const AdtgColumn& c : m_cols) {
        QByteArray col;
        put8(col, 0x80 | 0x40 | 0x20 | 0x10);  // friendly name, base table and column ordinals, base name
        put8(col, 0x00);
        // Columns with calculation info set the 0x04 flag, and their raw bytes follow the column
        // part outside its size field.
        put8(col, c.calculationInfo.isEmpty() ? 0x00 : 0x04);
        put16(col, c.ordinal);
        putLengthPrefixed(col, c.name);
        put16(col, 1);
        put16(col, c.ordinal);
        putLengthPrefixed(col, c.name);
        put16(col, c.dbType);
        put32(col, c.maxLength);
        put32(col, 0);  // precision
        put32(col, 0);  // scale
        put32(col, c.flags);
        put16(col, 0xFFFF);  // visible
        b += part(0x06, col);
        b += c.calculationInfo;
    }
    b += m_rows;
    put8(b, 0x0F);
    return b;
}

}  // namespace qhs::exchange::test
