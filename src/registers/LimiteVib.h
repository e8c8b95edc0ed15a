#pragma once
// Vibration tolerance limits: norms (tb_normaVib), their judgement criteria
// (tb_normaVibx) and each criterion's ranges (tb_normaViby), edited on two
// pages with the register toolbar; the range dialog TFInfoLimite.

#include "data/DM.h"
#include "platform/DatasetModel.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QWidget>
#include <optional>

namespace qhs::registers {

// The text of a range as listed: I the lower and S the upper limit as typed.
// ">=" "<=": "I a S"; ">=" "<": "I a <S"; ">" "<=": ">I a S"; ">" "<": ">I a <S";
// "acima de" with any upper sign: "acima de I"; nullopt for any other pair
// (the stored text is then left as it was).
std::optional<QString> textoLimite(const QString& sinalInf, const QString& sinalSup, const QString& inf,
                                   const QString& sup);

class TFInfoLimite : public QDialog {
    Q_OBJECT
public:
    // Edits the current row of dm->tbNormaViby, which the caller has put in
    // Insert or Edit state.
    explicit TFInfoLimite(qhs::data::DM* dm, QWidget* parent = nullptr);

    QLineEdit* edtLimiteInf;
    QLineEdit* edtLimiteSup;
    QComboBox* cbSinalInf;
    QComboBox* cbSinalSup;
    QLineEdit* edtConsideracao;
    QLineEdit* edtAtuacao;
    QPushButton* btnSalvar;
    QPushButton* btnCancelar;

    // Validates, writes the range and closes; false (dialog left open) when a
    // value is missing or the database refuses the row.
    bool btnSalvarClick();
    void btnCancelarClick();

protected:
    void reject() override;

private:
    Dataset* m_ds;
};

class TFLimiteTVib : public QWidget {
    Q_OBJECT
public:
    explicit TFLimiteTVib(qhs::data::DM* dm, QWidget* parent = nullptr);

    QToolButton* btnNovo;
    QToolButton* btnAlterar;
    QToolButton* btnCancelar;
    QToolButton* btnGravar;
    QToolButton* btnExcluir;
    QToolButton* btnSair;
    QTabWidget* PageControl;
    // Page "Normas".
    QTableView* DBGridNormas;
    QWidget* PN1;
    QLineEdit* dbNorma;
    QLineEdit* dbRevisao;
    QLineEdit* dbAnoRev;
    QComboBox* dbTipo;
    // Page of the criteria.
    QLabel* lblNorma;
    QTableView* DBGridCriterios;
    QLineEdit* dbCriterio;
    QComboBox* dbComboRelacionado;
    QLineEdit* dbLimite;
    QTableView* DBGridItensNorma;
    QPushButton* btnAdicionar;
    QPushButton* btnEditar;
    QPushButton* btnRemover;

    bool editing() const { return m_editing; }

    void btnNovoClick();
    void btnAlterarClick();
    void btnGravarClick();
    void btnCancelarClick();
    void btnExcluirClick();
    // Ranges. The dialog is shown modally; tests set rangeDialogHook to fill
    // it in place of a user (it is called with the open dialog).
    void btnAdicionarClick();
    void btnEditarClick();
    void btnRemoverClick();
    std::function<void(TFInfoLimite&)> rangeDialogHook;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    bool onNormas() const { return PageControl->currentIndex() == 0; }
    void toolbarToggle();
    void normaToggle();
    void criterioToggle();
    void loadNorma();
    void loadCriterio();
    bool storeNorma();
    bool storeCriterio();
    void openRange(bool append);
    void endEditing();

    qhs::data::DM* m_dm;
    bool m_editing = false;
    bool m_shown = false;
};

}  // namespace qhs::registers
