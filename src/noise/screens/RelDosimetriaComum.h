#pragma once
// Small pieces shared by the pages of the dosimetry evaluation screen: grids,
// buttons and tab bars in the screen's look, the current evaluation of the
// list and the reopening of a detail dataset on one evaluation.

#include <QString>

class QPushButton;
class QTabWidget;
class QTableView;
class QToolButton;
class QWidget;

namespace qhs {
class Dataset;
class Status;
}

namespace qhs::noise {

// A read-only grid that selects whole rows.
QTableView* novaGrade(QWidget* parent);
QPushButton* botao(const QString& texto, QWidget* parent);
QToolButton* botaoPequeno(const QString& texto, const QString& dica, QWidget* parent);
// The selected tab's caption in red, the others in black, as the tabs change.
void pintarAbas(QTabWidget* abas);

// ID of the current row of the evaluation list (tbdosCab); 0 when none.
qint64 idCorrente(const Dataset& cab);

// Shows a refusal or a failure of the logic (an ok status, with or without
// a note, shows nothing). The screen captions two refusals "Aviso": the
// protectors' limit and an evaluation without GPS points.
void mostrarFalha(const Status& st);

// Reopens a detail dataset on the rows of one evaluation
// ("select * from <tabela> where id_dos = ? order by id"); a detail that
// fails to open stays closed.
void reabrirDetalhe(Dataset& ds, const QString& tabela, qint64 idDos);

}  // namespace qhs::noise
