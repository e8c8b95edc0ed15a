#pragma once
// The exposure calculation of a stored vibration evaluation: reads the
// component and its samples, computes with VibCalc.h, and writes the figures
// in one transaction with bound values. Each function reports its outcome
// as a Status; on any refusal or failure nothing is written and the
// channel's print flag is cleared (the figures on record are not current).
//
// Channel A works on tb_vib_comCA, tb_vib_res_c_avCA, tb_vib_res_f_avCA and
// the _CanalA columns; channel B on the CB twins and the _CanalB columns.

#include "platform/Result.h"
#include "vibration/VibCalc.h"

#include <QList>
#include <QSqlDatabase>

namespace qhs::vibration {

enum class VibCanal { A = 0, B = 1 };

// Whether each channel's stored figures come from a calculation that went
// through and may be printed as current. The evaluation screen keeps one per
// evaluation; every function below sets its channel's flag from its outcome.
struct VibPrintFlags {
    bool current[2] = {false, false};
    bool& operator[](VibCanal c) { return current[int(c)]; }
    bool operator[](VibCanal c) const { return current[int(c)]; }
};

// Component statistics: AREP, VDVjix/y/z (VDVexpji* reset to 0), FC,
// TempoAmost = active samples x InterDL, and one tb_vib_res_f_avC* row per
// axis X, Y, Z; samples not yet carrying the evaluation's ID (ID_VIB) get it;
// the component's averaged spectrum (tb_vib_freq_f_ca/cb, one row per axis)
// from all the evaluation's final spectrum rows (tb_vib_freq_f) of the axis. The meter's cumulative VDV before the component comes from
// the evaluation's history row just before its first sample.
Status calcularComponente(QSqlDatabase& db, VibCanal canal, qint64 idCom, VibPrintFlags* flags = nullptr);

// Excludes the given samples (ATIVO = 0) and recomputes the component, as one
// transaction.
Status cortarAmostras(QSqlDatabase& db, VibCanal canal, qint64 idCom, const QList<qint64>& idsAmostras,
                      VibPrintFlags* flags = nullptr);
// Includes every sample again (ATIVO = 1) and recomputes, as one transaction.
Status redefinirAmostras(QSqlDatabase& db, VibCanal canal, qint64 idCom, VibPrintFlags* flags = nullptr);

// Input checks (the first failing one writes its correction and returns its
// Warning), then TempoTotalExp, TempoExpTotJornada and VDVexpjix/y/z.
Status validarComponente(QSqlDatabase& db, VibCanal canal, qint64 idCom, VibPrintFlags* flags = nullptr);

// The channel result: each component's VDVj and the evaluation's tb_vib_res
// row (added when missing): ARE, AREN, VDVexpjX/Y/Z, VDVR, TempoTotExp.
Result<VibChannelResult> calcularResultadoCanal(QSqlDatabase& db, VibCanal canal, qint64 idVib,
                                                VibPrintFlags* flags = nullptr);

// A norm's criteria with their ranges (tb_normaVib, tb_normaVibx, tb_normaViby
// in ID order) and the classification of a value against one criterion.
struct VibFaixa {
    double limiteSup = 0;
    QString consideracao;
    QString atuacao;
};
struct VibCriterio {
    QString criterio;
    QString relacionado;  // "AREN" or "VDVR"
    double limite = 0;
    std::vector<VibFaixa> faixas;
};
Result<std::vector<VibCriterio>> lerCriteriosNorma(QSqlDatabase& db, const QString& norma);
// The range of value within the criterion (nullptr without ranges).
const VibFaixa* classificar(const VibCriterio& criterio, double value);

}  // namespace qhs::vibration
