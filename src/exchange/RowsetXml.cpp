/*
 * Reads the XML rowset form into an ExchangeTable and writes it back. Reader walks
 * QXmlStreamReader tokens: the schema's AttributeTypes collect XmlColumns, the end of s:Schema
 * turns them into table columns, and row elements inside rs:data become rows, with rs:insert,
 * rs:update/rs:original and rs:delete applied. When a Reader made with fast=true reaches rs:data,
 * FastRows parses the remaining raw bytes; if it meets anything unexpected, the Reader reports
 * declined and readRowsetXml reads the whole file again on the general path. RowsetXmlWriter puts
 * UTF-8 straight into blocks, which are either kept in memory or streamed to a QIODevice.
 */
#include "exchange/RowsetXml.h"

#include "exchange/AdtgReader.h"  // kMaxCells

#include <QHash>
#include <QXmlStreamReader>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace qhs::exchange {

namespace {

// Files mark an unbounded memo with this maxLength. The reader maps it, any larger value, or
// rs:long to size 0, and the writer declares it for text columns of size 0.
constexpr int kLongText = 536870910;  // the size a memo column declares

bool sameNamespace(QStringView a, const char* b)
{
    const QLatin1String l(b);
    // Namespace names are compared case-insensitively against the Latin-1 constant.
    return a.size() == l.size() && a.compare(l, Qt::CaseInsensitive) == 0;
}

ColumnType typeOf(const QString& dtType)
{
    // The type is lower-cased first, so "dateTime" as the writer spells it matches "datetime"; any
    // type not listed, "string" included, is read as Text.
    const QString t = dtType.toLower();
    if (t == u"int" || t == u"i1" || t == u"i2" || t == u"i4" || t == u"i8" || t == u"ui1" || t == u"ui2"
        || t == u"ui4" || t == u"ui8")
        return ColumnType::Integer;
    if (t == u"float" || t == u"r4" || t == u"r8" || t == u"number" || t == u"fixed.14.4")
        return ColumnType::Double;
    if (t == u"datetime" || t == u"datetime.tz" || t == u"date" || t == u"time" || t == u"time.tz")
        return ColumnType::DateTime;
    if (t == u"boolean")
        return ColumnType::Bool;
    return ColumnType::Text;
}

// Turns one attribute value into its column's form. nullopt means the value does not fit: the
// general reader then fails with a message, while FastRows declines.
std::optional<QVariant> parseValue(ColumnType type, QStringView s)
{
    switch (type) {
    case ColumnType::Text: return QVariant(s.toString());
    case ColumnType::Integer: {
        bool ok = false;
        const qlonglong v = s.trimmed().toLongLong(&ok);
        return ok ? std::optional<QVariant>(QVariant(v)) : std::nullopt;
    }
    case ColumnType::Double: {
        const QStringView t = s.trimmed();
        // INF, -INF and NaN are the spellings putDouble writes, so non-finite values round-trip.
        if (t.compare(u"INF", Qt::CaseInsensitive) == 0)
            return QVariant(std::numeric_limits<double>::infinity());
        if (t.compare(u"-INF", Qt::CaseInsensitive) == 0)
            return QVariant(-std::numeric_limits<double>::infinity());
        if (t.compare(u"NaN", Qt::CaseInsensitive) == 0)
            return QVariant(std::numeric_limits<double>::quiet_NaN());
        bool ok = false;
        const double v = t.toDouble(&ok);  // locale-free, "." decimals
        return ok ? std::optional<QVariant>(QVariant(v)) : std::nullopt;
    }
    case ColumnType::DateTime: {
        const QDateTime dt = parseWallClock(s);
        return dt.isValid() ? std::optional<QVariant>(QVariant(dt)) : std::nullopt;
    }
    case ColumnType::Bool: {
        const QStringView t = s.trimmed();
        // These are the same words toColumnValue accepts, compared without regard to case.
        if (t == u"1" || t == u"-1" || t.compare(u"true", Qt::CaseInsensitive) == 0)
            return QVariant(true);
        if (t == u"0" || t.compare(u"false", Qt::CaseInsensitive) == 0)
            return QVariant(false);
        return std::nullopt;
    }
    }
    return std::nullopt;
}

struct XmlColumn {
    QString attribute;  // the name used in z:row
    QString name;       // the column's name (rs:name, else the attribute name)
    int number = 0;     // rs:number, 0 when absent
    QString dtType;
    bool hasType = false;
    // The dt:maxLength as written. Only Text columns keep it, and only when it is positive, below
    // kLongText and not marked rs:long.
    int maxLength = 0;
    bool longText = false;
    bool nullable = true;
};

// Makes one pass over the document. A Reader serves a single run() call, because run() moves
// m_table out.
class Reader {
public:
    // fast: the rows of rs:data are read by FastRows when the file is laid
    // out as expected (declined() tells when it was not, and nothing is kept).
    Reader(const QByteArray& bytes, bool fast) : m_bytes(bytes), m_xml(bytes), m_fast(fast) {}
    Result<ExchangeTable> run();
    bool declined() const { return m_declined; }
    bool tookFastPath() const { return m_tookFast; }

private:
    friend class FastRows;
    bool fastEligible(int depth) const;
    qsizetype byteOffsetAfterToken() const;
    enum class Mode { Plain, Insert, Update, UpdateOriginal, Delete };

    // Only the first reason is kept, so later failures that follow from it do not replace the
    // message.
    bool fail(const QString& why)
    {
        if (m_error.isEmpty())
            m_error = why;
        return false;
    }
    void readColumnAttributes(XmlColumn& c, const QXmlStreamAttributes& a);
    bool makeTable();
    bool readRow(QList<QVariant>& row);
    bool addRow(QList<QVariant> row)
    {
        // Rows times columns may not exceed kMaxCells, and a table with no columns counts as one
        // column. With 60 columns, row 333,334 would bring the total to 20,000,040 cells and is
        // refused.
        if (qint64(m_table.rowCount() + 1) * std::max(1, m_table.columnCount()) > kMaxCells)
            return fail(QStringLiteral("arquivo grande demais (mais de %1 valores)").arg(kMaxCells));
        m_table.appendNormalizedRow(std::move(row));
        return true;
    }

    // Refers to the caller's bytes, which must outlive the Reader; FastRows reads the same buffer
    // through a pointer.
    const QByteArray& m_bytes;
    QXmlStreamReader m_xml;
    bool m_fast = false;
    bool m_declined = false;
    bool m_tookFast = false;
    bool m_sawDtd = false;
    // Filled only in fast mode; FastRows uses it to resolve the prefix of the row tag.
    QHash<QString, QString> m_rootNamespaces;  // prefix -> namespace name, declared on the root
    QString m_rootName;                        // qualified
    QString m_error;
    QList<XmlColumn> m_cols;
    QHash<QString, int> m_byAttribute;  // attribute name -> table column
    QStringList m_attributeOf;          // table column -> attribute name
    ExchangeTable m_table;
};

void Reader::readColumnAttributes(XmlColumn& c, const QXmlStreamAttributes& attrs)
{
    // Called for the AttributeType and again for its s:datatype child, so either element may carry
    // the type and size attributes, and a later value overwrites an earlier one.
    for (const QXmlStreamAttribute& a : attrs) {
        const QStringView ns = a.namespaceUri();
        const QStringView n = a.name();
        if (sameNamespace(ns, kNsDataTypes)) {
            if (n == u"type") {
                c.dtType = a.value().toString();
                c.hasType = true;
            } else if (n == u"maxLength") {
                c.maxLength = a.value().toInt();
            }
        } else if (sameNamespace(ns, kNsRowset)) {
            if (n == u"name")
                c.name = a.value().toString();
            else if (n == u"number")
                c.number = a.value().toInt();
            else if (n == u"maybenull")
                c.nullable = a.value().compare(u"false", Qt::CaseInsensitive) != 0;
            else if (n == u"long")
                c.longText = a.value().compare(u"true", Qt::CaseInsensitive) == 0;
        }
    }
}

bool Reader::makeTable()
{
    if (m_cols.isEmpty())
        return fail(QStringLiteral("o esquema não descreve nenhuma coluna"));
    // Columns are reordered by rs:number only when every one of them has a positive number;
    // otherwise, and between equal numbers, schema order stands.
    const bool numbered = std::all_of(m_cols.begin(), m_cols.end(), [](const XmlColumn& c) { return c.number > 0; });
    if (numbered)
        std::stable_sort(m_cols.begin(), m_cols.end(),
                         [](const XmlColumn& a, const XmlColumn& b) { return a.number < b.number; });
    for (const XmlColumn& x : m_cols) {
        Column c;
        c.name = x.name.isEmpty() ? x.attribute : x.name;
        c.type = x.hasType ? typeOf(x.dtType) : ColumnType::Text;
        // For example, a string with maxLength 20 gets size 20, while one with maxLength 536870910
        // or with rs:long="true" gets 0, a memo.
        c.size = c.type == ColumnType::Text && !x.longText && x.maxLength > 0 && x.maxLength < kLongText ? x.maxLength : 0;
        c.nullable = x.nullable;
        const Status added = m_table.addColumn(c);
        if (!added)
            return fail(added.message());
        // addColumn compares display names without regard to case; attribute names must also be
        // unique exactly, because rows are matched on them.
        if (m_byAttribute.contains(x.attribute))
            return fail(QStringLiteral("atributo %1 declarado duas vezes").arg(x.attribute));
        m_byAttribute.insert(x.attribute, m_table.columnCount() - 1);
        m_attributeOf.append(x.attribute);
    }
    return true;
}

// Applies the attributes of the current z:row to row (absent ones are left).
bool Reader::readRow(QList<QVariant>& row)
{
    const QXmlStreamAttributes attrs = m_xml.attributes();
    int next = 0;  // rows list their values in column order: look there first
    for (const QXmlStreamAttribute& a : attrs) {
        // An attribute in a namespace carries no column value and is skipped.
        if (!a.namespaceUri().isEmpty())
            continue;
        const QStringView name = a.name();
        int col = -1;
        // The scan starts after the last column matched, so a row in column order finds each
        // attribute at once; a miss falls back to the hash.
        for (int k = next; k < m_attributeOf.size(); ++k) {
            if (m_attributeOf[k] == name) {
                col = k;
                break;
            }
        }
        if (col < 0) {
            const auto it = m_byAttribute.constFind(name.toString());
            // An attribute that the schema does not declare is ignored here, whereas FastRows
            // declines on it.
            if (it == m_byAttribute.constEnd())
                continue;  // not declared in the schema: ignored
            col = *it;
        }
        next = col + 1;
        const Column& c = m_table.columns()[col];
        std::optional<QVariant> v = parseValue(c.type, a.value());
        if (!v)
            return fail(QStringLiteral("valor \"%1\" da coluna %2 não é %3 (linha %4 do arquivo)")
                            .arg(a.value().left(40).toString(), c.name, columnTypeName(c.type))
                            .arg(m_xml.lineNumber()));
        // A later attribute for the same column overwrites the earlier one. A column with no
        // attribute in the row keeps what row already held: null for a fresh row, or the original
        // value inside an update.
        row[col] = std::move(*v);
    }
    return true;
}

// ---------------------------------------------------------------- fast rows
//
// The rows of rs:data read straight from the bytes, for files laid out as this
// program and the installed base write them: z:row elements (attributes in any
// order) separated by blanks, values with the five XML entities and numeric
// character references, converted to their column's form on the spot. Anything
// else (comments, CDATA, pending changes, other elements, text, attributes the
// schema does not declare or with a prefix, raw tabs or line breaks in a value,
// a value its column cannot take) declines, and the file is read again by the
// general reader, which then gives its own result or message. Every read is
// bounded by the end of the bytes.

std::atomic<bool> crossCheck{false};
// When crossCheck is on, every fast read is repeated by the general reader, and these counters
// tally agreeing and differing results across all threads.
std::atomic<int> crossCheckAgreements{0};
std::atomic<int> crossCheckDifferences{0};

bool isBlank(char c)
{
    // The four blank characters XML allows between markup.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isAsciiNameStart(char c)
{
    // ASCII only: a name with other characters is left to the general reader.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool isAsciiNameChar(char c)
{
    return isAsciiNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// A character XML 1.0 admits.
bool isXmlChar(char32_t u)
{
    // Excludes the C0 controls other than tab, LF and CR, the surrogate range, and U+FFFE and
    // U+FFFF.
    return u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u <= 0xD7FF) || (u >= 0xE000 && u <= 0xFFFD)
        || (u >= 0x10000 && u <= 0x10FFFF);
}

bool qualifiedNameIsAscii(const QByteArray& n)
{
    // Requires an ASCII letter or '_' first and ASCII name characters after it; a colon is not
    // among them, so a prefixed name fails.
    if (n.isEmpty() || !isAsciiNameStart(n[0]))
        return false;
    return std::all_of(n.begin(), n.end(), [](char c) { return isAsciiNameChar(c); });
}

// Parses the content of rs:data straight from the bytes, starting just after the rs:data start
// tag, and appends rows to the Reader's table. Any false return makes the Reader give up the
// attempt.
class FastRows {
public:
    explicit FastRows(Reader& r) : m_r(r), m_p(r.m_bytes.constData()), m_end(r.m_bytes.constData() + r.m_bytes.size())
    {
    }
    bool run();

private:
    bool setUp();
    bool readRow();
    bool readValue(QList<QVariant>& row, int col);
    bool convert(QList<QVariant>& row, int col, const char* b, const char* e, bool plain);
    bool general(QList<QVariant>& row, int col);
    bool decode(const char* b, const char* e);
    void skipBlanks()
    {
        while (m_p < m_end && isBlank(*m_p))
            ++m_p;
    }
    bool take(const QByteArray& s)
    {
        if (m_end - m_p < s.size() || std::memcmp(m_p, s.constData(), size_t(s.size())) != 0)
            return false;
        m_p += s.size();
        return true;
    }
    // "</name" blanks ">"
    bool endTag(const QByteArray& name)
    {
        if (!take("</") || !take(name))
            return false;
        skipBlanks();
        if (m_p >= m_end || *m_p != '>')
            return false;
        ++m_p;
        return true;
    }

    Reader& m_r;
    const char* m_p;
    const char* m_end;
    QList<QByteArray> m_names;  // column -> attribute name in UTF-8 (empty: not readable here)
    QByteArray m_rowTag;        // "z:row" as the first row wrote it
    QByteArray m_dataName;      // "rs:data"
    QByteArray m_rootName;
    QHash<QByteArray, bool> m_rowPrefixes;  // a prefix met -> its elements named "row" are rows
    // Storing the row number instead of a flag means nothing has to be cleared between rows.
    QList<qsizetype> m_seenIn;              // column -> the row that last gave it (duplicate attributes)
    qsizetype m_rowNumber = 0;
    // Reused for every decoded value, so its buffer is allocated once.
    QString m_text;  // a decoded value
};

bool FastRows::setUp()
{
    const QList<QString>& attr = m_r.m_attributeOf;
    for (const QString& a : attr) {
        const QByteArray u = a.toUtf8();
        // A column whose attribute name is not pure ASCII gets an empty entry, so no raw attribute
        // can ever match it and any row that gives it declines.
        m_names.append(qualifiedNameIsAscii(u) ? u : QByteArray());
    }
    m_seenIn = QList<qsizetype>(attr.size(), -1);
    // Called while m_xml stands on the rs:data start tag, so this is the qualified name as
    // written, such as "rs:data".
    m_dataName = m_r.m_xml.qualifiedName().toUtf8();
    m_rootName = m_r.m_rootName.toUtf8();
    // The byte offset just after that start tag, where parsing continues.
    const qsizetype at = m_r.byteOffsetAfterToken();
    if (at < 0)
        return false;
    m_p += at;
    return true;
}

bool FastRows::run()
{
    if (!setUp())
        return false;
    for (;;) {
        skipBlanks();
        // Only blanks may sit between rows; anything else, or the bytes running out, declines.
        if (m_p >= m_end || *m_p != '<')
            return false;  // text, or the end of the bytes inside rs:data
        // A '</' ends the row list, and it must then be the rs:data end tag.
        if (m_end - m_p >= 2 && m_p[1] == '/')
            break;
        ++m_p;
        if (!readRow())
            return false;
    }
    // </rs:data> and the root's end tag, nothing after them but blanks.
    if (!endTag(m_dataName))
        return false;
    skipBlanks();
    if (!endTag(m_rootName))
        return false;
    skipBlanks();
    // Any trailing bytes other than blanks, such as a comment or a processing instruction,
    // decline.
    return m_p == m_end;
}

// At the element's name, after "<".
bool FastRows::readRow()
{
    const char* name = m_p;
    while (m_p < m_end && !isBlank(*m_p) && *m_p != '/' && *m_p != '>')
        ++m_p;
    const qsizetype len = m_p - name;
    // The tag of the previous row is remembered, so the namespace lookup runs only when a row is
    // spelled differently.
    if (m_rowTag.isEmpty() || len != m_rowTag.size() || std::memcmp(name, m_rowTag.constData(), size_t(len)) != 0) {
        // A new tag: a row when its name is "row" in a namespace that is not the schema's or the rowset's.
        const QByteArray tag(name, len);
        const qsizetype colon = tag.indexOf(':');
        const QByteArray prefix = colon < 0 ? QByteArray() : tag.left(colon);
        const QByteArray local = colon < 0 ? tag : tag.mid(colon + 1);
        if (local != "row" || (colon >= 0 && !qualifiedNameIsAscii(prefix)))
            return false;
        // Mirrors the general reader's test for a row: local name "row" in any namespace except
        // the schema and rowset ones. The prefix is resolved through the root's declarations only,
        // since fastEligible refused any declarations on rs:data.
        const auto ns = m_r.m_rootNamespaces.constFind(QString::fromLatin1(prefix));
        if (ns == m_r.m_rootNamespaces.constEnd()) {
            if (!prefix.isEmpty())
                return false;  // an unbound prefix: the general reader's error
        } else if (sameNamespace(*ns, kNsSchema) || sameNamespace(*ns, kNsRowset)) {
            return false;
        }
        m_rowTag = tag;
    }
    // The same cell limit as Reader::addRow, but going over it declines, so that the general
    // reader gives the message.
    if (qint64(m_r.m_table.rowCount() + 1) * std::max(1, m_r.m_table.columnCount()) > kMaxCells)
        return false;
    ++m_rowNumber;
    // Every cell starts null, and cells with no attribute stay null.
    QList<QVariant> row(m_r.m_table.columnCount());
    int next = 0;  // attributes come in column order: look there first
    for (;;) {
        // Whether a blank came before this point is noted before skipping, because each attribute
        // must be separated from the one before it: <z:row a="1"b="2"/> declines.
        const bool blank = m_p < m_end && isBlank(*m_p);
        skipBlanks();
        if (m_p >= m_end)
            return false;
        if (*m_p == '/') {
            if (m_end - m_p < 2 || m_p[1] != '>')
                return false;
            m_p += 2;
            break;
        }
        // Only blanks may sit between '>' and the end tag, which must repeat the row tag exactly.
        if (*m_p == '>') {  // <z:row ...></z:row>
            ++m_p;
            skipBlanks();
            if (!endTag(m_rowTag))
                return false;
            break;
        }
        if (!blank)
            return false;  // attributes are separated by blanks
        const char* a = m_p;
        while (m_p < m_end && !isBlank(*m_p) && *m_p != '=' && *m_p != '/' && *m_p != '>')
            ++m_p;
        const qsizetype alen = m_p - a;
        int col = -1;
        const auto is = [&](int k) {
            const QByteArray& n = m_names[k];
            return !n.isEmpty() && n.size() == alen && std::memcmp(n.constData(), a, size_t(alen)) == 0;
        };
        // The search runs from the column after the previous match to the end, then wraps to the
        // start, so rows in schema order match on the first try.
        for (int k = next; k < m_names.size() && col < 0; ++k)
            if (is(k))
                col = k;
        for (int k = 0; k < next && col < 0; ++k)
            if (is(k))
                col = k;
        // A duplicate attribute is an XML error, so the row declines and the general reader
        // reports it.
        if (col < 0 || m_seenIn[col] == m_rowNumber)
            return false;  // undeclared (or prefixed) attribute, or one given twice
        m_seenIn[col] = m_rowNumber;
        next = col + 1;
        skipBlanks();
        if (m_p >= m_end || *m_p != '=')
            return false;
        ++m_p;
        skipBlanks();
        if (!readValue(row, col))
            return false;
    }
    m_r.m_table.appendNormalizedRow(std::move(row));
    return true;
}

// At the opening quote of a value.
bool FastRows::readValue(QList<QVariant>& row, int col)
{
    // Either quote may open the value, and the same one must close it.
    if (m_p >= m_end || (*m_p != '"' && *m_p != '\''))
        return false;
    const char q = *m_p++;
    const char* b = m_p;
    bool plain = true;  // ASCII, no reference
    while (m_p < m_end && *m_p != q) {
        const unsigned char c = uchar(*m_p);
        // Tabs and line breaks are refused rather than copied, since an XML parser turns them into
        // spaces in attribute values; the writer emits them as character references.
        if (c < 0x20 || c == '<')
            return false;  // raw tab or line break (normalised to a blank), control character, markup
        // plain means every byte is printable ASCII and there is no reference, so the bytes are
        // the value as they stand.
        if (c == '&' || c >= 0x80)
            plain = false;
        ++m_p;
    }
    if (m_p >= m_end)
        return false;  // the bytes end inside the value
    const char* e = m_p++;
    return convert(row, col, b, e, plain);
}

// Decodes the value's bytes (UTF-8, entities, references) into m_text.
bool FastRows::decode(const char* b, const char* e)
{
    // Each step below writes at most as many units as the bytes it consumes: "&lt;" is 4 bytes for
    // 1 unit, and a 4-byte UTF-8 sequence or "&#x10000;" gives 2 units.
    m_text.resize(e - b);  // UTF-16 never needs more units than UTF-8 has bytes
    char16_t* out = reinterpret_cast<char16_t*>(m_text.data());
    char16_t* const start = out;
    const auto put = [&](char32_t u) {
        if (u >= 0x10000) {
            *out++ = QChar::highSurrogate(u);
            *out++ = QChar::lowSurrogate(u);
        } else {
            *out++ = char16_t(u);
        }
    };
    const char* p = b;
    while (p < e) {
        const unsigned char c = uchar(*p);
        if (c < 0x80 && c != '&') {
            *out++ = c;
            ++p;
            continue;
        }
        if (c == '&') {
            // The ';' is looked for within 12 bytes, so a longer reference, such as one with many
            // leading zeros, declines.
            const char* semi = static_cast<const char*>(std::memchr(p, ';', size_t(std::min<qsizetype>(e - p, 12))));
            if (!semi)
                return false;
            const QByteArrayView ref(p + 1, semi - p - 1);
            if (ref == "lt")
                *out++ = u'<';
            else if (ref == "gt")
                *out++ = u'>';
            else if (ref == "amp")
                *out++ = u'&';
            else if (ref == "quot")
                *out++ = u'"';
            else if (ref == "apos")
                *out++ = u'\'';
            else if (ref.size() >= 2 && ref[0] == '#') {
                // Only a lowercase 'x' marks a hexadecimal reference, as XML requires; "&#x;" with
                // no digits declines.
                const bool hex = ref[1] == 'x';
                const qsizetype from = hex ? 2 : 1;
                if (from >= ref.size())
                    return false;
                char32_t u = 0;
                for (qsizetype i = from; i < ref.size(); ++i) {
                    const char d = ref[i];
                    int v;
                    if (d >= '0' && d <= '9')
                        v = d - '0';
                    else if (hex && d >= 'a' && d <= 'f')
                        v = d - 'a' + 10;
                    else if (hex && d >= 'A' && d <= 'F')
                        v = d - 'A' + 10;
                    else
                        return false;
                    u = u * (hex ? 16 : 10) + char32_t(v);
                    // Checked after each digit, so the running value cannot overflow char32_t.
                    if (u > 0x10FFFF)
                        return false;
                }
                // Refuses references to characters XML forbids, such as "&#0;" or a lone
                // surrogate.
                if (!isXmlChar(u))
                    return false;
                put(u);
            } else {
                return false;  // an entity the predefined five do not cover
            }
            p = semi + 1;
            continue;
        }
        // UTF-8, strictly: no overlong form, no surrogate, nothing beyond U+10FFFF.
        int n;
        char32_t u;
        if ((c & 0xE0) == 0xC0) {
            n = 1;
            u = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2;
            u = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3;
            u = c & 0x07;
        } else {
            // A continuation byte, or a byte of 0xF8 or above, cannot start a sequence.
            return false;
        }
        // The lead byte and its n continuation bytes must all lie before e.
        if (e - p <= n)
            return false;
        for (int i = 1; i <= n; ++i) {
            const unsigned char d = uchar(p[i]);
            if ((d & 0xC0) != 0x80)
                return false;
            u = (u << 6) | (d & 0x3F);
        }
        static constexpr char32_t least[] = {0, 0x80, 0x800, 0x10000};
        // least[n] refuses overlong forms: C0 80 decodes to 0, which is below 0x80, and declines.
        // isXmlChar refuses surrogates and anything past U+10FFFF.
        if (u < least[n] || !isXmlChar(u))
            return false;
        put(u);
        p += n + 1;
    }
    m_text.truncate(out - start);
    return true;
}

// The general conversion of the decoded text; declines when it refuses.
bool FastRows::general(QList<QVariant>& row, int col)
{
    // Used when no fast shape applies. parseValue is the same function the general reader uses, so
    // the two paths agree.
    std::optional<QVariant> v = parseValue(m_r.m_table.columns()[col].type, m_text);
    if (!v)
        return false;
    row[col] = std::move(*v);
    return true;
}

bool FastRows::convert(QList<QVariant>& row, int col, const char* b, const char* e, bool plain)
{
    const ColumnType type = m_r.m_table.columns()[col].type;
    const qsizetype n = e - b;
    if (type == ColumnType::Text) {
        if (plain) {
            // ASCII bytes are Latin-1 with the same code points, so no UTF-8 decoding is needed.
            row[col] = QVariant(QString::fromLatin1(b, n));
            return true;
        }
        if (!decode(b, e))
            return false;
        // Copied out of m_text, whose buffer is reused for the next value.
        row[col] = QVariant(QString(m_text));
        return true;
    }
    if (plain) {
        switch (type) {
        case ColumnType::Integer: {
            // -?[0-9]{1,18}: within 64 bits whatever the digits
            const char* p = b + (n > 0 && *b == '-' ? 1 : 0);
            // At most eighteen digits stay below 10^18, so v cannot overflow: "-42" gives -42,
            // while a '+' sign or 19 digits go to the general path.
            if (e - p >= 1 && e - p <= 18 && std::all_of(p, e, [](char c) { return c >= '0' && c <= '9'; })) {
                qlonglong v = 0;
                for (const char* d = p; d < e; ++d)
                    v = v * 10 + (*d - '0');
                row[col] = QVariant(p != b ? -v : v);
                return true;
            }
            break;
        }
        case ColumnType::Double: {
            // -?[0-9]+(.[0-9]+)?([eE][+-]?[0-9]+)?, as the writer gives it
            const char* p = b + (n > 0 && *b == '-' ? 1 : 0);
            const auto digitsFrom = [&](const char* q) {
                const char* s = q;
                while (q < e && *q >= '0' && *q <= '9')
                    ++q;
                return q == s ? nullptr : q;
            };
            // A value longer than 32 bytes skips the shape test and goes to the general path.
            const char* q = n <= 32 ? digitsFrom(p) : nullptr;
            if (q && q < e && *q == '.')
                q = digitsFrom(q + 1);
            if (q && q < e && (*q == 'e' || *q == 'E')) {
                ++q;
                if (q < e && (*q == '+' || *q == '-'))
                    ++q;
                q = digitsFrom(q);
            }
            // For example, "-1.5e3" fits the shape and from_chars gives -1500.
            if (q == e) {
                double v = 0;
                const std::from_chars_result r = std::from_chars(b, e, v);
                // Zero, tiny and huge values are left to the general conversion (its underflow and overflow rules).
                if (r.ec == std::errc() && r.ptr == e && std::isfinite(v)
                    && std::fabs(v) >= std::numeric_limits<double>::min()) {
                    row[col] = QVariant(v);
                    return true;
                }
            }
            break;
        }
        case ColumnType::Bool:
            // Only the writer's "0" and "1" are handled here; "true" or "-1" go on to parseValue.
            if (n == 1 && (*b == '0' || *b == '1')) {
                row[col] = QVariant(*b == '1');
                return true;
            }
            break;
        case ColumnType::DateTime: {
            // yyyy-mm-ddThh:mm:ss
            static constexpr char shape[] = "dddd-dd-ddTdd:dd:dd";
            // Only the writer's exact form without milliseconds is handled here; a fraction or a
            // zone reaches parseWallClock through the general path.
            bool fits = n == 19;
            for (qsizetype i = 0; fits && i < 19; ++i)
                fits = shape[i] == 'd' ? (b[i] >= '0' && b[i] <= '9') : b[i] == shape[i];
            if (fits) {
                const auto num = [&](int at, int len) {
                    int v = 0;
                    for (int i = 0; i < len; ++i)
                        v = v * 10 + (b[at + i] - '0');
                    return v;
                };
                const QDate d(num(0, 4), num(5, 2), num(8, 2));
                const QTime t(num(11, 2), num(14, 2), num(17, 2));
                // An impossible date such as month 13 is not refused here but passed on;
                // parseWallClock then refuses it and the row declines.
                if (d.isValid() && t.isValid()) {
                    row[col] = QVariant(wallClock(d, t));
                    return true;
                }
            }
            break;
        }
        case ColumnType::Text: break;
        }
    }
    // Every case that breaks out, and every value that is not plain, ends here: decode, then
    // parseValue.
    if (!decode(b, e))
        return false;
    return general(row, col);
}

bool Reader::fastEligible(int depth) const
{
    // Fast reading needs rs:data as a direct child of the root, no DTD (which could declare
    // entities the fast decoder lacks), no namespace declarations on rs:data itself, and a root
    // name already recorded.
    if (depth != 2 || m_sawDtd || !m_xml.namespaceDeclarations().isEmpty() || m_rootName.isEmpty())
        return false;
    // FastRows decodes only UTF-8, so any other declared encoding falls back, as does UTF-16 or
    // UTF-32 detected below.
    const QStringView enc = m_xml.documentEncoding();
    if (!enc.isEmpty() && enc.compare(u"UTF-8", Qt::CaseInsensitive) != 0)
        return false;
    // UTF-16 or UTF-32 by their byte-order marks or their zero bytes.
    if (m_bytes.size() < 4 || uchar(m_bytes[0]) == 0xFE || uchar(m_bytes[0]) == 0xFF || m_bytes[0] == 0
        || m_bytes[1] == 0)
        return false;
    return true;
}

// Where the bytes of the token just read end, from the reader's count of
// UTF-16 units; -1 unless they end with the rs:data start tag.
qsizetype Reader::byteOffsetAfterToken() const
{
    // characterOffset counts the UTF-16 units read so far, and walking the UTF-8 bytes turns it
    // into a byte offset: a 1- to 3-byte sequence is one unit, a 4-byte one is two. After
    // "<x>é<rs:data>" the count is 13 units, which is 14 bytes.
    qint64 units = m_xml.characterOffset();
    const char* b = m_bytes.constData();
    const qsizetype n = m_bytes.size();
    qsizetype i = 0;
    if (n >= 3 && std::memcmp(b, "\xEF\xBB\xBF", 3) == 0)
        i = 3;  // the byte-order mark is not counted
    while (units > 0 && i < n) {
        const unsigned char c = uchar(b[i]);
        const int len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        if (len == 0)
            return -1;
        i += len;
        units -= len == 4 ? 2 : 1;
    }
    // The count must land exactly on a '>'; otherwise the mapping is off and the fast path is not
    // used.
    if (units != 0 || i > n || i < 2 || b[i - 1] != '>')
        return -1;
    // The last '<' before that '>' must open this very tag, which is checked by comparing the
    // qualified name that follows it.
    const qsizetype lt = m_bytes.lastIndexOf('<', i - 1);
    const QByteArray tag = m_xml.qualifiedName().toUtf8();
    if (lt < 0 || n - lt - 1 < tag.size() || std::memcmp(b + lt + 1, tag.constData(), size_t(tag.size())) != 0)
        return -1;
    const char after = b[lt + 1 + tag.size()];
    if (!isBlank(after) && after != '>')
        return -1;  // also "<rs:data/>": the general reader has it
    return i;
}

Result<ExchangeTable> Reader::run()
{
    // These flags track where the current token stands: in s:Schema, in the ElementType named row,
    // or in rs:data; schemaDone records that the columns exist.
    bool rootSeen = false, inSchema = false, inRowType = false, inData = false, schemaDone = false;
    int attributeDepth = 0;  // inside an AttributeType of the row
    int depth = 0;           // of the element being read (the root is 1)
    Mode mode = Mode::Plain;
    // Holds the rs:original row until the change row that follows is read on top of it.
    std::optional<QList<QVariant>> original;  // the rs:original row of a pending update
    bool ok = true;
    while (ok && !m_xml.atEnd()) {
        const QXmlStreamReader::TokenType t = m_xml.readNext();
        if (t == QXmlStreamReader::DTD)
            m_sawDtd = true;
        if (t == QXmlStreamReader::StartElement) {
            ++depth;
            const QStringView ns = m_xml.namespaceUri();
            const QStringView n = m_xml.name();
            if (!rootSeen) {
                rootSeen = true;
                if (m_fast) {
                    // The root name and namespaces are recorded only for FastRows, which resolves
                    // the row prefix from them.
                    m_rootName = m_xml.qualifiedName().toString();
                    for (const QXmlStreamNamespaceDeclaration& d : m_xml.namespaceDeclarations())
                        m_rootNamespaces.insert(d.prefix().toString(), d.namespaceUri().toString());
                }
                continue;
            }
            if (inData && n == u"row" && !sameNamespace(ns, kNsSchema) && !sameNamespace(ns, kNsRowset)) {
                // Rows inside rs:delete are read past and never added.
                if (mode == Mode::Delete)
                    continue;
                QList<QVariant> row(m_table.columnCount());
                // In an rs:update, the change row starts from the original's values, and its
                // attributes overwrite them.
                if (mode == Mode::Update && original)
                    row = *original;
                if (!(ok = readRow(row)))
                    break;
                // A row inside rs:original is held, not added. A later change row consumes it, or
                // else the end of rs:update adds it unchanged.
                if (mode == Mode::UpdateOriginal) {
                    original = std::move(row);
                } else {
                    if (mode == Mode::Update)
                        original.reset();
                    ok = addRow(std::move(row));
                }
            } else if (sameNamespace(ns, kNsSchema)) {
                if (n == u"Schema") {
                    inSchema = true;
                } else if (n == u"ElementType" && inSchema) {
                    // Only the ElementType named "row" describes columns; AttributeTypes anywhere
                    // else are ignored.
                    inRowType = m_xml.attributes().value(QStringLiteral("name")) == u"row";
                } else if (n == u"AttributeType" && inRowType) {
                    XmlColumn c;
                    c.attribute = m_xml.attributes().value(QStringLiteral("name")).toString();
                    if (c.attribute.isEmpty())
                        ok = fail(QStringLiteral("coluna sem nome no esquema"));
                    readColumnAttributes(c, m_xml.attributes());
                    m_cols.append(c);
                    // attributeDepth lets the s:datatype child add its attributes to this column.
                    attributeDepth = 1;
                } else if (n == u"datatype" && attributeDepth > 0) {
                    readColumnAttributes(m_cols.last(), m_xml.attributes());
                }
            } else if (sameNamespace(ns, kNsRowset)) {
                if (n == u"data") {
                    // Rows cannot be read before the end of s:Schema has built the columns.
                    if (!schemaDone) {
                        ok = fail(QStringLiteral("dados antes do esquema"));
                    } else {
                        inData = true;
                        // The fast path is tried only for a plain rs:data, and once it runs, its
                        // outcome ends this Reader either way.
                        if (m_fast && mode == Mode::Plain && fastEligible(depth)) {
                            if (FastRows(*this).run()) {
                                m_tookFast = true;
                                return std::move(m_table);
                            }
                            m_declined = true;  // read again by the general reader alone
                            // readRowsetXml checks declined() first and then reads the file again,
                            // so this status never reaches its caller.
                            return Status::error(QStringLiteral("-"));
                        }
                    }
                } else if (inData && n == u"insert") {
                    mode = Mode::Insert;
                } else if (inData && n == u"update") {
                    mode = Mode::Update;
                    original.reset();
                } else if (inData && n == u"original" && mode == Mode::Update) {
                    mode = Mode::UpdateOriginal;
                } else if (inData && n == u"delete") {
                    mode = Mode::Delete;
                }
            }
        } else if (t == QXmlStreamReader::EndElement) {
            --depth;
            const QStringView ns = m_xml.namespaceUri();
            const QStringView n = m_xml.name();
            // Row end tags carry no state.
            if (n == u"row") {
                continue;
            } else if (sameNamespace(ns, kNsSchema)) {
                if (n == u"AttributeType")
                    attributeDepth = 0;
                else if (n == u"ElementType")
                    inRowType = false;
                else if (n == u"Schema" && inSchema) {
                    inSchema = false;
                    schemaDone = true;
                    // The table's columns are built once, at the end of the schema.
                    ok = makeTable();
                }
            } else if (sameNamespace(ns, kNsRowset)) {
                if (n == u"data") {
                    inData = false;
                } else if (n == u"original" && mode == Mode::UpdateOriginal) {
                    mode = Mode::Update;
                } else if (n == u"update" || n == u"insert" || n == u"delete") {
                    if (n == u"update" && original)  // an original without its change: kept as it was
                        ok = addRow(std::move(*original));
                    original.reset();
                    mode = Mode::Plain;
                }
            }
        }
    }
    // Parse errors are checked after the loop, so an XML error that ends the loop is still
    // reported, with its line.
    if (ok && m_xml.hasError())
        ok = fail(QStringLiteral("XML malformado na linha %1: %2").arg(m_xml.lineNumber()).arg(m_xml.errorString()));
    if (ok && !schemaDone)
        ok = fail(QStringLiteral("esquema do conjunto de registros (s:Schema) ausente"));
    // Every failure gets the same prefix naming the XML form, followed by the first reason
    // recorded.
    if (!ok)
        return Status::error(QStringLiteral("Arquivo de intercâmbio danificado (formato XML): %1.").arg(m_error));
    return std::move(m_table);
}

// ---------------------------------------------------------------- writer

bool isNameStart(QChar c)
{
    // QChar::isLetter accepts any Unicode letter, so accented column names stay as attribute
    // names.
    return c.isLetter() || c == u'_';
}

bool isXmlName(const QString& s)
{
    // Names that begin with "xml", in any case, are reserved by XML and get an alias instead.
    if (s.isEmpty() || !isNameStart(s[0]) || s.startsWith(QLatin1String("xml"), Qt::CaseInsensitive))
        return false;
    return std::all_of(s.begin(), s.end(), [](QChar c) {
        return c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.';
    });
}

// The writer builds UTF-8 bytes directly (no UTF-16 text of the whole file),
// through a pointer into a buffer that has room for what is written.

char* putUtf8(char* p, char32_t u)
{
    // Encodes one code point as UTF-8 in 1 to 4 bytes; the caller must have room for them.
    if (u < 0x80) {
        *p++ = char(u);
    } else if (u < 0x800) {
        *p++ = char(0xC0 | (u >> 6));
        *p++ = char(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        *p++ = char(0xE0 | (u >> 12));
        *p++ = char(0x80 | ((u >> 6) & 0x3F));
        *p++ = char(0x80 | (u & 0x3F));
    } else {
        *p++ = char(0xF0 | (u >> 18));
        *p++ = char(0x80 | ((u >> 12) & 0x3F));
        *p++ = char(0x80 | ((u >> 6) & 0x3F));
        *p++ = char(0x80 | (u & 0x3F));
    }
    return p;
}

template <size_t N>
char* put(char* p, const char (&s)[N])
{
    // N - 1 leaves out the literal's terminating zero.
    std::memcpy(p, s, N - 1);
    return p + N - 1;
}

// The most bytes an escaped UTF-16 unit takes ("&quot;", "&apos;").
constexpr qsizetype kEscapedUnit = 6;

// Writes s escaped for an attribute value between double quotes (room for
// kEscapedUnit bytes per unit); nullptr at a character XML 1.0 cannot carry
// (bad set to its code).
char* putEscaped(char* p, QStringView s, uint& bad)
{
    const qsizetype n = s.size();
    const QChar* c = s.data();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = c[i].unicode();
        // Printable ASCII other than the five markup characters is copied as one byte.
        if (u >= 0x20 && u < 0x80 && u != u'&' && u != u'<' && u != u'>' && u != u'"' && u != u'\'') {
            *p++ = char(u);
            continue;
        }
        switch (u) {
        case u'&': p = put(p, "&amp;"); continue;
        case u'<': p = put(p, "&lt;"); continue;
        case u'>': p = put(p, "&gt;"); continue;
        case u'"': p = put(p, "&quot;"); continue;
        case u'\'': p = put(p, "&apos;"); continue;
        // Tab, LF and CR become references, so a reader's attribute normalisation does not turn
        // them into spaces.
        case u'\t': p = put(p, "&#9;"); continue;
        case u'\n': p = put(p, "&#10;"); continue;
        case u'\r': p = put(p, "&#13;"); continue;
        default: break;
        }
        // Other control characters, U+FFFE, U+FFFF and a low surrogate without a high one before
        // it cannot be written.
        if (u < 0x20 || u == 0xFFFE || u == 0xFFFF || QChar::isLowSurrogate(u)) {
            bad = u;
            return nullptr;
        }
        if (QChar::isHighSurrogate(u)) {
            if (i + 1 >= n || !c[i + 1].isLowSurrogate()) {
                bad = u;
                return nullptr;
            }
            // A surrogate pair becomes one 4-byte sequence, which fits in the 12 bytes reserved
            // for its two units.
            p = putUtf8(p, QChar::surrogateToUcs4(u, c[++i].unicode()));
            continue;
        }
        p = putUtf8(p, u);
    }
    return p;
}

char* putDigits(char* p, int v, int width)
{
    // Fills from the right and pads with zeros: year 5 with width 4 gives "0005". v must fit the
    // width.
    for (int i = width - 1; i >= 0; --i) {
        p[i] = char('0' + v % 10);
        v /= 10;
    }
    return p + width;
}

// "yyyy-mm-ddThh:mm:ss[.zzz]": at most 23 bytes.
constexpr qsizetype kDateTimeBytes = 23;

char* putDateTime(char* p, const QDate& d, const QTime& t)
{
    p = putDigits(p, d.year(), 4);
    *p++ = '-';
    p = putDigits(p, d.month(), 2);
    *p++ = '-';
    p = putDigits(p, d.day(), 2);
    *p++ = 'T';
    p = putDigits(p, t.hour(), 2);
    *p++ = ':';
    p = putDigits(p, t.minute(), 2);
    *p++ = ':';
    p = putDigits(p, t.second(), 2);
    // Milliseconds are written only when they are not zero; ".zzz" brings the length to the
    // 23-byte maximum.
    if (t.msec() != 0) {
        *p++ = '.';
        p = putDigits(p, t.msec(), 3);
    }
    return p;
}

// Integers and the shortest text that reads back to the same double: at most 24 bytes.
constexpr qsizetype kNumberBytes = 32;

char* putDouble(char* p, double v)
{
    if (std::isnan(v))
        return put(p, "NaN");
    if (std::isinf(v))
        return v > 0 ? put(p, "INF") : put(p, "-INF");
    // std::to_chars with no format gives the shortest text that reads back to v.
    return std::to_chars(p, p + kNumberBytes, v).ptr;
}

// Rows are written in blocks of this size (a longer text gets a block of its own size).
constexpr qsizetype kBlockBytes = qsizetype(1) << 20;

}  // namespace

bool looksLikeXml(const QByteArray& bytes)
{
    // A UTF-8 byte-order mark and leading blanks are skipped, and the first other byte must be
    // '<'; UTF-16 text is not recognised here.
    qsizetype i = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    return i < bytes.size() && bytes[i] == '<';
}

Result<ExchangeTable> readRowsetXml(const QByteArray& bytes, bool* tookFastPath)
{
    // Reset first, so the flag is false on every path that does not reach the fast path.
    if (tookFastPath)
        *tookFastPath = false;
    {
        Reader fast(bytes, true);
        Result<ExchangeTable> t = fast.run();
        // A Reader that did not decline gives its own result, whether success or an error from the
        // general token loop; only a declined one is read again below.
        if (!fast.declined()) {
            if (fast.tookFastPath() && crossCheck.load(std::memory_order_relaxed)) {
                Result<ExchangeTable> general = Reader(bytes, false).run();
                // With cross-checking on, a fast result is replaced by an error when the general
                // reader fails or gives a table that sameTable does not accept.
                if (!general || !sameTable(*t, *general)) {
                    crossCheckDifferences.fetch_add(1);
                    return Status::error(QStringLiteral("O leitor rápido de XML leu o arquivo de outro modo que o geral."));
                }
                crossCheckAgreements.fetch_add(1);
            }
            if (tookFastPath)
                *tookFastPath = fast.tookFastPath();
            return t;
        }
    }
    // A second, general-only pass over the same bytes.
    return Reader(bytes, false).run();
}

Result<ExchangeTable> readRowsetXmlGeneral(const QByteArray& bytes)
{
    return Reader(bytes, false).run();
}

void setRowsetXmlCrossCheck(bool on)
{
    crossCheck.store(on);
}

CrossCheckCounts rowsetXmlCrossCheckCounts()
{
    return {crossCheckAgreements.load(), crossCheckDifferences.load()};
}

bool sameTable(const ExchangeTable& a, const ExchangeTable& b)
{
    // Stricter than ExchangeTable::sameAs. Values must have the same QVariant type, doubles the
    // same bits (0.0 and -0.0 differ, while any two NaNs agree), and date/times the same time
    // spec.
    if (a.columns() != b.columns() || a.rowCount() != b.rowCount())
        return false;
    for (int r = 0; r < a.rowCount(); ++r) {
        const QList<QVariant>& x = a.row(r);
        const QList<QVariant>& y = b.row(r);
        if (x.size() != y.size())
            return false;
        for (qsizetype c = 0; c < x.size(); ++c) {
            if (x[c].isValid() != y[c].isValid())
                return false;
            if (!x[c].isValid())
                continue;
            if (x[c].metaType() != y[c].metaType())
                return false;
            if (x[c].metaType().id() == QMetaType::Double) {
                const double u = x[c].toDouble();
                const double v = y[c].toDouble();
                if (!(std::isnan(u) && std::isnan(v)) && std::memcmp(&u, &v, sizeof u) != 0)
                    return false;
            } else if (x[c].metaType().id() == QMetaType::QDateTime) {
                const QDateTime u = x[c].toDateTime();
                const QDateTime v = y[c].toDateTime();
                if (u.date() != v.date() || u.time() != v.time() || u.timeSpec() != v.timeSpec())
                    return false;
            } else if (x[c] != y[c]) {
                return false;
            }
        }
    }
    return true;
}

// In-memory mode: the head is built only in finish, once m_wide knows which integer columns need
// 64 bits.
RowsetXmlWriter::RowsetXmlWriter(const QList<Column>& columns) : m_columns(columns), m_wide(columns.size(), false)
{
    start();
}

RowsetXmlWriter::RowsetXmlWriter(const QList<Column>& columns, QIODevice& out)
    : m_columns(columns), m_out(&out), m_wide(columns.size(), false)
{
    start();
    if (failed())
        return;
    // Streaming mode writes the head at once, so every integer column is declared 32-bit and
    // integer() must refuse wider values.
    const QByteArray h = head();
    if (m_out->write(h) != h.size()) {
        m_writeFailed = true;
        fail(m_out->errorString());
    }
}

void RowsetXmlWriter::start()
{
    // fail records the first reason, and the row methods test failed() before writing anything.
    if (m_columns.isEmpty()) {
        fail(QStringLiteral("Tabela sem colunas: nada a exportar."));
        return;
    }
    // Attribute names: the column's own name when XML allows it, else an alias.
    QStringList attr;
    for (const Column& c : m_columns)
        attr.append(isXmlName(c.name) ? c.name : QString());
    for (int i = 0; i < attr.size(); ++i) {
        if (!attr[i].isEmpty())
            continue;
        // An alias is c plus the 1-based column number, with '_' appended while it collides: a
        // second column named "Valor (kPa)" becomes "c2", or "c2_" if another column is named c2.
        QString alias = QStringLiteral("c%1").arg(i + 1);
        while (attr.contains(alias))
            alias += u'_';
        attr[i] = alias;
    }
    for (int i = 0; i < attr.size(); ++i) {
        m_attrName.append(attr[i].toUtf8());
        m_attrOpen.append(' ' + m_attrName.last() + "=\"");
        QByteArray real;
        // Only aliased columns keep their real name, escaped for rs:name; the others leave a null
        // QByteArray, so head writes no rs:name for them.
        if (attr[i] != m_columns[i].name) {
            const QString& name = m_columns[i].name;
            real = QByteArray(name.size() * kEscapedUnit, Qt::Uninitialized);
            uint bad = 0;
            const char* end = putEscaped(real.data(), name, bad);
            if (!end) {
                fail(QStringLiteral("O nome de uma coluna tem um caractere que o XML não admite."));
                return;
            }
            real.truncate(end - real.constData());
        }
        m_rsName.append(real);
    }
}

QByteArray RowsetXmlWriter::head() const
{
    QByteArray out;
    out.reserve(4096 + m_columns.size() * 200);
    // The four prefixes s, dt, rs and z are fixed, and the rows written later rely on z:row.
    out += QByteArray("<xml xmlns:s=\"") + kNsSchema + "\"\n     xmlns:dt=\"" + kNsDataTypes + "\"\n     xmlns:rs=\""
        + kNsRowset + "\"\n     xmlns:z=\"" + kNsRow + "\">\n";
    out += QByteArray("<s:Schema id=\"RowsetSchema\">\n<s:ElementType name=\"row\" content=\"eltOnly\">\n");
    for (int i = 0; i < m_columns.size(); ++i) {
        const Column& c = m_columns[i];
        out += QByteArray("<s:AttributeType name=\"") + m_attrName[i] + '"';
        if (!m_rsName[i].isNull())
            out += QByteArray(" rs:name=\"") + m_rsName[i] + '"';
        // rs:number is 1-based and gives the column order that the reader restores.
        out += QByteArray(" rs:number=\"") + QByteArray::number(i + 1) + '"';
        if (c.nullable)
            out += QByteArray(" rs:nullable=\"true\"");
        out += QByteArray(">\n<s:datatype");
        switch (c.type) {
        case ColumnType::Integer:
            // m_wide[i] is set when any value in the column went beyond 32 bits, which only the
            // in-memory mode can know before writing the head.
            out += m_wide[i] ? QByteArray(" dt:type=\"i8\" dt:maxLength=\"8\" rs:precision=\"19\"")
                             : QByteArray(" dt:type=\"int\" dt:maxLength=\"4\" rs:precision=\"10\"");
            out += QByteArray(" rs:fixedlength=\"true\"");
            break;
        case ColumnType::Double:
            out += QByteArray(" dt:type=\"float\" dt:maxLength=\"8\" rs:precision=\"15\" rs:fixedlength=\"true\"");
            break;
        case ColumnType::Text:
            // Text with no size is declared as a memo: maxLength kLongText plus rs:long, which the
            // reader maps back to size 0.
            if (c.size > 0)
                out += QByteArray(" dt:type=\"string\" dt:maxLength=\"") + QByteArray::number(c.size) + '"';
            else
                out += QByteArray(" dt:type=\"string\" dt:maxLength=\"") + QByteArray::number(kLongText)
                    + QByteArray("\" rs:long=\"true\"");
            break;
        case ColumnType::DateTime:
            out += QByteArray(" dt:type=\"dateTime\" dt:maxLength=\"16\" rs:scale=\"0\" rs:precision=\"19\""
                                 " rs:fixedlength=\"true\"");
            break;
        case ColumnType::Bool:
            out += QByteArray(" dt:type=\"boolean\" dt:maxLength=\"2\" rs:fixedlength=\"true\"");
            break;
        }
        // Non-nullable columns also carry rs:maybenull="false", the attribute the reader looks at.
        if (!c.nullable)
            out += QByteArray(" rs:maybenull=\"false\"");
        out += QByteArray("/>\n</s:AttributeType>\n");
    }
    out += QByteArray("<s:extends type=\"rs:rowbase\"/>\n</s:ElementType>\n</s:Schema>\n<rs:data>\n");
    return out;
}

void RowsetXmlWriter::fail(const QString& why)
{
    if (m_error.isEmpty())
        m_error = why;
}

bool RowsetXmlWriter::flush()
{
    // On a short write, m_used is kept and the error is recorded through fail.
    if (m_used > 0 && m_out->write(m_block.constData(), m_used) != m_used) {
        m_writeFailed = true;
        fail(m_out->errorString());
        return false;
    }
    m_used = 0;
    return true;
}

char* RowsetXmlWriter::room(qsizetype n)
{
    // A flush or a new block happens only when the n bytes requested do not fit in what remains.
    if (m_block.size() - m_used < n) {
        if (m_out) {
            // One buffer, written whenever it fills: no fresh memory for every megabyte.
            flush();
            // The reused buffer is replaced only when a single request needs more than it holds,
            // such as a text value longer than 1 MiB once escaped.
            if (m_block.size() < n)
                m_block = QByteArray(std::max(n, kBlockBytes), Qt::Uninitialized);
        } else {
            if (m_used > 0) {
                m_block.truncate(m_used);
                // In memory, full blocks are kept in m_done and joined in finish; the unused tail
                // of the current block is cut off first.
                m_done.append(std::move(m_block));
            }
            m_block = QByteArray(std::max(n, kBlockBytes), Qt::Uninitialized);
            m_used = 0;
        }
    }
    return m_block.data() + m_used;
}

char* RowsetXmlWriter::open(int column, qsizetype valueBytes)
{
    const QByteArray& a = m_attrOpen.at(column);
    // Makes room for the attribute's opening text, the value's worst case, and one byte for the
    // closing quote.
    char* p = room(a.size() + valueBytes + 1);
    std::memcpy(p, a.constData(), size_t(a.size()));
    return p + a.size();
}

void RowsetXmlWriter::beginRow()
{
    if (failed())
        return;
    ++m_row;
    // Rows are counted from 1 so that error messages can name the row.
    used(put(room(6), "<z:row"));
}

void RowsetXmlWriter::endRow()
{
    if (failed())
        return;
    used(put(room(3), "/>\n"));
}

void RowsetXmlWriter::integer(int column, qlonglong v)
{
    if (failed())
        return;
    // A value outside 32 bits marks the column as i8 in memory mode; in streaming mode the head
    // has already declared int, so the whole write fails.
    if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max()) {
        if (m_out) {  // the head already says 32 bits
            m_tooWide = true;
            fail(QStringLiteral("Coluna %1, linha %2: inteiro de mais de 32 bits.").arg(m_columns[column].name).arg(m_row));
            return;
        }
        m_wide[column] = true;
    }
    char* p = open(column, kNumberBytes);
    p = std::to_chars(p, p + kNumberBytes, v).ptr;
    *p++ = '"';
    used(p);
}

void RowsetXmlWriter::real(int column, double v)
{
    if (failed())
        return;
    char* p = putDouble(open(column, kNumberBytes), v);
    *p++ = '"';
    used(p);
}

void RowsetXmlWriter::boolean(int column, bool v)
{
    if (failed())
        return;
    char* p = open(column, 1);
    *p++ = v ? '1' : '0';
    *p++ = '"';
    used(p);
}

void RowsetXmlWriter::dateTime(int column, const QDateTime& v)
{
    dateTime(column, v.date(), v.time());
}

void RowsetXmlWriter::dateTime(int column, const QDate& d, const QTime& t)
{
    if (failed())
        return;
    // putDigits writes the year in four digits, so years outside 1 to 9999 are refused rather than
    // garbled.
    if (!d.isValid() || d.year() < 1 || d.year() > 9999) {
        fail(QStringLiteral("Coluna %1, linha %2: data fora dos anos 1 a 9999.").arg(m_columns[column].name).arg(m_row));
        return;
    }
    char* p = putDateTime(open(column, kDateTimeBytes), d, t);
    *p++ = '"';
    used(p);
}

void RowsetXmlWriter::text(int column, QStringView v)
{
    if (failed())
        return;
    uint bad = 0;
    // The worst case is six bytes per UTF-16 unit, as for "&quot;".
    char* p = putEscaped(open(column, v.size() * kEscapedUnit), v, bad);
    if (!p) {
        // The offending code is shown as at least four hex digits, such as U+0001.
        fail(QStringLiteral("Coluna %1, linha %2: o texto tem um caractere que o XML não admite (U+%3).")
                 .arg(m_columns[column].name)
                 .arg(m_row)
                 .arg(bad, 4, 16, QLatin1Char('0')));
        return;
    }
    *p++ = '"';
    used(p);
}

void RowsetXmlWriter::value(int column, const QVariant& v)
{
    // A null writes no attribute, and the reader leaves a missing attribute null, so nulls
    // round-trip.
    if (!v.isValid())
        return;  // null: no attribute
    switch (m_columns[column].type) {
    case ColumnType::Integer: integer(column, v.toLongLong()); break;
    case ColumnType::Double: real(column, v.toDouble()); break;
    case ColumnType::Bool: boolean(column, v.toBool()); break;
    case ColumnType::DateTime: dateTime(column, v.toDateTime()); break;
    case ColumnType::Text: text(column, v.toString()); break;
    }
}

Status RowsetXmlWriter::finish()
{
    // The closing tags are written only when nothing has failed, and flush then sends the last
    // block in streaming mode.
    if (!failed())
        used(put(room(18), "</rs:data>\n</xml>\n"));
    if (!failed() && m_out)
        flush();
    if (failed())
        return Status::error(m_error);
    if (!m_out) {
        m_block.truncate(m_used);
        m_done.append(std::move(m_block));
        // The head is made now, after all rows, so it reflects m_wide; the total size is reserved
        // before the blocks are joined.
        m_bytes = head();
        qsizetype n = m_bytes.size();
        for (const QByteArray& b : m_done)
            n += b.size();
        m_bytes.reserve(n);
        for (const QByteArray& b : m_done)
            m_bytes += b;
        m_done.clear();
    }
    m_block = QByteArray();
    m_used = 0;
    return Status::ok();
}

Result<QByteArray> writeRowsetXml(const ExchangeTable& table)
{
    RowsetXmlWriter w(table.columns());
    // Stops at the first failure, and finish then returns that error.
    for (int r = 0; r < table.rowCount() && !w.failed(); ++r) {
        w.beginRow();
        const QList<QVariant>& row = table.row(r);
        for (int i = 0; i < row.size(); ++i)
            w.value(i, row[i]);
        w.endRow();
    }
    if (Status st = w.finish(); !st)
        return st;
    return w.bytes();
}

}  // namespace qhs::exchange
