#pragma once
// The register pattern shared by every register screen: a toolbar of
// "Novo", "Alterar", "Cancelar", "Gravar", "Excluir" (and on some screens
// "Procura") and "Sair"; edits bound to one dataset of the data module; a
// grid and a navigator over the same dataset; a toggle (BTN) that inverts the
// Enabled state of a listed set of controls between browsing and editing; and
// Yes/No confirmations captioned "Aviso".
//
// Bound edits show the current row while browsing and write into the row just
// before it is posted. A save that the database refuses keeps the screen in
// editing with the row as typed and shows the reason.
//
// The same screen is a picker when its Tag is 2: a double click on the grid
// or "Sair" closes it with the current row chosen (see Pickers.h).

#include "data/DM.h"
#include "platform/DatasetModel.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <functional>

class QComboBox;
class QFormLayout;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
#include <QTableView>
#include <QToolButton>
class QVBoxLayout;
class QWidget;

namespace qhs::registers {

// One edit bound to one column of the screen's dataset.
struct FieldBinding {
    enum class Kind {
        Text,    // QLineEdit, as typed
        Upper,   // QLineEdit, upper case
        Masked,  // QLineEdit with an input mask; stored with the mask's literals, "" when nothing typed
        Combo,   // QComboBox list; no choice leaves the column as it is
        Memo,    // QPlainTextEdit
        Date,    // QLineEdit "dd/mm/aaaa"; stored as a date (see DbValue.h), empty = null
        Number,  // QLineEdit with a decimal comma; empty = null
    };
    QWidget* widget = nullptr;
    QString field;
    Kind kind = Kind::Text;
    QString label;     // caption of the field, for messages
    int decimals = 1;  // Number
};

class RegisterForm : public QDialog {
    Q_OBJECT
public:
    // Tag: 0 opened from the main menu, 2 opened as a picker.
    int Tag = 0;
    // A row still being edited when the screen goes away is cancelled, so
    // the shared dataset is left browsing.
    ~RegisterForm() override;

    Dataset* dataset() const { return m_ds; }
    qhs::data::DM* dm() const { return m_dm; }

    // True between "Novo"/"Alterar" and a successful "Gravar" or "Cancelar".
    bool editing() const { return m_editing; }

    // Toolbar buttons (null when a screen has no such button).
    QToolButton* btnNovo = nullptr;
    QToolButton* btnAlterar = nullptr;
    QToolButton* btnCancelar = nullptr;
    QToolButton* btnGravar = nullptr;
    QToolButton* btnExcluir = nullptr;
    QToolButton* btnProcura = nullptr;
    QToolButton* btnSair = nullptr;
    QWidget* navigator = nullptr;
    QTableView* grid = nullptr;
    qhs::DatasetModel* gridModel = nullptr;

    // The toggle: every control of the screen's list changes Enabled to its
    // opposite. The list order is the screen's.
    void BTN();
    QList<QWidget*> toggleList;

    // Commands of the toolbar; public so tests and the pickers drive them.
    virtual void btnNovoClick();
    virtual void btnAlterarClick();
    virtual void btnGravarClick();
    virtual void btnCancelarClick();
    virtual void btnExcluirClick();
    virtual void btnProcuraClick() {}
    void btnSairClick();

    // A double click on the grid: closes a picker with the current row chosen.
    virtual void gridDoubleClick();

    // Bound edits.
    const QList<FieldBinding>& bindings() const { return m_bindings; }
    QWidget* fieldWidget(const QString& field) const;
    // Shows the current row in the bound edits.
    void loadFields();
    // Writes the edits into the row being edited. False, with the message
    // already shown, when a value cannot be read (a date or a number).
    bool storeFields();

    void reject() override;

Q_SIGNALS:
    // The current row shown changed (moved, saved, cancelled, reloaded).
    void currentRowShown();

protected:
    // A picture of the current row kept as a file under folder (see
    // Pictures.h), bound to the row's ID; empty rows being inserted have none.
    class PictureBox* addPicture(const QString& folder, const QString& file, qint64 maxBytes,
                                 const QString& tooBigMessage, const QString& objectName, QWidget* parent);
    // The button that deletes that picture, after asking.
    QToolButton* addPictureDeleteButton(class PictureBox* box, const QString& objectName);
    RegisterForm(qhs::data::DM* dm, Dataset* ds, QWidget* parent);

    // Layout helpers for the screens.
    QHBoxLayout* toolbar() const { return m_toolbar; }
    QVBoxLayout* body() const { return m_body; }
    // Adds the toolbar buttons named, in order, among "Novo", "Alterar",
    // "Cancelar", "Gravar", "Excluir", "Procura", "Navegador", "Sair".
    void buildToolbar(const QStringList& names);
    // The grid over the dataset with its columns.
    QTableView* buildGrid(const QVector<qhs::DatasetColumn>& columns);

    QLineEdit* addLineEdit(const QString& field, FieldBinding::Kind kind, const QString& label,
                           const QString& table = {}, const QString& mask = {});
    QComboBox* addCombo(const QString& field, const QStringList& items, const QString& label);
    QPlainTextEdit* addMemo(const QString& field, const QString& label);
    QLineEdit* addNumber(const QString& field, const QString& label, int decimals);
    void addBinding(const FieldBinding& b);

    // Hooks for the screens' differences.
    // Checked before the "Deseja gravar o registro?" question; false stops.
    virtual bool validateBeforeSave() { return true; }
    // After the toggle has run (browsing <-> editing).
    virtual void afterToggle() {}
    // After a save succeeded or an edit was cancelled.
    virtual void afterSaveOrCancel() {}
    // Where the focus goes on "Novo" and "Alterar".
    virtual QWidget* firstEdit() const { return nullptr; }
    // Refreshes before "Alterar"/"Excluir" (keeping the current key).
    virtual bool positionForChange();
    // Rows without a current one are not edited nor deleted.
    bool hasCurrentRow() const;

    void showEvent(QShowEvent* e) override;
    // Reopens the dataset when the screen shows (each screen its own way).
    virtual void reopenOnShow();

    // Confirms leaving while a row is being edited; true when the screen may close.
    bool confirmLeaveEditing();
    void setEditing(bool on);

    qhs::data::DM* m_dm;
    Dataset* m_ds;
    QList<FieldBinding> m_bindings;

private:
    void syncGridToDataset();
    void syncDatasetToGrid();
    QToolButton* makeButton(const QString& text, const QString& icon);

    QHBoxLayout* m_toolbar = nullptr;
    QVBoxLayout* m_body = nullptr;
    bool m_editing = false;
    bool m_syncing = false;
    bool m_shownOnce = false;
};

// A read-only grid column.
inline qhs::DatasetColumn col(const QString& field, const QString& title, const QString& format = {})
{
    return qhs::DatasetColumn{field, title, format, true};
}

// The label text of a field: used by screens to build their forms.
QLabel* fieldLabel(const QString& text, QWidget* parent = nullptr);

}  // namespace qhs::registers
