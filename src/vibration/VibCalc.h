#pragma once
// Exposure figures of a vibration evaluation over plain structures.
//
// A component is a stretch of the history that stands for one activity; its
// samples are history intervals of dt seconds. For one channel:
//  - per component: r.m.s. acceleration per axis am = sqrt(sum am_i^2 / N)
//    over the N ACTIVE samples (a cut sample is no zero-vibration time), the
//    weighted vector sum AREP = sqrt((kX amX)^2 + (kY amY)^2 + (kZ amZ)^2),
//    the VDV per axis from the meter's cumulative VDV, the crest factor;
//  - the component's daily exposure TempoExp x NRep x NCiclo and its VDV
//    extrapolated to it: k VDV (Texp / Tamost)^(1/4);
//  - per channel: ARE = sqrt(sum t_i AREP_i^2 / Jornada) and its 8-hour
//    normalisation AREN = sqrt(sum t_i AREP_i^2 / 480 min) (A(8) of
//    ISO 5349-1 / NHO 10, a(8) of ISO 2631-1 / NHO 09), the daily VDV per axis
//    (sum of fourth powers) and VDVR.
//
// Conventions kept in one place:
//  - durations are whole seconds; the exposure time of a component counts in
//    ARE with its seconds (01:30:59 is 90.98 min, not 90);
//  - the factor k of an axis is the factor of the instrument axis NAMED X, Y
//    or Z, both for AREP and for the VDV extrapolation (an axis named by no
//    instrument axis weighs 0);
//  - the sampled time of a component is (active samples) x dt, before and
//    after a cut alike;
//  - cut samples take no part in any figure: r.m.s., VDV, peak, extremes.

#include "platform/Result.h"

#include <QString>

#include <optional>
#include <vector>

namespace qhs::vibration {

// One sample of a component (tb_vib_res_c_avCA/CB), in time order. Axis
// values in order X, Y, Z; NaN for NULL.
struct VibSample {
    double am[3] = {0, 0, 0};    // VMedAMR
    double vmax[3] = {0, 0, 0};
    double vmin[3] = {0, 0, 0};
    double vpico[3] = {0, 0, 0};
    double vpp[3] = {0, 0, 0};   // VPicoPico
    double vdv[3] = {0, 0, 0};   // VVDVj: the meter's VDV accumulated up to the end of this sample
    bool ativo = true;
};

// Names ("X", "Y", "Z") and factors of the instrument axes 1, 2, 3 of a channel.
struct VibAxisSetup {
    QString name[3];
    double factor[3] = {0, 0, 0};
};
// Factor of the instrument axis named axis ('X', 'Y', 'Z'); 0 when none is.
double vibAxisFactor(const VibAxisSetup& setup, QChar axis);

struct VibComponentStats {
    int activeSamples = 0;
    qint64 tempoAmost = 0;       // seconds: activeSamples x dt
    double am[3] = {0, 0, 0};    // unweighted r.m.s. per axis
    double arep = 0;
    double vdv[3] = {0, 0, 0};   // VDVjix/y/z
    double vmax[3] = {0, 0, 0};
    double vmin[3] = {0, 0, 0};
    double vpico[3] = {0, 0, 0};
    double vpp[3] = {0, 0, 0};
    double fcAxis[3] = {0, 0, 0};  // VPico / am (0 when am is 0)
    double fc = 0;                 // largest axis value, 2 decimals
};

// The component's statistics. vdvBefore: the meter's cumulative VDV per axis
// at the end of the history interval just before the component's first
// sample (0 when the component starts with the measurement). The VDV of each
// run of active samples is (V_exit^4 - V_before_entry^4), summed over the
// runs, then the fourth root. Refused (Warning) when dt <= 0 or no sample is
// active.
Result<VibComponentStats> computeVibComponent(const std::vector<VibSample>& samples, double dt,
                                              const VibAxisSetup& axes, const double vdvBefore[3] = nullptr);

// The same figures fed one sample at a time, in sequence (a component may
// hold 100,000 samples; nothing of them is kept).
class VibComponentAccumulator {
public:
    explicit VibComponentAccumulator(const double vdvBefore[3] = nullptr);
    // The meter's value before the component may be set after the samples.
    void setVdvBefore(const double vdvBefore[3]);
    void add(const VibSample& s);
    Result<VibComponentStats> finish(double dt, const VibAxisSetup& axes) const;

private:
    VibComponentStats m_s;
    double m_sum2[3] = {0, 0, 0};
    double m_vdv4[3] = {0, 0, 0};
    double m_before[3] = {0, 0, 0};
    VibSample m_prev;
    bool m_havePrev = false;
    bool m_firstActive = false;
};

// The component's averaged one-third-octave spectrum of one axis: per band
// sqrt(sum v^2 / n) over the evaluation's final spectrum rows of that axis,
// NULL values left out of the sum, n the number of rows; 0 without rows.
// Each row holds kVibBands values (NaN for NULL).
std::vector<double> vibSpectrumMean(const std::vector<std::vector<double>>& rows, int bands);

// Inputs of a component's exposure (tb_vib_comCA/CB).
struct VibComponentInput {
    qint64 tempoAmost = 0;   // seconds
    qint64 tempoExp = 0;     // seconds per repetition (0: not given)
    double nRep = 1;
    double nCiclo = 1;
    double vdvji[3] = {0, 0, 0};
};

inline constexpr const char* kVibMsgTempoAmostragem =
    "O tempo de amostragem não pode ser superior ao tempo de exposição";
inline constexpr const char* kVibMsgNRep = "O número de repetições não pode ser inferior a 1";
inline constexpr const char* kVibMsgNCiclo = "O número de ciclos não pode ser inferior a 1";

// Checks in order (TempoExp shorter than TempoAmost and not 0 -> TempoExp 0;
// NRep < 1 -> 1; NCiclo < 1 -> 1): the first failing check corrects in and
// returns its Warning; ok when all pass.
Status checkVibComponent(VibComponentInput& in);

struct VibComponentExposure {
    qint64 tempoTotalExp = 0;       // TempoExp x NRep
    qint64 tempoExpTotJornada = 0;  // x NCiclo
    std::optional<double> vdvExp[3];  // 2 decimals; none when TempoAmost is 0
};
VibComponentExposure extrapolateVibComponent(const VibComponentInput& in, const VibAxisSetup& axes);

// One component as the channel result sees it.
struct VibComponentDaily {
    qint64 tempoExpTotJornada = 0;  // seconds
    double arep = 0;
    double vdvExp[3] = {0, 0, 0};
};

struct VibChannelResult {
    double are = 0;          // 1 decimal
    double aren = 0;         // 1 decimal
    double vdvExp[3] = {0, 0, 0};  // unrounded
    double vdvr = 0;         // 1 decimal
    qint64 tempoTotExp = 0;  // seconds
    std::vector<double> vdvj;  // per component: (sum of its axes' fourth powers)^(1/4)
};

inline constexpr const char* kVibMsgJornada = "Informe a jornada de trabalho antes de continuar";

// Jornada in minutes (nullopt when not given). Refused (Warning, nothing
// computed) when the journey is missing, not positive or beyond 24 h, or when
// the components' daily exposures add up to more than the journey.
Result<VibChannelResult> computeVibChannel(const std::vector<VibComponentDaily>& components,
                                           std::optional<double> jornadaMinutes);

// Minutes of a Jornada text: a number of minutes ("480", "450,5") or a clock
// text ("08:00", "7:30:00"); nullopt when blank or unreadable.
std::optional<double> parseVibJornada(const QString& text);

// Index of the range a value falls in: the first whose upper limit is at
// least the value, else the last; -1 without ranges.
int classifyVib(double value, const std::vector<double>& limitesSup);

// Two decimals, halves away from zero.
double vibRound2(double x);

}  // namespace qhs::vibration
