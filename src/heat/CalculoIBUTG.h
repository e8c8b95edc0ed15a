#pragma once
// WBGT (IBUTG) figures of one individual heat evaluation, by norm, over plain
// structures: no database, no dialog. The norm's tables come in as
// ReferenciaCalor (read by CalculoIBUTGDb.h); the evaluation, its events and
// their readings as AvaliacaoCalor; the figures go out as ResultadoCalculo,
// which CalculoIBUTGDb.h writes in one transaction.
//
// Indices are computed in integer tenths of a degree (temperatures taken in
// hundredths, weights in tenths), so an exact decimal half always rounds away
// from zero: 0.7 x 25.05 + 0.3 x 25.1 = 25.065 -> 25.1, never 25.0 because
// the double product sits just below the half.
//
// Five norms, told apart by tb_norma.Descricao: "NR15", "NR15 2019", "NHO06",
// "NHO06 2017", "NHO06 2025". Rates are kcal/h for "NR15" and "NHO06", W for
// the three newer norms. Temperatures are in the norm's unit (ºC or ºF).

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace qhs::heat {

inline constexpr const char* kNR15 = "NR15";
inline constexpr const char* kNR152019 = "NR15 2019";
inline constexpr const char* kNHO06 = "NHO06";
inline constexpr const char* kNHO062017 = "NHO06 2017";
inline constexpr const char* kNHO062025 = "NHO06 2025";

inline constexpr const char* kDescansoMesmoLocal = "Descanso no mesmo local";
inline constexpr const char* kDescansoOutroLocal = "Descanso em outro local";
inline constexpr const char* kTrabalho = "Trabalho";
inline constexpr const char* kDescanso = "Descanso";
inline constexpr const char* kInterno = "Interno";
inline constexpr const char* kExterno = "Externo";
inline constexpr const char* kMsgAclimatizado = "Informe se o trabalhador é aclimatizado(Sim/Não)";

// ---- Rounding -----------------------------------------------------------------

// An index in tenths of a degree (295 = 29.5).
double deDecimos(long long decimos);
// One decimal, halves away from zero, of num / den (den > 0), exactly.
long long decimosDeRazao(long long num, long long den);
// The rate "as whole text": the nearest whole number, halves away from zero
// (250.5 -> 251), judged on the decimal the value stands for.
long long inteiroTexto(double x);

// ---- Reading index --------------------------------------------------------------

enum class Ambiente { Interno, Externo };
// "Interno" or "Externo" (the event's Ambiente); anything else is indoor.
Ambiente ambienteDeTexto(const QString& texto);

// IBUTG of one reading in tenths:
//   indoor   0.7 x wet bulb + 0.3 x globe
//   outdoor  0.7 x wet bulb + 0.1 x dry bulb + 0.2 x globe
long long ibutgDecimos(Ambiente amb, double tempBS, double tempBU, double tempBG);
inline double ibutgLeitura(Ambiente amb, double tempBS, double tempBU, double tempBG)
{
    return deDecimos(ibutgDecimos(amb, tempBS, tempBU, tempBG));
}

// ---- Permanence time --------------------------------------------------------------

// CalculoTempoPermanencia: the whole seconds between each reading time and the
// previous one, in reading order (seconds of the day; a negative value is a
// time without value, and 00:00:00 counts as no previous time). A reading
// after midnight counts from the one before it across the day's end.
int calculoTempoPermanencia(const std::vector<int>& horasSegundos);
// Hours and minutes of a duration, seconds dropped: 4530 -> "01:15".
QString textoHorasMinutos(int segundos);
// "hh:mm:ss", hours not wrapped at 24.
QString textoHorasMinutosSegundos(int segundos);

// ---- Reference tables ---------------------------------------------------------------

struct NormaCalor {
    qint64 id = 0;
    QString descricao;
    QString unidade;  // "ºC" or "ºF"
    bool fahrenheit() const;
};

struct LinhaNormax {  // tb_normax, ordered by M
    qint64 idNorma = 0;
    int m = 0;
    std::optional<double> ibutg;
    std::optional<double> ibutgNA;
};

struct LinhaNormay {  // tb_normay
    qint64 idNorma = 0;
    QString regime;
    QString leve, moderado, pesado;
    std::optional<double> l1, l2, m1, m2, p1, p2;
};

struct LinhaAtividade {  // tb_tpatividade of "NR15", ordered by TaxaMetab
    double taxaMetab = 0;
    QString classif;
};

struct LinhaNHO06 {  // tb_NHO06tabelas, in stored order within one Tabela
    double w = 0;
    std::optional<double> ibutg;
    std::optional<double> ibutgMax;
};

struct Vestimenta {  // tb_NHO06Q2
    qint64 id = 0;
    QString tipo;
    double adicao = 0;  // ºC
};

struct ReferenciaCalor {
    std::vector<NormaCalor> normas;
    std::vector<LinhaNormax> normax;
    std::vector<LinhaNormay> normay;
    std::vector<LinhaAtividade> atividadesNR15;
    std::array<std::vector<LinhaNHO06>, 4> tabelasNHO06;  // Tabela 1..4 at [0..3]
    std::vector<Vestimenta> vestimentas;

    const NormaCalor* norma(const QString& descricao) const;
};

// ---- The evaluation -----------------------------------------------------------------

struct LeituraCalor {  // tb_tempavind
    qint64 id = 0;
    int horaSegundos = -1;  // Hora as seconds of the day; -1 when empty
    double tempBS = 0, tempBU = 0, tempBG = 0;
    std::optional<double> ibutg;
    int mPerfil = 0;
};

struct EventoCalor {  // tb_avind
    qint64 id = 0;
    int horaESegundos = -1;  // entry time (names the event in messages)
    QString descPonto;       // "Trabalho", "Descanso" or other
    int jTecnicoSegundos = 0;
    int taxaMetab = 0;
    std::optional<qint64> idVestimenta;
    bool capuz = false;
    std::vector<LeituraCalor> leituras;
};

struct AvaliacaoCalor {  // tb_avaliacao
    qint64 id = 0;
    QString norma;
    QString descanso;
    QString regime;
    QString aclimatizado;
    std::vector<EventoCalor> eventos;  // in entry-time order
};

// ---- Figures --------------------------------------------------------------------------

// A figure that a norm's routine writes: escrever says the column is written;
// a written figure without value is stored NULL (outside the table, missing
// table), never 0.
struct Campo {
    bool escrever = false;
    std::optional<double> valor;
    void definir(std::optional<double> v) { escrever = true; valor = v; }
};
struct CampoTexto {
    bool escrever = false;
    std::optional<QString> valor;
    void definir(std::optional<QString> v) { escrever = true; valor = std::move(v); }
};

// What a limit routine sets: the readings' limit columns (every reading of
// every event, since they follow from the evaluation's rate) and the
// evaluation's Atividade, Limite, L1, L2.
struct LimitesCalor {
    Campo ibutgCalc, ibutgNA, l1Leitura, l2Leitura;  // tb_tempavind
    CampoTexto atividade, limite;                    // tb_avaliacao
    Campo l1, l2;                                    // tb_avaliacao
    QStringList avisos;
};

struct ResultadoEvento {
    qint64 id = 0;
    int n = 0;
    double mediaIBUTG = 0;  // one decimal
    int mediaMetab = 0;     // whole, halves to even
    // Newer norms only: clothing addition in the norm's unit (ADICAO, +1 ºC
    // for the hood, x 1.8 for ºF), CorrVest (ADICAO of the chosen clothing,
    // in the norm's unit) and the corrected mean.
    bool corrigido = false;
    double adicao = 0;
    double corrVest = 0;
    double mediaIBUTGCorr = 0;
    int tempoPermSegundos = 0;
    int jTecnicoSegundos = 0;  // after "zero takes TempoPerm"
    double tbs = 0, tbn = 0, tg = 0;
    Campo ibutgTeto;  // "NHO06 2017"/"NHO06 2025": ceiling for this event's rate
};

struct ResultadoCalculo {
    NormaCalor norma;
    std::vector<ResultadoEvento> eventos;  // the events computed
    double ributg = 0;                     // time-weighted index
    std::optional<double> ributgCorr;      // newer norms
    double rmetab = 0;                     // time-weighted rate (whole unless NR15 rest elsewhere)
    int rexminSegundos = 0;                // sum of permanence times
    int rjpminSegundos = 0;                // sum of event durations
    LimitesCalor limites;
    bool limitesAlterados = true;  // false: leave the stored limits as they are
    QStringList avisos;            // skipped events, tables missing, rates outside a table
};

// CalculoIBUTG: means per event, totals, and the norm's limits. Refuses
// (nullopt, with the reason in *erro) an evaluation whose norm is not in the
// reference data, or one whose events add up to no duration at all.
std::optional<ResultadoCalculo> calculoIBUTG(const AvaliacaoCalor& av, const ReferenciaCalor& ref, QString* erro);

// The norms' limit routines, for a rate R (RMetab) of the evaluation.
LimitesCalor calcNR15(const AvaliacaoCalor& av, const NormaCalor& norma, double rmetab, const ReferenciaCalor& ref);
LimitesCalor calcNHO06(const AvaliacaoCalor& av, const NormaCalor& norma, double rmetab, const ReferenciaCalor& ref);
// Also "NHO06 2025". Sets limitesAlterados false (and says why) when the
// acclimatisation is not answered.
LimitesCalor calcNHO062017(const AvaliacaoCalor& av, const NormaCalor& norma, double rmetab,
                           const ReferenciaCalor& ref, bool* alterados);
LimitesCalor calcNR152019(const AvaliacaoCalor& av, const NormaCalor& norma, double rmetab, const ReferenciaCalor& ref);
// Ceiling of one event ("NHO06 2017"/"NHO06 2025") from Tabela 3, by the
// event's own rate; NULL with a message outside the table or without table.
Campo tetoEvento(const EventoCalor& ev, const ReferenciaCalor& ref, QStringList* avisos);

// TotalPerm: each event's permanence time and the sum of the events' JTecnico.
struct TotaisPermanencia {
    std::vector<int> tempoPermSegundos;  // per event, in the given order
    int somaJTecnicoSegundos = 0;
    QString somaJTecnico;  // "hh:mm:ss"
};
TotaisPermanencia totalPerm(const std::vector<EventoCalor>& eventos);

}  // namespace qhs::heat
