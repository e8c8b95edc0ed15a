#include "registers/Calibradores.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QTableView>

namespace qhs::registers {

using K = FieldBinding::Kind;

namespace {
const QStringList kToolbar{QStringLiteral("Novo"), QStringLiteral("Alterar"), QStringLiteral("Cancelar"),
                           QStringLiteral("Gravar"), QStringLiteral("Excluir"), QStringLiteral("Navegador"),
                           QStringLiteral("Sair")};
}

CalibradorForm::CalibradorForm(qhs::data::DM* dm, Dataset* ds, const QString& caption, const QStringList& modelos,
                               const QString& serieField, QWidget* parent)
    : RegisterForm(dm, ds, parent)
{
    setWindowTitle(caption);
    resize(640, 440);
    buildToolbar(kToolbar);
    dbMarca = addLineEdit(QStringLiteral("Marca"), K::Text, QStringLiteral("Marca"));
    dbMarca->setObjectName(QStringLiteral("dbMarca"));
    if (modelos.isEmpty())
        dbModelo = addLineEdit(QStringLiteral("Modelo"), K::Text, QStringLiteral("Modelo"));
    else
        dbModelo = addCombo(QStringLiteral("Modelo"), modelos, QStringLiteral("Modelo"));
    dbModelo->setObjectName(QStringLiteral("dbModelo"));
    dbNSerie = addLineEdit(serieField, K::Text, QStringLiteral("Nº de Série"));
    dbNSerie->setObjectName(QStringLiteral("dbNSerie"));
    dbDataCalib = addLineEdit(QStringLiteral("DataCalib"), K::Date, QStringLiteral("Data Calibração"));
    dbDataCalib->setObjectName(QStringLiteral("dbDataCalib"));
    dbDataCalib->setMaximumWidth(110);
    dbNCert = addLineEdit(QStringLiteral("NCert"), K::Text, QStringLiteral("Nº Certificado"));
    dbNCert->setObjectName(QStringLiteral("dbNCert"));

    auto* f = new QFormLayout;
    f->addRow(QStringLiteral("Marca"), dbMarca);
    f->addRow(QStringLiteral("Modelo"), dbModelo);
    f->addRow(QStringLiteral("Nº de Série"), dbNSerie);
    f->addRow(QStringLiteral("Data Calibração"), dbDataCalib);
    f->addRow(QStringLiteral("Nº Certificado"), dbNCert);
    body()->addLayout(f);
    buildGrid({col(QStringLiteral("Marca"), QStringLiteral("Marca")), col(QStringLiteral("Modelo"), QStringLiteral("Modelo")),
               col(serieField, QStringLiteral("Nº de Série")),
               col(QStringLiteral("DataCalib"), QStringLiteral("Data Calibração"), QStringLiteral("dd/mm/yyyy")),
               col(QStringLiteral("NCert"), QStringLiteral("Nº Certificado"))});
    body()->addWidget(grid, 1);
    // The grid is in the list too: moving it while editing would post the row unasked.
    toggleList = {btnNovo, btnAlterar, btnCancelar, btnExcluir, btnGravar, btnSair,
                  dbMarca, dbModelo, dbNSerie, dbDataCalib, dbNCert, grid, navigator};
}

TFCadCalibradores::TFCadCalibradores(qhs::data::DM* dm, QWidget* parent, Dataset* ds)
    : CalibradorForm(dm, ds ? ds : dm->tbCalibrador, QStringLiteral("# Cadastro de Calibradores - Acudose"), {},
                     QStringLiteral("NSerie"), parent)
{
    setObjectName(QStringLiteral("FCadCalibradores"));
}

TFCadCalibradoresVib::TFCadCalibradoresVib(qhs::data::DM* dm, QWidget* parent)
    : CalibradorForm(dm, dm->tbCalibradorVib, QStringLiteral("# Cadastro de Calibradores - Tremora"), {},
                     QStringLiteral("NSerie"), parent)
{
    setObjectName(QStringLiteral("FCadCalibradoresVib"));
}

TFCadCertificadosAudio::TFCadCertificadosAudio(qhs::data::DM* dm, QWidget* parent, Dataset* ds)
    : CalibradorForm(dm, ds ? ds : dm->tbCertAudio, QStringLiteral("# Cadastro de Certificados - Acudose/Mini"),
                     {QStringLiteral("Acudose"), QStringLiteral("Acudose Mini")}, QStringLiteral("Nserie"), parent)
{
    setObjectName(QStringLiteral("FCadCertificadosAudio"));
}

bool TFCadCertificadosAudio::positionForChange()
{
    // Locates the current row again by its key (no refresh).
    const QVariant id = m_ds->value(QStringLiteral("ID"));
    return id.isValid() && !id.isNull() && m_ds->locate(QStringLiteral("ID"), id);
}

MaquinaForm::MaquinaForm(qhs::data::DM* dm, Dataset* ds, const QString& caption,
                         const QVector<qhs::DatasetColumn>& gridColumns, QWidget* parent)
    : RegisterForm(dm, ds, parent)
{
    setWindowTitle(caption);
    resize(640, 440);
    buildToolbar(kToolbar);
    dbDescricao = addLineEdit(QStringLiteral("Descricao"), K::Text, QStringLiteral("Descrição da Máquina"));
    dbIdentificacao = addLineEdit(QStringLiteral("NIdentificacao"), K::Text, QStringLiteral("Nº de Identificação"));
    dbTipo = addLineEdit(QStringLiteral("Tipo"), K::Text, QStringLiteral("Tipo"));
    dbMarca = addLineEdit(QStringLiteral("Marca"), K::Text, QStringLiteral("Marca"));
    dbModelo = addLineEdit(QStringLiteral("Modelo"), K::Text, QStringLiteral("Modelo"));
    auto* f = new QFormLayout;
    f->addRow(QStringLiteral("Descrição da Máquina"), dbDescricao);
    f->addRow(QStringLiteral("Nº de Identificação"), dbIdentificacao);
    f->addRow(QStringLiteral("Tipo"), dbTipo);
    f->addRow(QStringLiteral("Marca"), dbMarca);
    f->addRow(QStringLiteral("Modelo"), dbModelo);
    body()->addLayout(f);
    buildGrid(gridColumns);
    body()->addWidget(grid, 1);
    toggleList = {btnNovo, btnAlterar, btnCancelar, btnExcluir, btnGravar, btnSair,
                  dbDescricao, dbIdentificacao, dbTipo, dbMarca, dbModelo, grid, navigator};
}

TFCadMaquinas::TFCadMaquinas(qhs::data::DM* dm, QWidget* parent)
    : MaquinaForm(dm, dm->tMaquinas, QStringLiteral("# Cadastro de Máquinas - Tremora"),
                  {col(QStringLiteral("Descricao"), QStringLiteral("Descrição da Máquina")),
                   col(QStringLiteral("NIdentificacao"), QStringLiteral("Nº de Identificação")),
                   col(QStringLiteral("Tipo"), QStringLiteral("Tipo")), col(QStringLiteral("Marca"), QStringLiteral("Marca")),
                   col(QStringLiteral("Modelo"), QStringLiteral("Modelo"))},
                  parent)
{
    setObjectName(QStringLiteral("FCadMaquinas"));
}

TFCadEquipamentos::TFCadEquipamentos(qhs::data::DM* dm, QWidget* parent)
    : MaquinaForm(dm, dm->tEquipamentos, QStringLiteral("# Cadastro de Equipamentos - Tremora"),
                  {col(QStringLiteral("Descricao"), QStringLiteral("Descrição")),
                   col(QStringLiteral("NIdentificacao"), QStringLiteral("Nº de Identificação")),
                   col(QStringLiteral("Marca"), QStringLiteral("Marca")), col(QStringLiteral("Modelo"), QStringLiteral("Modelo")),
                   col(QStringLiteral("Tipo"), QStringLiteral("Tipo"))},
                  parent)
{
    setObjectName(QStringLiteral("FCadEquipamentos"));
}

}  // namespace qhs::registers
