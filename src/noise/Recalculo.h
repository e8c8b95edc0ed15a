#pragma once
// Recalculation of a dosimetry evaluation's result row from its stored
// readings (RecalculoNovo). Reads the header, the readings, the events, the
// final verification and the result row once, computes with DosCalc.h and
// writes, in one transaction with bound values: the result row, the Mini's
// per-reading Lavg and the times of the start and end events.
//
// Used by the evaluation screen, the cut screen, the XML import and qhs-cli.
// Never shows anything: the outcome comes back as a qhs::Result that the
// caller shows (the figures with the note "Cálculo concluído", a refusal as
// Severity::Warning, a failed read or write as Severity::Error).

#include "noise/DosCalc.h"
#include "noise/DosModels.h"  // ehModeloMini
#include "platform/Result.h"

#include <QSqlDatabase>
#include <QString>

namespace qhs::noise {

// The note (Severity::Info) that comes with the figures of a successful calculation.
inline const char* const kMsgCalculoConcluido = "Cálculo concluído";
// Shown when leaving the journey field and the recalculation fails.
inline const char* const kMsgErroRecalcularJornada = "Ocorreu um erro ao recalcular o resultado";

struct RecalculoOpcoes {
    // AManterLavg: the Lavg of each channel is read back from the result row
    // and used instead of the computed one; neither Lavg nor Leq is written
    // for that channel. A channel whose stored Lavg is empty is computed.
    bool manterLavg = false;
    // After "Restaurar": every result column that holds its downloaded copy
    // (non-empty after the copy back) is kept as it stands; the others are
    // computed. Implies manterLavg.
    bool manterBaixados = false;
};

// Recalculates evaluation idDos in its own transaction: the figures written
// (with the note kMsgCalculoConcluido), or, with nothing changed, why not.
Result<ResultadoDos> recalculoNovo(QSqlDatabase& db, qint64 idDos, const RecalculoOpcoes& opcoes = {});

// The same inside a transaction that the caller opened and will commit or
// roll back (a cut, a restore, an import): one unit with the caller's changes.
Result<ResultadoDos> recalcularNaTransacao(QSqlDatabase& db, qint64 idDos, const RecalculoOpcoes& opcoes = {});

// --- Small shared pieces ---------------------------------------------------

// A transaction rolled back on destruction unless committed.
class TransacaoDos {
public:
    explicit TransacaoDos(QSqlDatabase& db);
    ~TransacaoDos();
    TransacaoDos(const TransacaoDos&) = delete;
    TransacaoDos& operator=(const TransacaoDos&) = delete;
    bool iniciada() const { return m_ativa; }
    QString erroInicio() const { return m_erro; }
    // Commits; an error with the driver's message when the transaction did
    // not start or the commit fails (then the destructor rolls back).
    Status confirmar();

private:
    QSqlDatabase& m_db;
    bool m_ativa = false;
    QString m_erro;
};

// Fast readers of stored date/time text ("yyyy-MM-dd HH:mm:ss", also
// "yyyy-MM-ddTHH:mm:ss", a bare date, a bare "hh:mm[:ss]" or "dd/mm/yyyy").
// Julian day (0 when empty or unreadable) and second of the day (-1).
int diaJuliano(const QVariant& v);
int segundoDoDia(const QVariant& v);

// Header fields the calculation and the screens use.
struct CabecalhoDos {
    qint64 id = 0;
    bool mini = false;
    QString modelo;
    QString jornada;
    int dia = 0;
    int analiseFreq = 0;
    PorCanal criterio{0, 0, 0};
    PorCanal q{0, 0, 0};
};
// The header, or a warning when it cannot be read or does not exist.
Result<CabecalhoDos> lerCabecalho(QSqlDatabase& db, qint64 idDos);

}  // namespace qhs::noise
