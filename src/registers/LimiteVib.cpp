/*
 * Edits vibration tolerance limits on three linked datasets of the data module: norms
 * (tbNormaVib), their criteria (tbNormaVibx) and each criterion's ranges (tbNormaViby).
 * TFLimiteTVib shows one grid per dataset on two tabs. Its edit boxes are not bound to the data:
 * loadNorma and loadCriterio copy the current rows into the widgets, and storeNorma and
 * storeCriterio copy the widgets back before a post. A single m_editing flag guards each toolbar
 * action. While it is set, the other tab is hidden and row changes no longer reload the boxes.
 * Ranges are added or edited through the modal TFInfoLimite. openRange must first put tbNormaViby
 * into insert or edit and link the row to the current criterion, because the dialog reads and
 * posts that row directly.
 */
#include "registers/LimiteVib.h"
#include "data/Database.h"

#include "platform/Dialogs.h"
#include "platform/Formats.h"
#include "registers/RegisterForm.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QStyle>
#include <QVBoxLayout>

namespace qhs::registers {

namespace {
// Caption of the yes/no questions in cancel and delete.
const QString kAviso = QStringLiteral("Aviso");

// WA_ForceDisabled is set only on a widget that was itself given setEnabled(false). Calling this
// therefore enables an explicitly disabled widget and disables any other, and a second call
// restores the first state. That is why the constructor disables the edits one by one instead of
// relying on their parent.
void invert(QWidget* w)
{
    w->setEnabled(w->testAttribute(Qt::WA_ForceDisabled));
}

// Builds a read-only, single-row grid over a dataset and keeps the grid's current row and the
// dataset cursor in step in both directions.
QTableView* makeGrid(Dataset* ds, const QVector<DatasetColumn>& cols, QWidget* parent)
{
    auto* g = new QTableView(parent);
    auto* m = new DatasetModel(ds, g);
    m->setColumns(cols);
    m->setReadOnly(true);
    g->setModel(m);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->horizontalHeader()->setStretchLastSection(true);
    g->verticalHeader()->setDefaultSectionSize(22);
    QObject::connect(g->selectionModel(), &QItemSelectionModel::currentRowChanged, ds, [ds](const QModelIndex& cur) {
        // A click moves the cursor only while the dataset is browsing, so a row being inserted or
        // edited is never left through the grid. The recNo test stops the echo that would come
        // back when sync selects that same row.
        if (cur.row() >= 0 && cur.row() != ds->recNo() && ds->state() == Dataset::State::Browse)
            ds->moveTo(cur.row());
    });
    // After any cursor move or reload, the grid's current index is set to the dataset row. An
    // empty dataset (recNo below 0) leaves the selection alone.
    auto sync = [g, m, ds] {
        const int r = ds->recNo();
        if (r >= 0 && g->currentIndex().row() != r)
            g->setCurrentIndex(m->index(r, 0));
    };
    QObject::connect(ds, &Dataset::currentChanged, g, sync);
    QObject::connect(ds, &Dataset::rowsReset, g, sync);
    return g;
}

// A null or invalid value gives an empty box. Otherwise the number is formatted with two decimals
// and its trailing zeros, plus a bare comma, are stripped, so a text such as "12,50" becomes
// "12,5" and "3,00" becomes "3".
QString numberText(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return {};
    return fmt::number(v.toDouble(), 2).remove(QRegularExpression(QStringLiteral(",?0+$")));
}

// A typed number; null when empty. False when the text is not a number.
bool readNumber(QLineEdit* e, const QString& label, QVariant& out)
{
    // Blank input stores a null value and counts as valid. Required fields are checked by their
    // callers, so this helper only rejects text it cannot parse.
    const QString t = e->text().trimmed();
    if (t.isEmpty()) {
        out = QVariant();
        return true;
    }
    const auto d = fmt::parseUserDouble(t);
    if (!d) {
        dialogs().aviso(QStringLiteral("Número inválido em \"%1\": %2").arg(label, t));
        e->setFocus();
        return false;
    }
    out = *d;
    return true;
}
}  // namespace

// Builds the display text of a range from the two signs and the two typed limits. "acima de"
// ignores the upper side entirely, so "acima de" with inf "1,1" gives "acima de 1,1". The sign
// pairs >= / <= give "1,1 a 2", and > / < give ">1,1 a <2". Any other pair, including an unchosen
// upper sign, gives nullopt.
std::optional<QString> textoLimite(const QString& sinalInf, const QString& sinalSup, const QString& inf, const QString& sup)
{
    if (sinalInf == u"acima de")
        return QStringLiteral("acima de ") + inf;
    if (sinalInf == u">=" && sinalSup == u"<=")
        return inf + QStringLiteral(" a ") + sup;
    if (sinalInf == u">=" && sinalSup == u"<")
        return inf + QStringLiteral(" a <") + sup;
    if (sinalInf == u">" && sinalSup == u"<=")
        return QStringLiteral(">") + inf + QStringLiteral(" a ") + sup;
    if (sinalInf == u">" && sinalSup == u"<")
        return QStringLiteral(">") + inf + QStringLiteral(" a <") + sup;
    return std::nullopt;
}

// ---- range dialog -------------------------------------------------------------

TFInfoLimite::TFInfoLimite(qhs::data::DM* dm, QWidget* parent) : QDialog(parent), m_ds(dm->tbNormaViby)
{
    setWindowTitle(QStringLiteral("Informação de Limites de tolerância"));
    auto* f = new QGridLayout(this);
    edtLimiteInf = new QLineEdit(this);
    edtLimiteSup = new QLineEdit(this);
    cbSinalInf = new QComboBox(this);
    cbSinalInf->addItems({QStringLiteral(">="), QStringLiteral(">"), QStringLiteral("acima de")});
    cbSinalSup = new QComboBox(this);
    cbSinalSup->addItems({QStringLiteral("<="), QStringLiteral("<")});
    edtConsideracao = new QLineEdit(this);
    edtConsideracao->setMaxLength(50);
    edtAtuacao = new QLineEdit(this);
    edtAtuacao->setMaxLength(100);
    f->addWidget(new QLabel(QStringLiteral("Limite Inferior"), this), 0, 0);
    f->addWidget(cbSinalInf, 0, 1);
    f->addWidget(edtLimiteInf, 0, 2);
    f->addWidget(new QLabel(QStringLiteral("Limite Superior"), this), 1, 0);
    f->addWidget(cbSinalSup, 1, 1);
    f->addWidget(edtLimiteSup, 1, 2);
    f->addWidget(new QLabel(QStringLiteral("Consideração Técnica"), this), 2, 0);
    f->addWidget(edtConsideracao, 2, 1, 1, 2);
    f->addWidget(new QLabel(QStringLiteral("Atuação recomendada"), this), 3, 0);
    f->addWidget(edtAtuacao, 3, 1, 1, 2);
    auto* h = new QHBoxLayout;
    h->addStretch(1);
    btnSalvar = new QPushButton(QStringLiteral("Salvar"), this);
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    h->addWidget(btnSalvar);
    h->addWidget(btnCancelar);
    f->addLayout(h, 4, 0, 1, 3);
    connect(btnSalvar, &QPushButton::clicked, this, [this] { btnSalvarClick(); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { btnCancelarClick(); });

    // The dialog shows whatever row tbNormaViby holds when it is built. openRange has already
    // appended or started editing that row, so a new range opens with empty boxes.
    edtLimiteInf->setText(numberText(m_ds->value(QStringLiteral("LimiteInf"))));
    edtLimiteSup->setText(numberText(m_ds->value(QStringLiteral("LimiteSup"))));
    // findText returns -1 for a stored sign that is not listed, which leaves the combo blank.
    cbSinalInf->setCurrentIndex(cbSinalInf->findText(m_ds->text(QStringLiteral("SinalInf"))));
    cbSinalSup->setCurrentIndex(cbSinalSup->findText(m_ds->text(QStringLiteral("SinalSup"))));
    edtConsideracao->setText(m_ds->text(QStringLiteral("Consideracao")));
    edtAtuacao->setText(m_ds->text(QStringLiteral("Atuacao")));
}

bool TFInfoLimite::btnSalvarClick()
{
    // Fields are checked in screen order, and the first missing one gets the focus. The upper
    // limit and its sign are optional.
    if (edtLimiteInf->text().trimmed().isEmpty()) {
        dialogs().aviso(QStringLiteral("Informe o Limite inferior"));
        edtLimiteInf->setFocus();
        return false;
    }
    if (cbSinalInf->currentIndex() < 0) {
        dialogs().aviso(QStringLiteral("Informe a condição do Limite inferior"));
        cbSinalInf->setFocus();
        return false;
    }
    if (edtConsideracao->text().trimmed().isEmpty()) {
        dialogs().aviso(QStringLiteral("Informe a Consideração técnica"));
        edtConsideracao->setFocus();
        return false;
    }
    if (edtAtuacao->text().trimmed().isEmpty()) {
        dialogs().aviso(QStringLiteral("Informe a Atuação recomendada"));
        edtAtuacao->setFocus();
        return false;
    }
    QVariant inf, sup;
    // Numbers are parsed only after the required-field checks. A bad upper limit stops the save
    // even though that field may be left empty.
    if (!readNumber(edtLimiteInf, QStringLiteral("Limite Inferior"), inf)
        || !readNumber(edtLimiteSup, QStringLiteral("Limite Superior"), sup))
        return false;
    m_ds->setValue(QStringLiteral("LimiteInf"), inf);
    m_ds->setValue(QStringLiteral("LimiteSup"), sup);
    m_ds->setValue(QStringLiteral("SinalInf"), cbSinalInf->currentText());
    // An unchosen upper sign is stored as null, not as an empty string.
    m_ds->setValue(QStringLiteral("SinalSup"), cbSinalSup->currentIndex() < 0 ? QVariant() : QVariant(cbSinalSup->currentText()));
    m_ds->setValue(QStringLiteral("Consideracao"), edtConsideracao->text());
    m_ds->setValue(QStringLiteral("Atuacao"), edtAtuacao->text());
    // TextoLimite is written only when the sign pair is recognised. For any other pair, the row
    // keeps whatever text it had.
    if (const auto t = textoLimite(cbSinalInf->currentText(), cbSinalSup->currentText(), edtLimiteInf->text().trimmed(),
                                   edtLimiteSup->text().trimmed()))
        m_ds->setValue(QStringLiteral("TextoLimite"), *t);
    // If posting fails, the dialog stays open and the dataset stays in insert or edit, so the user
    // can correct the values and save again.
    if (!m_ds->post()) {
        dialogs().erro(QStringLiteral("Não foi possível gravar o registro.\n%1").arg(m_ds->lastError()));
        return false;
    }
    accept();
    return true;
}

void TFInfoLimite::btnCancelarClick()
{
    // QDialog::reject is called directly, because calling reject here would re-enter this method
    // through the override below.
    m_ds->cancel();
    QDialog::reject();
}

void TFInfoLimite::reject()
{
    // Esc and the window's close button also land here, so the pending insert or edit on the
    // ranges dataset is always cancelled.
    btnCancelarClick();
}

// ---- limits screen ----------------------------------------------------------------

TFLimiteTVib::TFLimiteTVib(qhs::data::DM* dm, QWidget* parent) : QWidget(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("FLimiteTVib"));
    setWindowTitle(QStringLiteral("Limite de Tolerância - Tremora"));
    resize(860, 560);
    auto* outer = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    // Makes one toolbar button with its text beneath a standard style icon and appends it to the
    // bar.
    auto button = [&](const QString& text, QStyle::StandardPixmap icon) {
        auto* b = new QToolButton(this);
        b->setText(text);
        b->setToolTip(text);
        b->setIcon(style()->standardIcon(icon));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setMinimumWidth(64);
        bar->addWidget(b);
        return b;
    };
    btnNovo = button(QStringLiteral("Novo"), QStyle::SP_FileIcon);
    btnAlterar = button(QStringLiteral("Alterar"), QStyle::SP_FileDialogDetailedView);
    btnCancelar = button(QStringLiteral("Cancelar"), QStyle::SP_DialogCancelButton);
    btnGravar = button(QStringLiteral("Gravar"), QStyle::SP_DialogSaveButton);
    btnExcluir = button(QStringLiteral("Excluir"), QStyle::SP_TrashIcon);
    btnSair = button(QStringLiteral("Sair"), QStyle::SP_DialogCloseButton);
    bar->addStretch(1);
    outer->addLayout(bar);
    // The buttons start in browse mode, with only Cancelar and Gravar disabled. Each call to
    // toolbarToggle swaps the five toggled buttons between the two modes.
    btnCancelar->setEnabled(false);
    btnGravar->setEnabled(false);

    PageControl = new QTabWidget(this);
    outer->addWidget(PageControl, 1);

    // Norms.
    auto* p1 = new QWidget(PageControl);
    auto* v1 = new QVBoxLayout(p1);
    DBGridNormas = makeGrid(dm->tbNormaVib,
                            {col(QStringLiteral("Norma"), QStringLiteral("Norma")), col(QStringLiteral("Revisao"), QStringLiteral("Revisão")),
                             col(QStringLiteral("AnoRev"), QStringLiteral("Ano Rev.")), col(QStringLiteral("Tipo"), QStringLiteral("Tipo"))},
                            p1);
    DBGridNormas->setColumnWidth(0, 220);
    v1->addWidget(DBGridNormas, 1);
    PN1 = new QWidget(p1);
    auto* f1 = new QFormLayout(PN1);
    dbNorma = new QLineEdit(PN1);
    dbNorma->setMaxLength(30);
    dbRevisao = new QLineEdit(PN1);
    dbRevisao->setMaxLength(10);
    dbAnoRev = new QLineEdit(PN1);
    dbAnoRev->setMaxLength(10);
    dbTipo = new QComboBox(PN1);
    dbTipo->addItems({QStringLiteral("corpo inteiro"), QStringLiteral("mãos e braços")});
    dbTipo->setCurrentIndex(-1);
    f1->addRow(QStringLiteral("Norma"), dbNorma);
    f1->addRow(QStringLiteral("Revisão"), dbRevisao);
    f1->addRow(QStringLiteral("Ano Rev."), dbAnoRev);
    f1->addRow(QStringLiteral("Tipo:"), dbTipo);
    // Each box is disabled on its own so that invert() can flip it later. PN1 is disabled as well,
    // so the norm boxes stay inert until both are switched on.
    for (QWidget* w : {static_cast<QWidget*>(dbNorma), static_cast<QWidget*>(dbRevisao), static_cast<QWidget*>(dbAnoRev),
                       static_cast<QWidget*>(dbTipo)})
        w->setEnabled(false);
    PN1->setEnabled(false);
    v1->addWidget(PN1);
    PageControl->addTab(p1, QStringLiteral("Normas"));

    // Criteria and ranges.
    auto* p2 = new QWidget(PageControl);
    auto* v2 = new QVBoxLayout(p2);
    lblNorma = new QLabel(p2);
    v2->addWidget(lblNorma);
    auto* h2 = new QHBoxLayout;
    DBGridCriterios = makeGrid(dm->tbNormaVibx,
                               {col(QStringLiteral("Criterio"), QStringLiteral("Critério")),
                                col(QStringLiteral("Relacionado"), QStringLiteral("Relacionado")),
                                col(QStringLiteral("Limite"), QStringLiteral("Limite"))},
                               p2);
    h2->addWidget(DBGridCriterios, 2);
    auto* f2 = new QFormLayout;
    dbCriterio = new QLineEdit(p2);
    dbCriterio->setMaxLength(10);
    dbComboRelacionado = new QComboBox(p2);
    // The items are the field names a criterion can be tied to. A stored value not in this list
    // shows as blank.
    dbComboRelacionado->addItems({QStringLiteral("ARE"), QStringLiteral("AREN"), QStringLiteral("VDVexpjx"),
                                  QStringLiteral("VDVexpjy"), QStringLiteral("VDVexpjz"), QStringLiteral("VDVR")});
    dbComboRelacionado->setCurrentIndex(-1);
    dbLimite = new QLineEdit(p2);
    f2->addRow(QStringLiteral("Critério:"), dbCriterio);
    f2->addRow(QStringLiteral("Campo relacionado"), dbComboRelacionado);
    f2->addRow(QStringLiteral("Limite:"), dbLimite);
    for (QWidget* w : {static_cast<QWidget*>(dbCriterio), static_cast<QWidget*>(dbComboRelacionado), static_cast<QWidget*>(dbLimite)})
        w->setEnabled(false);
    h2->addLayout(f2, 1);
    v2->addLayout(h2, 1);
    DBGridItensNorma = makeGrid(dm->tbNormaViby,
                                {col(QStringLiteral("TextoLimite"), QStringLiteral("Limite")),
                                 col(QStringLiteral("Consideracao"), QStringLiteral("Consideração Técnica")),
                                 col(QStringLiteral("Atuacao"), QStringLiteral("Atuação recomendada"))},
                                p2);
    DBGridItensNorma->setObjectName(QStringLiteral("DBGridItensNorma"));
    DBGridItensNorma->setColumnWidth(0, 120);
    DBGridItensNorma->setColumnWidth(1, 260);
    v2->addWidget(DBGridItensNorma, 1);
    auto* h3 = new QHBoxLayout;
    btnAdicionar = new QPushButton(QStringLiteral("Adicionar"), p2);
    btnEditar = new QPushButton(QStringLiteral("Editar"), p2);
    btnRemover = new QPushButton(QStringLiteral("Remover"), p2);
    h3->addStretch(1);
    h3->addWidget(btnAdicionar);
    h3->addWidget(btnEditar);
    h3->addWidget(btnRemover);
    v2->addLayout(h3);
    PageControl->addTab(p2, QStringLiteral("Critério de julgamento e tomada de decisão"));

    connect(btnNovo, &QToolButton::clicked, this, [this] { btnNovoClick(); });
    connect(btnAlterar, &QToolButton::clicked, this, [this] { btnAlterarClick(); });
    connect(btnCancelar, &QToolButton::clicked, this, [this] { btnCancelarClick(); });
    connect(btnGravar, &QToolButton::clicked, this, [this] { btnGravarClick(); });
    connect(btnExcluir, &QToolButton::clicked, this, [this] { btnExcluirClick(); });
    connect(btnSair, &QToolButton::clicked, this, [this] {
        // Inside the main form the frame closes, which first asks this screen.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            sub->close();
        else
            close();
    });
    connect(btnAdicionar, &QPushButton::clicked, this, [this] { btnAdicionarClick(); });
    connect(btnEditar, &QPushButton::clicked, this, [this] { btnEditarClick(); });
    connect(btnRemover, &QPushButton::clicked, this, [this] { btnRemoverClick(); });
    // Any cursor move or reload in norms or criteria refreshes both sets of boxes. The guard keeps
    // typed text from being overwritten mid-edit.
    for (Dataset* ds : {dm->tbNormaVib, dm->tbNormaVibx}) {
        connect(ds, &Dataset::currentChanged, this, [this] {
            if (!m_editing) {
                loadNorma();
                loadCriterio();
            }
        });
        connect(ds, &Dataset::rowsReset, this, [this] {
            if (!m_editing) {
                loadNorma();
                loadCriterio();
            }
        });
    }
}

void TFLimiteTVib::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // The datasets are loaded only on the first showing. Later showings keep the current rows and
    // positions.
    if (m_shown)
        return;
    m_shown = true;
    m_dm->tbNormaVib->close();
    // Norms are re-queried in id order before opening. The criteria and range datasets are just
    // closed and reopened, in that order after the norms.
    m_dm->tbNormaVib->setSql(QStringLiteral("select * from tb_normaVib order by id"));
    m_dm->tbNormaVib->open();
    m_dm->tbNormaVibx->close();
    m_dm->tbNormaVibx->open();
    m_dm->tbNormaViby->close();
    m_dm->tbNormaViby->open();
    loadNorma();
    loadCriterio();
}

void TFLimiteTVib::loadNorma()
{
    Dataset* n = m_dm->tbNormaVib;
    dbNorma->setText(n->text(QStringLiteral("Norma")));
    dbRevisao->setText(n->text(QStringLiteral("Revisao")));
    dbAnoRev->setText(n->text(QStringLiteral("AnoRev")));
    dbTipo->setCurrentIndex(dbTipo->findText(n->text(QStringLiteral("Tipo"))));
    // The label above the criteria names the current norm, and is blank when there is none.
    lblNorma->setText(n->recNo() < 0 ? QString()
                                     : QStringLiteral("Norma: %1   Revisão: %2   Ano Rev.: %3   Tipo: %4")
                                           .arg(n->text(QStringLiteral("Norma")), n->text(QStringLiteral("Revisao")),
                                                n->text(QStringLiteral("AnoRev")), n->text(QStringLiteral("Tipo"))));
}

void TFLimiteTVib::loadCriterio()
{
    Dataset* c = m_dm->tbNormaVibx;
    dbCriterio->setText(c->text(QStringLiteral("Criterio")));
    dbComboRelacionado->setCurrentIndex(dbComboRelacionado->findText(c->text(QStringLiteral("Relacionado"))));
    dbLimite->setText(numberText(c->value(QStringLiteral("Limite"))));
}

bool TFLimiteTVib::storeNorma()
{
    // No check is made here. btnGravarClick validates the norm boxes before calling this, and
    // closeEvent calls it without validating.
    Dataset* n = m_dm->tbNormaVib;
    n->setValue(QStringLiteral("Norma"), dbNorma->text().trimmed());
    n->setValue(QStringLiteral("Revisao"), dbRevisao->text().trimmed());
    n->setValue(QStringLiteral("AnoRev"), dbAnoRev->text().trimmed());
    n->setValue(QStringLiteral("Tipo"), dbTipo->currentText());
    return true;
}

bool TFLimiteTVib::storeCriterio()
{
    Dataset* c = m_dm->tbNormaVibx;
    // When the criteria dataset is only browsing, there is nothing to write and the call succeeds.
    if (c->state() == Dataset::State::Browse)
        return true;
    QVariant limite;
    if (!readNumber(dbLimite, QStringLiteral("Limite:"), limite))
        return false;
    c->setValue(QStringLiteral("Criterio"), dbCriterio->text().trimmed());
    // An unchosen Relacionado leaves the stored value as it was.
    if (dbComboRelacionado->currentIndex() >= 0)
        c->setValue(QStringLiteral("Relacionado"), dbComboRelacionado->currentText());
    c->setValue(QStringLiteral("Limite"), limite);
    return true;
}

void TFLimiteTVib::toolbarToggle()
{
    // Btn Sair is left out, so it stays enabled in both modes.
    for (QWidget* w : {btnNovo, btnAlterar, btnCancelar, btnGravar, btnExcluir})
        invert(w);
}

void TFLimiteTVib::normaToggle()
{
    // The ranges grid is toggled along with the norm boxes, so it cannot be used while a norm or
    // criterion is open.
    for (QWidget* w : {static_cast<QWidget*>(dbNorma), static_cast<QWidget*>(dbRevisao), static_cast<QWidget*>(dbAnoRev),
                       static_cast<QWidget*>(dbTipo), static_cast<QWidget*>(DBGridItensNorma)})
        invert(w);
}

void TFLimiteTVib::criterioToggle()
{
    for (QWidget* w : {static_cast<QWidget*>(dbCriterio), static_cast<QWidget*>(dbComboRelacionado),
                       static_cast<QWidget*>(dbLimite), static_cast<QWidget*>(DBGridItensNorma)})
        invert(w);
}

void TFLimiteTVib::btnNovoClick()
{
    if (m_editing)
        return;
    // On the norms path the criteria tab is hidden and the norm grid is disabled. The append
    // therefore cannot be left by switching tab or row.
    if (onNormas()) {
        m_editing = true;
        toolbarToggle();
        normaToggle();
        PageControl->setTabVisible(1, false);
        PN1->setEnabled(true);
        DBGridNormas->setEnabled(false);
        m_dm->tbNormaVib->append();
        loadNorma();
        dbNorma->setFocus();
        return;
    }
    Dataset* n = m_dm->tbNormaVib;
    // A criterion needs a current norm, because the new row takes the norm's ID as IDNormaVib.
    if (n->recNo() < 0) {
        dialogs().aviso(QStringLiteral("Cadastre a norma antes de incluir critérios"));
        return;
    }
    m_editing = true;
    toolbarToggle();
    criterioToggle();
    PageControl->setTabVisible(0, false);
    DBGridCriterios->setEnabled(false);
    dbCriterio->setFocus();
    const QString tipo = n->text(QStringLiteral("Tipo"));
    // The count is the number of rows in the criteria dataset. For example, a "corpo inteiro" norm
    // that already has 2 criteria gets the warning, while one with 1 gets a new row.
    const int criterios = m_dm->tbNormaVibx->recordCount();
    if (tipo == u"mãos e braços" && criterios >= 1) {
        dialogs().aviso(QStringLiteral("Número máximo de critério atingido para tipo \"mãos e braços\" "));
        return;
    }
    if (tipo == u"corpo inteiro" && criterios >= 2) {
        dialogs().aviso(QStringLiteral("Número máximo de critérios atingido para tipo \"corpo inteiro\" "));
        return;
    }
    m_dm->tbNormaVibx->append();
    m_dm->tbNormaVibx->setValue(QStringLiteral("IDNormaVib"), n->value(QStringLiteral("ID")));
    loadCriterio();
}

void TFLimiteTVib::btnAlterarClick()
{
    if (m_editing)
        return;
    if (onNormas()) {
        // The norms are re-read first. If none remain (recNo below 0), nothing is put into edit
        // and the mode does not change.
        m_dm->tbNormaVib->refresh();
        if (m_dm->tbNormaVib->recNo() < 0)
            return;
        m_editing = true;
        toolbarToggle();
        normaToggle();
        PageControl->setTabVisible(1, false);
        PN1->setEnabled(true);
        DBGridNormas->setEnabled(false);
        m_dm->tbNormaVib->edit();
        dbNorma->setFocus();
        return;
    }
    // With no current criterion there is nothing to edit, so the mode does not change.
    if (m_dm->tbNormaVibx->recNo() < 0)
        return;
    m_editing = true;
    toolbarToggle();
    criterioToggle();
    PageControl->setTabVisible(0, false);
    DBGridCriterios->setEnabled(false);
    m_dm->tbNormaVibx->edit();
    dbCriterio->setFocus();
}

void TFLimiteTVib::endEditing()
{
    // The toggles are reversed on the branch chosen by onNormas(). The other tab was hidden when
    // editing began, which keeps the same page current, so the same widgets are flipped back.
    m_editing = false;
    toolbarToggle();
    if (onNormas()) {
        normaToggle();
        PageControl->setTabVisible(1, true);
        PN1->setEnabled(false);
        DBGridNormas->setEnabled(true);
    } else {
        criterioToggle();
        PageControl->setTabVisible(0, true);
        DBGridCriterios->setEnabled(true);
    }
    // Reloading both sets of boxes shows the posted or restored rows, because the dataset signals
    // were ignored while editing.
    loadNorma();
    loadCriterio();
}

void TFLimiteTVib::btnGravarClick()
{
    if (!m_editing)
        return;
    if (onNormas()) {
        const struct {
            QWidget* w;
            bool missing;
            const char* msg;
        } checks[] = {{dbNorma, dbNorma->text().trimmed().isEmpty(), "Informe o nome da Norma antes de gravar"},
                      {dbRevisao, dbRevisao->text().trimmed().isEmpty(), "Informe a revisão antes de gravar"},
                      {dbAnoRev, dbAnoRev->text().trimmed().isEmpty(), "Informe o ano da revisão antes de gravar"},
                      {dbTipo, dbTipo->currentIndex() < 0, "Informe o tipo antes de gravar"}};
        for (const auto& c : checks)
            if (c.missing) {
                dialogs().aviso(QString::fromUtf8(c.msg));
                c.w->setFocus();
                return;
            }
        storeNorma();
        // If posting fails, editing stays on with the typed values intact, so Gravar can be
        // pressed again.
        if (!m_dm->tbNormaVib->post()) {
            dialogs().erro(QStringLiteral("Não foi possível gravar o registro.\n%1").arg(m_dm->tbNormaVib->lastError()));
            return;
        }
        endEditing();
        return;
    }
    // A bad number in Limite stops here, before any post, and the criterion stays open.
    if (!storeCriterio())
        return;
    if (!m_dm->tbNormaVibx->post()) {
        dialogs().erro(QStringLiteral("Não foi possível gravar o registro.\n%1").arg(m_dm->tbNormaVibx->lastError()));
        return;
    }
    endEditing();
}

void TFLimiteTVib::btnCancelarClick()
{
    if (!m_editing)
        return;
    // Cancelling asks first. Answering no keeps the edit open.
    if (!dialogs().askYesNo(kAviso, QStringLiteral("Deseja cancelar a operação?")))
        return;
    if (onNormas())
        m_dm->tbNormaVib->cancel();
    else
        m_dm->tbNormaVibx->cancel();
    endEditing();
}

void TFLimiteTVib::btnExcluirClick()
{
    if (m_editing)
        return;
    if (!onNormas()) {
        // A criterion is removed on its own after confirmation. A failed removal only shows the
        // error.
        if (m_dm->tbNormaVibx->recNo() < 0)
            return;
        if (!dialogs().askYesNo(kAviso, QStringLiteral("Deseja excluir o registro?")))
            return;
        if (!m_dm->tbNormaVibx->remove())
            dialogs().erro(QStringLiteral("Não foi possível excluir o registro.\n%1").arg(m_dm->tbNormaVibx->lastError()));
        return;
    }
    Dataset* n = m_dm->tbNormaVib;
    // The norms are re-read so that the confirmation names the norm that is current now.
    n->refresh();
    if (n->recNo() < 0)
        return;
    if (!dialogs().askYesNo(QString(), QStringLiteral("Deseja excluir o limite de tolerancia da norma %1?").arg(n->text(QStringLiteral("Norma")))))
        return;
    // The norm and its criteria go together or not at all; their ranges stay.
    const QVariant id = n->value(QStringLiteral("ID"));
    // Both deletes run on the data module's connection inside one transaction, criteria first and
    // then the norm.
    QSqlDatabase db = m_dm->Conexao;
    data::beginTransaction(db);
    QSqlQuery q(db);
    bool ok = q.prepare(QStringLiteral("delete from tb_normaVibx where IDNormaVib = ?"));
    q.addBindValue(id);
    ok = ok && q.exec();
    if (ok) {
        ok = q.prepare(QStringLiteral("delete from tb_normaVib where ID = ?"));
        q.addBindValue(id);
        ok = ok && q.exec();
    }
    if (!ok) {
        // The error text is taken before the rollback, so the message shows the cause from the
        // failed statement.
        const QString why = q.lastError().text();
        db.rollback();
        dialogs().erro(QStringLiteral("Não foi possível excluir a norma.\n%1").arg(why));
        return;
    }
    db.commit();
    // After the commit, the norms are re-read and the criteria dataset is reopened, so neither
    // grid lists the deleted rows.
    n->refresh();
    m_dm->tbNormaVibx->close();
    m_dm->tbNormaVibx->open();
    dialogs().info(QStringLiteral("Registro excluído"));
}

void TFLimiteTVib::openRange(bool append)
{
    Dataset* c = m_dm->tbNormaVibx;
    Dataset* r = m_dm->tbNormaViby;
    // A range belongs to a criterion that is saved and browsing. If the criterion is being
    // inserted or edited, it has no settled ID yet to link to.
    if (c->recNo() < 0 || c->state() != Dataset::State::Browse) {
        dialogs().aviso(QStringLiteral("Selecione um critério antes de continuar"));
        return;
    }
    if (append) {
        // A reopen comes before the append. Editing instead needs a current range, and is refused
        // when the list is empty.
        r->close();
        r->open();
        r->append();
    } else {
        if (r->recNo() < 0) {
            dialogs().aviso(QStringLiteral("Registro não localizado"));
            return;
        }
        r->edit();
    }
    // The link is written before the dialog is built, so the dialog's post stores the range under
    // the current criterion.
    r->setValue(QStringLiteral("IDNormaVibx"), c->value(QStringLiteral("ID")));
    TFInfoLimite dlg(m_dm, this);
    // With a hook set, the dialog is shown without its own event loop and handed to the hook. If
    // it is still visible afterwards, it is cancelled so the range row does not stay in insert or
    // edit.
    if (rangeDialogHook) {
        dlg.show();
        rangeDialogHook(dlg);
        if (dlg.isVisible())
            dlg.btnCancelarClick();
    } else {
        dlg.exec();
    }
}

void TFLimiteTVib::btnAdicionarClick()
{
    openRange(true);
}

void TFLimiteTVib::btnEditarClick()
{
    openRange(false);
}

void TFLimiteTVib::btnRemoverClick()
{
    Dataset* r = m_dm->tbNormaViby;
    // The ranges are re-read first, so an empty list is reported instead of removing a row that is
    // gone.
    r->refresh();
    if (r->recNo() < 0) {
        dialogs().aviso(QStringLiteral("Registro não localizado"));
        return;
    }
    if (!dialogs().askYesNo(QStringLiteral("Limite"), QStringLiteral("Deseja remover o registro")))
        return;
    if (!r->remove())
        dialogs().erro(QStringLiteral("Não foi possível excluir o registro.\n%1").arg(r->lastError()));
}

void TFLimiteTVib::closeEvent(QCloseEvent* e)
{
    // What is being typed is kept, as the screen always did on close.
    if (m_editing) {
        // On the norms path storeNorma always succeeds, so only the post can fail. On the criteria
        // path, a bad number also counts as a failure.
        bool ok = true;
        if (onNormas()) {
            storeNorma();
            ok = m_dm->tbNormaVib->post();
        } else {
            ok = storeCriterio() && m_dm->tbNormaVibx->post();
        }
        if (!ok) {
            const QString why = onNormas() ? m_dm->tbNormaVib->lastError() : m_dm->tbNormaVibx->lastError();
            dialogs().erro(QStringLiteral("Não foi possível gravar o registro.\n%1").arg(why));
            // Ignoring the event keeps the screen open with the unsaved values, so the error can
            // be corrected.
            e->ignore();
            return;
        }
        endEditing();
    }
    // The criteria and norm datasets are closed last, after any pending edit has been posted and
    // editing has ended.
    m_dm->tbNormaVibx->close();
    m_dm->tbNormaVib->close();
    QWidget::closeEvent(e);
}

}  // namespace qhs::registers
