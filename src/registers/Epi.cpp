/*
 * Builds the hearing-protector register over the data module's tbEPI, or over a picker's own
 * dataset when one is passed. The form has two tabs: a list page with an as-you-type search, and a
 * detail panel that holds the certificate fields, the maker, a per-band attenuation table and a
 * picture. Each field is created through addLineEdit, addCombo, addNumber or addPicture, and is
 * then placed by hand in the panel's layouts. The toolbar handlers switch to the detail tab before
 * the base RegisterForm starts an edit, and reopenOnShow returns to the list.
 */
#include "registers/Epi.h"

#include "registers/Pictures.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace qhs::registers {

using K = FieldBinding::Kind;

// A new list is built on each call. The same texts feed the Tipo_Protetor combo.
QStringList TFEpi::tiposProtetor()
{
    return {QStringLiteral("Inserção pré-moldado"),
            QStringLiteral("Inserção personalizado"),
            QStringLiteral("Inserção auto-modáveis"),
            QStringLiteral("Tipo concha"),
            QStringLiteral("Tipo capa de canal"),
            QStringLiteral("Capacete com protetor acoplado"),
            QStringLiteral("Máscara de solda com protetor acoplado"),
            QStringLiteral("Capacete com protetor imbutido"),
            QStringLiteral("Tipo passa-baixo"),
            QStringLiteral("Com audiofone"),
            QStringLiteral("Com controle ativo de ruído")};
}

// When no dataset is passed, the form edits the data module's tbEPI.
TFEpi::TFEpi(qhs::data::DM* dm, QWidget* parent, Dataset* ds) : RegisterForm(dm, ds ? ds : dm->tbEPI, parent)
{
    setObjectName(QStringLiteral("FEpi"));
    setWindowTitle(QStringLiteral("Cadastro de EPI"));
    resize(760, 520);
    buildToolbar({QStringLiteral("Novo"), QStringLiteral("Alterar"), QStringLiteral("Cancelar"), QStringLiteral("Gravar"),
                  QStringLiteral("Excluir"), QStringLiteral("Sair")});

    PageControl = new QTabWidget(this);
    body()->addWidget(PageControl, 1);

    // Page 1: the list and the search.
    auto* lista = new QWidget(PageControl);
    auto* lv = new QVBoxLayout(lista);
    auto* busca = new QHBoxLayout;
    busca->addWidget(new QLabel(QStringLiteral("Pesquisa"), lista));
    cbPesquisa = new QComboBox(lista);
    cbPesquisa->setObjectName(QStringLiteral("cbPesquisa"));
    cbPesquisa->addItems({QStringLiteral("CA:"), QStringLiteral("Equipamento:")});
    // With no choice made, pesquisar returns at once. Typing does nothing until the user picks CA
    // or Equipamento.
    cbPesquisa->setCurrentIndex(-1);
    busca->addWidget(cbPesquisa);
    edtPesquisa = new QLineEdit(lista);
    edtPesquisa->setObjectName(QStringLiteral("edtPesquisa"));
    busca->addWidget(edtPesquisa, 1);
    lv->addLayout(busca);
    // Validade is shown with the dd/mm/yyyy pattern. Only the first three columns get fixed
    // widths, and the last one takes the remaining space.
    buildGrid({col(QStringLiteral("Num_CA"), QStringLiteral("Nº do CA")), col(QStringLiteral("Situacao"), QStringLiteral("Situação")),
               col(QStringLiteral("Validade"), QStringLiteral("Validade"), QStringLiteral("dd/mm/yyyy")),
               col(QStringLiteral("Equipamento"), QStringLiteral("Equipamento"))});
    // buildGrid creates the grid outside any page, so it is reparented into the list page before
    // being laid out there.
    grid->setParent(lista);
    grid->setColumnWidth(0, 90);
    grid->setColumnWidth(1, 90);
    grid->setColumnWidth(2, 90);
    lv->addWidget(grid, 1);
    PageControl->addTab(lista, QStringLiteral("Lista de EPI's"));

    // Page 2: the protector.
    auto* info = new QWidget(PageControl);
    auto* iv = new QVBoxLayout(info);
    pDadosCA = new QWidget(info);
    pDadosCA->setObjectName(QStringLiteral("pDadosCA"));
    iv->addWidget(pDadosCA);
    iv->addStretch(1);
    PageControl->addTab(info, QStringLiteral("Informações do EPI"));

    // These calls create the bound widgets. The explicit QGridLayout and QFormLayout below decide
    // where each one sits inside pDadosCA.
    dbNumCA = addLineEdit(QStringLiteral("Num_CA"), K::Text, QStringLiteral("Nº CA:"));
    dbNumCA->setObjectName(QStringLiteral("dbNumCA"));
    dbSituacao = addLineEdit(QStringLiteral("Situacao"), K::Text, QStringLiteral("Situação:"));
    dbValidade = addLineEdit(QStringLiteral("Validade"), K::Date, QStringLiteral("Validade:"));
    dbValidade->setMaximumWidth(110);
    dbEquipamento = addLineEdit(QStringLiteral("Equipamento"), K::Text, QStringLiteral("Equipamento:"));
    dbFabricante = addLineEdit(QStringLiteral("Fabricante_Razao"), K::Text, QStringLiteral("Razão social:"));
    dbTipoProtetor = addCombo(QStringLiteral("Tipo_Protetor"), tiposProtetor(), QStringLiteral("Tipo de protetor:"));

    auto* pv = new QHBoxLayout(pDadosCA);
    auto* left = new QVBoxLayout;
    auto* f = new QGridLayout;
    f->addWidget(new QLabel(QStringLiteral("Nº CA:"), pDadosCA), 0, 0);
    f->addWidget(dbNumCA, 0, 1);
    f->addWidget(new QLabel(QStringLiteral("Situação:"), pDadosCA), 0, 2);
    f->addWidget(dbSituacao, 0, 3);
    f->addWidget(new QLabel(QStringLiteral("Validade:"), pDadosCA), 0, 4);
    f->addWidget(dbValidade, 0, 5);
    f->addWidget(new QLabel(QStringLiteral("Equipamento:"), pDadosCA), 1, 0);
    f->addWidget(dbEquipamento, 1, 1, 1, 5);
    left->addLayout(f);
    auto* fab = new QGroupBox(QStringLiteral(" Fabricante:"), pDadosCA);
    auto* ff = new QFormLayout(fab);
    ff->addRow(QStringLiteral("Razão social:"), dbFabricante);
    left->addWidget(fab);

    auto* tab = new QGroupBox(QStringLiteral(" Tabela de Atenuação"), pDadosCA);
    auto* tg = new QGridLayout(tab);
    tg->addWidget(new QLabel(QStringLiteral("Frequência (Hz):"), tab), 0, 0);
    tg->addWidget(new QLabel(QStringLiteral("Atenuação db:"), tab), 1, 0);
    tg->addWidget(new QLabel(QStringLiteral("Desvio Padrão:"), tab), 2, 0);
    // The eight column headings double as field-name suffixes. For i = 0 the loop binds AT125 to
    // row 1, column 1 and DV125 to row 2, column 1. NRRsf ends up in column 8, and column 0 keeps
    // the row labels.
    const QStringList bands{QStringLiteral("125"), QStringLiteral("250"), QStringLiteral("500"), QStringLiteral("1000"),
                            QStringLiteral("2000"), QStringLiteral("4000"), QStringLiteral("8000"), QStringLiteral("NRRsf")};
    for (int i = 0; i < bands.size(); ++i) {
        tg->addWidget(new QLabel(QStringLiteral("  ") + bands[i], tab), 0, i + 1);
        QLineEdit* at = addNumber(QStringLiteral("AT") + bands[i], QStringLiteral("Atenuação %1").arg(bands[i]), 1);
        QLineEdit* dv = addNumber(QStringLiteral("DV") + bands[i], QStringLiteral("Desvio Padrão %1").arg(bands[i]), 1);
        at->setMaximumWidth(60);
        dv->setMaximumWidth(60);
        tg->addWidget(at, 1, i + 1);
        tg->addWidget(dv, 2, i + 1);
    }
    left->addWidget(tab);
    auto* tipo = new QFormLayout;
    tipo->addRow(QStringLiteral("Tipo de protetor:"), dbTipoProtetor);
    left->addLayout(tipo);
    pv->addLayout(left, 3);

    // The picture is kept in ImagensEPI under the file name img_epi.jpg. The 500000 limit is
    // passed together with its matching 500 KB message.
    imgEPI = addPicture(QStringLiteral("ImagensEPI"), QStringLiteral("img_epi.jpg"), 500000,
                        QStringLiteral("O arquivo deve ser menor que 500 KB"), QStringLiteral("imgEPI"), pDadosCA);
    imgEPI->setMinimumSize(160, 160);
    pv->addWidget(imgEPI, 1);

    // The edits live in the panel: the panel alone switches with the toggle.
    for (const FieldBinding& b : std::as_const(m_bindings))
        b.widget->setEnabled(true);
    pDadosCA->setEnabled(false);
    // The grid too: moving it while editing would post the row unasked.
    toggleList = {btnNovo, btnAlterar, btnCancelar, btnExcluir, btnGravar, btnSair, pDadosCA, grid};

    // The picture is reloaded both when the tab changes and when the base form reports a newly
    // shown row, so it follows the current record on either path.
    connect(PageControl, &QTabWidget::currentChanged, imgEPI, &PictureBox::reload);
    connect(this, &RegisterForm::currentRowShown, imgEPI, &PictureBox::reload);
    // Each keystroke runs a new search from the first row.
    connect(edtPesquisa, &QLineEdit::textChanged, this, [this](const QString& t) { pesquisar(t); });
}

void TFEpi::pesquisar(const QString& text)
{
    // The dataset is opened on demand, so a search typed before the form has loaded its rows still
    // has data to scan.
    if (!m_ds->isOpen())
        m_ds->open();
    QString field;
    if (cbPesquisa->currentIndex() == 0)
        field = QStringLiteral("Num_CA");
    else if (cbPesquisa->currentIndex() == 1)
        field = QStringLiteral("Equipamento");
    else
        return;
    // While a record is being edited, or when the box is empty, the current row stays put.
    // Clearing the search therefore never moves the cursor.
    if (editing() || text.isEmpty())
        return;
    // The scan runs in dataset order and stops at the first match. For example, with "CA:" chosen,
    // typing "12" lands on the first row whose Num_CA starts with "12". "abaf" would not match
    // "Abafador", because the test is case-sensitive.
    const int f = m_ds->fieldIndex(field);
    for (int r = 0; r < m_ds->recordCount(); ++r)
        if (m_ds->valueAt(r, f).toString().startsWith(text, Qt::CaseSensitive)) {
            m_ds->moveTo(r);
            return;
        }
}

void TFEpi::btnNovoClick()
{
    // Clicking while already editing is ignored, so the tab is not switched under an open edit.
    if (editing())
        return;
    PageControl->setCurrentIndex(1);
    RegisterForm::btnNovoClick();
    // The picture is cleared after the base call has appended the row, so the new record does not
    // show the previous row's image.
    imgEPI->clearPicture();
}

void TFEpi::btnAlterarClick()
{
    if (editing())
        return;
    PageControl->setCurrentIndex(1);
    RegisterForm::btnAlterarClick();
}

void TFEpi::gridDoubleClick()
{
    // When Tag is 2, the base double-click handling runs instead of opening the detail tab.
    if (Tag == 2) {
        RegisterForm::gridDoubleClick();
        return;
    }
    PageControl->setCurrentIndex(1);
}

void TFEpi::reopenOnShow()
{
    // The list tab is selected before the base reopen, so each showing starts on the list.
    PageControl->setCurrentIndex(0);
    RegisterForm::reopenOnShow();
}

}  // namespace qhs::registers
