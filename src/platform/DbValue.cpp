#include "platform/DbValue.h"

#include <QTimeZone>

namespace qhs::db {

QDate zeroDate()
{
    return QDate(1899, 12, 30);
}

QVariant fromDateTime(const QDateTime& dt)
{
    if (!dt.isValid())
        return QVariant(QMetaType::fromType<QString>());
    return dt.toString(QString::fromLatin1(kDateTimeFormat));
}

// Stored values are naive wall-clock texts: they never go through the local
// time zone, so a midnight that a daylight-saving change skipped still exists.
QVariant fromDate(const QDate& d)
{
    if (!d.isValid())
        return QVariant(QMetaType::fromType<QString>());
    return fromDateTime(QDateTime(d, QTime(0, 0), Qt::UTC));
}

QVariant fromTime(const QTime& t)
{
    if (!t.isValid())
        return QVariant(QMetaType::fromType<QString>());
    return fromDateTime(QDateTime(zeroDate(), t, Qt::UTC));
}

QDateTime toDateTime(const QVariant& v)
{
    if (v.isNull())
        return {};
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime();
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
