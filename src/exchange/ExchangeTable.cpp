/*
 * Converts values into the one form each column type keeps, and stores them in ExchangeTable rows.
 * toColumnValue is the only conversion: appendRow runs it on every cell and rowsWhere runs it on
 * the searched value, so a search compares like with like. parseWallClock, built on digits,
 * readTime and zoneDesignator, serves it for dates given as text. Columns may only be added while
 * the table has no rows, which keeps every row as long as the column list.
 */
#include "exchange/ExchangeTable.h"

#include <QMetaType>

#include <cmath>

namespace qhs::exchange {

QString columnTypeName(ColumnType t)
{
    switch (t) {
    case ColumnType::Integer: return QStringLiteral("inteiro");
    case ColumnType::Double: return QStringLiteral("real");
    case ColumnType::Text: return QStringLiteral("texto");
    case ColumnType::DateTime: return QStringLiteral("data/hora");
    case ColumnType::Bool: return QStringLiteral("sim/não");
    }
    return {};
}

QDateTime wallClock(const QDate& d, const QTime& t)
{
    return QDateTime(d, t, Qt::UTC);
}

namespace {

// Reads exactly n decimal digits at s[pos]; -1 when they are not there.
int digits(QStringView s, qsizetype pos, int n)
{
    // The width is fixed: digits("7:05", 0, 2) gives -1 because ':' is not a digit, so
    // single-digit hours are refused.
    if (pos + n > s.size())
        return -1;
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const QChar c = s[pos + i];
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c.unicode() - u'0');
    }
    return v;
}

// "HH:mm[:ss[.fff...]]" from pos; consumes up to the end of the time. Sets ok.
QTime readTime(QStringView s, qsizetype& pos, bool& ok)
{
    ok = false;
    const int h = digits(s, pos, 2);
    // The hour must be followed by ':' at pos+2; with the minutes, that makes "HH:mm" the shortest
    // time accepted.
    if (h < 0 || pos + 2 >= s.size() || s[pos + 2] != u':')
        return {};
    const int m = digits(s, pos + 3, 2);
    if (m < 0)
        return {};
    pos += 5;
    int sec = 0;
    int ms = 0;
    if (pos < s.size() && s[pos] == u':') {
        sec = digits(s, pos + 1, 2);
        if (sec < 0)
            return {};
        pos += 3;
        if (pos < s.size() && (s[pos] == u'.' || s[pos] == u',')) {
            ++pos;
            // The first fraction digit counts hundreds of milliseconds, and digits past the third
            // add nothing: ".5" gives 500 ms and ".1239" gives 123 ms.
            int scale = 100;
            double frac = 0;
            qsizetype start = pos;
            while (pos < s.size() && s[pos] >= u'0' && s[pos] <= u'9') {
                if (scale >= 1)
                    frac += (s[pos].unicode() - u'0') * scale;
                scale /= 10;
                ++pos;
            }
            // A '.' or ',' must be followed by at least one digit.
            if (pos == start)
                return {};
            ms = int(frac);
        }
    }
    const QTime t(h, m, sec, ms);
    // QTime checks the ranges, so "24:00" or "12:60" leaves ok false.
    ok = t.isValid();
    return t;
}

bool zoneDesignator(QStringView rest)
{
    // An empty rest, 'Z' or an offset of exactly "+hh:mm" or "-hh:mm" is accepted and then
    // disregarded; "+0300" is refused.
    if (rest.isEmpty() || rest == u"Z" || rest == u"z")
        return true;
    if (rest[0] != u'+' && rest[0] != u'-')
        return false;
    return rest.size() == 6 && digits(rest, 1, 2) >= 0 && rest[3] == u':' && digits(rest, 4, 2) >= 0;
}

}  // namespace

bool parseWallClock(QStringView text, QDate& date, QTime& time)
{
    const QStringView s = text.trimmed();
    // A colon as the third character marks a bare time: "07:30" reads as hour 7 and minute 30,
    // with seconds 0.
    if (s.size() >= 5 && s[2] == u':') {  // a bare time of day
        qsizetype pos = 0;
        bool ok = false;
        time = readTime(s, pos, ok);
        if (!ok || !zoneDesignator(s.mid(pos)))
            return false;
        date = QDate(1899, 12, 30);
        return true;
    }
    // Otherwise a "yyyy-MM-dd" date must fill the first ten characters.
    if (s.size() < 10 || s[4] != u'-' || s[7] != u'-')
        return false;
    const int y = digits(s, 0, 4);
    const int mo = digits(s, 5, 2);
    const int d = digits(s, 8, 2);
    if (y < 0 || mo < 0 || d < 0)
        return false;
    date = QDate(y, mo, d);
    if (!date.isValid())
        return false;
    time = QTime(0, 0);
    if (s.size() == 10)
        return true;
    // A date followed directly by a zone designator, with no time, still means midnight.
    if (s[10] != u'T' && s[10] != u' ')
        return zoneDesignator(s.mid(10));
    qsizetype pos = 11;
    bool ok = false;
    time = readTime(s, pos, ok);
    return ok && zoneDesignator(s.mid(pos));
}

QDateTime parseWallClock(QStringView text)
{
    QDate d;
    QTime t;
    return parseWallClock(text, d, t) ? wallClock(d, t) : QDateTime();
}

Result<QVariant> toColumnValue(ColumnType type, const QVariant& v)
{
    // Null and invalid inputs both become the invalid QVariant that stands for a null cell.
    if (!v.isValid() || v.isNull())
        return QVariant();
    const int id = v.metaType().id();
    const bool isText = id == QMetaType::QString || id == QMetaType::QByteArray;
    const bool isNumber = id == QMetaType::Int || id == QMetaType::UInt || id == QMetaType::LongLong
        || id == QMetaType::ULongLong || id == QMetaType::Long || id == QMetaType::ULong || id == QMetaType::Short
        || id == QMetaType::UShort || id == QMetaType::Char || id == QMetaType::SChar || id == QMetaType::UChar
        || id == QMetaType::Double || id == QMetaType::Float;
    const auto refuse = [&] {
        return Status::error(QStringLiteral("o valor \"%1\" não é %2").arg(v.toString(), columnTypeName(type)));
    };
    switch (type) {
    case ColumnType::Integer: {
        bool ok = false;
        if (id == QMetaType::Double || id == QMetaType::Float) {
            const double d = v.toDouble();
            // A double is taken only when it is whole and within 9.0e18, below the qint64 limit,
            // so the conversion cannot overflow: 3.0 gives 3, and 2.5 is refused.
            if (d != std::floor(d) || std::fabs(d) > 9.0e18)
                return refuse();
            return QVariant(qlonglong(d));
        }
        // Other numbers convert directly, and a bool gives 1 or 0.
        if (isNumber || id == QMetaType::Bool)
            return QVariant(v.toLongLong());
        if (!isText)
            return refuse();
        const qlonglong n = v.toString().trimmed().toLongLong(&ok);
        return ok ? Result<QVariant>(QVariant(n)) : Result<QVariant>(refuse());
    }
    case ColumnType::Double: {
        if (isNumber)
            return QVariant(v.toDouble());
        if (!isText)
            return refuse();
        QString s = v.toString().trimmed();
        // A single comma with no point is read as a decimal comma: "3,5" becomes 3.5, while
        // "1,2,3" keeps its commas.
        if (!s.contains(u'.') && s.count(u',') == 1)
            s.replace(u',', u'.');
        bool ok = false;
        const double d = s.toDouble(&ok);  // QString::toDouble is locale-free ("." decimals)
        return ok ? Result<QVariant>(QVariant(d)) : Result<QVariant>(refuse());
    }
    case ColumnType::Text:
        if (id == QMetaType::QString)
            return v;
        if (!v.canConvert<QString>())
            return refuse();
        return QVariant(v.toString());
    case ColumnType::DateTime: {
        // A QDateTime is rebuilt from its date and time parts so that it carries the UTC spec; the
        // clock reading is kept, not converted.
        if (id == QMetaType::QDateTime) {
            const QDateTime dt = v.toDateTime();
            if (!dt.isValid())
                return refuse();
            return QVariant(wallClock(dt.date(), dt.time()));
        }
        if (id == QMetaType::QDate)
            return QVariant(wallClock(v.toDate(), QTime(0, 0)));
        // A bare time lands on the same day that the text parser uses for a pure time of day.
        if (id == QMetaType::QTime)
            return QVariant(wallClock(QDate(1899, 12, 30), v.toTime()));
        if (!isText)
            return refuse();
        const QDateTime dt = parseWallClock(v.toString());
        return dt.isValid() ? Result<QVariant>(QVariant(dt)) : Result<QVariant>(refuse());
    }
    case ColumnType::Bool: {
        if (id == QMetaType::Bool)
            return v;
        if (isNumber)
            return QVariant(v.toDouble() != 0);
        if (!isText)
            return refuse();
        const QString s = v.toString().trimmed().toLower();
        // "-1" counts as true alongside "1" and "true"; the text is trimmed and lower-cased before
        // the comparison.
        if (s == u"1" || s == u"-1" || s == u"true")
            return QVariant(true);
        if (s == u"0" || s == u"false")
            return QVariant(false);
        return refuse();
    }
    }
    return refuse();
}

int ExchangeTable::indexOf(const QString& name) const
{
    // A linear, case-insensitive search in which the first match wins.
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

Status ExchangeTable::addColumn(const Column& column)
{
    if (column.name.trimmed().isEmpty())
        return Status::error(QStringLiteral("Coluna sem nome."));
    if (indexOf(column.name) >= 0)
        return Status::error(QStringLiteral("Coluna repetida: %1.").arg(column.name));
    // Adding a column once rows exist would leave the rows shorter than the column list, so it is
    // refused.
    if (!m_rows.isEmpty())
        return Status::error(QStringLiteral("Coluna %1 acrescentada a uma tabela que já tem linhas.").arg(column.name));
    m_columns.append(column);
    return Status::ok();
}

Status ExchangeTable::appendRow(const QList<QVariant>& values)
{
    if (values.size() != m_columns.size())
        return Status::error(QStringLiteral("Linha com %1 valores numa tabela de %2 colunas.")
                                 .arg(values.size())
                                 .arg(m_columns.size()));
    QList<QVariant> row;
    row.reserve(values.size());
    // Values are converted into a separate list that is appended only when every cell succeeds, so
    // a failing cell leaves the table unchanged; the message names the column.
    for (int i = 0; i < values.size(); ++i) {
        Result<QVariant> v = toColumnValue(m_columns[i].type, values[i]);
        if (!v)
            return v.status().prefixed(QStringLiteral("Coluna %1: ").arg(m_columns[i].name));
        row.append(std::move(v).value());
    }
    m_rows.append(std::move(row));
    return Status::ok();
}

QVariant ExchangeTable::value(int r, const QString& columnName) const
{
    const int c = indexOf(columnName);
    // r must be a valid row index; only the column name is checked.
    return c < 0 ? QVariant() : m_rows[r][c];
}

QList<int> ExchangeTable::rowsWhere(const QString& columnName, const QVariant& value) const
{
    QList<int> rows;
    const int c = indexOf(columnName);
    if (c < 0)
        return rows;
    // The searched value goes through the same conversion as the stored cells: "7" in an Integer
    // column becomes 7, and a value the column cannot take matches nothing.
    const Result<QVariant> wanted = toColumnValue(m_columns[c].type, value);
    if (!wanted)
        return rows;
    for (int r = 0; r < m_rows.size(); ++r) {
        const QVariant& v = m_rows[r][c];
        // Null cells match only a null search value, and non-null cells match only an equal
        // non-null one.
        if (v.isValid() ? (wanted->isValid() && v == *wanted) : !wanted->isValid())
            rows.append(r);
    }
    return rows;
}

bool ExchangeTable::sameAs(const ExchangeTable& other) const
{
    // Columns are compared by name, type, size and nullable, through Column's defaulted
    // operator==.
    if (m_columns != other.m_columns || m_rows.size() != other.m_rows.size())
        return false;
    for (qsizetype r = 0; r < m_rows.size(); ++r) {
        const QList<QVariant>& a = m_rows[r];
        const QList<QVariant>& b = other.m_rows[r];
        if (a.size() != b.size())
            return false;
        for (qsizetype c = 0; c < a.size(); ++c) {
            if (a[c].isValid() != b[c].isValid())
                return false;
            if (!a[c].isValid())
                continue;
            // Doubles are compared numerically, with a pair of NaNs counted as equal; 0.0 and -0.0
            // are equal here, unlike in sameTable.
            if (m_columns[c].type == ColumnType::Double) {
                const double x = a[c].toDouble();
                const double y = b[c].toDouble();
                if (!(x == y || (std::isnan(x) && std::isnan(y))))
                    return false;
            } else if (a[c] != b[c]) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace qhs::exchange
