// The dosimetry figures over plain values: formulas against the norms,
// intervals, effective time, doses, levels, rounding, journey texts.

#include "noise/DosCalc.h"
#include "platform/Numeric.h"

#include <QDate>
#include <gtest/gtest.h>
#include <cmath>

using namespace qhs;
using namespace qhs::noise;

namespace {

// Every reading gets the same fixed day, the one parametros puts in the header. Crossing midnight
// is therefore shown only by the second of the day going back, as in the across-midnight cases
// below.
LeituraDos leitura(qint64 id, int segundo, bool ativa = true)
{
    LeituraDos l;
    l.id = id;
    l.segundo = segundo;
    l.ativa = ativa;
    l.dia = int(QDate(2026, 12, 1).toJulianDay());
    return l;
}

// Readings at the given seconds of the day (all active).
std::vector<LeituraDos> horarios(std::initializer_list<int> segundos)
{
    std::vector<LeituraDos> v;
    // Ids run from 1 in the order given, so a reading's id is its one-based position in the list.
    qint64 id = 1;
    for (int s : segundos)
        v.push_back(leitura(id++, s));
    return v;
}

// Puts the same exchange rate q and criterion on all three channels. jornada is the journey in
// minutes, so the default 480 is an 8 h day. The journey drives the projected dose and NEN.
ParametrosDos parametros(bool mini, double q, double criterio = 85, double jornada = 480)
{
    ParametrosDos p;
    p.mini = mini;
    p.q = {q, q, q};
    p.criterio = {criterio, criterio, criterio};
    p.jornadaMin = jornada;
    // The header day matches the readings' day, so the first and last readings sit on that day
    // unless the second wraps.
    p.diaCabecalho = int(QDate(2026, 12, 1).toJulianDay());
    return p;
}

// n classic readings every 60 s from 08:01, accumulated dose i * passoDose,
// level nivel.
std::vector<LeituraDos> classica(int n, double passoDose, double nivel = 85)
{
    std::vector<LeituraDos> v;
    for (int i = 1; i <= n; ++i) {
        LeituraDos l = leitura(i, 8 * 3600 + 60 * i);
        // The dose here is accumulated, so reading i holds i * passoDose. For example, 480
        // readings of 100/480 end at exactly 100 %. The third channel is NaN, which makes the
        // result report two channels and a zero dose on channel 3.
        l.dose = {passoDose * i, passoDose * i, qQNaN()};
        l.leq = {nivel, nivel, qQNaN()};
        v.push_back(l);
    }
    return v;
}

// Mini readings carry each interval's own dose rather than a running total, on all three channels,
// so the computation sums them.
std::vector<LeituraDos> mini(int n, double doseIntervalo, double nivel = 85)
{
    std::vector<LeituraDos> v;
    for (int i = 1; i <= n; ++i) {
        LeituraDos l = leitura(i, 8 * 3600 + 60 * i);
        l.dose = {doseIntervalo, doseIntervalo, doseIntervalo};
        l.leq = {nivel, nivel, nivel};
        v.push_back(l);
    }
    return v;
}

ResultadoDos calcular(const ParametrosDos& p, const std::vector<LeituraDos>& l)
{
    // A failed computation is flagged here and turned into a default result, so the calling test
    // goes on and fails on its own figures.
    const Result<ResultadoDos> r = calcularDosimetria(p, l);
    EXPECT_TRUE(r.isOk()) << r.message().toStdString();
    return r.isOk() ? *r : ResultadoDos{};
}

}  // namespace

// --- Formulas against the norms ---------------------------------------------

TEST(DosFormulas, DoseOfALevelOverATime)
{
    // The cases fit dose = 100 * (t / 480) * 2^((L - criterion) / q). For example, 88 dB with q =
    // 3 gives 2^1 = 2, so 200 %. 90 dB for 4 h with q = 5 gives 0.5 * 2, so 100 %. A zero q or
    // zero time gives 0 rather than a division fault.
    struct Caso {
        const char* nome;
        double tMin, q, criterio, nivel, dose;
    } casos[] = {
        {"85 dB(A) 8 h, q=5", 480, 5, 85, 85, 100},
        {"85 dB(A) 8 h, q=3", 480, 3, 85, 85, 100},
        {"88 dB(A) 8 h, q=3", 480, 3, 85, 88, 200},
        {"90 dB(A) 4 h, q=5", 240, 5, 85, 90, 100},
        {"80 dB(A) 8 h, q=5", 480, 5, 85, 80, 50},
        {"q=0 gives 0", 480, 0, 85, 90, 0},
        {"no time gives 0", 0, 5, 85, 90, 0},
    };
    for (const Caso& c : casos)
        EXPECT_NEAR(doseNoTempo(c.tMin, c.q, c.criterio, c.nivel), c.dose, 1e-9) << c.nome;
}

TEST(DosFormulas, LavgOfADose)
{
    struct Caso {
        const char* nome;
        // These are the inverse of the dose cases: Lavg = criterion + q / log10(2) * log10(dose *
        // 480 / (100 * t)). For example, 100 % in 240 min with q = 5 gives 85 + 5 = 90. The last
        // case's logarithm is hugely negative and is clamped to 0.
        double tMin, q, criterio, dose, lavg;
    } casos[] = {
        {"100 % in 480 min, q=5", 480, 5, 85, 100, 85},
        {"100 % in 240 min, q=5", 240, 5, 85, 100, 90},
        {"200 % in 480 min, q=3", 480, 3, 85, 200, 88},
        {"no dose", 480, 5, 85, 0, 0},
        {"no time", 0, 5, 85, 100, 0},
        {"q=0", 480, 0, 85, 100, 0},
        {"negative result gives 0", 480, 5, 10, 1e-10, 0},
    };
    for (const Caso& c : casos)
        EXPECT_NEAR(lavgDaDose(c.tMin, c.q, c.criterio, c.dose), c.lavg, 1e-9) << c.nome;
    // The stored one-decimal figure of 100 % in 240 min is 90.0, not 89.9.
    EXPECT_DOUBLE_EQ(trunca1(lavgDaDose(240, 5, 85, 100)), 90.0);
}

// nivelNoTempo brings a level over t minutes to 8 h by adding q / log10(2) * log10(t / 480). For
// example, 88 dB over 240 min with q = 3 gives 88 - 3 = 85. A negative outcome, a zero time or a
// zero q gives 0.
TEST(DosFormulas, NormalisedLevelAndEnergyMean)
{
    EXPECT_NEAR(nivelNoTempo(480, 3, 88), 88, 1e-12);
    EXPECT_NEAR(nivelNoTempo(240, 3, 88), 85, 1e-9);
    EXPECT_NEAR(nivelNoTempo(240, 5, 90), 85, 1e-9);
    EXPECT_EQ(nivelNoTempo(0, 5, 90), 0);
    EXPECT_EQ(nivelNoTempo(480, 0, 90), 0);
    EXPECT_EQ(nivelNoTempo(1e-30, 5, 90), 0);  // negative result
    // leqEnergia takes a time and an energy sum and returns 10 * log10(sum / t). Two minutes with
    // 10^8.5 in each gives 85. 10^9 + 10^8 over 2 gives 10 * log10(5.5e8).
    EXPECT_NEAR(leqEnergia(2, 2 * std::pow(10.0, 8.5)), 85, 1e-9);
    EXPECT_NEAR(leqEnergia(2, std::pow(10.0, 9) + std::pow(10.0, 8)), 10 * std::log10(5.5e8), 1e-9);
    EXPECT_EQ(leqEnergia(0, 100), 0);
    EXPECT_EQ(leqEnergia(3, 0), 0);
}

TEST(DosFormulas, Rounding)
{
    struct Caso {
        double x, truncado, arredondado;
    } casos[] = {
        {84.96, 84.9, 85.0}, {84.94, 84.9, 84.9}, {84.95, 84.9, 85.0}, {-84.96, -84.9, -85.0},
        {89.99999999999999, 90.0, 90.0}, {0.0, 0.0, 0.0}, {100.04999, 100.0, 100.0},
    };
    for (const Caso& c : casos) {
        EXPECT_DOUBLE_EQ(trunca1(c.x), c.truncado) << c.x;
        EXPECT_DOUBLE_EQ(qhs::num::round1(c.x), c.arredondado) << c.x;
    }
}

TEST(DosFormulas, JourneyTexts)
{
    struct Caso {
        const char* texto;
        double minutos;
    } casos[] = {
        {"28800", 480}, {"08:00:00", 480}, {"08:00", 480}, {" 8:30", 510}, {"06:45:30", 405},
        {"100:00:00", 6000}, {"", 0}, {"   ", 0}, {"abc", 0}, {"xx:yy", 0}, {"1800", 30},
    };
    for (const Caso& c : casos)
        EXPECT_DOUBLE_EQ(jornadaMinutos(QString::fromLatin1(c.texto)), c.minutos) << c.texto;
}

TEST(DosFormulas, DurationTexts)
{
    struct Caso {
        qint64 s;
        const char* texto;
    } casos[] = {{28800, "08:00:00"}, {90000, "25:00:00"}, {3661, "01:01:01"}, {0, "00:00:00"},
                 {360000, "100:00:00"}, {-5, "00:00:00"}};
    for (const Caso& c : casos)
        EXPECT_EQ(textoDuracao(c.s), QString::fromLatin1(c.texto)) << c.s;
}

// --- Interval and effective time --------------------------------------------

TEST(DosTempo, ReadingInterval)
{
    // The interval is the gap seen most often between consecutive readings. The midnight case runs
    // 23:58, 23:59, 00:00, 00:01, and the wrap from 86340 to 0 counts as 60 s. A tie of 30 and 60
    // goes to 30. All-zero gaps, or no gap at all, give 0.
    const int h = 8 * 3600;
    struct Caso {
        const char* nome;
        std::vector<LeituraDos> leituras;
        int intervalo;
    } casos[] = {
        {"60 s with one missing", horarios({h, h + 60, h + 180, h + 240}), 60},
        {"across midnight", horarios({86340 - 60, 86340, 0, 60}), 60},
        {"30,30,60,60: smaller wins a tie", horarios({h, h + 30, h + 60, h + 120, h + 180}), 30},
        {"equal times only", horarios({h, h, h}), 0},
        {"one reading", horarios({h}), 0},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(intervaloLeitura(c.leituras), c.intervalo) << c.nome;

    // Excluded readings and readings without a time play no part.
    std::vector<LeituraDos> v = horarios({h, h + 10, h + 20, h + 80, h + 140});
    v[1].ativa = false;
    v[2].segundo = -1;
    EXPECT_EQ(intervaloLeitura(v), 60);
}

// The first reading counts one interval and each later gap counts in full up to two intervals,
// covering one missing reading. A longer gap counts only one interval. For example, 60 + 60 + 120
// + 60 = 300, but with a 121 s gap it is 60 + 60 + 60 + 60 = 240.
TEST(DosTempo, EffectiveTime)
{
    const int h = 8 * 3600;
    struct Caso {
        const char* nome;
        std::vector<LeituraDos> leituras;
        qint64 segundos;
    } casos[] = {
        {"steady 60 s", horarios({h, h + 60, h + 120, h + 180}), 240},
        {"a 120 s gap counts 120 s", horarios({h, h + 60, h + 180, h + 240}), 60 * 5},
        {"a 121 s gap counts 60 s", horarios({h, h + 60, h + 181, h + 241}), 60 * 4},
        {"23:59:00 then 00:00:00 is 60 s", horarios({86340 - 60, 86340, 0, 60}), 240},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(tempoEfetivo(c.leituras, 60), c.segundos) << c.nome;
}

TEST(DosTempo, ACutTakesItsTimeOut)
{
    // One reading cut between 60 s readings: its minute leaves the measured
    // time (the 120 s between the readings beside it is not a missing reading).
    const int h = 8 * 3600;
    // With reading 2 cut, the active readings are h, h+60, h+180 and h+240. Their 120 s gap would
    // count as a missing reading (300 s), but the cut makes it count one interval, so the total is
    // 4 * 60.
    std::vector<LeituraDos> v = horarios({h, h + 60, h + 120, h + 180, h + 240});
    v[2].ativa = false;
    EXPECT_EQ(tempoEfetivo(v, 60), 240);
    // A cut at the start or at the end takes its readings' time out too.
    std::vector<LeituraDos> w = horarios({h, h + 60, h + 120, h + 180, h + 240});
    // Only the readings at h + 120 and h + 180 stay active, giving 2 * 60 = 120. The cut readings
    // at either end add nothing before or after them.
    w[0].ativa = w[1].ativa = false;
    w[4].ativa = false;
    EXPECT_EQ(tempoEfetivo(w, 60), 120);
}

TEST(DosTempo, PausedTime)
{
    const int dia = int(QDate(2026, 12, 1).toJulianDay());
    // Times are absolute seconds, day * 86400 + second, which is also how each event's day and
    // second combine, so the window holds from 08:00 to 16:00.
    const qint64 inicio = qint64(dia) * 86400 + 8 * 3600;
    const qint64 fim = qint64(dia) * 86400 + 16 * 3600;
    // The events are given out of time order on purpose, so tempoPausado has to order them itself.
    // Only the 10:00 to 10:30 pause falls inside the window, which gives 1800.
    std::vector<EventoDos> e{
        {4, 0, dia, 16 * 3600},         // stop
        {2, 2, dia, 10 * 3600},         // pause
        {3, 1, dia, 10 * 3600 + 1800},  // resume
        {1, 1, dia, 8 * 3600},          // start
        {5, 2, dia, 7 * 3600},          // pause before the first reading: ignored
        {6, 99, 0, -1},                 // a cut record
    };
    EXPECT_EQ(tempoPausado(e, inicio, fim, true), 1800);
    // A pause that never closes adds nothing; a second pause while one is open is ignored.
    std::vector<EventoDos> f{{1, 2, dia, 9 * 3600}, {2, 2, dia, 9 * 3600 + 600}, {3, 1, dia, 9 * 3600 + 900},
                             {4, 2, dia, 15 * 3600}};
    EXPECT_EQ(tempoPausado(f, inicio, fim, true), 900);
}

// --- The whole computation ---------------------------------------------------

TEST(DosCalculo, ClassicEightHoursAt85IsOneHundredPercent)
{
    // At the criterion level the exponent is zero, so the exchange rate cannot change the dose.
    // Both q values must therefore give the same 100 % and 85 dB.
    for (double q : {5.0, 3.0}) {
        const ResultadoDos r = calcular(parametros(false, q), classica(480, 100.0 / 480.0));
        EXPECT_EQ(r.intervalo, 60);
        // 480 readings at a 60 s interval make 28800 s, which is shown as 08:00:00.
        EXPECT_EQ(r.segundosEfetivos, 28800);
        EXPECT_EQ(r.tempoDecorrido(), QStringLiteral("08:00:00"));
        EXPECT_DOUBLE_EQ(r.dose[0], 100.0) << q;
        EXPECT_DOUBLE_EQ(r.lavg[0], 85.0) << q;
        EXPECT_DOUBLE_EQ(r.leq[0], 85.0) << q;
        // With a 480 min journey, the dose over 8 h (d8h) and the projected dose (dosep) both
        // equal the measured dose. NEN and TWA both equal Lavg.
        EXPECT_NEAR(r.d8h[0], 100.0, 1e-9);
        EXPECT_NEAR(r.dosep[0], 100.0, 1e-9);
        EXPECT_DOUBLE_EQ(r.nen[0], 85.0);
        EXPECT_NEAR(r.twa[0], 85.0, 1e-9);
        EXPECT_EQ(r.canais, 2);
        EXPECT_EQ(r.dose[2], 0);
    }
}

TEST(DosCalculo, ClassicQ3At88GivesTwoHundredPercent)
{
    // 200 % over 8 h with q = 3: Lavg 88, D8h 200, projected dose 200, NEN 88.
    const ResultadoDos r = calcular(parametros(false, 3), classica(480, 200.0 / 480.0, 88));
    EXPECT_DOUBLE_EQ(r.lavg[0], 88.0);
    EXPECT_NEAR(r.d8h[0], 200, 1e-9);
    EXPECT_NEAR(r.dosep[0], 200, 1e-9);
    EXPECT_DOUBLE_EQ(r.nen[0], 88.0);
}

TEST(DosCalculo, FourHoursAt90WithQ5)
{
    // 100 % in 4 h with q = 5 is Lavg 90; a 6 h journey projects 150 %.
    ParametrosDos p = parametros(false, 5, 85, 360);
    // 240 one-minute readings of 100/240 % at 90 dB give 100 % in 4 h. d8h scales by 480 / 240 to
    // 200, and dosep scales by 360 / 240 to 150. TWA is 90 brought to 8 h with q = 5, which is 85.
    const ResultadoDos r = calcular(p, classica(240, 100.0 / 240.0, 90));
    EXPECT_EQ(r.segundosEfetivos, 4 * 3600);
    EXPECT_DOUBLE_EQ(r.lavg[0], 90.0);
    EXPECT_NEAR(r.d8h[0], 200, 1e-9);
    EXPECT_NEAR(r.dosep[0], 150, 1e-9);
    EXPECT_NEAR(r.twa[0], 85, 1e-9);
    // NEN is Lavg over the 360 min journey brought to 8 h: 90 + 16.61 * log10(0.75), about 87.9.
    EXPECT_NEAR(r.nen[0], 90 + 5 / std::log10(2.0) * std::log10(360.0 / 480.0), 1e-9);
}

TEST(DosCalculo, ClassicDoseDropsTheIncreaseDuringACut)
{
    // Accumulated 1.0, 2.0, 3.0, 4.0 with the second reading excluded: 3.0.
    std::vector<LeituraDos> v = classica(4, 1.0);
    // Each active reading adds its own accumulated value minus the previous reading's, whether
    // that reading is active or not. That gives 1 + (3 - 2) + (4 - 3) = 3, and the cut's rise from
    // 1 to 2 is lost.
    v[1].ativa = false;
    EXPECT_DOUBLE_EQ(calcular(parametros(false, 5), v).dose[0], 3.0);
    // A fall of the accumulated dose (instrument restarted) adds nothing, and
    // the increases after it count again.
    std::vector<LeituraDos> w = classica(5, 1.0);
    // The fall from 2 to 0.5 adds nothing, and the 0.5 itself is not counted either. Counting
    // resumes from it: 1 + 1 + (4 - 0.5) + (5 - 4).
    w[2].dose[0] = 0.5;  // 1, 2, 0.5, 4, 5
    EXPECT_DOUBLE_EQ(calcular(parametros(false, 5), w).dose[0], 2.0 + 3.5 + 1.0);
}

TEST(DosCalculo, OneDecimalRulesByModel)
{
    // A Lavg of 84.96: the classic model stores 84.9, the Mini 85.0.
    const double k = 5 / std::log10(2.0);
    const double dose = 100 * std::pow(10.0, (84.96 - 85) / k);
    const ResultadoDos c = calcular(parametros(false, 5), classica(480, dose / 480));
    EXPECT_DOUBLE_EQ(c.lavg[0], 84.9);
    const ResultadoDos m = calcular(parametros(true, 5), mini(480, dose / 480));
    EXPECT_DOUBLE_EQ(m.lavg[0], 85.0);
    EXPECT_DOUBLE_EQ(m.dose[0], qhs::num::round1(dose));
}

TEST(DosCalculo, MiniSumsIntervalDosesAndWeighsLeqByInterval)
{
    std::vector<LeituraDos> v = mini(480, 100.0 / 480.0);
    // 480 interval doses of 100/480 sum to 100 % on all three channels of the mini model.
    ResultadoDos r = calcular(parametros(true, 5), v);
    EXPECT_EQ(r.canais, 3);
    for (int c = 0; c < 3; ++c) {
        EXPECT_DOUBLE_EQ(r.dose[c], 100.0);
        EXPECT_DOUBLE_EQ(r.lavg[c], 85.0);
    }
    // Each per-reading Lavg is its interval's (1 min of 100/480 %): 85.
    ASSERT_EQ(r.lavgLeituras.size(), 480u);
    // Each reading's own Lavg uses only its 1 min interval. 100/480 % in 1 min is the same rate as
    // 100 % in 480 min, so it comes to 85.
    EXPECT_NEAR(r.lavgLeituras[0].lavg[2], 85, 1e-9);

    // Leq: a reading after a missing one (120 s) weighs twice.
    std::vector<LeituraDos> w = horarios({0, 60, 180});
    w[0].leq = {90, 90, 90};
    w[1].leq = {80, 80, 80};
    w[2].leq = {80, 80, 80};
    for (auto& l : w)
        l.dose = {1, 1, 1};
    r = calcular(parametros(true, 5), w);
    const double esperado = 10 * std::log10((60 * 1e9 + 60 * 1e8 + 120 * 1e8) / 240);
    EXPECT_DOUBLE_EQ(r.leq[0], qhs::num::round1(esperado));
}

TEST(DosCalculo, MiniPerReadingLavgIgnoresACutBesideIt)
{
    std::vector<LeituraDos> v = mini(5, 100.0 / 480.0);
    ResultadoDos antes = calcular(parametros(true, 5), v);
    // The cut drops the middle reading from the per-reading list, leaving 4 entries.
    v[2].ativa = false;
    ResultadoDos depois = calcular(parametros(true, 5), v);
    ASSERT_EQ(depois.lavgLeituras.size(), 4u);
    // The reading before the cut keeps its one-minute interval.
    EXPECT_EQ(depois.lavgLeituras[1].id, 2);
    // Reading id 2 now has a cut reading after it, yet it keeps its 60 s span and its Lavg does
    // not change.
    EXPECT_DOUBLE_EQ(depois.lavgLeituras[1].lavg[0], antes.lavgLeituras[1].lavg[0]);
    // Only values that change are reported for rewriting.
    for (auto& l : v)
        l.lavg = depois.lavgLeituras[0].lavg;
    EXPECT_TRUE(calcular(parametros(true, 5), v).lavgLeituras.empty());
}

TEST(DosCalculo, ACutDoesNotLowerASteadyLevel)
{
    // A steady 85 dB evaluation keeps Lavg 85.0 after one reading is cut: the
    // cut takes out the reading's dose and its minute together.
    std::vector<LeituraDos> v = classica(480, 100.0 / 480.0);
    // Cutting one minute of 480 takes out its 100/480 % and its 60 s together. The dose becomes
    // 99.8 % after rounding (99.79 before), and Lavg stays 85.0 because dose and time drop in
    // proportion.
    v[240].ativa = false;
    const ResultadoDos r = calcular(parametros(false, 5), v);
    EXPECT_EQ(r.segundosEfetivos, 479 * 60);
    EXPECT_DOUBLE_EQ(r.dose[0], qhs::num::round1(100.0 * 479 / 480));
    EXPECT_DOUBLE_EQ(r.lavg[0], 85.0);
}

TEST(DosCalculo, BandsAverageTheReadingsThatCarryThem)
{
    std::vector<LeituraDos> v = classica(4, 1.0);
    v[0].banda1[B1K] = 80;
    v[1].banda1[B1K] = 80;
    v[0].banda2[B1K] = 70;
    v[1].banda2[B1K] = 70;
    v[2].banda1[B8K] = 60;
    // If the excluded 100 were averaged in, the 1 kHz figure would rise above 80.
    v[3].banda1[B1K] = 100;  // excluded below
    v[3].ativa = false;
    const ResultadoDos r = calcular(parametros(false, 5), v);
    EXPECT_NEAR(r.banda1[B1K], 80, 1e-9);
    EXPECT_NEAR(r.banda2[B1K], 70, 1e-9);  // channel 2's own bands
    EXPECT_NEAR(r.banda1[B8K], 60, 1e-9);
    // A band no active reading carries is left empty rather than set to 0.
    EXPECT_TRUE(vazio(r.banda1[B125]));     // no reading carries it
}

TEST(DosCalculo, PeakMaxMinOfTheActiveReadings)
{
    std::vector<LeituraDos> v = classica(3, 1.0);
    v[0].pico = {120, 110, qQNaN()};
    v[1].pico = {130, 100, qQNaN()};
    // The cut third reading's 140 and 150 would be the peaks if counted. Instead the peaks come
    // from the first two readings: 130 on channel 1 and 110 on channel 2.
    v[2].pico = {140, 150, qQNaN()};
    v[2].ativa = false;
    v[0].max = {95, qQNaN(), qQNaN()};
    const ResultadoDos r = calcular(parametros(false, 5), v);
    EXPECT_EQ(r.pico[0], 130);
    EXPECT_EQ(r.pico[1], 110);
    EXPECT_EQ(r.max[0], 95);
    EXPECT_EQ(r.max[1], 0);  // no reading carries it
    // Classic readings carry no Min: the result says so instead of 0.
    EXPECT_FALSE(r.temMin[0]);
    std::vector<LeituraDos> m = mini(3, 1.0);
    // Min is the lowest over the readings that carry one. On channel 3 that is min(52, 42) = 42;
    // the third reading sets none.
    m[0].min = {50, 51, 52};
    m[1].min = {40, 41, 42};
    const ResultadoDos rm = calcular(parametros(true, 5), m);
    EXPECT_TRUE(rm.temMin[2]);
    EXPECT_EQ(rm.min[2], 42);
}

TEST(DosCalculo, KeptLavgDrivesTheDerivedFigures)
{
    ParametrosDos p = parametros(false, 5);
    // Only channel 1 gets a kept Lavg. 90 dB over 480 min with q = 5 is 200 % over 8 h, so d8h
    // follows the kept figure and not the measured 85. Channel 2's NaN lets its own value be
    // computed.
    p.lavgMantido = {90.0, qQNaN(), qQNaN()};
    const ResultadoDos r = calcular(p, classica(480, 100.0 / 480.0));
    EXPECT_TRUE(r.lavgMantido[0]);
    EXPECT_FALSE(r.lavgMantido[1]);
    EXPECT_EQ(r.lavg[0], 90.0);
    EXPECT_NEAR(r.d8h[0], 200, 1e-9);
    EXPECT_DOUBLE_EQ(r.lavg[1], 85.0);
}

TEST(DosCalculo, StopsWithTheWarnings)
{
    struct Caso {
        const char* nome;
        std::vector<LeituraDos> leituras;
        const char* mensagem;
    } casos[] = {
        {"no reading", {}, kMsgRegistrosInsuficientes},
        {"one reading", horarios({100}), kMsgRegistrosInsuficientes},
        {"no times", horarios({-1, -1, -1}), kMsgSemHorarios},
        {"no interval", horarios({100, 100, 100}), kMsgSemIntervalo},
    };
    for (const Caso& c : casos) {
        const Result<ResultadoDos> r = calcularDosimetria(parametros(false, 5), c.leituras);
        EXPECT_FALSE(r.isOk()) << c.nome;
        // These stops are warnings, not errors. The write-failure test below expects
        // Severity::Error instead.
        EXPECT_EQ(r.status().severity(), Severity::Warning) << c.nome;
        EXPECT_EQ(r.message(), QString::fromUtf8(c.mensagem)) << c.nome;
    }
    // Two readings of which one is excluded are too few.
    std::vector<LeituraDos> v = horarios({100, 160});
    // The count that has to reach two is of active readings, not of rows.
    v[0].ativa = false;
    const Result<ResultadoDos> r = calcularDosimetria(parametros(false, 5), v);
    EXPECT_FALSE(r.isOk());
    EXPECT_EQ(r.message(), QString::fromUtf8(kMsgRegistrosInsuficientes));
}

TEST(DosCalculo, MoreThanADayOfMeasurement)
{
    // 1500 readings at 60 s across midnight: 25 h of measured time.
    std::vector<LeituraDos> v;
    for (int i = 1; i <= 1500; ++i) {
        // The second wraps through 86400, so reading 1440 lands at second 0. Every reading keeps
        // the same day field, so the computation must find the day change from the wrap alone.
        LeituraDos l = leitura(i, (60 * i) % 86400);
        l.dose = {0.1 * i, 0.1 * i, qQNaN()};
        v.push_back(l);
    }
    const ResultadoDos r = calcular(parametros(false, 5), v);
    // 1500 readings * 60 s = 90000 s, and the text shows 25 h instead of wrapping to 01:00:00.
    EXPECT_EQ(r.segundosEfetivos, 90000);
    EXPECT_EQ(r.tempoDecorrido(), QStringLiteral("25:00:00"));
}
