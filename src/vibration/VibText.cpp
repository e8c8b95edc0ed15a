/*
 * Text helpers for meter fields. They do character filtering (limparTexto and the filtrar*
 * family), read numbers, dates, times and durations without depending on the locale, convert
 * durations to and from the stored "date time" text, and turn GPS degree-minute readings into
 * signed decimal degrees. Each reader returns an empty optional on bad input rather than a partial
 * value.
 */
#include "vibration/VibText.h"

#include "platform/DbValue.h"

#include <QDateTime>

#include <charconv>

namespace qhs::vibration {

namespace {

bool isAsciiLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

template <class Keep>
QString keepOnly(QStringView s, Keep keep)
{
    QString out;
    out.reserve(s.size());
    for (QChar ch : s)
        if (keep(ch.unicode()))
            out.append(ch);
    return out;
}

// Whole non-negative number of at most 9 digits; -1 otherwise.
int smallInt(QStringView s)
{
    if (s.isEmpty() || s.size() > 9)
        return -1;
    int v = 0;
    for (QChar c : s) {
        if (!isDigit(c.unicode()))
            return -1;
        v = v * 10 + (c.unicode() - u'0');
    }
    return v;
}

}  // namespace

QString limparTexto(QStringView s)
{
    QString out;
    out.reserve(s.size());
    for (QChar ch : s) {
        const char16_t c = ch.unicode();
        // Control characters are dropped; any other character outside the allowed set becomes a
        // blank, and the result is trimmed.
        if (c < 32)
            continue;
        const bool keep = c == u' ' || c == u'(' || c == u')' || c == u',' || c == u'-' || c == u'.' ||
                          c == u'/' || isDigit(c) || c == u':' || c == u';' || isAsciiLetter(c) ||
                          c == u'\\' || c == u'_';
        out.append(keep ? ch : QChar(u' '));
    }
    return out.trimmed();
}

QString filtrarIdentificador(QStringView s)
{
    return keepOnly(s, [](char16_t c) { return c == u'-' || c == u'_' || isDigit(c) || isAsciiLetter(c); });
}

QString filtrarNumero(QStringView s)
{
    return keepOnly(s, [](char16_t c) {
        return c == u'+' || c == u',' || c == u'-' || c == u'.' || isDigit(c) || c == u'E' || c == u'e';
    });
}

QString filtrarDataHora(QStringView s)
{
    return keepOnly(s, [](char16_t c) { return c == u' ' || c == u'-' || c == u'/' || c == u':' || isDigit(c); })
        .trimmed();
}

QString filtrarDigitos(QStringView s)
{
    return keepOnly(s, [](char16_t c) { return isDigit(c); });
}

QString removerZerosEsquerda(QStringView s)
{
    QStringView t = s.trimmed();
    qsizetype i = 0;
    // The scan stops one short of the end, so "007" gives "7" and "000" gives "0"; empty or blank
    // text also gives "0".
    while (i + 1 < t.size() && t[i] == u'0')
        ++i;
    const QString out = t.mid(i).toString();
    return out.isEmpty() ? QStringLiteral("0") : out;
}

std::optional<double> parseVibNumber(QStringView s)
{
    // The characters filtrarNumero keeps, read with either decimal mark and
    // without the locale (std::from_chars), no text built on the way.
    char buf[64];
    int n = 0;
    int marks = 0;
    for (QChar ch : s) {
        char16_t c = ch.unicode();
        if (!(c == u'+' || c == u',' || c == u'-' || c == u'.' || isDigit(c) || c == u'E' || c == u'e'))
            continue;
        // More than 64 kept characters are refused instead of being cut short.
        if (n == int(sizeof buf))
            return std::nullopt;
        if (c == u',' || c == u'.') {
            ++marks;
            c = u'.';
        }
        buf[n++] = char(c);
    }
    // One decimal mark only: "1,234.5" is not a reading the meter writes.
    if (n == 0 || marks > 1)
        return std::nullopt;
    // from_chars does not accept a leading "+", so it is stepped over: "+1,5" reads as 1.5. "+-1"
    // keeps its "+" and fails.
    const char* b = buf;
    if (*b == '+' && n > 1 && buf[1] != '-')
        ++b;
    double v = 0;
    const auto [end, ec] = std::from_chars(b, buf + n, v);
    // The whole buffer must be used: "1-2" parses 1, stops at "-", and is refused. Infinite values
    // are refused as well.
    if (ec != std::errc() || end != buf + n || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<QDate> parseVibDate(QStringView s)
{
    const QString t = filtrarDataHora(s);
    const qsizetype a = t.indexOf(u'/');
    if (a < 0)
        return std::nullopt;
    const qsizetype b = t.indexOf(u'/', a + 1);
    if (b < 0)
        return std::nullopt;
    const int d = smallInt(QStringView(t).left(a).trimmed());
    const int m = smallInt(QStringView(t).mid(a + 1, b - a - 1).trimmed());
    const QStringView ys = QStringView(t).mid(b + 1).trimmed();
    int y = smallInt(ys);
    // A two-digit year counts from 2000: "05/03/24" is 5 March 2024. Any other width is taken as
    // written, and year 0 is refused.
    if (ys.size() == 2 && y >= 0)
        y += 2000;
    if (d < 0 || m < 0 || y < 1)
        return std::nullopt;
    const QDate date(y, m, d);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<QTime> parseVibTime(QStringView s)
{
    const std::optional<qint64> secs = parseVibDuration(s);
    // A time of day must stay below 24 h: "23:59:59" is accepted, "24:00" is refused.
    if (!secs || *secs >= 86400)
        return std::nullopt;
    return QTime(0, 0).addSecs(int(*secs));
}

std::optional<qint64> parseVibDuration(QStringView s)
{
    // "h:nn[:ss]" after filtrarDataHora: the characters other than digits,
    // ":", " ", "-", "/" do not count; blanks around the parts are allowed.
    qint64 part[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    int k = 0;
    bool blankAfterDigits = false;
    for (QChar ch : s) {
        const char16_t c = ch.unicode();
        if (isDigit(c)) {
            // A blank between digits of one part ("1 2:00") or a seventh digit in a part is
            // refused; letters are simply skipped.
            if (blankAfterDigits || digits[k] >= 6)
                return std::nullopt;
            part[k] = part[k] * 10 + (c - u'0');
            ++digits[k];
        } else if (c == u':') {
            if (k == 2 || digits[k] == 0)
                return std::nullopt;
            ++k;
            blankAfterDigits = false;
        } else if (c == u' ') {
            blankAfterDigits = digits[k] > 0;
        } else if (c == u'-' || c == u'/') {
            return std::nullopt;
        }
    }
    // At least "h:m" is required, with digits after the last colon: "1:2" gives 3720 s, "1:02:03"
    // gives 3723 s, and "5" and "1:" are refused.
    if (k == 0 || digits[k] == 0)
        return std::nullopt;
    const qint64 h = part[0], m = part[1], sec = k == 2 ? part[2] : 0;
    if (m > 59 || sec > 59 || h > 9999)
        return std::nullopt;
    return h * 3600 + m * 60 + sec;
}

QVariant durationToDb(qint64 seconds)
{
    if (seconds < 0)
        return QVariant(QMetaType::fromType<QString>());
    // Whole days are added to db::zeroDate, and the rest becomes the clock time, e.g. 90061 s is
    // zero date + 1 day, 01:01:01.
    const QDate d = db::zeroDate().addDays(seconds / 86400);
    const QTime t = QTime(0, 0).addSecs(int(seconds % 86400));
    return QVariant(d.toString(QStringLiteral("yyyy-MM-dd")) + u' ' + t.toString(QStringLiteral("HH:mm:ss")));
}

std::optional<qint64> durationFromDb(const QVariant& v)
{
    if (v.isNull())
        return std::nullopt;
    const QDateTime dt = db::toDateTime(v);
    if (dt.isValid()) {
        // durationFromDb reverses durationToDb; a date before the zero date has no duration. Text
        // that is not a date-time is read as "h:mm:ss".
        const qint64 days = db::zeroDate().daysTo(dt.date());
        if (days < 0)
            return std::nullopt;
        return days * 86400 + dt.time().msecsSinceStartOfDay() / 1000;
    }
    return parseVibDuration(v.toString());
}

QString durationText(qint64 seconds)
{
    if (seconds < 0)
        seconds = 0;
    // Hours are not wrapped at 24: 90061 s gives "25:01:01". Negative input shows as "0:00:00".
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg((seconds / 60) % 60, 2, 10, QChar(u'0'))
        .arg(seconds % 60, 2, 10, QChar(u'0'));
}

std::optional<QString> converterCoordenadaGps(QStringView text, QStringView hemisphere, int n, QString* error)
{
    auto fail = [&](const QString& message) -> std::optional<QString> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    const QString t = filtrarNumero(text.trimmed());
    // n is the number of degree digits and must leave at least one character for the minutes.
    if (n >= t.size())
        return fail(QStringLiteral("Coordenada GPS invalida: ") + text.toString());
    const int degrees = smallInt(QStringView(t).left(n));
    if (degrees < 0)
        return fail(QStringLiteral("Graus GPS invalidos: ") + text.toString());
    const std::optional<double> minutes = parseVibNumber(QStringView(t).mid(n));
    if (!minutes || *minutes < 0 || *minutes >= 60)
        return fail(QStringLiteral("Minutos GPS invalidos: ") + text.toString());
    if ((n == 2 && degrees > 90) || (n == 3 && degrees > 180))
        return fail(QStringLiteral("Graus GPS fora da faixa: ") + text.toString());
    const QString h = hemisphere.trimmed().toString().toUpper();
    if (h != u"N" && h != u"S" && h != u"E" && h != u"W")
        return fail(QStringLiteral("Direcao GPS invalida: ") + hemisphere.toString());
    // Worked case: "2330.1234", "S", n = 2 gives 23 + 30.1234/60 = 23.502057, negated for the
    // south hemisphere to "-23.502057".
    double value = degrees + *minutes / 60.0;
    if (h == u"S" || h == u"W")
        value = -value;
    return QString::number(value, 'f', 6);
}

}  // namespace qhs::vibration
