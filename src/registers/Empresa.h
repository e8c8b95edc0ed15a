#pragma once
// Companies register (tb_empresa): evaluated companies and those that carry
// out evaluations, each with a logo kept in "ImagensEmpresa".

#include "registers/RegisterForm.h"

class QComboBox;
class QLineEdit;
class QToolButton;

namespace qhs::registers {

class PictureBox;

class TFEmpresa : public RegisterForm {
    Q_OBJECT
public:
    // ds: the rows shown (a picker's own dataset); null for the data module's tbEmpresa.
    explicit TFEmpresa(qhs::data::DM* dm, QWidget* parent = nullptr, Dataset* ds = nullptr);

    QComboBox* dbComboTipo;
    QLineEdit* dbEmpresa;
    QLineEdit* dbCNPJ;
    QLineEdit* dbFantasia;
    QLineEdit* dbTelefone;
    QLineEdit* dbEndereco;
    QLineEdit* dbnumero;
    QLineEdit* dbcomplemento;
    QLineEdit* dbbairro;
    QLineEdit* dbcidade;
    QLineEdit* dbcep;
    QLineEdit* dbestado;
    PictureBox* imgEmpresa;
    QToolButton* Image3;

    void btnNovoClick() override;
    void btnAlterarClick() override;
    void btnProcuraClick() override;

protected:
    QWidget* firstEdit() const override;
    void afterSaveOrCancel() override;
    void reopenOnShow() override;

private:
    void pictureRule();
};

}  // namespace qhs::registers
