#pragma once
// One dosimetry evaluation as a JSON object, for scripts ("qhs-cli dos show"):
//   tb_dos_cab          the header, keyed by column name
//   tb_dos_res          the result row, or null when there is none
//   leituras            readings stored
//   leituras_ativas     readings that count (ATIVO 0 or empty)
//   leituras_excluidas  readings inside a cut
//   cortes              cut records (events with status 99)

#include "platform/Result.h"

#include <QJsonObject>
#include <QSqlDatabase>

namespace qhs::noise {

// A warning "Avaliação N não encontrada." when there is no such evaluation;
// an error with the driver's message when it cannot be read.
Result<QJsonObject> avaliacaoJson(QSqlDatabase& db, qint64 idDos);

}  // namespace qhs::noise
