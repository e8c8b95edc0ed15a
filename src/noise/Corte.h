#pragma once
// Cuts of a dosimetry evaluation ("área de exclusão"): a period of readings
// taken out of the results, at most four per evaluation, all undone together
// by "Restaurar". A cut and the recalculation it triggers are one
// transaction: when the recalculation fails the cut is not kept and the
// result says why. Used by the cut screen and qhs-cli.

#include "noise/Recalculo.h"

#include <QSqlDatabase>
#include <QString>
#include <vector>

namespace qhs::noise {

inline constexpr int kLimiteCortes = 4;

inline const char* const kMsgLimiteCortes =
    "Não é possível incluir novos cortes nesta avaliação.\r\n\r\nO limite máximo permitido é de 4 cortes por "
    "avaliação.";
// The caption the cut screen gives the refusal kMsgLimiteCortes.
inline const char* const kLegendaLimiteCortes = "Limite de cortes atingido";
inline const char* const kMsgPeriodoJaExcluido =
    "Atenção, Existem períodos selecionados que já se encontram na área de exclusão.";
inline const char* const kMsgPeriodoInvertido =
    "O registro escolhido em \"Final\" é anterior ao escolhido em \"Início\". Escolha em \"Final\" o mesmo "
    "registro ou um registro posterior.";
inline const char* const kMsgLeituraNaoEncontrada = "O registro escolhido não pertence a esta avaliação.";
inline const char* const kMsgCorteDesfeito = "O período não foi removido.";
inline const char* const kMsgRestauracaoDesfeita = "As áreas de exclusão não foram restauradas.";

// Questions the screen asks (caption "Aviso").
inline const char* const kPerguntaRemover = "Deseja remover o período selecionado?";
inline const char* const kPerguntaRestaurar = "Deseja restaurar todas as áreas de exclusão?";

struct PedidoCorte {
    qint64 idDos = 0;
    qint64 idPrimeira = 0;  // reading chosen under "Início"
    qint64 idUltima = 0;    // reading chosen under "Final"
    QString motivo;         // as typed
};

// Number of cut records of the evaluation (events with status 99), or the
// error when it cannot be read.
Result<int> contarCortes(QSqlDatabase& db, qint64 idDos);

// The checks made before asking the user: the limit of four cuts (warning
// kMsgLimiteCortes), both readings in the evaluation, "Final" not before
// "Início", no reading of the period already in a cut. ok when the cut may go on.
Status verificarCorte(QSqlDatabase& db, const PedidoCorte& p);

// Checks again, marks the readings of the period as excluded (chart columns
// 0), records the cut (H1, H2 "hh:nn", the reason, status 99) and
// recalculates, all in one transaction. On success the recalculation's
// figures with the note "Cálculo concluído"; on failure the reason followed
// by kMsgCorteDesfeito.
Result<ResultadoDos> removerPeriodo(QSqlDatabase& db, const PedidoCorte& p);

// Undoes every cut: readings active again with their chart columns, cut
// records deleted, start and end events moved back to the readings, result
// columns copied back from their downloaded copies (NEN = downloaded Lavg for
// an 8 h journey) and the rest recalculated keeping them, in one transaction.
Result<ResultadoDos> restaurarCortes(QSqlDatabase& db, qint64 idDos);

// One reading as the cut screen lists it.
struct LeituraCorte {
    qint64 id = 0;
    bool ativa = true;
    QString data;   // "dd/mm/yyyy" or empty
    QString hora;   // "hh:mm:ss" or empty
    // Per channel 1 and 2: dose, Pico, MAX, LAVG, LEQ; then the nine octave
    // bands of each channel (31.5 ... 8K). NaN for an empty value.
    double dose[2];
    double pico[2], max[2], lavg[2], leq[2];
    double bandas[2][9];
};
// Every reading of the evaluation in ID order, or the error.
Result<std::vector<LeituraCorte>> lerLeiturasCorte(QSqlDatabase& db, qint64 idDos);

}  // namespace qhs::noise
