#pragma once
// The small reference registers of noise and vibration, one design: acoustic
// calibrators (tb_calibrador), dosimeter certificates (tb_certaudio),
// vibration calibrators (tb_calibradorVib), machines (tb_Maquinas) and
// equipment (tb_equipamentos).

#include "registers/RegisterForm.h"

#include <QComboBox>
#include <QLineEdit>

namespace qhs::registers {

// Calibrators and certificates: Marca, Modelo, NSerie, DataCalib, NCert.
class CalibradorForm : public RegisterForm {
    Q_OBJECT
public:
    QLineEdit* dbMarca = nullptr;
    QWidget* dbModelo = nullptr;  // an edit, or the model list of the certificates
    QLineEdit* dbNSerie = nullptr;
    QLineEdit* dbDataCalib = nullptr;
    QLineEdit* dbNCert = nullptr;

protected:
    // modelos: the model list; an edit when empty. serieField: "NSerie" or "Nserie".
    CalibradorForm(qhs::data::DM* dm, Dataset* ds, const QString& caption, const QStringList& modelos,
                   const QString& serieField, QWidget* parent);
    QWidget* firstEdit() const override { return dbMarca; }
};

class TFCadCalibradores : public CalibradorForm {
    Q_OBJECT
public:
    // ds: the rows shown (a picker's own dataset); null for the data module's tbCalibrador.
    explicit TFCadCalibradores(qhs::data::DM* dm, QWidget* parent = nullptr, Dataset* ds = nullptr);
};

class TFCadCalibradoresVib : public CalibradorForm {
    Q_OBJECT
public:
    explicit TFCadCalibradoresVib(qhs::data::DM* dm, QWidget* parent = nullptr);
};

class TFCadCertificadosAudio : public CalibradorForm {
    Q_OBJECT
public:
    // ds: the rows shown (a picker's own dataset); null for the data module's tbCertAudio.
    explicit TFCadCertificadosAudio(qhs::data::DM* dm, QWidget* parent = nullptr, Dataset* ds = nullptr);

protected:
    QWidget* firstEdit() const override { return dbModelo; }
    bool positionForChange() override;
};

// Machines and equipment: Descricao, NIdentificacao, Tipo, Marca, Modelo.
class MaquinaForm : public RegisterForm {
    Q_OBJECT
public:
    QLineEdit* dbDescricao;
    QLineEdit* dbIdentificacao;
    QLineEdit* dbTipo;
    QLineEdit* dbMarca;
    QLineEdit* dbModelo;

protected:
    MaquinaForm(qhs::data::DM* dm, Dataset* ds, const QString& caption, const QVector<qhs::DatasetColumn>& gridColumns,
                QWidget* parent);
    QWidget* firstEdit() const override { return dbMarca; }
};

class TFCadMaquinas : public MaquinaForm {
    Q_OBJECT
public:
    explicit TFCadMaquinas(qhs::data::DM* dm, QWidget* parent = nullptr);
};

class TFCadEquipamentos : public MaquinaForm {
    Q_OBJECT
public:
    explicit TFCadEquipamentos(qhs::data::DM* dm, QWidget* parent = nullptr);
};

}  // namespace qhs::registers
