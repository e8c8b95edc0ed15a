#pragma once
// The database side of the WBGT calculation: reads the heat reference tables
// and one evaluation (events in entry-time order, their readings in time
// order), computes with CalculoIBUTG.h, and writes the figures in ONE
// transaction with bound values: the events' means and times, the readings'
// corrected index and limits, the evaluation's Atividade, Limite, L1, L2.
// A failure rolls everything back and says why. Never shows anything.

#include "heat/CalculoIBUTG.h"
#include "platform/Result.h"

#include <QSqlDatabase>

namespace qhs::heat {

// tb_norma, tb_normax (by M), tb_normay, tb_tpatividade of "NR15" (by
// TaxaMetab), tb_NHO06tabelas (stored order within each Tabela), tb_NHO06Q2.
Result<ReferenciaCalor> lerReferenciaCalor(QSqlDatabase& db);

// The evaluation, its events and their readings.
Result<AvaliacaoCalor> lerAvaliacaoCalor(QSqlDatabase& db, qint64 idAvaliacao);

// Writes a calculation's figures in one transaction.
Status gravarCalculo(QSqlDatabase& db, const AvaliacaoCalor& av, const ResultadoCalculo& res);

// Reads, computes and writes evaluation idAvaliacao. The figures come back
// with a Warning note listing what was left out (events without readings,
// missing tables, rates outside a table); a refused evaluation (norm not
// found, no duration) changes nothing.
Result<ResultadoCalculo> calcularAvaliacao(QSqlDatabase& db, qint64 idAvaliacao);

// Completing an event: every reading's IBUTG from its temperatures by the
// event's Ambiente, and its MPerfil := the event's TaxaMetab, in one
// transaction.
Status completarEvento(QSqlDatabase& db, qint64 idAvInd);

// Seconds of the day of a stored date/time text ("1899-12-30 01:15:00",
// "01:15", "01:15:00"); -1 when empty or unreadable.
int segundosDoDia(const QVariant& v);

}  // namespace qhs::heat
