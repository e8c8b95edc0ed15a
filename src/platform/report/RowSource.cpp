/*
 * Keeps rows in memory as value lists in field order, with a lower-case name index so that value()
 * finds fields regardless of case; a row may hold fewer values than there are fields.
 */
#include "platform/report/RowSource.h"

namespace qhs::report {

MemoryRowSource::MemoryRowSource(const QStringList& fields)
{
    setFields(fields);
}

void MemoryRowSource::setFields(const QStringList& fields)
{
    m_fields = fields;
    // Rebuilding the whole index means that, of names equal apart from case, the later one maps to
    // the column.
    m_index.clear();
    for (int i = 0; i < m_fields.size(); ++i)
        m_index.insert(m_fields.at(i).toLower(), i);
}

void MemoryRowSource::addRow(const QVariantList& values)
{
    m_rows.append(values);
}

void MemoryRowSource::addRow(const QVariantMap& values)
{
    QVariantList row(m_fields.size());
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        int i = indexOf(it.key());
        if (i < 0) {
            // A new name widens only this row; earlier rows stay shorter and read as invalid
            // there.
            m_fields.append(it.key());
            i = int(m_fields.size()) - 1;
            m_index.insert(it.key().toLower(), i);
            row.resize(m_fields.size());
        }
        row[i] = it.value();
    }
    m_rows.append(row);
}

int MemoryRowSource::indexOf(const QString& field) const
{
    return m_index.value(field.toLower(), -1);
}

QVariant MemoryRowSource::value(int row, const QString& field) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    const int i = indexOf(field);
    const QVariantList& r = m_rows.at(row);
    // Rows shorter than the field list give an invalid value instead of reading past their end.
    if (i < 0 || i >= r.size())
        return {};
    return r.at(i);
}

}  // namespace qhs::report
