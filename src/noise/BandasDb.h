#pragma once
// The band operations on the database: regrouping third octaves into octaves
// and its undoing, and the preparation of an evaluation for charts and
// reports (chart columns of the readings, A-weighted band levels).

#include "noise/Bandas.h"
#include "noise/Recalculo.h"

#include <QSqlDatabase>

namespace qhs::noise {

// Each in one transaction with a recalculation that keeps the stored Lavg
// (the band levels of the result follow the readings). Refused with a
// warning, nothing changed, unless the evaluation is an Acudose Mini with
// AnaliseFreq 2 (regroup) or 21 (undo).
Result<ResultadoDos> reagruparEmOitavas(QSqlDatabase& db, qint64 idDos);
Result<ResultadoDos> desfazerReagrupamento(QSqlDatabase& db, qint64 idDos);

// Prepares an evaluation for its charts and reports, in one transaction:
// per-reading chart columns (the interval values on active readings, 0 on
// excluded ones, SEQ = ID) and the A-weighted dos1y_ columns of the result
// (band + correction, negative clamped to 0, empty stays empty).
Status prepararRelatorio(QSqlDatabase& db, qint64 idDos);

// The result row's channel-1 band levels (dos1_ columns, or dos1y_ with
// ponderadoA); all NaN when the evaluation has no result row; the error when
// the row cannot be read.
Result<NiveisBandas> lerBandasResultado(QSqlDatabase& db, qint64 idDos, bool ponderadoA);

}  // namespace qhs::noise
