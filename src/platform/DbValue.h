#pragma once
// How values are kept in the SQLite database. Written once, used everywhere.
//
// Date/time columns hold ISO-8601 text "yyyy-MM-dd HH:mm:ss":
//  - a pure time of day carries the date 1899-12-30 ("1899-12-30 08:05:00"),
//  - a pure date carries the time 00:00:00 ("2026-12-13 00:00:00").
// Yes/no columns hold INTEGER 0/1; counters are INTEGER PRIMARY KEY AUTOINCREMENT.

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QVariant>

namespace qhs::db {

inline constexpr const char* kDateTimeFormat = "yyyy-MM-dd HH:mm:ss";
QDate zeroDate();  // 1899-12-30, the date part of a pure time of day

QVariant fromDateTime(const QDateTime& dt);  // null QVariant without a date and time
QVariant fromDate(const QDate& d);
QVariant fromTime(const QTime& t);

// Reads a stored date/time text (also accepts "yyyy-MM-ddTHH:mm:ss" and a bare
// "yyyy-MM-dd"); invalid QDateTime for null or unreadable values.
QDateTime toDateTime(const QVariant& v);
QDate toDate(const QVariant& v);
QTime toTime(const QVariant& v);

// A stored value as SQLite keeps it: a date/time that an engine with a date
// type gives as QDateTime/QDate/QTime becomes the text "yyyy-MM-dd HH:mm:ss";
// anything else is left as it is. Code and grids that compare or show stored
// values see the same thing on either engine.
QVariant asStored(const QVariant& v);

// A null QVariant for an absent value, else the value.
inline QVariant orNull(bool present, const QVariant& v) { return present ? v : QVariant(); }

}  // namespace qhs::db
