/*
 * Builds the grids, buttons and tab bars that the dosimetry screen's pages share, in one look. It
 * also holds three small data steps the pages repeat: reading the list's current ID, sending a
 * failed status to the right dialog, and reopening one evaluation's detail rows.
 */
#include "noise/screens/RelDosimetriaComum.h"

#include "noise/EvaluationQueries.h"
#include "platform/Dataset.h"
#include "platform/Dialogs.h"
#include "platform/Result.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

namespace qhs::noise {

QTableView* novaGrade(QWidget* parent)
{
    auto* g = new QTableView(parent);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setAlternatingRowColors(true);
    // Default row height 20 pixels and default column width 78 pixels; columns set later by a
    // model can still be resized.
    g->verticalHeader()->setDefaultSectionSize(20);
    g->horizontalHeader()->setDefaultSectionSize(78);
    return g;
}

QPushButton* botao(const QString& texto, QWidget* parent)
{
    auto* b = new QPushButton(texto, parent);
    // With autoDefault off, the button does not become the default button that Enter presses when
    // it has focus inside a dialog.
    b->setAutoDefault(false);
    return b;
}

QToolButton* botaoPequeno(const QString& texto, const QString& dica, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setText(texto);
    b->setToolTip(dica);
    return b;
}

void pintarAbas(QTabWidget* abas)
{
    // Every tab is repainted on each change, so the tab that lost the selection goes back to
    // black.
    auto pintar = [abas](int atual) {
        for (int i = 0; i < abas->count(); ++i)
            abas->tabBar()->setTabTextColor(i, i == atual ? Qt::red : Qt::black);
    };
    // The lambda is connected with abas as its context object, so the connection ends with the tab
    // widget. The direct call paints the tabs as they stand before any change.
    QObject::connect(abas, &QTabWidget::currentChanged, abas, pintar);
    pintar(abas->currentIndex());
}

qint64 idCorrente(const Dataset& cab)
{
    // A closed or empty dataset gives 0, the value the pages treat as no evaluation.
    if (!cab.isOpen() || cab.isEmpty())
        return 0;
    return cab.value(QStringLiteral("ID")).toLongLong();
}

void mostrarFalha(const Status& st)
{
    if (st.isOk())
        return;
    // The two refusals are matched by their exact text. Any other refusal or failure goes to the
    // generic status dialog.
    if (st.message() == QString::fromUtf8(kMsgLimiteProtetores) || st.message() == QString::fromUtf8(kMsgSemGps))
        dialogs().aviso(st.message());
    else
        dialogs().show(st);
}

void reabrirDetalhe(Dataset& ds, const QString& tabela, qint64 idDos)
{
    // Closing first lets the statement be replaced. The ID is bound as a parameter, while tabela
    // goes into the text as it stands.
    ds.close();
    ds.setSql(QStringLiteral("select * from %1 where id_dos = ? order by id").arg(tabela), {idDos});
    ds.open();
}

}  // namespace qhs::noise
