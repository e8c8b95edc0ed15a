/*
 * Fixed Brazilian-Portuguese display and locale-free parsing. number formats with QString::number,
 * which always uses ".", and then swaps in a comma. Parsing goes through std::from_chars on
 * Latin-1 bytes, so the default locale set by applyProcessFormats never affects it.
 * parseUserDouble, parseDate and parseTime are built on parseDouble and parseInt.
 */
#include "platform/Formats.h"

#include <QLocale>
#include <charconv>
#include <cmath>

namespace qhs::fmt {

void applyProcessFormats()
{
    QLocale loc(QLocale::Portuguese, QLocale::Brazil);
    // No group separators, so locale-formatted numbers carry no thousands dots.
    loc.setNumberOptions(QLocale::OmitGroupSeparator);
    QLocale::setDefault(loc);
}

QString number(double value, int decimals)
{
    QString s = QString::number(value, 'f', decimals);
    bool allZero = true;
    // Detects a negative value that rounds to zero: -0.04 with 1 decimal gives "-0.0", shown as
    // "0,0".
    for (QChar c : s)
        if (c.isDigit() && c != u'0')
            allZero = false;
    if (allZero && s.startsWith(u'-'))  // "-0,0" is shown as "0,0"
        s.remove(0, 1);
    s.replace(u'.', u',');
    return s;
}

QString date(const QDate& d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString time(const QTime& t)
{
    return t.isValid() ? t.toString(QStringLiteral("HH:mm:ss")) : QString();
}

QString longDate(const QDate& d)
{
    static const char* const days[] = {"segunda-feira", "terça-feira", "quarta-feira", "quinta-feira",
                                       "sexta-feira",   "sábado",      "domingo"};
    static const char* const months[] = {"janeiro", "fevereiro", "março",    "abril",   "maio",     "junho",
                                         "julho",   "agosto",    "setembro", "outubro", "novembro", "dezembro"};
    if (!d.isValid())
        return {};
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, matching the table's order; the day is
    // padded to two digits.
    return QStringLiteral("%1, %2 de %3 de %4")
        .arg(QString::fromUtf8(days[d.dayOfWeek() - 1]))
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(QString::fromUtf8(months[d.month() - 1]))
        .arg(d.year());
}

std::optional<double> parseDouble(QStringView text)
{
    const QByteArray b = text.trimmed().toLatin1();
    if (b.isEmpty())
        return std::nullopt;
    const char* first = b.constData();
    const char* last = first + b.size();
    // from_chars accepts "-" but not "+", so a leading plus is skipped here.
    if (*first == '+')
        ++first;
    double v = 0;
    // Fixed format rejects exponents, ptr != last rejects trailing text such as "1.5x", and
    // non-finite values are refused.
    auto [ptr, ec] = std::from_chars(first, last, v, std::chars_format::fixed);
    if (ec != std::errc() || ptr != last || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<int> parseInt(QStringView text)
{
    const QByteArray b = text.trimmed().toLatin1();
    if (b.isEmpty())
        return std::nullopt;
    const char* first = b.constData();
    const char* last = first + b.size();
    if (*first == '+')
        ++first;
    int v = 0;
    auto [ptr, ec] = std::from_chars(first, last, v);
    // Trailing text or a value out of int range gives nullopt.
    if (ec != std::errc() || ptr != last)
        return std::nullopt;
    return v;
}

std::optional<double> parseUserDouble(QStringView text)
{
    QString t = text.trimmed().toString();
    // Every comma becomes a dot: "1,5" reads as 1.5, while "1.234,5" becomes "1.234.5" and fails.
    t.replace(u',', u'.');
    return parseDouble(t);
}

std::optional<QDate> parseDate(QStringView text)
{
    const auto parts = text.trimmed().split(u'/');
    if (parts.size() != 3)
        return std::nullopt;
    auto d = parseInt(parts[0]);
    auto m = parseInt(parts[1]);
    auto y = parseInt(parts[2]);
    if (!d || !m || !y)
        return std::nullopt;
    int year = *y;
    // The year's digit count decides: "13/12/26" gives 2026, "13/12/2026" stays 2026.
    if (parts[2].trimmed().size() <= 2)
        year += 2000;
    QDate date(year, *m, *d);
    // Impossible dates such as 31/02/2026 give nullopt.
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<QTime> parseTime(QStringView text)
{
    const auto parts = text.trimmed().split(u':');
    if (parts.size() < 2 || parts.size() > 3)
        return std::nullopt;
    auto h = parseInt(parts[0]);
    auto m = parseInt(parts[1]);
    // Seconds default to 0 for "hh:mm".
    std::optional<int> s = 0;
    if (parts.size() == 3)
        s = parseInt(parts[2]);
    if (!h || !m || !s)
        return std::nullopt;
    QTime t(*h, *m, *s);
    // Out-of-range parts such as "24:00" or "08:60" give nullopt.
    if (!t.isValid())
        return std::nullopt;
    return t;
}

}  // namespace qhs::fmt
