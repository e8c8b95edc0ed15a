#include "exchange/RowsetXml.h"

#include "exchange/AdtgReader.h"  // kMaxCells

#include <QHash>
#include <QXmlStreamReader>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace qhs::exchange {

namespace {

constexpr int kLongText = 536870910;  // the size a memo column declares

bool sameNamespace(QStringView a, const char* b)
{
    const QLatin1String l(b);
    return a.size() == l.size() && a.compare(l, Qt::CaseInsensitive) == 0;
}

ColumnType typeOf(const QString& dtType)
{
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
    int maxLength = 0;
    bool longText = false;
    bool nullable = true;
};

class Reader {
public:
    explicit Reader(const QByteArray& bytes) : m_xml(bytes) {}
    Result<ExchangeTable> run();

private:
    enum class Mode { Plain, Insert, Update, UpdateOriginal, Delete };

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
        if (qint64(m_table.rowCount() + 1) * std::max(1, m_table.columnCount()) > kMaxCells)
            return fail(QStringLiteral("arquivo grande demais (mais de %1 valores)").arg(kMaxCells));
        m_table.appendNormalizedRow(std::move(row));
        return true;
    }

    QXmlStreamReader m_xml;
    QString m_error;
    QList<XmlColumn> m_cols;
    QHash<QString, int> m_byAttribute;  // attribute name -> table column
    QStringList m_attributeOf;          // table column -> attribute name
    ExchangeTable m_table;
};

void Reader::readColumnAttributes(XmlColumn& c, const QXmlStreamAttributes& attrs)
{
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
    const bool numbered = std::all_of(m_cols.begin(), m_cols.end(), [](const XmlColumn& c) { return c.number > 0; });
    if (numbered)
        std::stable_sort(m_cols.begin(), m_cols.end(),
                         [](const XmlColumn& a, const XmlColumn& b) { return a.number < b.number; });
    for (const XmlColumn& x : m_cols) {
        Column c;
        c.name = x.name.isEmpty() ? x.attribute : x.name;
        c.type = x.hasType ? typeOf(x.dtType) : ColumnType::Text;
        c.size = c.type == ColumnType::Text && !x.longText && x.maxLength > 0 && x.maxLength < kLongText ? x.maxLength : 0;
        c.nullable = x.nullable;
        const Status added = m_table.addColumn(c);
        if (!added)
            return fail(added.message());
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
        if (!a.namespaceUri().isEmpty())
            continue;
        const QStringView name = a.name();
        int col = -1;
        for (int k = next; k < m_attributeOf.size(); ++k) {
            if (m_attributeOf[k] == name) {
                col = k;
                break;
            }
        }
        if (col < 0) {
            const auto it = m_byAttribute.constFind(name.toString());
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
        row[col] = std::move(*v);
    }
    return true;
}

Result<ExchangeTable> Reader::run()
{
    bool rootSeen = false, inSchema = false, inRowType = false, inData = false, schemaDone = false;
    int attributeDepth = 0;  // inside an AttributeType of the row
    Mode mode = Mode::Plain;
    std::optional<QList<QVariant>> original;  // the rs:original row of a pending update
    bool ok = true;
    while (ok && !m_xml.atEnd()) {
        const QXmlStreamReader::TokenType t = m_xml.readNext();
        if (t == QXmlStreamReader::StartElement) {
            const QStringView ns = m_xml.namespaceUri();
            const QStringView n = m_xml.name();
            if (!rootSeen) {
                rootSeen = true;
                continue;
            }
            if (inData && n == u"row" && !sameNamespace(ns, kNsSchema) && !sameNamespace(ns, kNsRowset)) {
                if (mode == Mode::Delete)
                    continue;
                QList<QVariant> row(m_table.columnCount());
                if (mode == Mode::Update && original)
                    row = *original;
                if (!(ok = readRow(row)))
                    break;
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
                    inRowType = m_xml.attributes().value(QStringLiteral("name")) == u"row";
                } else if (n == u"AttributeType" && inRowType) {
                    XmlColumn c;
                    c.attribute = m_xml.attributes().value(QStringLiteral("name")).toString();
                    if (c.attribute.isEmpty())
                        ok = fail(QStringLiteral("coluna sem nome no esquema"));
                    readColumnAttributes(c, m_xml.attributes());
                    m_cols.append(c);
                    attributeDepth = 1;
                } else if (n == u"datatype" && attributeDepth > 0) {
                    readColumnAttributes(m_cols.last(), m_xml.attributes());
                }
            } else if (sameNamespace(ns, kNsRowset)) {
                if (n == u"data") {
                    if (!schemaDone)
                        ok = fail(QStringLiteral("dados antes do esquema"));
                    else
                        inData = true;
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
            const QStringView ns = m_xml.namespaceUri();
            const QStringView n = m_xml.name();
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
    if (ok && m_xml.hasError())
        ok = fail(QStringLiteral("XML malformado na linha %1: %2").arg(m_xml.lineNumber()).arg(m_xml.errorString()));
    if (ok && !schemaDone)
        ok = fail(QStringLiteral("esquema do conjunto de registros (s:Schema) ausente"));
    if (!ok)
        return Status::error(QStringLiteral("Arquivo de intercâmbio danificado (formato XML): %1.").arg(m_error));
    return std::move(m_table);
}

// ---------------------------------------------------------------- writer

bool isNameStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

bool isXmlName(const QString& s)
{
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
        case u'\t': p = put(p, "&#9;"); continue;
        case u'\n': p = put(p, "&#10;"); continue;
        case u'\r': p = put(p, "&#13;"); continue;
        default: break;
        }
        if (u < 0x20 || u == 0xFFFE || u == 0xFFFF || QChar::isLowSurrogate(u)) {
            bad = u;
            return nullptr;
        }
        if (QChar::isHighSurrogate(u)) {
            if (i + 1 >= n || !c[i + 1].isLowSurrogate()) {
                bad = u;
                return nullptr;
            }
            p = putUtf8(p, QChar::surrogateToUcs4(u, c[++i].unicode()));
            continue;
        }
        p = putUtf8(p, u);
    }
    return p;
}

char* putDigits(char* p, int v, int width)
{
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
    return std::to_chars(p, p + kNumberBytes, v).ptr;
}

// Rows are written in blocks of this size (a longer text gets a block of its own size).
constexpr qsizetype kBlockBytes = qsizetype(1) << 20;

}  // namespace

bool looksLikeXml(const QByteArray& bytes)
{
    qsizetype i = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    return i < bytes.size() && bytes[i] == '<';
}

Result<ExchangeTable> readRowsetXml(const QByteArray& bytes)
{
    return Reader(bytes).run();
}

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
    const QByteArray h = head();
    if (m_out->write(h) != h.size()) {
        m_writeFailed = true;
        fail(m_out->errorString());
    }
}

void RowsetXmlWriter::start()
{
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
        QString alias = QStringLiteral("c%1").arg(i + 1);
        while (attr.contains(alias))
            alias += u'_';
        attr[i] = alias;
    }
    for (int i = 0; i < attr.size(); ++i) {
        m_attrName.append(attr[i].toUtf8());
        m_attrOpen.append(' ' + m_attrName.last() + "=\"");
        QByteArray real;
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
    out += QByteArray("<xml xmlns:s=\"") + kNsSchema + "\"\n     xmlns:dt=\"" + kNsDataTypes + "\"\n     xmlns:rs=\""
        + kNsRowset + "\"\n     xmlns:z=\"" + kNsRow + "\">\n";
    out += QByteArray("<s:Schema id=\"RowsetSchema\">\n<s:ElementType name=\"row\" content=\"eltOnly\">\n");
    for (int i = 0; i < m_columns.size(); ++i) {
        const Column& c = m_columns[i];
        out += QByteArray("<s:AttributeType name=\"") + m_attrName[i] + '"';
        if (!m_rsName[i].isNull())
            out += QByteArray(" rs:name=\"") + m_rsName[i] + '"';
        out += QByteArray(" rs:number=\"") + QByteArray::number(i + 1) + '"';
        if (c.nullable)
            out += QByteArray(" rs:nullable=\"true\"");
        out += QByteArray(">\n<s:datatype");
        switch (c.type) {
        case ColumnType::Integer:
            out += m_wide[i] ? QByteArray(" dt:type=\"i8\" dt:maxLength=\"8\" rs:precision=\"19\"")
                             : QByteArray(" dt:type=\"int\" dt:maxLength=\"4\" rs:precision=\"10\"");
            out += QByteArray(" rs:fixedlength=\"true\"");
            break;
        case ColumnType::Double:
            out += QByteArray(" dt:type=\"float\" dt:maxLength=\"8\" rs:precision=\"15\" rs:fixedlength=\"true\"");
            break;
        case ColumnType::Text:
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
    if (m_block.size() - m_used < n) {
        if (m_out) {
            // One buffer, written whenever it fills: no fresh memory for every megabyte.
            flush();
            if (m_block.size() < n)
                m_block = QByteArray(std::max(n, kBlockBytes), Qt::Uninitialized);
        } else {
            if (m_used > 0) {
                m_block.truncate(m_used);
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
    char* p = room(a.size() + valueBytes + 1);
    std::memcpy(p, a.constData(), size_t(a.size()));
    return p + a.size();
}

void RowsetXmlWriter::beginRow()
{
    if (failed())
        return;
    ++m_row;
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
    char* p = putEscaped(open(column, v.size() * kEscapedUnit), v, bad);
    if (!p) {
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
    if (!failed())
        used(put(room(18), "</rs:data>\n</xml>\n"));
    if (!failed() && m_out)
        flush();
    if (failed())
        return Status::error(m_error);
    if (!m_out) {
        m_block.truncate(m_used);
        m_done.append(std::move(m_block));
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
