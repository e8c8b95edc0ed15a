#pragma once
// Recalculation of a dosimetry evaluation's result row from its stored
// readings (RecalculoNovo). Reads the header, the readings, the events, the
// final verification and the result row once, computes with DosCalc.h and
// writes, in one transaction with bound values: the result row, the Mini's
// per-reading Lavg and the times of the start and end events.
//
// Used by the evaluation screen, the cut screen, the XML import and qhs-cli.
// Never shows anything: the outcome comes back as a status that the caller
// shows (a warning with caption "Atenção" or an error with caption "Erro").

#include "noise/DosCalc.h"
#include "noise/DosModels.h"  // ehModeloMini

#include <QSqlDatabase>
#include <QString>

namespace qhs::noise {

enum class Severidade { Informacao, Atencao, Erro };

// What a logic operation tells its caller to show.
struct StatusDos {
    bool ok = false;
    Severidade severidade = Severidade::Erro;
    QString legenda;   // caption: "Atenção", "Erro", "Limite de cortes atingido"...
    QString mensagem;  // empty when ok

    static StatusDos sucesso() { return {true, Severidade::Informacao, {}, {}}; }
    static StatusDos atencao(const QString& msg) { return {false, Severidade::Atencao, QStringLiteral("Atenção"), msg}; }
    static StatusDos erro(const QString& msg) { return {false, Severidade::Erro, QStringLiteral("Erro"), msg}; }
};

struct RecalculoStatus : StatusDos {
    ResultadoDos resultado;  // the figures written, when ok
    RecalculoStatus() = default;
    RecalculoStatus(const StatusDos& s) : StatusDos(s) {}  // NOLINT: a status converts
};

// Shown after a successful calculation.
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

// Recalculates evaluation idDos in its own transaction: on any failure
// nothing is changed and the status says why.
RecalculoStatus recalculoNovo(QSqlDatabase& db, qint64 idDos, const RecalculoOpcoes& opcoes = {});

// The same inside a transaction that the caller opened and will commit or
// roll back (a cut, a restore, an import): one unit with the caller's changes.
RecalculoStatus recalcularNaTransacao(QSqlDatabase& db, qint64 idDos, const RecalculoOpcoes& opcoes = {});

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
    // false with the driver's message in *erro when the commit fails.
    bool confirmar(QString* erro);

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
// false with a message when the header cannot be read or does not exist.
bool lerCabecalho(QSqlDatabase& db, qint64 idDos, CabecalhoDos& cab, QString* erro);

}  // namespace qhs::noise
