#pragma once
// Rows that a report prints: a table of values read by row number and field
// name. Reports never see where the rows come from; an adapter over a SQL
// query implements the same interface.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace qhs::report {

class RowSource {
public:
    virtual ~RowSource() = default;
    // Number of rows; rows are numbered from 0.
    virtual int rowCount() const = 0;
    // Value of one field of one row; an invalid QVariant for an unknown field
    // or a row out of range. Field names compare without regard to case, as
    // column names do in SQL.
    virtual QVariant value(int row, const QString& field) const = 0;
};

// Rows kept in memory.
//
//   auto rows = std::make_shared<MemoryRowSource>(QStringList{"Hora", "Valor"});
//   rows->addRow({QTime(8, 0), 85.2});
//   rows->addRow(QVariantMap{{"Hora", QTime(8, 1)}, {"Valor", 86.0}});
class MemoryRowSource : public RowSource {
public:
    MemoryRowSource() = default;
    explicit MemoryRowSource(const QStringList& fields);

    // Replaces the field list (keeps the rows as they are).
    void setFields(const QStringList& fields);
    QStringList fields() const { return m_fields; }

    // One row, values in field order; missing trailing values are invalid.
    void addRow(const QVariantList& values);
    // One row by field name; names not in the field list are added as new fields.
    void addRow(const QVariantMap& values);
    void clear() { m_rows.clear(); }

    int rowCount() const override { return int(m_rows.size()); }
    QVariant value(int row, const QString& field) const override;

private:
    int indexOf(const QString& field) const;

    QStringList m_fields;
    QHash<QString, int> m_index;  // lower-case name -> column
    QList<QVariantList> m_rows;
};

}  // namespace qhs::report
