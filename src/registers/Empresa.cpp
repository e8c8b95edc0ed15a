#include "registers/Empresa.h"

#include "registers/Pictures.h"
#include "registers/Search.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace qhs::registers {

using K = FieldBinding::Kind;

TFEmpresa::TFEmpresa(qhs::data::DM* dm, QWidget* parent, Dataset* ds)
    : RegisterForm(dm, ds ? ds : dm->tbEmpresa, parent)
{
    setObjectName(QStringLiteral("FEmpresa"));
    setWindowTitle(QString());
    resize(640, 480);
    buildToolbar({QStringLiteral("Novo"), QStringLiteral("Alterar"), QStringLiteral("Cancelar"), QStringLiteral("Gravar"),
                  QStringLiteral("Excluir"), QStringLiteral("Procura"), QStringLiteral("Navegador"), QStringLiteral("Sair")});

    dbComboTipo = addCombo(QStringLiteral("Tipo"),
                           {QStringLiteral("Avaliadora"), QStringLiteral("Avaliada"), QStringLiteral("Avaliadora/Avaliada")},
                           QStringLiteral("Tipo"));
    dbEmpresa = addLineEdit(QStringLiteral("Empresa"), K::Text, QStringLiteral("Empresa"));
    dbCNPJ = addLineEdit(QStringLiteral("CNPJ"), K::Masked, QStringLiteral("CNPJ"), {}, QStringLiteral("99.999.999/9999-99; "));
    dbFantasia = addLineEdit(QStringLiteral("Contato"), K::Text, QStringLiteral("Contato"));
    dbTelefone = addLineEdit(QStringLiteral("telefone"), K::Text, QStringLiteral("Telefone"));
    dbEndereco = addLineEdit(QStringLiteral("Endereco"), K::Text, QStringLiteral("Endereço"));
    dbnumero = addLineEdit(QStringLiteral("Numero"), K::Text, QStringLiteral("Número"));
    dbcomplemento = addLineEdit(QStringLiteral("Complemento"), K::Text, QStringLiteral("Complemento"));
    dbbairro = addLineEdit(QStringLiteral("Bairro"), K::Text, QStringLiteral("Bairro"));
    dbcidade = addLineEdit(QStringLiteral("Cidade"), K::Text, QStringLiteral("Cidade"));
    dbcep = addLineEdit(QStringLiteral("CEP"), K::Masked, QStringLiteral("CEP"), {}, QStringLiteral("99999-999; "));
    dbestado = addLineEdit(QStringLiteral("UF"), K::Upper, QStringLiteral("UF"));

    imgEmpresa = addPicture(QStringLiteral("ImagensEmpresa"), QStringLiteral("img_emp.jpg"), 1000000,
                    QStringLiteral("O arquivo deve ser menor que 1000 KB"), QStringLiteral("imgEmpresa"), this);
    imgEmpresa->setEnabled(false);
    Image3 = addPictureDeleteButton(imgEmpresa, QStringLiteral("Image3"));

    auto* g = new QGridLayout;
    int r = 0;
    auto row = [&](const QString& l1, QWidget* w1, const QString& l2, QWidget* w2) {
        g->addWidget(fieldLabel(l1, this), r, 0);
        g->addWidget(w1, r, 1);
        if (w2) {
            g->addWidget(fieldLabel(l2, this), r, 2);
            g->addWidget(w2, r, 3);
        }
        ++r;
    };
    row(QStringLiteral("Tipo"), dbComboTipo, QStringLiteral("CNPJ"), dbCNPJ);
    g->addWidget(fieldLabel(QStringLiteral("Empresa"), this), r, 0);
    g->addWidget(dbEmpresa, r++, 1, 1, 3);
    row(QStringLiteral("Contato"), dbFantasia, QStringLiteral("Telefone"), dbTelefone);
    g->addWidget(fieldLabel(QStringLiteral("Endereço"), this), r, 0);
    g->addWidget(dbEndereco, r++, 1, 1, 3);
    row(QStringLiteral("Número"), dbnumero, QStringLiteral("Complemento"), dbcomplemento);
    row(QStringLiteral("Bairro"), dbbairro, QStringLiteral("Cidade"), dbcidade);
    row(QStringLiteral("CEP"), dbcep, QStringLiteral("UF"), dbestado);
    dbestado->setMaximumWidth(48);
    g->setColumnStretch(1, 3);
    g->setColumnStretch(3, 2);
    dbCNPJ->setMinimumWidth(150);
    auto* pic = new QVBoxLayout;
    pic->addWidget(imgEmpresa, 1);
    auto* picRow = new QHBoxLayout;
    picRow->addWidget(new QLabel(QStringLiteral("Clique duas vezes na imagem"), this));
    picRow->addWidget(Image3);
    pic->addLayout(picRow);
    auto* top = new QHBoxLayout;
    top->addLayout(g, 3);
    top->addLayout(pic, 1);
    body()->addLayout(top);

    buildGrid({col(QStringLiteral("Tipo"), QStringLiteral("Tipo")),
               col(QStringLiteral("Empresa"), QStringLiteral("Empresa")),
               col(QStringLiteral("CNPJ"), QStringLiteral("CNPJ")),
               col(QStringLiteral("telefone"), QStringLiteral("Telefone")),
               col(QStringLiteral("Contato"), QStringLiteral("Contato")),
               col(QStringLiteral("Endereco"), QStringLiteral("Endereço")),
               col(QStringLiteral("Numero"), QStringLiteral("Número")),
               col(QStringLiteral("Complemento"), QStringLiteral("Complemento")),
               col(QStringLiteral("Bairro"), QStringLiteral("Bairro")),
               col(QStringLiteral("Cidade"), QStringLiteral("Cidade")),
               col(QStringLiteral("CEP"), QStringLiteral("CEP")),
               col(QStringLiteral("UF"), QStringLiteral("UF"))});
    grid->setObjectName(QStringLiteral("DBGridEmpresa"));
    grid->setColumnWidth(0, 140);
    grid->setColumnWidth(1, 240);
    grid->setColumnWidth(2, 140);
    grid->setColumnWidth(3, 110);
    body()->addWidget(grid, 1);

    toggleList = {btnNovo, btnAlterar, btnCancelar, btnExcluir, btnGravar, btnProcura, btnSair, dbComboTipo,
                  dbEmpresa, dbCNPJ, dbFantasia, dbTelefone, dbEndereco, dbnumero, dbcomplemento, dbbairro,
                  dbcidade, dbcep, dbestado, grid, navigator};

    connect(dbComboTipo, &QComboBox::currentIndexChanged, this, [this] {
        if (editing())
            pictureRule();
    });
    connect(this, &RegisterForm::currentRowShown, imgEmpresa, &PictureBox::reload);
}

QWidget* TFEmpresa::firstEdit() const
{
    return dbEmpresa;
}

void TFEmpresa::pictureRule()
{
    switch (dbComboTipo->currentIndex()) {
    case 0:
    case 2:
        imgEmpresa->setEnabled(true);
        break;
    case 1:
        imgEmpresa->setEnabled(false);
        break;
    default:
        break;
    }
}

void TFEmpresa::btnNovoClick()
{
    if (editing())
        return;
    dbComboTipo->setCurrentIndex(-1);
    RegisterForm::btnNovoClick();
    dbComboTipo->setCurrentIndex(-1);
    imgEmpresa->clearPicture();
}

void TFEmpresa::btnAlterarClick()
{
    if (editing())
        return;
    RegisterForm::btnAlterarClick();
    if (editing())
        pictureRule();
}

void TFEmpresa::afterSaveOrCancel()
{
    imgEmpresa->setEnabled(false);
    imgEmpresa->reload();
}

void TFEmpresa::btnProcuraClick()
{
    TFPesqEmpresa dlg(m_dm, this, m_ds);
    dlg.exec();
}

void TFEmpresa::reopenOnShow()
{
    if (Tag == 0) {
        m_ds->close();
        m_ds->setSql(QStringLiteral("select * from tb_empresa order by empresa"));
        m_ds->open();
    } else if (!m_ds->isOpen()) {
        m_ds->open();
    }
}

}  // namespace qhs::registers
