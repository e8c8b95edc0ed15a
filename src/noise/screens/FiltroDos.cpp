#include "noise/screens/FiltroDos.h"

#include "platform/Dialogs.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qhs::noise {

TFFiltroDos::TFFiltroDos(QSqlDatabase db, Dataset* lista, QWidget* parent) : QDialog(parent), m_db(db), m_lista(lista)
{
    setWindowTitle(QStringLiteral("Filtro de Avaliações"));
    auto* layout = new QVBoxLayout(this);
    auto* periodo = new QGroupBox(QStringLiteral("Periodo das Avaliações"), this);
    auto* lp = new QHBoxLayout(periodo);
    m_inicio = new QDateEdit(QDate::currentDate().addDays(-30), periodo);
    m_fim = new QDateEdit(QDate::currentDate(), periodo);
    for (QDateEdit* e : {m_inicio, m_fim}) {
        e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        e->setCalendarPopup(true);
    }
    lp->addWidget(m_inicio);
    lp->addWidget(new QLabel(QStringLiteral("até"), periodo));
    lp->addWidget(m_fim);
    layout->addWidget(periodo);
    auto* form = new QFormLayout;
    m_equipamento = new QComboBox(this);
    m_empresa = new QComboBox(this);
    form->addRow(QStringLiteral("Equipamento"), m_equipamento);
    form->addRow(QStringLiteral("Empresa Avaliada"), m_empresa);
    layout->addLayout(form);
    auto* botoes = new QHBoxLayout;
    auto* filtrar = new QPushButton(QStringLiteral("Filtrar"), this);
    auto* cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    botoes->addStretch();
    botoes->addWidget(filtrar);
    botoes->addWidget(cancelar);
    layout->addLayout(botoes);
    connect(filtrar, &QPushButton::clicked, this, &TFFiltroDos::btnFiltrarClick);
    connect(cancelar, &QPushButton::clicked, this, &TFFiltroDos::btnCancelarClick);
    connect(m_inicio, &QDateEdit::dateChanged, this, &TFFiltroDos::preencherCombos);
    connect(m_fim, &QDateEdit::dateChanged, this, &TFFiltroDos::preencherCombos);
    setMinimumWidth(420);
    preencherCombos();
}

void TFFiltroDos::preencherCombos()
{
    QStringList series, empresas;
    opcoesFiltro(m_db, m_inicio->date(), m_fim->date(), series, empresas);
    // The first, empty entry means "any".
    m_equipamento->clear();
    m_equipamento->addItem(QString());
    m_equipamento->addItems(series);
    m_empresa->clear();
    m_empresa->addItem(QString());
    m_empresa->addItems(empresas);
}

FiltroDos TFFiltroDos::filtro() const
{
    return {m_inicio->date(), m_fim->date(), m_equipamento->currentText(), m_empresa->currentText()};
}

void TFFiltroDos::btnFiltrarClick()
{
    const Consulta c = consultaFiltro(filtro());
    m_lista->close();
    m_lista->setSql(c.sql, c.valores);
    if (!m_lista->open())
        dialogs().erro(QStringLiteral("Erro ao filtrar as avaliações: ") + m_lista->lastError());
    accept();
}

void TFFiltroDos::btnCancelarClick()
{
    m_lista->close();
    m_lista->setSql(sqlListaPadrao());
    m_lista->open();
    reject();
}

}  // namespace qhs::noise
