#pragma once
// Item-model adapter: a grid (QTableView) shows and edits a Dataset. The
// model's rows are the dataset's visible rows; the view's current row and the
// dataset's cursor are kept together by the screen (see bindCursor in
// platform/ui/DatasetView.h).

#include "platform/Dataset.h"

#include <QAbstractTableModel>
#include <QPointer>

namespace qhs {

struct DatasetColumn {
    QString field;
    QString title;  // header text; the field name when empty
    // Display format: "" as stored; "0", "0.0", "0.00"... decimals with a
    // decimal comma; "dd/mm/yyyy" a date; "hh:nn:ss" or "hh:nn" a time;
    // "dd/mm/yyyy hh:nn:ss" both.
    QString format;
    bool readOnly = false;
};

// Text shown for a stored value under a display format.
QString formatValue(const QVariant& v, const QString& format);

class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DatasetModel(Dataset* ds, QObject* parent = nullptr);

    // Shown columns; all fields of the dataset, as stored, when never set.
    void setColumns(const QVector<DatasetColumn>& cols);
    QVector<DatasetColumn> columns() const { return m_columns; }
    void setReadOnly(bool ro) { m_readOnly = ro; }
    Dataset* dataset() const { return m_ds; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QString fieldOf(int column) const;
    QString formatOf(int column) const;

    QPointer<Dataset> m_ds;
    QVector<DatasetColumn> m_columns;
    bool m_readOnly = false;
};

}  // namespace qhs
