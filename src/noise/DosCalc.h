#pragma once
// The dosimetry figures of one evaluation computed from its readings, over
// plain values and without the database: reading interval, effective time,
// doses, Lavg, Leq, D8h, projected dose, TWA, NEN, peak, max, min, band
// levels, paused time and the Mini's per-reading Lavg. Recalculo.h reads the
// rows, runs this and writes the result.
//
// Units: times in seconds unless a name says minutes; levels in dB; doses in
// percent. An empty stored value is NaN.

#include "noise/Bandas.h"
#include "platform/Result.h"

#include <QString>
#include <QVariant>
#include <QtGlobal>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace qhs::noise {

// A stored number, or qQNaN() when the column is empty or not a number.
double lerNumero(const QVariant& v);
// The value to store for a figure: null for qQNaN(), 0 for an infinite value.
QVariant gravarNumero(double v);
inline bool vazio(double v) { return std::isnan(v); }

// --- Shared formulas (each gives 0 when its result is not a finite number) --

// Lavg of a dose D (%) taken in T minutes: k log10(D 480 / (T 100)) + C with
// k = q / log10 2; 0 when T <= 0, D <= 0, q = 0 or the result is negative.
double lavgDaDose(double tMin, double q, double criterio, double dose);
// Dose (%) of T minutes at level L: T (100/480) 10^((L - C) / k); 0 when q = 0 or T <= 0.
double doseNoTempo(double tMin, double q, double criterio, double nivel);
// Level normalised to T minutes: k log10(T / 480) + L; 0 when q = 0, T <= 0 or negative.
double nivelNoTempo(double tMin, double q, double nivel);
// 10 log10(S / W); 0 when W <= 0 or S <= 0.
double leqEnergia(double peso, double soma);
// Cut to one decimal towards zero, judged on the decimal the value stands for
// (84.96 -> 84.9; a computed 89.99999999999999 that stands for 90 -> 90.0).
double trunca1(double x);

// Journey length J in minutes from the header's Jornada text: a text without
// ":" is a number of seconds ("28800" -> 480); otherwise hours and minutes of
// "hh:mm[:ss]" ("08:00:00" -> 480; hours may pass 24). 0 when unreadable.
double jornadaMinutos(const QString& jornada);

// Seconds as a clock text "hh:mm:ss" with at least two digits per part and
// hours not wrapped at a day: 28800 -> "08:00:00", 90000 -> "25:00:00".
QString textoDuracao(qint64 segundos);

// --- Inputs ---------------------------------------------------------------

inline constexpr int kCanais = 3;
using PorCanal = std::array<double, kCanais>;

struct LeituraDos {
    qint64 id = 0;
    bool ativa = true;      // ATIVO 0 (or empty); false: excluded by a cut
    int dia = 0;            // Julian day of Data; 0 when empty
    int segundo = -1;       // second of the day of Hora; -1 when empty
    PorCanal dose{qQNaN(), qQNaN(), qQNaN()};  // dosN_Dose
    PorCanal leq{qQNaN(), qQNaN(), qQNaN()};   // dosN_Leq_min
    PorCanal lavg{qQNaN(), qQNaN(), qQNaN()};  // dosN_Lavg_min as stored
    PorCanal pico{qQNaN(), qQNaN(), qQNaN()};  // dosN_Pico_min
    PorCanal max{qQNaN(), qQNaN(), qQNaN()};   // dosN_Max_min
    PorCanal min{qQNaN(), qQNaN(), qQNaN()};   // dosN_Min_min
    NiveisBandas banda1;    // dos1_LEQ... (all 23)
    NiveisBandas banda2;    // dos2_LEQ... (only the nine octave columns exist)
    LeituraDos() { banda1.fill(qQNaN()); banda2.fill(qQNaN()); }
};

struct EventoDos {
    qint64 id = 0;
    int status = 0;   // 0 stop, 1 start/resume, 2 pause, 99 cut record
    int dia = 0;      // Julian day of Data; 0 when empty
    int segundo = -1; // second of the day of Hora; -1 when empty
};

struct ParametrosDos {
    bool mini = false;                // Modelo "Acudose Mini": three channels
    PorCanal criterio{0, 0, 0};       // NCDosN
    PorCanal q{0, 0, 0};              // FDDosN (exchange rate)
    double jornadaMin = 0;            // J
    int diaCabecalho = 0;             // header Data, for readings without a date
    // Lavg kept from the result row instead of the computed one (NaN: compute).
    PorCanal lavgMantido{qQNaN(), qQNaN(), qQNaN()};
    std::vector<EventoDos> eventos;   // any order; sorted by date and time here
};

// --- Result ---------------------------------------------------------------

struct LavgLeitura {
    qint64 id = 0;
    PorCanal lavg{0, 0, 0};
};

struct ResultadoDos {
    int intervalo = 0;                // I, seconds
    qint64 segundosEfetivos = 0;      // E
    double tempoMin = 0;              // T = E / 60
    qint64 segundosPausa = 0;
    int canais = 2;                   // 2 classic, 3 Mini
    PorCanal dose{0, 0, 0}, lavg{0, 0, 0}, leq{0, 0, 0};
    PorCanal d8h{0, 0, 0}, dosep{0, 0, 0}, twa{0, 0, 0}, nen{0, 0, 0};
    PorCanal pico{0, 0, 0}, max{0, 0, 0}, min{0, 0, 0};
    std::array<bool, kCanais> lavgMantido{false, false, false};  // Lavg taken from the result row
    std::array<bool, kCanais> temMin{false, false, false};       // some active reading carries Min
    NiveisBandas banda1;  // band Leq over the active readings that carry the band; NaN: none
    NiveisBandas banda2;  // the same for channel 2 (octave columns)
    // First and last active readings with a time.
    qint64 idPrimeira = 0, idUltima = 0;
    int diaPrimeira = 0, segundoPrimeira = -1;
    int diaUltima = 0, segundoUltima = -1;
    // Mini: the per-reading Lavg of the active readings whose stored value
    // differs from the new one (the readings to rewrite).
    std::vector<LavgLeitura> lavgLeituras;
    int leiturasAtivas = 0;

    QString tempoDecorrido() const { return textoDuracao(segundosEfetivos); }
    QString tempoPausa() const { return textoDuracao(segundosPausa); }
    ResultadoDos() { banda1.fill(qQNaN()); banda2.fill(qQNaN()); }
};

// Messages that end a calculation before anything is written.
inline const char* const kMsgRegistrosIndisponiveis = "Os registros da medição não estão disponíveis.";
inline const char* const kMsgRegistrosInsuficientes =
    "Quantidade de registros insuficiente para determinar o intervalo de leitura.";
inline const char* const kMsgSemHorarios = "Não foram encontrados horários válidos nos registros da medição.";
inline const char* const kMsgSemIntervalo = "Não foi possível determinar o intervalo entre as leituras.";

// --- Pieces, exposed for the tests and the cut screen ----------------------

// Reading interval I over the active readings with a time: the most frequent
// positive difference (whole seconds, halves to even, a day added across
// midnight), the smaller between equal frequencies. 0 when none exists.
int intervaloLeitura(const std::vector<LeituraDos>& leituras);

// Effective measured time E in whole seconds. Each active reading with a time
// adds its own interval: the difference to the reading stored just before it
// (active or not; a day added across midnight), replaced by I when below 1 s
// or above 2 I; the first reading adds I. A period excluded by a cut thus
// takes its time out of E along with its dose, while a gap between active
// readings (a missing reading) counts up to 2 I.
qint64 tempoEfetivo(const std::vector<LeituraDos>& leituras, int intervalo);

// Paused time in seconds: events between the first and the last active
// reading (inclusive), in date and time order; a pause (2) opens, a start or
// resume (1) closes and adds its length.
qint64 tempoPausado(std::vector<EventoDos> eventos, qint64 inicioAbs, qint64 fimAbs, bool haLeituras);

// --- The whole computation -------------------------------------------------

// Computes every figure from the evaluation's readings (all of them, in ID
// order, active and excluded). Refused with a warning (too few readings, no
// times, no interval); nothing is computed then.
class CalculoDosimetria {
public:
    explicit CalculoDosimetria(ParametrosDos p);
    void reservar(qsizetype n) { m_leituras.reserve(n); }
    // Adds one reading; call in ID order. Band values are summed here and
    // not kept, so a long evaluation needs little memory.
    void adicionar(const LeituraDos& l);
    Result<ResultadoDos> concluir() const;

private:
    struct Compacta {
        qint64 id;
        bool ativa;
        int dia;
        int segundo;
        PorCanal dose;
        PorCanal leq;
        PorCanal lavg;
    };
    ParametrosDos m_p;
    std::vector<Compacta> m_leituras;
    // Band energy sums and counts of the active readings that carry each band.
    std::array<double, kNumBandas> m_somaB1{}, m_somaB2{};
    std::array<int, kNumBandas> m_nB1{}, m_nB2{};
    PorCanal m_pico{qQNaN(), qQNaN(), qQNaN()}, m_max{qQNaN(), qQNaN(), qQNaN()}, m_min{qQNaN(), qQNaN(), qQNaN()};
};

// Convenience over a whole list.
Result<ResultadoDos> calcularDosimetria(const ParametrosDos& p, const std::vector<LeituraDos>& leituras);

}  // namespace qhs::noise
