#include "platform/DbValue.h"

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

QVariant fromDate(const QDate& d)
{
    if (!d.isValid())
        return QVariant(QMetaType::fromType<QString>());
    return fromDateTime(QDateTime(d, QTime(0, 0)));
}

QVariant fromTime(const QTime& t)
{
    if (!t.isValid())
        return QVariant(QMetaType::fromType<QString>());
    return fromDateTime(QDateTime(zeroDate(), t));
}

QDateTime toDateTime(const QVariant& v)
{
    if (v.isNull())
        return {};
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime();
    const QString s = v.toString().trimmed();
    QDateTime dt = QDateTime::fromString(s, QString::fromLatin1(kDateTimeFormat));
    if (!dt.isValid())
        dt = QDateTime::fromString(s, Qt::ISODate);
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(s, Qt::ISODate);
        if (d.isValid())
            dt = QDateTime(d, QTime(0, 0));
    }
    return dt;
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
