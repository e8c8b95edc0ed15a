#include "platform/DbValue.h"

#include <QTimeZone>

namespace qhs::db {

QDate zeroDate()
{
    return QDate(1899, 12, 30);
}

// A date-time the driver read in a skipped local hour is invalid yet holds
// its date and time (see relogio below): those are written as they are.
QVariant fromDateTime(const QDateTime& dt)
{
    if (!dt.date().isValid() || !dt.time().isValid())
        return QVariant(QMetaType::fromType<QString>());
    return QDateTime(dt.date(), dt.time(), Qt::UTC).toString(QString::fromLatin1(kDateTimeFormat));
}

// Stored values are naive wall-clock texts: they never go through the local
// time zone, so a midnight that a daylight-saving change skipped still exists.
//
// Dates and times are written digit by digit: a download stores one date for
// thousands of rows (the last date's text is kept per thread), and going
// through a QDateTime for each value costs more than the row's insert.
namespace {
void put2(QChar* p, int v)
{
    p[0] = QChar(u'0' + v / 10);
    p[1] = QChar(u'0' + v % 10);
}

// The wall-clock date and time of a date-time read by a driver. A timestamp
// is read as local time, and one whose local time a daylight-saving change
// skipped (2017-10-15 00:00:00 in America/Sao_Paulo) comes as an invalid
// QDateTime that still holds its date and time: those are what was stored.
QDateTime relogio(const QDateTime& dt)
{
    if (!dt.date().isValid())
        return {};
    return QDateTime(dt.date(), dt.time(), Qt::UTC);
}
}  // namespace

QVariant fromDate(const QDate& d)
{
    if (!d.isValid())
        return QVariant(QMetaType::fromType<QString>());
    if (d.year() < 1 || d.year() > 9999)
        return fromDateTime(QDateTime(d, QTime(0, 0), Qt::UTC));
    static thread_local QDate lastDate;
    static thread_local QVariant lastValue;
    if (d == lastDate)
        return lastValue;
    QString s = QStringLiteral("0000-00-00 00:00:00");
    QChar* p = s.data();
    put2(p, d.year() / 100);
    put2(p + 2, d.year() % 100);
    put2(p + 5, d.month());
    put2(p + 8, d.day());
    lastDate = d;
    lastValue = QVariant(s);
    return lastValue;
}

QVariant fromTime(const QTime& t)
{
    if (!t.isValid())
        return QVariant(QMetaType::fromType<QString>());
    QString s = QStringLiteral("1899-12-30 00:00:00");
    QChar* p = s.data();
    put2(p + 11, t.hour());
    put2(p + 14, t.minute());
    put2(p + 17, t.second());
    return QVariant(s);
}

QVariant asStored(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::QDateTime:
        return v.isNull() ? QVariant(QMetaType::fromType<QString>()) : fromDateTime(v.toDateTime());
    case QMetaType::QDate:
        return v.isNull() ? QVariant(QMetaType::fromType<QString>()) : fromDate(v.toDate());
    case QMetaType::QTime:
        return v.isNull() ? QVariant(QMetaType::fromType<QString>()) : fromTime(v.toTime());
    default:
        return v;
    }
}

QDateTime toDateTime(const QVariant& v)
{
    if (v.isNull())
        return {};
    if (v.metaType().id() == QMetaType::QDateTime)
        return relogio(v.toDateTime());
    QString s = v.toString().trimmed();
    s.replace(u'T', u' ');
    const QDate d = QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        return {};
    QTime t(0, 0);
    if (s.size() > 10) {
        t = QTime::fromString(s.mid(11, 8), QStringLiteral("HH:mm:ss"));
        if (!t.isValid())
            t = QTime::fromString(s.mid(11, 5), QStringLiteral("HH:mm"));
        if (!t.isValid())
            return {};
    }
    return QDateTime(d, t, Qt::UTC);
}

QDate toDate(const QVariant& v)
{
    return toDateTime(v).date();
}

QTime toTime(const QVariant& v)
{
    return toDateTime(v).time();
}

}  // namespace qhs::db
