#include "exchange/AdtgReader.h"


#include <algorithm>
#include <cmath>
#include <cstring>

namespace qhs::exchange {

namespace {

// Tokens that open the parts of a TableGram.
enum : quint8 {
    kTokHeader = 0x01,
    kTokHandlerOptions = 0x02,
    kTokResultDescriptor = 0x03,
    kTokTableDescriptor = 0x05,
    kTokColumnDescriptor = 0x06,
    kTokOriginalRow = 0x07,
    kTokChangeRow = 0x0A,
    kTokDeleteRow = 0x0C,
    kTokInsertRow = 0x0D,
    kTokDone = 0x0F,
    kTokResultContext = 0x10,
};

// Column data types (DBTYPE / VARTYPE numbers).
enum : quint16 {
    kI2 = 0x02, kI4 = 0x03, kR4 = 0x04, kR8 = 0x05, kCy = 0x06, kDate = 0x07, kBstr = 0x08, kBool = 0x0B,
    kDecimal = 0x0E, kI1 = 0x10, kUi1 = 0x11, kUi2 = 0x12, kUi4 = 0x13, kI8 = 0x14, kUi8 = 0x15, kGuid = 0x48,
    kStr = 0x81, kWstr = 0x82, kDbDate = 0x85, kDbTime = 0x86, kDbTimestamp = 0x87, kChapter = 0x88,
};

// Column flags.
constexpr quint32 kFixedLength = 0x10;
constexpr quint32 kIsNullable = 0x20;
constexpr quint32 kMayBeNull = 0x40;
constexpr quint32 kIsLong = 0x80;
constexpr quint32 kIsChapter = 0x2000;
constexpr quint32 kLongText = 536870910;  // the size a memo column declares

// Presence bits of the optional column-descriptor fields (byte 1, 2, 3).
constexpr quint8 kHasFriendlyName = 0x80, kHasBaseTableOrdinal = 0x40, kHasBaseColumnOrdinal = 0x20,
                 kHasBaseColumnName = 0x10, kHasCatalogName = 0x02, kHasSchemaName = 0x01;
constexpr quint8 kHasCalculationInfo = 0x04;  // byte 3

// Windows-1252 characters 0x80..0x9F (the rest is Latin-1).
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

struct ColumnDesc {
    quint16 ordinal = 0;
    QString name;
    quint16 dbType = 0;
    quint32 maxLength = 0;
    quint32 flags = 0;
    ColumnType type = ColumnType::Text;
    int fixedBytes = -1;  // bytes of a fixed-size value; -1 for text
    bool nullable = false;
};

class Parser {
public:
    Parser(const QByteArray& bytes, bool shortWideLengthInChars)
        : m_d(reinterpret_cast<const uchar*>(bytes.constData())),
          m_size(bytes.size()),
          m_end(bytes.size()),
          m_shortWideLengthInChars(shortWideLengthInChars)
    {
    }

    Result<ExchangeTable> run();

private:
    bool fail(const QString& why)
    {
        if (m_error.isEmpty()) {
            m_error = why;
            m_errorAt = m_pos;
        }
        return false;
    }
    bool need(qint64 k)
    {
        if (k < 0 || m_end - m_pos < k)
            return fail(m_end < m_size ? QStringLiteral("um campo ultrapassa o tamanho declarado do seu elemento")
                                       : QStringLiteral("o arquivo termina no meio de um campo"));
        return true;
    }
    bool skip(qint64 k)
    {
        if (!need(k))
            return false;
        m_pos += k;
        return true;
    }
    bool u8(quint8& v)
    {
        if (!need(1))
            return false;
        v = m_d[m_pos++];
        return true;
    }
    bool u16(quint16& v)
    {
        if (!need(2))
            return false;
        v = quint16(m_d[m_pos] | (m_d[m_pos + 1] << 8));
        m_pos += 2;
        return true;
    }
    bool u32(quint32& v)
    {
        if (!need(4))
            return false;
        v = quint32(m_d[m_pos]) | (quint32(m_d[m_pos + 1]) << 8) | (quint32(m_d[m_pos + 2]) << 16)
            | (quint32(m_d[m_pos + 3]) << 24);
        m_pos += 4;
        return true;
    }
    bool u64(quint64& v)
    {
        quint32 lo = 0, hi = 0;
        if (!u32(lo) || !u32(hi))
            return false;
        v = (quint64(hi) << 32) | lo;
        return true;
    }
    bool f64(double& v)
    {
        quint64 bits = 0;
        if (!u64(bits))
            return false;
        std::memcpy(&v, &bits, sizeof v);
        return true;
    }
    QString utf16(qint64 bytes)  // after need(bytes)
    {
        QString s(qsizetype(bytes / 2), Qt::Uninitialized);
        QChar* out = s.data();
        for (qint64 i = 0; i < bytes / 2; ++i)
            out[i] = QChar(char16_t(m_d[m_pos + 2 * i] | (m_d[m_pos + 2 * i + 1] << 8)));
        m_pos += bytes;
        return s;
    }
    QString cp1252(qint64 bytes)  // after need(bytes)
    {
        QString s(qsizetype(bytes), Qt::Uninitialized);
        QChar* out = s.data();
        for (qint64 i = 0; i < bytes; ++i) {
            const uchar c = m_d[m_pos + i];
            out[i] = QChar(c >= 0x80 && c < 0xA0 ? kCp1252High[c - 0x80] : char16_t(c));
        }
        m_pos += bytes;
        return s;
    }
    bool lengthPrefixedString(QString& s)
    {
        quint16 chars = 0;
        if (!u16(chars) || !need(qint64(chars) * 2))
            return false;
        s = utf16(qint64(chars) * 2);
        return true;
    }
    // Parses a part whose 2-byte size follows its token, keeping reads inside it.
    template <class F>
    bool sized(F&& body)
    {
        quint16 size = 0;
        if (!u16(size) || !need(size))
            return false;
        const qint64 end = m_pos + size;
        const qint64 outer = m_end;
        m_end = end;
        const bool ok = body();
        m_end = outer;
        if (!ok)
            return false;
        m_pos = end;
        return true;
    }

    bool header();
    bool resultDescriptor();
    bool columnDescriptor();
    bool startRows();
    bool value(const ColumnDesc& c, QVariant& out);
    bool originalRow(QList<QVariant>& row);
    bool updateRow(QList<QVariant>& row);
    bool addRow(QList<QVariant> row);

    const uchar* m_d;
    qint64 m_size;
    qint64 m_end;  // reads stop here (the end of the current sized part)
    qint64 m_pos = 0;
    QString m_error;
    qint64 m_errorAt = 0;

    bool m_shortWideLengthInChars;  // see readAdtg
    bool m_unicodeStrings = false;
    bool m_haveResult = false;
    int m_declaredColumns = -1;
    QList<ColumnDesc> m_cols;
    bool m_rowsStarted = false;
    int m_nullableCount = 0;
    ExchangeTable m_table;
};

bool Parser::header()
{
    quint8 token = 0, size = 0;
    if (!u8(token) || !u8(size))
        return false;
    if (token != kTokHeader || size < 7 || !need(size))
        return fail(QStringLiteral("cabeçalho inválido"));
    const qint64 end = m_pos + size;
    if (std::memcmp(m_d + m_pos, "TG!", 3) != 0)
        return fail(QStringLiteral("assinatura \"TG!\" ausente"));
    m_pos += 5;  // signature and version
    quint8 byteOrder = 0, unicode = 0;
    if (!u8(byteOrder) || !u8(unicode))
        return false;
    if (byteOrder != 0)
        return fail(QStringLiteral("ordem de bytes big-endian não suportada"));
    m_unicodeStrings = unicode == 1;
    m_pos = end;
    return true;
}

bool Parser::resultDescriptor()
{
    if (m_haveResult)
        return fail(QStringLiteral("conjunto de registros hierárquico (filho) não suportado"));
    m_haveResult = true;
    return sized([this] {
        quint16 visible = 0, total = 0;
        if (!skip(16 + 3) || !u16(visible) || !u16(total))
            return false;
        m_declaredColumns = total;
        return true;  // the remaining counts and properties are not needed
    });
}

bool Parser::columnDescriptor()
{
    if (m_rowsStarted)
        return fail(QStringLiteral("descrição de coluna depois das linhas"));
    ColumnDesc c;
    quint8 presence[3] = {0, 0, 0};
    const bool ok = sized([&] {
        if (!u8(presence[0]) || !u8(presence[1]) || !u8(presence[2]) || !u16(c.ordinal))
            return false;
        QString friendly, baseName;
        quint16 ignored = 0;
        if ((presence[0] & kHasFriendlyName) && !lengthPrefixedString(friendly))
            return false;
        if ((presence[0] & kHasBaseTableOrdinal) && !u16(ignored))
            return false;
        if ((presence[0] & kHasBaseColumnOrdinal) && !u16(ignored))
            return false;
        if ((presence[0] & kHasBaseColumnName) && !lengthPrefixedString(baseName))
            return false;
        quint32 precision = 0, scale = 0;
        if (!u16(c.dbType) || !u32(c.maxLength) || !u32(precision) || !u32(scale) || !u32(c.flags))
            return false;
        // Catalog and schema names, the other optional fields and IsVisible
        // follow; none of them changes how the rows read.
        c.name = !friendly.isEmpty() ? friendly : baseName;
        return true;
    });
    if (!ok)
        return false;
    (void)kHasCatalogName;
    (void)kHasSchemaName;
    if (c.dbType == kChapter || (c.flags & kIsChapter))
        return fail(QStringLiteral("coluna de capítulo (conjunto hierárquico) não suportada"));
    if (presence[2] & kHasCalculationInfo) {  // follows the descriptor: its size, then its data
        quint32 size = 0;
        if (!u32(size) || !skip(size))
            return false;
    }
    if (c.name.isEmpty())
        c.name = QStringLiteral("Coluna%1").arg(c.ordinal);
    c.nullable = (c.flags & (kIsNullable | kMayBeNull)) != 0;
    switch (c.dbType) {
    case kI1: case kUi1: c.type = ColumnType::Integer; c.fixedBytes = 1; break;
    case kI2: case kUi2: c.type = ColumnType::Integer; c.fixedBytes = 2; break;
    case kI4: case kUi4: c.type = ColumnType::Integer; c.fixedBytes = 4; break;
    case kI8: case kUi8: c.type = ColumnType::Integer; c.fixedBytes = 8; break;
    case kR4: c.type = ColumnType::Double; c.fixedBytes = 4; break;
    case kR8: case kCy: c.type = ColumnType::Double; c.fixedBytes = 8; break;
    case kDecimal: c.type = ColumnType::Double; c.fixedBytes = 16; break;
    case kDate: c.type = ColumnType::DateTime; c.fixedBytes = 8; break;
    case kDbDate: case kDbTime: c.type = ColumnType::DateTime; c.fixedBytes = 6; break;
    case kDbTimestamp: c.type = ColumnType::DateTime; c.fixedBytes = 16; break;
    case kBool: c.type = ColumnType::Bool; c.fixedBytes = 2; break;
    case kGuid: c.type = ColumnType::Text; c.fixedBytes = 16; break;
    case kStr: case kWstr: case kBstr: c.type = ColumnType::Text; c.fixedBytes = -1; break;
    default:
        return fail(QStringLiteral("coluna %1 de tipo 0x%2, não suportado")
                        .arg(c.name)
                        .arg(c.dbType, 4, 16, QLatin1Char('0')));
    }
    if (m_cols.size() >= 0xFFFF)
        return fail(QStringLiteral("colunas demais"));
    m_cols.append(c);
    return true;
}

// The column descriptions are complete: order them and make the table.
bool Parser::startRows()
{
    if (m_rowsStarted)
        return true;
    m_rowsStarted = true;
    if (!m_haveResult)
        return fail(QStringLiteral("descritor do conjunto de registros ausente"));
    if (m_cols.isEmpty())
        return fail(QStringLiteral("nenhuma coluna descrita"));
    if (m_declaredColumns != m_cols.size())
        return fail(QStringLiteral("o descritor anuncia %1 colunas e o arquivo descreve %2")
                        .arg(m_declaredColumns)
                        .arg(m_cols.size()));
    std::stable_sort(m_cols.begin(), m_cols.end(),
                     [](const ColumnDesc& a, const ColumnDesc& b) { return a.ordinal < b.ordinal; });
    for (int i = 0; i < m_cols.size(); ++i) {
        if (m_cols[i].ordinal != i + 1)
            return fail(QStringLiteral("números de ordem das colunas fora da sequência 1..%1").arg(m_cols.size()));
        const ColumnDesc& c = m_cols[i];
        Column col;
        col.name = c.name;
        col.type = c.type;
        col.size = c.type != ColumnType::Text || (c.flags & kIsLong) || c.maxLength >= kLongText ? 0 : int(c.maxLength);
        col.nullable = c.nullable;
        const Status added = m_table.addColumn(col);
        if (!added)
            return fail(added.message());
        if (c.nullable)
            ++m_nullableCount;
    }
    return true;
}

bool Parser::value(const ColumnDesc& c, QVariant& out)
{
    if (c.fixedBytes < 0) {  // text
        qint64 bytes = 0;
        const bool wide = c.dbType == kWstr || c.dbType == kBstr || m_unicodeStrings;
        if (c.flags & kFixedLength) {
            bytes = c.dbType == kWstr || (c.dbType == kStr && m_unicodeStrings) ? qint64(c.maxLength) * 2
                                                                                 : qint64(c.maxLength);
        } else if (c.maxLength <= 255) {
            quint8 n = 0;
            if (!u8(n))
                return false;
            bytes = wide && m_shortWideLengthInChars ? qint64(n) * 2 : n;
        } else {
            quint32 n = 0;
            if (!u32(n))
                return false;
            if (n > 0x7FFFFFFF)
                return fail(QStringLiteral("comprimento negativo na coluna %1").arg(c.name));
            bytes = n;
        }
        if (!need(bytes))
            return false;
        if (wide && bytes % 2 != 0)
            return fail(QStringLiteral("texto UTF-16 de comprimento ímpar na coluna %1").arg(c.name));
        QString s = wide ? utf16(bytes) : cp1252(bytes);
        if (c.flags & kFixedLength)
            while (s.endsWith(QChar(0)))
                s.chop(1);
        out = s;
        return true;
    }
    if (!need(c.fixedBytes))
        return false;
    const uchar* p = m_d + m_pos;
    const auto le = [p](int off, int n) {
        quint64 v = 0;
        for (int i = n - 1; i >= 0; --i)
            v = (v << 8) | p[off + i];
        return v;
    };
    const auto badDate = [&] { return fail(QStringLiteral("data/hora inválida na coluna %1").arg(c.name)); };
    switch (c.dbType) {
    case kI1: out = qlonglong(qint8(p[0])); break;
    case kUi1: out = qlonglong(p[0]); break;
    case kI2: out = qlonglong(qint16(le(0, 2))); break;
    case kUi2: out = qlonglong(quint16(le(0, 2))); break;
    case kI4: out = qlonglong(qint32(le(0, 4))); break;
    case kUi4: out = qlonglong(quint32(le(0, 4))); break;
    case kI8: out = qlonglong(qint64(le(0, 8))); break;
    case kUi8: {
        const quint64 v = le(0, 8);
        if (v > quint64(std::numeric_limits<qint64>::max()))
            return fail(QStringLiteral("inteiro grande demais na coluna %1").arg(c.name));
        out = qlonglong(v);
        break;
    }
    case kR4: {
        const quint32 bits = quint32(le(0, 4));
        float f;
        std::memcpy(&f, &bits, sizeof f);
        out = double(f);
        break;
    }
    case kR8: {
        const quint64 bits = le(0, 8);
        double d;
        std::memcpy(&d, &bits, sizeof d);
        out = d;
        break;
    }
    case kCy: out = double(qint64(le(0, 8))) / 10000.0; break;
    case kDecimal: {
        const int scale = p[2];
        if (scale > 28)
            return fail(QStringLiteral("escala decimal inválida na coluna %1").arg(c.name));
        const double hi = double(le(4, 4)), lo = double(le(8, 4)), mid = double(le(12, 4));
        double v = (hi * 4294967296.0 + mid) * 4294967296.0 + lo;
        v /= std::pow(10.0, scale);
        out = (p[3] & 0x80) ? -v : v;
        break;
    }
    case kBool: out = le(0, 2) != 0; break;
    case kDate: {
        const quint64 bits = le(0, 8);
        double v;
        std::memcpy(&v, &bits, sizeof v);
        // Days since 1899-12-30; the fraction is the time of day, also for
        // dates before 1899-12-30 (-1.25 is 1899-12-29 06:00).
        if (!std::isfinite(v) || v < -657434.0 || v >= 2958466.0)
            return badDate();
        const double days = std::trunc(v);
        qint64 ms = std::llround(std::fabs(v - days) * 86400000.0);
        QDate d = QDate(1899, 12, 30).addDays(qint64(days));
        if (ms >= 86400000) {
            ms -= 86400000;
            d = d.addDays(1);
        }
        out = wallClock(d, QTime::fromMSecsSinceStartOfDay(int(ms)));
        break;
    }
    case kDbDate:
    case kDbTime:
    case kDbTimestamp: {
        QDate d(1899, 12, 30);
        QTime t(0, 0);
        int off = 0;
        if (c.dbType != kDbTime) {
            const int y = int(qint16(le(0, 2)));
            if (y < 1 || y > 9999)
                return badDate();
            d = QDate(y, int(le(2, 2)), int(le(4, 2)));
            off = 6;
        }
        if (c.dbType != kDbDate) {
            const int h = int(le(off, 2)), mi = int(le(off + 2, 2));
            const int s = std::min(int(le(off + 4, 2)), 59);  // leap seconds 60, 61 kept as 59
            const quint64 ns = c.dbType == kDbTimestamp ? le(12, 4) : 0;
            if (ns > 999999999)
                return badDate();
            t = QTime(h, mi, s, int(ns / 1000000));
        }
        if (!d.isValid() || !t.isValid())
            return badDate();
        out = wallClock(d, t);
        break;
    }
    case kGuid:
        out = QStringLiteral("{%1-%2-%3-%4%5-%6%7%8%9%10%11}")
                  .arg(le(0, 4), 8, 16, QLatin1Char('0'))
                  .arg(le(4, 2), 4, 16, QLatin1Char('0'))
                  .arg(le(6, 2), 4, 16, QLatin1Char('0'))
                  .arg(uint(p[8]), 2, 16, QLatin1Char('0'))
                  .arg(uint(p[9]), 2, 16, QLatin1Char('0'))
                  .arg(uint(p[10]), 2, 16, QLatin1Char('0'))
                  .arg(uint(p[11]), 2, 16, QLatin1Char('0'))
                  .arg(uint(p[12]), 2, 16, QLatin1Char('0'))
                  .arg(uint(p[13]), 2, 16, QLatin1Char('0'))
                  .arg(uint(p[14]), 2, 16, QLatin1Char('0'))
                  .arg(uint(p[15]), 2, 16, QLatin1Char('0'))
                  .toUpper();
        break;
    default:
        return fail(QStringLiteral("tipo não suportado"));
    }
    m_pos += c.fixedBytes;
    return true;
}

bool Parser::originalRow(QList<QVariant>& row)
{
    const qint64 mapBytes = (m_nullableCount + 7) / 8;
    if (!need(mapBytes))
        return false;
    const uchar* map = m_d + m_pos;
    m_pos += mapBytes;
    int k = 0;
    for (int i = 0; i < m_cols.size(); ++i) {
        const ColumnDesc& c = m_cols[i];
        if (c.nullable) {
            const bool present = map[k / 8] & (0x80 >> (k % 8));
            ++k;
            if (!present)
                continue;
        }
        if (!value(c, row[i]))
            return false;
    }
    return true;
}

bool Parser::updateRow(QList<QVariant>& row)
{
    const qint64 mapBytes = (qint64(m_cols.size()) + 7) / 8;
    if (!need(2 * mapBytes))
        return false;
    const uchar* updated = m_d + m_pos;
    const uchar* forcedNull = updated + mapBytes;
    m_pos += 2 * mapBytes;
    for (int i = 0; i < m_cols.size(); ++i) {
        const uchar bit = uchar(0x80 >> (i % 8));
        if (!(updated[i / 8] & bit))
            continue;
        if (forcedNull[i / 8] & bit)
            row[i] = QVariant();
        else if (!value(m_cols[i], row[i]))
            return false;
    }
    return true;
}

bool Parser::addRow(QList<QVariant> row)
{
    if (qint64(m_table.rowCount() + 1) * m_cols.size() > kMaxCells)
        return fail(QStringLiteral("arquivo grande demais (mais de %1 valores)").arg(kMaxCells));
    m_table.appendNormalizedRow(std::move(row));
    return true;
}

Result<ExchangeTable> Parser::run()
{
    bool done = false;
    bool ok = header();
    while (ok && !done) {
        quint8 token = 0;
        if (m_pos >= m_end || !u8(token)) {
            ok = fail(QStringLiteral("o arquivo termina antes da marca de fim"));
            break;
        }
        switch (token) {
        case kTokHandlerOptions:
        case kTokResultContext:
        case kTokTableDescriptor:
            ok = !m_rowsStarted ? sized([] { return true; })
                                : fail(QStringLiteral("descrição depois das linhas"));
            break;
        case kTokResultDescriptor: ok = resultDescriptor(); break;
        case kTokColumnDescriptor: ok = columnDescriptor(); break;
        case kTokOriginalRow: {
            if (!(ok = startRows()))
                break;
            QList<QVariant> row(m_cols.size());
            if (!(ok = originalRow(row)))
                break;
            quint8 next = 0;
            if (m_pos < m_end && (m_d[m_pos] == kTokChangeRow || m_d[m_pos] == kTokDeleteRow)) {
                ok = u8(next);
                if (next == kTokDeleteRow)
                    break;  // a pending deletion: the row is gone
                if (!(ok = updateRow(row)))
                    break;
            }
            ok = addRow(std::move(row));
            break;
        }
        case kTokInsertRow: {
            if (!(ok = startRows()))
                break;
            QList<QVariant> row(m_cols.size());
            ok = updateRow(row) && addRow(std::move(row));
            break;
        }
        case kTokDone:
            ok = startRows();
            done = true;
            break;
        case 0x80: case 0x87: case 0x8A: case 0x8C: case 0x8D:
            ok = fail(QStringLiteral("linha de um conjunto filho (hierárquico) não suportada"));
            break;
        default:
            --m_pos;
            ok = fail(QStringLiteral("marca desconhecida 0x%1").arg(token, 2, 16, QLatin1Char('0')));
        }
    }
    if (!ok)
        return Status::error(QStringLiteral("Arquivo de intercâmbio danificado (formato ADTG): %1 (byte %2).")
                                 .arg(m_error)
                                 .arg(m_errorAt));
    return std::move(m_table);
}

}  // namespace

bool looksLikeAdtg(const QByteArray& bytes)
{
    return bytes.size() >= 5 && bytes[0] == char(kTokHeader) && bytes.mid(2, 3) == "TG!";
}

Result<ExchangeTable> readAdtg(const QByteArray& bytes)
{
    if (!looksLikeAdtg(bytes))
        return Status::error(QStringLiteral("O arquivo não está no formato ADTG (assinatura \"TG!\" ausente)."));
    // A 1-byte length before UTF-16 text counts bytes; a writer that counted
    // characters instead (a short column's text can be up to 510 bytes) makes
    // the file fail that way: it is then read once more counting characters.
    Result<ExchangeTable> asBytes = Parser(bytes, false).run();
    if (asBytes)
        return asBytes;
    Result<ExchangeTable> asChars = Parser(bytes, true).run();
    return asChars ? std::move(asChars) : std::move(asBytes);
}

}  // namespace qhs::exchange
