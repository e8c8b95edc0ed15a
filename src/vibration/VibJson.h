#pragma once
// One vibration evaluation as a JSON object, for scripts ("qhs-cli vib show"):
//   tb_vib_cab    the header row, keyed by column name
//   tb_vib_res    the evaluation's result row, or null when there is none
//   componentes   one entry per exposure component, channel A's first, each
//                 holding its row under its table's name ("tb_vib_comCA" or
//                 "tb_vib_comCB"), its copied samples ("tb_vib_res_c_avCA" /
//                 "tb_vib_res_c_avCB") and its per-axis figures
//                 ("tb_vib_res_f_avCA" / "tb_vib_res_f_avCB") and its averaged
//                 third-octave spectrum per axis ("tb_vib_freq_f_ca" /
//                 "tb_vib_freq_f_cb"), rows in the order they were written

#include "platform/Result.h"

#include <QJsonObject>
#include <QSqlDatabase>

namespace qhs::vibration {

// A warning "Avaliação N não encontrada." when there is no such evaluation;
// an error with the driver's message when it cannot be read.
Result<QJsonObject> vibAvaliacaoJson(QSqlDatabase& db, qint64 idVib);

}  // namespace qhs::vibration
