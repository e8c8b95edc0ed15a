#pragma once
// TFDosPerfil ("Cadastro de Perfil"): the dialog that edits one dosimetry
// report profile, every control bound to the data module's tbdosPerfil row
// (checked stores 1, unchecked 0). The caller puts the row in insert or edit
// state before showing it; "Gravar" posts, "Cancelar" cancels.

#include <QDialog>
#include <QHash>

class QCheckBox;
class QLineEdit;
class QTabWidget;

namespace qhs {
class Dataset;
}

namespace qhs::noise {

class TFDosPerfil : public QDialog {
    Q_OBJECT
public:
    TFDosPerfil(Dataset* tbdosPerfil, QWidget* parent = nullptr);

    // The box bound to a column ("D1_LAVG", "Depto", ...), and the "Selecionar
    // todos" boxes: "todosResultados1", "todosHistogramas2", "todosGraficos3", "todasBandas".
    QCheckBox* caixa(const QString& coluna) const;
    QLineEdit* edit(const QString& coluna) const;  // "NomePerfil", "Nome1", "Identificacao1", ...

    void btnGravarClick();
    void btnCancelarClick();
    // Closing the window without "Gravar" cancels the row as "Cancelar" does.
    void reject() override;

private:
    QCheckBox* novaCaixa(const QString& caption, const QString& coluna, QWidget* parent);
    QLineEdit* novoEdit(const QString& coluna, int maxLen, QWidget* parent);
    void selecionarTodos(const QStringList& colunas, bool on);

    Dataset* m_tb;
    QHash<QString, QCheckBox*> m_caixas;
    QHash<QString, QLineEdit*> m_edits;
};

}  // namespace qhs::noise
