#pragma once
// TFFiltroDos ("Filtro de Avaliações"): chooses the period, the instrument
// and the evaluated company of the evaluation list. "Filtrar" reopens the
// list on the filter, "Cancelar" on every evaluation; both close the dialog.

#include "noise/EvaluationQueries.h"
#include "platform/Dataset.h"

#include <QDialog>
#include <QSqlDatabase>

class QComboBox;
class QDateEdit;
class QPushButton;

namespace qhs::noise {

class TFFiltroDos : public QDialog {
    Q_OBJECT
public:
    // lista: the dataset of the evaluation list (DM.tbdosCab).
    TFFiltroDos(QSqlDatabase db, Dataset* lista, QWidget* parent = nullptr);

    // Refills the two combos from the evaluations of the period.
    void preencherCombos();
    void btnFiltrarClick();
    void btnCancelarClick();

    FiltroDos filtro() const;
    QDateEdit* edtInicio() const { return m_inicio; }
    QDateEdit* edtFim() const { return m_fim; }
    QComboBox* cbEquipamento() const { return m_equipamento; }
    QComboBox* cbEmpresa() const { return m_empresa; }

private:
    QSqlDatabase m_db;
    Dataset* m_lista;
    QDateEdit* m_inicio;
    QDateEdit* m_fim;
    QComboBox* m_equipamento;
    QComboBox* m_empresa;
};

}  // namespace qhs::noise
