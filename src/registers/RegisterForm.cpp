#include "registers/RegisterForm.h"

#include "data/Schema.h"
#include "platform/DbValue.h"
#include "platform/Dialogs.h"
#include "platform/Formats.h"
#include "registers/Pictures.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShowEvent>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace qhs::registers {

namespace {
const QString kAviso = QStringLiteral("Aviso");

QString digitsOf(const QString& s)
{
    QString d;
    for (QChar c : s)
        if (c.isDigit())
            d += c;
    return d;
}
}  // namespace

QLabel* fieldLabel(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    return l;
}

RegisterForm::RegisterForm(qhs::data::DM* dm, Dataset* ds, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_ds(ds)
{
    auto* outer = new QVBoxLayout(this);
    m_toolbar = new QHBoxLayout;
    m_toolbar->setSpacing(2);
    outer->addLayout(m_toolbar);
    m_body = new QVBoxLayout;
    outer->addLayout(m_body, 1);

    connect(m_ds, &Dataset::currentChanged, this, [this] {
        if (!m_editing)
            loadFields();
        syncGridToDataset();
    });
    connect(m_ds, &Dataset::rowsReset, this, [this] {
        if (!m_editing)
            loadFields();
        syncGridToDataset();
    });
}

RegisterForm::~RegisterForm()
{
    if (m_editing && m_ds)
        m_ds->cancel();
}

QToolButton* RegisterForm::makeButton(const QString& text, const QString& name)
{
    auto* b = new QToolButton(this);
    b->setText(text);
    b->setToolTip(text);
    b->setObjectName(name);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setMinimumWidth(64);
    m_toolbar->addWidget(b);
    return b;
}

void RegisterForm::buildToolbar(const QStringList& names)
{
    for (const QString& n : names) {
        if (n == u"Novo") {
            btnNovo = makeButton(n, QStringLiteral("btnNovo"));
            btnNovo->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
            connect(btnNovo, &QToolButton::clicked, this, [this] { btnNovoClick(); });
        } else if (n == u"Alterar") {
            btnAlterar = makeButton(n, QStringLiteral("btnAlterar"));
            btnAlterar->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
            connect(btnAlterar, &QToolButton::clicked, this, [this] { btnAlterarClick(); });
        } else if (n == u"Cancelar") {
            btnCancelar = makeButton(n, QStringLiteral("btnCancelar"));
            btnCancelar->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
            btnCancelar->setEnabled(false);
            connect(btnCancelar, &QToolButton::clicked, this, [this] { btnCancelarClick(); });
        } else if (n == u"Gravar") {
            btnGravar = makeButton(n, QStringLiteral("btnGravar"));
            btnGravar->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
            btnGravar->setEnabled(false);
            connect(btnGravar, &QToolButton::clicked, this, [this] { btnGravarClick(); });
        } else if (n == u"Excluir") {
            btnExcluir = makeButton(n, QStringLiteral("btnExcluir"));
            btnExcluir->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
            connect(btnExcluir, &QToolButton::clicked, this, [this] { btnExcluirClick(); });
        } else if (n == u"Procura") {
            btnProcura = makeButton(n, QStringLiteral("btnProcura"));
            btnProcura->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
            connect(btnProcura, &QToolButton::clicked, this, [this] { btnProcuraClick(); });
        } else if (n == u"Navegador") {
            navigator = new QWidget(this);
            navigator->setObjectName(QStringLiteral("DBNavigator"));
            auto* h = new QHBoxLayout(navigator);
            h->setContentsMargins(0, 0, 0, 0);
            h->setSpacing(0);
            const struct {
                QStyle::StandardPixmap icon;
                const char* hint;
                void (Dataset::*move)();
            } moves[] = {{QStyle::SP_MediaSkipBackward, "Primeiro", &Dataset::first},
                         {QStyle::SP_MediaSeekBackward, "Anterior", &Dataset::prior},
                         {QStyle::SP_MediaSeekForward, "Próximo", &Dataset::next},
                         {QStyle::SP_MediaSkipForward, "Último", &Dataset::last}};
            for (const auto& m : moves) {
                auto* b = new QToolButton(navigator);
                b->setIcon(style()->standardIcon(m.icon));
                b->setToolTip(QString::fromUtf8(m.hint));
                auto move = m.move;
                connect(b, &QToolButton::clicked, this, [this, move] { (m_ds->*move)(); });
                h->addWidget(b);
            }
            m_toolbar->addWidget(navigator);
        } else if (n == u"Sair") {
            btnSair = makeButton(n, QStringLiteral("btnSair"));
            btnSair->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
            connect(btnSair, &QToolButton::clicked, this, [this] { btnSairClick(); });
        }
    }
    m_toolbar->addStretch(1);
}

QTableView* RegisterForm::buildGrid(const QVector<qhs::DatasetColumn>& columns)
{
    grid = new QTableView(this);
    grid->setObjectName(QStringLiteral("DBGrid"));
    gridModel = new qhs::DatasetModel(m_ds, grid);
    gridModel->setColumns(columns);
    gridModel->setReadOnly(true);
    grid->setModel(gridModel);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->setDefaultSectionSize(22);
    grid->horizontalHeader()->setStretchLastSection(true);
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { syncDatasetToGrid(); });
    connect(grid, &QTableView::doubleClicked, this, [this] { gridDoubleClick(); });
    return grid;
}

void RegisterForm::syncGridToDataset()
{
    if (!grid || m_syncing)
        return;
    m_syncing = true;
    const int row = m_ds->recNo();
    if (row >= 0)
        grid->setCurrentIndex(gridModel->index(row, std::max(0, grid->currentIndex().column())));
    else
        grid->clearSelection();
    m_syncing = false;
}

void RegisterForm::syncDatasetToGrid()
{
    if (m_syncing || m_editing)
        return;
    const int row = grid->currentIndex().row();
    if (row < 0 || row == m_ds->recNo())
        return;
    m_syncing = true;
    m_ds->moveTo(row);
    m_syncing = false;
    loadFields();
}

// ---- bindings ---------------------------------------------------------------

void RegisterForm::addBinding(const FieldBinding& b)
{
    b.widget->setEnabled(false);
    m_bindings << b;
}

QLineEdit* RegisterForm::addLineEdit(const QString& field, FieldBinding::Kind kind, const QString& label,
                                     const QString& table, const QString& mask)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(field);
    if (!mask.isEmpty())
        e->setInputMask(mask);
    const QString t = table.isEmpty() ? m_ds->tableName() : table;
    if (const data::ColumnDef* c = data::findColumn(t, field); c && c->width > 0 && mask.isEmpty())
        e->setMaxLength(c->width);
    if (kind == FieldBinding::Kind::Upper)
        connect(e, &QLineEdit::textEdited, e, [e](const QString& s) {
            const QString up = s.toUpper();
            if (up != s) {
                const int pos = e->cursorPosition();
                e->setText(up);
                e->setCursorPosition(pos);
            }
        });
    if (kind == FieldBinding::Kind::Date) {
        e->setInputMask(QStringLiteral("99/99/9999;_"));
        e->setPlaceholderText(QStringLiteral("dd/mm/aaaa"));
    }
    addBinding({e, field, kind, label, 0});
    return e;
}

QComboBox* RegisterForm::addCombo(const QString& field, const QStringList& items, const QString& label)
{
    auto* c = new QComboBox(this);
    c->setObjectName(field);
    c->addItems(items);
    c->setCurrentIndex(-1);
    addBinding({c, field, FieldBinding::Kind::Combo, label, 0});
    return c;
}

QPlainTextEdit* RegisterForm::addMemo(const QString& field, const QString& label)
{
    auto* m = new QPlainTextEdit(this);
    m->setObjectName(field);
    addBinding({m, field, FieldBinding::Kind::Memo, label, 0});
    return m;
}

QLineEdit* RegisterForm::addNumber(const QString& field, const QString& label, int decimals)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(field);
    e->setAlignment(Qt::AlignRight);
    addBinding({e, field, FieldBinding::Kind::Number, label, decimals});
    return e;
}

QWidget* RegisterForm::fieldWidget(const QString& field) const
{
    for (const FieldBinding& b : m_bindings)
        if (b.field.compare(field, Qt::CaseInsensitive) == 0)
            return b.widget;
    return nullptr;
}

void RegisterForm::loadFields()
{
    const bool row = m_ds->isOpen() && m_ds->recNo() >= 0;
    for (const FieldBinding& b : m_bindings) {
        const QVariant v = row ? m_ds->value(b.field) : QVariant();
        switch (b.kind) {
        case FieldBinding::Kind::Combo: {
            auto* c = static_cast<QComboBox*>(b.widget);
            c->setCurrentIndex(v.isNull() ? -1 : c->findText(v.toString()));
            break;
        }
        case FieldBinding::Kind::Memo:
            static_cast<QPlainTextEdit*>(b.widget)->setPlainText(v.toString());
            break;
        case FieldBinding::Kind::Date: {
            const QDate d = db::toDate(v);
            static_cast<QLineEdit*>(b.widget)->setText(d.isValid() ? fmt::date(d) : QString());
            break;
        }
        case FieldBinding::Kind::Number: {
            bool ok = false;
            const double d = v.toDouble(&ok);
            static_cast<QLineEdit*>(b.widget)->setText(v.isNull() || !ok ? QString() : fmt::number(d, b.decimals));
            break;
        }
        default:
            static_cast<QLineEdit*>(b.widget)->setText(v.toString());
            break;
        }
    }
    Q_EMIT currentRowShown();
}

bool RegisterForm::storeFields()
{
    if (m_ds->state() != Dataset::State::Edit && m_ds->state() != Dataset::State::Insert)
        return true;
    for (const FieldBinding& b : m_bindings) {
        const QVariant old = m_ds->value(b.field);
        QVariant now;
        switch (b.kind) {
        case FieldBinding::Kind::Combo: {
            auto* c = static_cast<QComboBox*>(b.widget);
            if (c->currentIndex() < 0)
                continue;
            now = c->currentText();
            break;
        }
        case FieldBinding::Kind::Memo:
            now = static_cast<QPlainTextEdit*>(b.widget)->toPlainText();
            break;
        case FieldBinding::Kind::Masked: {
            auto* e = static_cast<QLineEdit*>(b.widget);
            if (digitsOf(e->text()).isEmpty()) {
                now = QString();
            } else if (!e->hasAcceptableInput()) {
                dialogs().aviso(QStringLiteral("%1 incompleto: %2").arg(b.label, e->displayText()));
                e->setFocus();
                return false;
            } else {
                now = e->text();
            }
            break;
        }
        case FieldBinding::Kind::Date: {
            auto* e = static_cast<QLineEdit*>(b.widget);
            if (digitsOf(e->text()).isEmpty()) {
                now = QVariant();
                break;
            }
            const auto d = fmt::parseDate(e->text());
            if (!d) {
                dialogs().aviso(QStringLiteral("Data inválida em \"%1\": %2").arg(b.label, e->text()));
                e->setFocus();
                return false;
            }
            now = db::fromDate(*d);
            break;
        }
        case FieldBinding::Kind::Number: {
            auto* e = static_cast<QLineEdit*>(b.widget);
            const QString t = e->text().trimmed();
            if (t.isEmpty()) {
                now = QVariant();
                break;
            }
            const auto d = fmt::parseUserDouble(t);
            if (!d) {
                dialogs().aviso(QStringLiteral("Número inválido em \"%1\": %2").arg(b.label, t));
                e->setFocus();
                return false;
            }
            now = *d;
            break;
        }
        case FieldBinding::Kind::Upper:
            now = static_cast<QLineEdit*>(b.widget)->text().toUpper();
            break;
        default:
            now = static_cast<QLineEdit*>(b.widget)->text();
            break;
        }
        // An empty edit over a null column leaves it null.
        if (old.isNull() && (now.isNull() || (now.typeId() == QMetaType::QString && now.toString().isEmpty())))
            continue;
        if (old.isNull() != now.isNull() || old.toString() != now.toString())
            m_ds->setValue(b.field, now);
    }
    return true;
}

// ---- toggle and commands ----------------------------------------------------

void RegisterForm::BTN()
{
    for (QWidget* w : std::as_const(toggleList))
        if (w)
            w->setEnabled(w->testAttribute(Qt::WA_ForceDisabled));
    afterToggle();
}

void RegisterForm::setEditing(bool on)
{
    m_editing = on;
}

bool RegisterForm::hasCurrentRow() const
{
    return m_ds->isOpen() && m_ds->recNo() >= 0 && !m_ds->eof();
}

bool RegisterForm::positionForChange()
{
    if (m_ds->isOpen())
        m_ds->refresh();
    return hasCurrentRow();
}

void RegisterForm::btnNovoClick()
{
    if (m_editing)
        return;
    if (!m_ds->isOpen())
        m_ds->open();
    setEditing(true);
    BTN();
    m_ds->append();
    loadFields();
    if (QWidget* f = firstEdit())
        f->setFocus();
}

void RegisterForm::btnAlterarClick()
{
    if (m_editing)
        return;
    if (!positionForChange())
        return;
    setEditing(true);
    BTN();
    m_ds->edit();
    loadFields();
    if (QWidget* f = firstEdit())
        f->setFocus();
}

void RegisterForm::btnGravarClick()
{
    if (!m_editing)
        return;
    if (!validateBeforeSave())
        return;
    if (!dialogs().askYesNo(kAviso, QStringLiteral("Deseja gravar o registro?")))
        return;
    if (!storeFields())
        return;
    if (!m_ds->post()) {
        // The row stays as typed and the screen in editing, so nothing is lost.
        const QString why = m_ds->lastError();
        dialogs().erro(why.isEmpty() ? QStringLiteral("Não foi possível gravar o registro.")
                                     : QStringLiteral("Não foi possível gravar o registro.\n%1").arg(why));
        return;
    }
    setEditing(false);
    BTN();
    loadFields();
    syncGridToDataset();
    afterSaveOrCancel();
}

void RegisterForm::btnCancelarClick()
{
    if (!m_editing)
        return;
    if (!dialogs().askYesNo(kAviso, QStringLiteral("Deseja cancelar a operação?")))
        return;
    m_ds->cancel();
    setEditing(false);
    BTN();
    loadFields();
    syncGridToDataset();
    afterSaveOrCancel();
}

void RegisterForm::btnExcluirClick()
{
    if (m_editing)
        return;
    if (!positionForChange())
        return;
    if (!dialogs().askYesNo(kAviso, QStringLiteral("Deseja excluir o registro?")))
        return;
    if (!m_ds->remove()) {
        dialogs().erro(QStringLiteral("Não foi possível excluir o registro.\n%1").arg(m_ds->lastError()));
        return;
    }
    loadFields();
}

bool RegisterForm::confirmLeaveEditing()
{
    if (!m_editing)
        return true;
    if (!dialogs().askYesNo(kAviso, QStringLiteral("Deseja cancelar a operação?")))
        return false;
    m_ds->cancel();
    setEditing(false);
    BTN();
    loadFields();
    afterSaveOrCancel();
    return true;
}

void RegisterForm::btnSairClick()
{
    if (!confirmLeaveEditing())
        return;
    done(QDialog::Accepted);
}

void RegisterForm::reject()
{
    if (!confirmLeaveEditing())
        return;
    QDialog::reject();
}

void RegisterForm::gridDoubleClick()
{
    if (Tag == 2 && !m_editing && hasCurrentRow())
        done(QDialog::Accepted);
}

void RegisterForm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    reopenOnShow();
    loadFields();
    syncGridToDataset();
}

void RegisterForm::reopenOnShow()
{
    if (Tag == 2 && m_ds->isOpen())
        return;  // the picker's caller prepared the rows
    m_ds->close();
    m_ds->open();
}

PictureBox* RegisterForm::addPicture(const QString& folder, const QString& file, qint64 maxBytes,
                                     const QString& tooBigMessage, const QString& objectName, QWidget* parent)
{
    auto* box = new PictureBox(folder, file, maxBytes, tooBigMessage, parent);
    box->setObjectName(objectName);
    box->currentId = [this] {
        return m_ds->state() == Dataset::State::Insert ? 0 : m_ds->value(QStringLiteral("ID")).toInt();
    };
    return box;
}

QToolButton* RegisterForm::addPictureDeleteButton(PictureBox* box, const QString& objectName)
{
    auto* b = new QToolButton(this);
    b->setObjectName(objectName);
    b->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    b->setToolTip(QStringLiteral("Excluir a imagem"));
    connect(b, &QToolButton::clicked, box, [box] { box->removeWithConfirmation(); });
    return b;
}

}  // namespace qhs::registers
