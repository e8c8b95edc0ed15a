#include "exchange/RowsetXml.h"

#include "exchange/AdtgReader.h"  // kMaxCells

#include <QHash>
#include <QXmlStreamReader>

#include <algorithm>
#include <charconv>
#include <cmath>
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

// The writer builds UTF-8 bytes directly (no UTF-16 text of the whole file).

void appendUtf8(QByteArray& out, char32_t u)
{
    if (u < 0x80) {
        out += char(u);
    } else if (u < 0x800) {
        out += char(0xC0 | (u >> 6));
        out += char(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        out += char(0xE0 | (u >> 12));
        out += char(0x80 | ((u >> 6) & 0x3F));
        out += char(0x80 | (u & 0x3F));
    } else {
        out += char(0xF0 | (u >> 18));
        out += char(0x80 | ((u >> 12) & 0x3F));
        out += char(0x80 | ((u >> 6) & 0x3F));
        out += char(0x80 | (u & 0x3F));
    }
}

// Appends s escaped for an attribute value between double quotes; false at a
// character XML 1.0 cannot carry (bad set to its code).
bool appendEscaped(QByteArray& out, const QString& s, uint& bad)
{
    const qsizetype n = s.size();
    const QChar* p = s.constData();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = p[i].unicode();
        switch (u) {
        case u'&': out += "&amp;"; continue;
        case u'<': out += "&lt;"; continue;
        case u'>': out += "&gt;"; continue;
        case u'"': out += "&quot;"; continue;
        case u'\'': out += "&apos;"; continue;
        case u'\t': out += "&#9;"; continue;
        case u'\n': out += "&#10;"; continue;
        case u'\r': out += "&#13;"; continue;
        default: break;
        }
        if (u < 0x20 || u == 0xFFFE || u == 0xFFFF || QChar::isLowSurrogate(u)) {
            bad = u;
            return false;
        }
        if (QChar::isHighSurrogate(u)) {
            if (i + 1 >= n || !p[i + 1].isLowSurrogate()) {
                bad = u;
                return false;
            }
            appendUtf8(out, QChar::surrogateToUcs4(u, p[++i].unicode()));
            continue;
        }
        appendUtf8(out, u);
    }
    return true;
}

void appendDigits(QByteArray& out, int v, int width)
{
    char buf[8];
    for (int i = width - 1; i >= 0; --i) {
        buf[i] = char('0' + v % 10);
        v /= 10;
    }
    out.append(buf, width);
}

bool appendDateTime(QByteArray& out, const QDateTime& dt)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    if (!d.isValid() || d.year() < 1 || d.year() > 9999)
        return false;
    appendDigits(out, d.year(), 4);
    out += '-';
    appendDigits(out, d.month(), 2);
    out += '-';
    appendDigits(out, d.day(), 2);
    out += 'T';
    appendDigits(out, t.hour(), 2);
    out += ':';
    appendDigits(out, t.minute(), 2);
    out += ':';
    appendDigits(out, t.second(), 2);
    if (t.msec() != 0) {
        out += '.';
        appendDigits(out, t.msec(), 3);
    }
    return true;
}

void appendInteger(QByteArray& out, qlonglong v)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr - buf);
}

// The shortest text that reads back to the same double.
void appendDouble(QByteArray& out, double v)
{
    if (std::isnan(v)) {
        out += "NaN";
    } else if (std::isinf(v)) {
        out += v > 0 ? "INF" : "-INF";
    } else {
        char buf[32];
        const auto r = std::to_chars(buf, buf + sizeof buf, v);
        out.append(buf, r.ptr - buf);
    }
}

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

Result<QByteArray> writeRowsetXml(const ExchangeTable& table)
{
    const QList<Column>& cols = table.columns();
    if (cols.isEmpty())
        return Status::error(QStringLiteral("Tabela sem colunas: nada a exportar."));

    // Attribute names: the column's own name when XML allows it, else an alias.
    QStringList attr;
    for (int i = 0; i < cols.size(); ++i)
        attr.append(isXmlName(cols[i].name) ? cols[i].name : QString());
    for (int i = 0; i < cols.size(); ++i) {
        if (!attr[i].isEmpty())
            continue;
        QString alias = QStringLiteral("c%1").arg(i + 1);
        while (attr.contains(alias))
            alias += u'_';
        attr[i] = alias;
    }

    // Integers that do not fit 32 bits make the column an i8.
    QList<bool> wide(cols.size(), false);
    for (int c = 0; c < cols.size(); ++c) {
        if (cols[c].type != ColumnType::Integer)
            continue;
        for (int r = 0; r < table.rowCount() && !wide[c]; ++r) {
            const QVariant& v = table.value(r, c);
            if (v.isValid()) {
                const qlonglong n = v.toLongLong();
                wide[c] = n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max();
            }
        }
    }

    // Attribute names as UTF-8, with the space before and the '="' after.
    QList<QByteArray> attrBytes;
    for (const QString& a : attr)
        attrBytes.append(' ' + a.toUtf8() + "=\"");

    QByteArray out;
    out.reserve(4096 + qsizetype(table.rowCount()) * (8 + cols.size() * 14));
    out += QByteArray("<xml xmlns:s=\"") + kNsSchema + "\"\n     xmlns:dt=\"" + kNsDataTypes + "\"\n     xmlns:rs=\""
        + kNsRowset + "\"\n     xmlns:z=\"" + kNsRow + "\">\n";
    out += QByteArray("<s:Schema id=\"RowsetSchema\">\n<s:ElementType name=\"row\" content=\"eltOnly\">\n");
    uint bad = 0;
    for (int i = 0; i < cols.size(); ++i) {
        const Column& c = cols[i];
        out += QByteArray("<s:AttributeType name=\"") + attr[i].toUtf8() + '"';
        if (attr[i] != c.name) {
            out += QByteArray(" rs:name=\"");
            if (!appendEscaped(out, c.name, bad))
                return Status::error(QStringLiteral("O nome de uma coluna tem um caractere que o XML não admite."));
            out += '"';
        }
        out += QByteArray(" rs:number=\"") + QByteArray::number(i + 1) + '"';
        if (c.nullable)
            out += QByteArray(" rs:nullable=\"true\"");
        out += QByteArray(">\n<s:datatype");
        switch (c.type) {
        case ColumnType::Integer:
            out += wide[i] ? QByteArray(" dt:type=\"i8\" dt:maxLength=\"8\" rs:precision=\"19\"")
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

    for (int r = 0; r < table.rowCount(); ++r) {
        out += "<z:row";
        for (int i = 0; i < cols.size(); ++i) {
            const QVariant& v = table.value(r, i);
            if (!v.isValid())
                continue;  // null: no attribute
            out += attrBytes[i];
            switch (cols[i].type) {
            case ColumnType::Integer: appendInteger(out, v.toLongLong()); break;
            case ColumnType::Double: appendDouble(out, v.toDouble()); break;
            case ColumnType::Bool: out += v.toBool() ? '1' : '0'; break;
            case ColumnType::DateTime:
                if (!appendDateTime(out, v.toDateTime()))
                    return Status::error(QStringLiteral("Coluna %1, linha %2: data fora dos anos 1 a 9999.")
                                             .arg(cols[i].name)
                                             .arg(r + 1));
                break;
            case ColumnType::Text:
                if (!appendEscaped(out, v.toString(), bad))
                    return Status::error(
                        QStringLiteral("Coluna %1, linha %2: o texto tem um caractere que o XML não admite (U+%3).")
                            .arg(cols[i].name)
                            .arg(r + 1)
                            .arg(bad, 4, 16, QLatin1Char('0')));
                break;
            }
            out += '"';
        }
        out += "/>\n";
    }
    out += QByteArray("</rs:data>\n</xml>\n");
    return out;
}

}  // namespace qhs::exchange
