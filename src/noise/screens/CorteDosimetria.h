#pragma once
// TFCorteDosimetria: cuts periods out of a dosimetry evaluation ("Remover
// período") and restores them all ("Restaurar"). Opened modally from the
// evaluation screen for its current evaluation. The work is done by
// noise/Corte.h; this screen asks, shows and reloads.

#include "noise/Corte.h"

#include <QDialog>
#include <QSqlDatabase>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QTableView;

namespace qhs::noise {

class ModeloLeiturasCorte;

class TFCorteDosimetria : public QDialog {
    Q_OBJECT
public:
    TFCorteDosimetria(QSqlDatabase db, qint64 idDos, QWidget* parent = nullptr);
    ~TFCorteDosimetria() override;

    // How the reason is asked; by default the dialog TFMotivoAreaCorte.
    using PedirMotivo = std::function<std::optional<QString>(QWidget*)>;
    void setPedirMotivo(PedirMotivo f) { m_pedirMotivo = std::move(f); }

    // Reloads the readings (FormShow).
    void carregar();
    // Selects a reading by ID in the "Início" (inicio true) or "Final" list.
    bool selecionar(bool inicio, qint64 idLeitura);

    void btnRemoverClick();
    void btnAdicionarClick();

    QPushButton* btnRemover() const { return m_btnRemover; }
    QPushButton* btnAdicionar() const { return m_btnAdicionar; }
    QTableView* gridLei() const { return m_gridLei; }

signals:
    // The evaluation's readings and results changed (the evaluation screen
    // reopens its details).
    void avaliacaoAlterada();

private:
    qint64 idSelecionado(QTableView* v) const;
    void mostrar(const Status& st);
    void aguardar(bool sim);

    QSqlDatabase m_db;
    qint64 m_idDos;
    PedirMotivo m_pedirMotivo;
    std::shared_ptr<std::vector<LeituraCorte>> m_leituras;
    ModeloLeiturasCorte* m_modeloInicio = nullptr;
    ModeloLeiturasCorte* m_modeloFinal = nullptr;
    ModeloLeiturasCorte* m_modeloTodas = nullptr;
    QPushButton* m_btnRemover = nullptr;
    QPushButton* m_btnAdicionar = nullptr;
    QPushButton* m_btnFechar = nullptr;
    QLabel* m_lblAguarde = nullptr;
    QTableView* m_grid1 = nullptr;
    QTableView* m_grid2 = nullptr;
    QTableView* m_gridLei = nullptr;
};

}  // namespace qhs::noise
