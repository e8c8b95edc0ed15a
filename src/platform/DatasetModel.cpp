/*
 * Shows a Dataset's visible rows as a flat table model. data() resolves each column to a field,
 * reads the cell through valueAt and renders it with formatValue. setData moves the dataset's
 * cursor to the edited row, enters Edit, converts typed text by the column's format, sets the
 * field and posts at once, cancelling when the post fails. The dataset's signals drive updates:
 * rowsReset and closed reset the whole model, and rowChanged repaints one row. Without a column
 * list, the columns are the dataset's fields, shown as stored.
 */
#include "platform/DatasetModel.h"

#include "platform/DbValue.h"
#include "platform/Formats.h"

#include <QRegularExpression>

namespace qhs {

QString formatValue(const QVariant& v, const QString& format)
{
    if (v.isNull() || !v.isValid())
        return {};
    if (format.isEmpty()) {
        if (v.metaType().id() == QMetaType::Double)
            return fmt::number(v.toDouble(), 2).remove(QRegularExpression(QStringLiteral(",?0+$")));
        return v.toString();
    }
    if (format.startsWith(u'0') || format.startsWith(u'#')) {
        const int dot = format.indexOf(u'.');
        // Decimals are the characters after the dot: "0.00" has size 4 and its dot at 1, so 2
        // decimals; "0" has no dot, so 0.
        const int decimals = dot < 0 ? 0 : int(format.size()) - dot - 1;
        bool ok = false;
        const double d = v.toDouble(&ok);
        // A value that does not read as a number is shown as its text.
        return ok ? fmt::number(d, decimals) : v.toString();
    }
    // Any other format is treated as date/time; a value db::toDateTime cannot read is shown as its
    // text.
    const QDateTime dt = db::toDateTime(v);
    if (!dt.isValid())
        return v.toString();
    // Maps the program's format to Qt's, in this order: "nn" (minutes) becomes "mm", "hh" becomes
    // 24-hour "HH", then "mm/" becomes month "MM/". "dd/mm/yyyy hh:nn:ss" becomes "dd/MM/yyyy
    // HH:mm:ss". Minutes are never followed by "/", so only the month changes in the last step.
    QString qtFormat = format;
    qtFormat.replace(QStringLiteral("nn"), QStringLiteral("mm"));
    qtFormat.replace(QStringLiteral("hh"), QStringLiteral("HH"));
    qtFormat.replace(QStringLiteral("mm/"), QStringLiteral("MM/"));
    return dt.toString(qtFormat);
}

DatasetModel::DatasetModel(Dataset* ds, QObject* parent) : QAbstractTableModel(parent), m_ds(ds)
{
    // rowsReset means the visible rows changed wholesale, so row count and contents are both
    // rebuilt.
    connect(ds, &Dataset::rowsReset, this, [this] {
        beginResetModel();
        endResetModel();
    });
    connect(ds, &Dataset::closed, this, [this] {
        beginResetModel();
        endResetModel();
    });
    connect(ds, &Dataset::rowChanged, this, [this](int row) {
        // Negative rows are ignored; other rows repaint across every column.
        if (row >= 0)
            Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
}

void DatasetModel::setColumns(const QVector<DatasetColumn>& cols)
{
    beginResetModel();
    m_columns = cols;
    endResetModel();
}

QString DatasetModel::fieldOf(int column) const
{
    // A column past the list's end gives an empty field name.
    if (!m_columns.isEmpty())
        return m_columns.value(column).field;
    return m_ds ? m_ds->fieldNames().value(column) : QString();
}

QString DatasetModel::formatOf(int column) const
{
    return m_columns.isEmpty() ? QString() : m_columns.value(column).format;
}

int DatasetModel::rowCount(const QModelIndex& parent) const
{
    // Flat table: a valid parent has no children.
    return parent.isValid() || !m_ds ? 0 : m_ds->recordCount();
}

int DatasetModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_ds)
        return 0;
    return m_columns.isEmpty() ? int(m_ds->fieldNames().size()) : int(m_columns.size());
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const
{
    if (!m_ds || !index.isValid())
        return {};
    const QVariant v = m_ds->valueAt(index.row(), m_ds->fieldIndex(fieldOf(index.column())));
    switch (role) {
    case Qt::DisplayRole:
        return formatValue(v, formatOf(index.column()));
    case Qt::EditRole: {
        const QString f = formatOf(index.column());
        // A date or time column edits as its formatted text, which setData parses back; other
        // columns edit the raw stored value.
        return (f.startsWith(u'd') || f.startsWith(u'h')) ? QVariant(formatValue(v, f)) : v;
    }
    case Qt::TextAlignmentRole:
        if (v.metaType().id() == QMetaType::Double || v.metaType().id() == QMetaType::LongLong
            || v.metaType().id() == QMetaType::Int)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!m_ds || role != Qt::EditRole || !index.isValid())
        return false;
    // A grid edit moves the dataset's current row to the edited one before changing it.
    if (!m_ds->moveTo(index.row()) || !m_ds->edit())
        return false;
    QVariant stored = value;
    const QString f = formatOf(index.column());
    // Typed numbers under a "0..." format accept a comma or dot; unreadable text returns false and
    // no value is set.
    if (f.startsWith(u'0') && value.metaType().id() == QMetaType::QString) {
        const auto d = fmt::parseUserDouble(value.toString());
        if (!d)
            return false;
        stored = *d;
    } else if (f == u"dd/mm/yyyy") {
        const auto d = fmt::parseDate(value.toString());
        if (!d)
            return false;
        // A date is stored as "yyyy-MM-dd 00:00:00" text through db::fromDate.
        stored = db::fromDate(*d);
    } else if (f.startsWith(u"hh")) {
        const auto t = fmt::parseTime(value.toString());
        if (!t)
            return false;
        // A time is stored with the date 1899-12-30 through db::fromTime.
        stored = db::fromTime(*t);
    }
    if (!m_ds->setValue(fieldOf(index.column()), stored))
        return false;
    // Each cell edit is posted on its own; on failure cancel drops the edit buffer and the
    // dataset's lastError holds the reason.
    if (!m_ds->post()) {
        m_ds->cancel();
        return false;
    }
    return true;
}

QVariant DatasetModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (o == Qt::Vertical)
        return section + 1;
    if (!m_columns.isEmpty()) {
        const auto& c = m_columns.value(section);
        return c.title.isEmpty() ? c.field : c.title;
    }
    return fieldOf(section);
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Read-only applies model-wide or per listed column.
    const bool ro = m_readOnly || (!m_columns.isEmpty() && m_columns.value(index.column()).readOnly);
    if (!ro)
        f |= Qt::ItemIsEditable;
    return f;
}

}  // namespace qhs
