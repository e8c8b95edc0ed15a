#pragma once
// Hearing-protector register (tb_epi): the approval certificate, the maker,
// the attenuation table per octave band and a picture kept in "ImagensEPI".

#include "registers/RegisterForm.h"

#include <QComboBox>
#include <QLineEdit>
class QTabWidget;

namespace qhs::registers {

class PictureBox;

class TFEpi : public RegisterForm {
    Q_OBJECT
public:
    // ds: the rows shown (a picker's own dataset); null for the data module's tbEPI.
    explicit TFEpi(qhs::data::DM* dm, QWidget* parent = nullptr, Dataset* ds = nullptr);

    // The kinds of protector offered for Tipo_Protetor.
    static QStringList tiposProtetor();

    QTabWidget* PageControl;
    QWidget* pDadosCA;
    QComboBox* cbPesquisa;  // "CA:" or "Equipamento:"
    QLineEdit* edtPesquisa;
    QLineEdit* dbNumCA;
    QLineEdit* dbSituacao;
    QLineEdit* dbValidade;
    QLineEdit* dbEquipamento;
    QLineEdit* dbFabricante;
    QComboBox* dbTipoProtetor;
    PictureBox* imgEPI;

    void btnNovoClick() override;
    void btnAlterarClick() override;
    void gridDoubleClick() override;
    // Moves to the first protector whose certificate number or equipment
    // (by the search choice) begins with text; letter case counts.
    void pesquisar(const QString& text);

protected:
    QWidget* firstEdit() const override { return dbNumCA; }
    void reopenOnShow() override;
};

}  // namespace qhs::registers
