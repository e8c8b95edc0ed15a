#pragma once
// The course of a dosimetry report, written once for the evaluation screen and
// qhs-cli:
//
//   1. abrirAvaliacaoParaRelatorio  the evaluation opened as the screen opens it
//                                   (a Mini recalculated keeping its Lavg, then the
//                                   chart columns and A-weighted bands prepared);
//   2. opcoesIniciaisDaAvaliacao    the options screen's starting boxes;
//   3. aplicarPerfilPorNome         a report profile applied to them;
//   4. imprimirRelatorioDos         the pages (DosReport.h).
//
// The screen runs the steps one by one (the user changes boxes between 3 and
// 4); the command line runs relatorioDaAvaliacao, which is the four in a row.

#include "noise/reports/DosReport.h"
#include "noise/reports/DosReportOptions.h"
#include "platform/Result.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace qhs::noise::reports {

inline const char* const kMsgNadaImpresso = "Nenhum dosímetro selecionado: nada foi impresso.";

// Step 1. A Mini does not send TWA, NEN, the 8 h and projected doses nor its
// band levels: they come from the recalculation that keeps the instrument's
// Lavg. Then the report's per-reading chart columns and the A-weighted band
// levels. A warning kMsgRegistroNaoEncontrado when the evaluation does not exist.
Status abrirAvaliacaoParaRelatorio(QSqlDatabase& db, qint64 idDos);

// The hint of a channel box ("Dosímetro 1", "Dosímetro 2"): its criterion
// level, threshold, exchange rate (decimal comma, no trailing zeros) and its
// frequency and time weightings, one per line. canal 0..2; cabecalho is a
// tb_dos_cab row (keys of any case).
QString dicaCanal(const QVariantMap& cabecalho, int canal);
// The hints of channels 1 and 2.
QStringList dicasCanais(const QVariantMap& cabecalho);

// Step 2: the boxes of the options screen when it opens for the evaluation;
// a warning kMsgRegistroNaoEncontrado when it does not exist.
Result<OpcoesRelatorio> opcoesIniciaisDaAvaliacao(QSqlDatabase& db, qint64 idDos);

// Step 3: the first profile named nome applied to the options; a warning
// kMsgPerfilNaoEncontrado (options unchanged) when there is none, an error
// when the profiles cannot be read.
Status aplicarPerfilPorNome(QSqlDatabase& db, const QString& nome, OpcoesRelatorio& o);

// How a print went, as the screen shows it: the error that stopped it, a
// warning when its PDF copy could not be written, else ok.
Status statusImpressao(const ResultadoImpressao& r);

// Steps 1 to 4 for the command line: the evaluation opened, the starting
// options, the profile when named, the pages (with a note when the PDF copy
// could not be written). A warning kMsgNadaImpresso when the options print nothing.
Result<ResultadoImpressao> relatorioDaAvaliacao(QSqlDatabase& db, qint64 idDos, const std::optional<QString>& perfil,
                                                const AmbienteRelatorio& ambiente);

}  // namespace qhs::noise::reports
