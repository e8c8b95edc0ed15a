#pragma once
// A dataset over one SQL statement, in the manner the screens and the data
// module expect: a fully fetched static cursor with a current row, fields by
// name (case-insensitive), locate, filter, append/edit/post/cancel/delete,
// master-detail links and hooks. Posting writes one row of the statement's
// table by its key with bound values.
//
// The rows are fetched once at open(); a filter or a master link only changes
// which of them are visible. Values are kept as the driver returns them
// (date/time columns as their stored text, see DbValue.h).

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

namespace qhs {

// A table that has this column is saved with a row-version check: a save made
// from a row that another desktop saved in the meantime is refused with
// kRowChangedMessage (and nothing written), instead of silently overwriting.
inline constexpr const char* kRowVersionField = "VERSAO_REG";
inline constexpr const char* kRowChangedMessage = "O registro foi alterado por outro usuário";

class Dataset : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    using Row = QVector<QVariant>;
    using Hook = std::function<bool(Dataset&)>;  // false cancels the operation silently
    using Predicate = std::function<bool(const Dataset&, int rowIndex)>;

    explicit Dataset(const QString& name, QSqlDatabase db = {}, QObject* parent = nullptr);
    ~Dataset() override;

    QString name() const { return m_name; }
    void setDatabase(QSqlDatabase db) { m_db = db; }
    QSqlDatabase database() const { return m_db; }

    // The statement and its bound values (positional "?" placeholders).
    void setSql(const QString& sql, const QVariantList& params = {});
    QString sql() const { return m_sql; }
    // Table written by post/remove; taken from "from <table>" unless set.
    void setTableName(const QString& table) { m_table = table; }
    QString tableName() const;
    // Key column; "ID" by default.
    void setKeyField(const QString& key) { m_keyField = key; }
    QString keyField() const { return m_keyField; }

    bool open();  // false with lastError() when the statement fails
    void close();
    bool refresh();  // re-runs the statement, keeping the current key when it still exists
    bool isOpen() const { return m_state != State::Inactive; }
    State state() const { return m_state; }
    QString lastError() const { return m_lastError; }

    // Cursor over the visible rows.
    int recordCount() const { return int(m_visible.size()); }
    int recNo() const { return m_pos; }  // 0-based, -1 when empty
    bool isEmpty() const { return m_visible.empty(); }
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    void first();
    void last();
    void next();
    void prior();
    bool moveTo(int visibleRow);

    // Fields of the current row. value() of an unknown field is an invalid QVariant.
    QStringList fieldNames() const { return m_fields; }
    int fieldIndex(const QString& name) const;  // case-insensitive, -1 when absent
    bool hasField(const QString& name) const { return fieldIndex(name) >= 0; }
    QVariant value(const QString& field) const;
    QVariant valueAt(int visibleRow, int fieldIdx) const;
    QString text(const QString& field) const { return value(field).toString(); }
    double number(const QString& field) const { return value(field).toDouble(); }
    // Only in Edit or Insert state; false for an unknown field.
    bool setValue(const QString& field, const QVariant& v);

    // Finds the first visible row whose fields equal the values (text compare,
    // case-insensitive when asked) and makes it current.
    bool locate(const QStringList& fields, const QVariantList& values, bool caseInsensitive = false);
    bool locate(const QString& field, const QVariant& value) { return locate(QStringList{field}, {value}); }

    // Visible rows: those passing the filter and the master link.
    void setFilter(Predicate p);
    void setFilter(const QString& field, const QVariant& equals);
    void clearFilter();

    // The dataset shows only rows whose detailField equals masterField of the
    // master's current row, follows the master as it moves, and is empty while
    // the master is closed or empty. Appended rows get the master's value.
    void setMaster(Dataset* master, const QString& detailField, const QString& masterField);
    Dataset* master() const { return m_master; }

    void append();  // Insert state, current row is the new one (not yet stored)
    bool edit();
    bool post();  // writes by key with bound values; false with lastError() on failure
    void cancel();
    bool remove();  // deletes the current row from the table

    // Hooks, run as their names say. beforeInsert/beforePost returning false
    // cancel silently (no error, no new row).
    Hook beforeInsert;
    Hook beforePost;
    Hook afterOpen;
    Hook beforeClose;

    // Free slot for screens (the original's Tag).
    int tag = 0;

Q_SIGNALS:
    void opened();
    void closed();
    void currentChanged(int visibleRow);
    void rowsReset();  // visible rows changed wholesale (open, filter, master moved)
    void rowChanged(int visibleRow);  // a posted or cancelled row
    void stateChanged(State s);

private:
    void rebuildVisible(bool keepKey);
    void setPos(int pos);
    void setState(State s);
    bool masterAllows(int rowIndex) const;
    int currentRowIndex() const;  // index into m_rows, -1 when none
    void onMasterMoved();

    QString m_name;
    QSqlDatabase m_db;
    QString m_sql;
    QVariantList m_params;
    QString m_table;
    QString m_keyField = QStringLiteral("ID");
    QStringList m_fields;
    std::vector<Row> m_rows;
    std::vector<int> m_visible;
    int m_pos = -1;
    bool m_eof = true;
    bool m_bof = true;
    State m_state = State::Inactive;
    QString m_lastError;
    Predicate m_filter;
    Dataset* m_master = nullptr;
    QString m_detailField;
    QString m_masterField;
    QMetaObject::Connection m_masterConn[3];
    Row m_editBuffer;
    int m_editRowIndex = -1;  // index into m_rows of the row being edited/inserted
    std::vector<bool> m_dirty;
};

}  // namespace qhs
