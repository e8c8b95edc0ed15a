#pragma once
// The neutral table an exchange file holds: the columns of one database table
// (name, type, size, nullable) and its rows, values as QVariant.
//
// Values are kept in one form per column type, whatever they were read from:
//   Integer  -> qlonglong          Double -> double       Text -> QString
//   DateTime -> QDateTime (wall-clock time as the instrument and the database
//               keep it, no time zone: held with Qt::UTC so that no daylight
//               saving gap or repeat can move it)
//   Bool     -> bool
// and a null value is an invalid QVariant (QVariant()).
//
// Columns are addressed by name case-insensitively, as the database does.

#include "platform/Result.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

namespace qhs::exchange {

enum class ColumnType { Integer, Double, Text, DateTime, Bool };

QString columnTypeName(ColumnType t);  // "inteiro", "real", ... (for messages)

struct Column {
    QString name;
    ColumnType type = ColumnType::Text;
    int size = 0;          // text: maximum characters (0 = no stated maximum, a memo); others: 0
    bool nullable = true;  // informative: a reader does not refuse a null in a non-nullable column

    bool operator==(const Column&) const = default;
};

// The one form of a value for a column type; fails (with the reason, without
// the column's name) when the value cannot be read as that type. Accepts what
// the database gives back: numbers as text, dates as "yyyy-MM-dd HH:mm:ss" text.
Result<QVariant> toColumnValue(ColumnType type, const QVariant& value);

// Wall-clock date/time from its parts, held as described above.
QDateTime wallClock(const QDate& d, const QTime& t);

// Reads "yyyy-MM-dd HH:mm:ss" or "yyyy-MM-ddTHH:mm:ss" (seconds optional, a
// fraction of a second and a zone designator "Z"/"+hh:mm" allowed and the zone
// ignored: the time is kept as written), a bare "yyyy-MM-dd" (midnight) or a
// bare "HH:mm[:ss]" (on 1899-12-30, the date of a pure time of day).
// Invalid QDateTime when the text is none of these or names no real date.
QDateTime parseWallClock(QStringView text);
// The same in parts, without making a QDateTime; false where the above gives
// an invalid QDateTime.
bool parseWallClock(QStringView text, QDate& date, QTime& time);

class ExchangeTable {
public:
    ExchangeTable() = default;

    const QList<Column>& columns() const { return m_columns; }
    int columnCount() const { return int(m_columns.size()); }
    int rowCount() const { return int(m_rows.size()); }

    // -1 when the table has no such column.
    int indexOf(const QString& name) const;

    // Refuses an empty name or a name already present (case-insensitively).
    Status addColumn(const Column& column);

    // One value per column, converted to each column's form; nothing is added
    // when a value does not fit its column.
    Status appendRow(const QList<QVariant>& values);
    // For readers that already hold values in the column forms.
    void appendNormalizedRow(QList<QVariant> values) { m_rows.append(std::move(values)); }
    void reserveRows(qsizetype n) { m_rows.reserve(n); }

    const QList<QVariant>& row(int r) const { return m_rows[r]; }
    const QVariant& value(int r, int column) const { return m_rows[r][column]; }
    // Null QVariant when the table has no such column.
    QVariant value(int r, const QString& columnName) const;

    // The rows whose value in the column equals value (read in the column's
    // form: "7" finds the integer 7), in table order; a null value finds the
    // nulls. Empty when the table has no such column or the value does not fit it.
    QList<int> rowsWhere(const QString& columnName, const QVariant& value) const;

    // Equal columns and equal values (a null equals a null; NaN equals NaN).
    bool sameAs(const ExchangeTable& other) const;

private:
    QList<Column> m_columns;
    QList<QList<QVariant>> m_rows;
};

}  // namespace qhs::exchange
