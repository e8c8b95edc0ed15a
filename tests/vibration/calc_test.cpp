// Exposure figures over plain structures; expected values computed by hand.

#include "vibration/VibCalc.h"
#include "vibration/VibText.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace qhs::vibration;

namespace {

VibAxisSetup xyz(double kx, double ky, double kz)
{
    VibAxisSetup s;
    s.name[0] = QStringLiteral("X"), s.name[1] = QStringLiteral("Y"), s.name[2] = QStringLiteral("Z");
    s.factor[0] = kx, s.factor[1] = ky, s.factor[2] = kz;
    return s;
}

VibSample sample(double x, double y, double z, bool ativo = true, double peak = 1.0, double vdvX = 0)
{
    VibSample s;
    s.am[0] = x, s.am[1] = y, s.am[2] = z;
    for (int a = 0; a < 3; ++a)
        s.vpico[a] = peak, s.vmax[a] = peak, s.vmin[a] = 0.01;
    s.vdv[0] = vdvX;
    s.ativo = ativo;
    return s;
}

}  // namespace

TEST(VibComponent, RmsWeightedSumAndSampledTime)
{
    struct Case {
        const char* name;
        std::vector<VibSample> samples;
        double dt;
        VibAxisSetup axes;
        double am[3];
        double arep;
        qint64 tempoAmost;
    };
    const std::vector<VibSample> four{sample(.3, .2, .5), sample(.4, .2, .5), sample(.3, .2, .6), sample(.4, .2, .6)};
    std::vector<VibSample> cut = four;
    cut.insert(cut.begin() + 2, sample(0, 0, 0, false));  // a cut stretch is no zero vibration
    std::vector<VibSample> gapAndCut = cut;
    gapAndCut.push_back(sample(3.0, 3.0, 3.0, false));
    VibAxisSetup swapped;  // instrument axis 1 is Z, axis 3 is X
    swapped.name[0] = QStringLiteral("Z"), swapped.name[1] = QStringLiteral("Y"), swapped.name[2] = QStringLiteral("X");
    swapped.factor[0] = 1.0, swapped.factor[1] = 1.4, swapped.factor[2] = 1.4;
    const QList<Case> cases{
        // am X = sqrt((.09+.16+.09+.16)/4) = .3536; Z = sqrt(1.22/4) = .5523;
        // AREP = sqrt((1.4 .3536)^2 + (1.4 .2)^2 + .5523^2) = sqrt(.2450+.0784+.3050) = .7927
        {"one component", four, 1.0, xyz(1.4, 1.4, 1.0), {.3536, .2, .5523}, .7927, 4},
        {"cut sample left out", cut, 1.0, xyz(1.4, 1.4, 1.0), {.3536, .2, .5523}, .7927, 4},
        {"cut samples at the end", gapAndCut, 2.0, xyz(1.4, 1.4, 1.0), {.3536, .2, .5523}, .7927, 8},
        {"factors by axis name", four, 1.0, swapped, {.3536, .2, .5523}, .7927, 4},
        {"single sample", {sample(.7, .1, .2)}, 5.0, xyz(1, 1, 1), {.7, .1, .2}, std::sqrt(.54), 5},
        {"axis named by no instrument axis", four, 1.0, [] { auto s = xyz(1.4, 1.4, 1.0); s.name[2] = QStringLiteral("W"); return s; }(),
         {.3536, .2, .5523}, std::sqrt(.2450 + .0784), 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = computeVibComponent(c.samples, c.dt, c.axes);
        ASSERT_TRUE(r) << r.message().toStdString();
        for (int a = 0; a < 3; ++a)
            EXPECT_NEAR(r->am[a], c.am[a], 5e-5) << a;
        EXPECT_NEAR(r->arep, c.arep, 5e-5);
        EXPECT_EQ(r->tempoAmost, c.tempoAmost);
    }
}

// The component VDV combines the runs of active samples by fourth powers,
// from the meter's cumulative value just before each run to its value at the
// run's end.
TEST(VibComponent, VdvFromCumulativeValuesByFourthPowers)
{
    struct Case {
        const char* name;
        std::vector<VibSample> samples;
        double before;
        double vdv;
    };
    const QList<Case> cases{
        {"whole measurement", {sample(1, 1, 1, true, 1, 1), sample(1, 1, 1, true, 1, 2), sample(1, 1, 1, true, 1, 3)}, 0, 3},
        // 1^4 - 0 + 3^4 - 2^4 = 66 -> 2.8503
        {"middle sample cut", {sample(1, 1, 1, true, 1, 1), sample(1, 1, 1, false, 1, 2), sample(1, 1, 1, true, 1, 3)}, 0,
         std::pow(66.0, .25)},
        // 4^4 - 2^4 = 240 -> 3.9360
        {"component starting mid-measurement", {sample(1, 1, 1, true, 1, 3), sample(1, 1, 1, true, 1, 4)}, 2,
         std::pow(240.0, .25)},
        {"first sample cut", {sample(1, 1, 1, false, 1, 2), sample(1, 1, 1, true, 1, 3)}, 0, std::pow(65.0, .25)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double before[3] = {c.before, 0, 0};
        auto r = computeVibComponent(c.samples, 1.0, xyz(1, 1, 1), before);
        ASSERT_TRUE(r);
        EXPECT_NEAR(r->vdv[0], c.vdv, 1e-4);
    }
}

TEST(VibComponent, CutSamplesTakeNoPartInPeakOrCrestFactor)
{
    // am X = sqrt((.25 + .25)/2) = .5; peak of the active samples 2 -> FC 4.00;
    // the cut sample's peak 9 would give 18.
    const std::vector<VibSample> s{sample(.5, .5, .5, true, 2.0), sample(.5, .5, .5, false, 9.0),
                                   sample(.5, .5, .5, true, 1.5)};
    auto r = computeVibComponent(s, 1.0, xyz(1, 1, 1));
    ASSERT_TRUE(r);
    EXPECT_DOUBLE_EQ(r->vpico[0], 2.0);
    EXPECT_DOUBLE_EQ(r->vmax[0], 2.0);
    EXPECT_DOUBLE_EQ(r->fc, 4.0);
}

TEST(VibComponent, RefusesNoIntervalOrNoActiveSample)
{
    const std::vector<VibSample> s{sample(.5, .5, .5)};
    for (double dt : {0.0, -1.0, std::nan("")}) {
        auto r = computeVibComponent(s, dt, xyz(1, 1, 1));
        ASSERT_FALSE(r);
        EXPECT_EQ(r.status().severity(), qhs::Severity::Warning);
        EXPECT_TRUE(r.message().contains(u"InterDL"));
    }
    auto none = computeVibComponent({sample(.5, .5, .5, false)}, 1.0, xyz(1, 1, 1));
    ASSERT_FALSE(none);
    EXPECT_TRUE(none.message().contains(u"amostras ativas"));
}

TEST(VibComponent, InputChecksCorrectTheFirstFailingValue)
{
    struct Case {
        VibComponentInput in;
        const char* message;  // nullptr: passes
        qint64 tempoExp;
        double nRep, nCiclo;
    };
    const QList<Case> cases{
        {{600, 300, 1, 1, {}}, kVibMsgTempoAmostragem, 0, 1, 1},
        {{600, 0, 1, 1, {}}, nullptr, 0, 1, 1},
        {{600, 900, 0, 0, {}}, kVibMsgNRep, 900, 1, 0},
        {{600, 900, 2, 0.5, {}}, kVibMsgNCiclo, 900, 2, 1},
        {{600, 600, 2, 3, {}}, nullptr, 600, 2, 3},
    };
    for (Case c : cases) {
        const qhs::Status st = checkVibComponent(c.in);
        if (c.message) {
            EXPECT_EQ(st.severity(), qhs::Severity::Warning);
            EXPECT_EQ(st.message(), QString::fromUtf8(c.message));
        } else {
            EXPECT_TRUE(st.isOk());
        }
        EXPECT_EQ(c.in.tempoExp, c.tempoExp);
        EXPECT_EQ(c.in.nRep, c.nRep);
        EXPECT_EQ(c.in.nCiclo, c.nCiclo);
    }
}

TEST(VibComponent, DailyExposureAndVdvExtrapolation)
{
    // 30 min x 2 repetitions x 4 cycles = 4 h; VDV 4 measured in 15 min:
    // 1.4 x 4 x (14400/900)^(1/4) = 1.4 x 4 x 2 = 11.2
    VibComponentInput in{900, 1800, 2, 4, {4, 2, 0}};
    VibComponentExposure e = extrapolateVibComponent(in, xyz(1.4, 1.4, 1.0));
    EXPECT_EQ(e.tempoTotalExp, 3600);
    EXPECT_EQ(e.tempoExpTotJornada, 14400);
    EXPECT_DOUBLE_EQ(e.vdvExp[0].value_or(-1), 11.2);
    EXPECT_DOUBLE_EQ(e.vdvExp[1].value_or(-1), 5.6);
    EXPECT_DOUBLE_EQ(e.vdvExp[2].value_or(-1), 0.0);

    VibComponentInput zero{900, 0, 1, 1, {4, 2, 1}};  // no exposure time: adds nothing
    e = extrapolateVibComponent(zero, xyz(1.4, 1.4, 1.0));
    EXPECT_EQ(e.tempoExpTotJornada, 0);
    EXPECT_DOUBLE_EQ(e.vdvExp[0].value_or(-1), 0.0);

    VibComponentInput noSample{0, 600, 1, 1, {4, 2, 1}};
    e = extrapolateVibComponent(noSample, xyz(1, 1, 1));
    EXPECT_FALSE(e.vdvExp[0].has_value());
}

TEST(VibChannel, DailyExposureNormalisedAndVdv)
{
    auto comp = [](qint64 seconds, double arep, double vx = 0, double vy = 0, double vz = 0) {
        VibComponentDaily c;
        c.tempoExpTotJornada = seconds;
        c.arep = arep;
        c.vdvExp[0] = vx, c.vdvExp[1] = vy, c.vdvExp[2] = vz;
        return c;
    };
    struct Case {
        const char* name;
        std::vector<VibComponentDaily> comps;
        double jornada;
        double are, aren, vdvr;
        qint64 total;
    };
    const QList<Case> cases{
        // sqrt((120 + 480 + 30) / 480) = 1.146
        {"three components, 480 min", {comp(7200, 1), comp(7200, 2), comp(7200, .5)}, 480, 1.1, 1.1, 0, 21600},
        // ARE sqrt(630/360) = 1.323; AREN sqrt(630/480) = 1.146
        {"three components, 360 min", {comp(7200, 1), comp(7200, 2), comp(7200, .5)}, 360, 1.3, 1.1, 0, 21600},
        // ISO 5349-1 / NHO 10: A(8) = 4 sqrt(2 h / 8 h) = 2.0
        {"A(8) of 2 h at 4 m/s2", {comp(7200, 4)}, 480, 2.0, 2.0, 0, 7200},
        // A(8) = sqrt((9 x 60 + 25 x 30) / 480) = sqrt(2.6875) = 1.639
        {"A(8) of two exposures", {comp(3600, 3), comp(1800, 5)}, 480, 1.6, 1.6, 0, 5400},
        // ISO 2631-1 / NHO 09: a(8) = 1.0 sqrt(4 h / 8 h) = 0.707; shorter journey
        // raises ARE to sqrt(240/300) = 0.894 but not a(8)
        {"a(8) whole body, 300 min journey", {comp(14400, 1)}, 300, 0.9, 0.7, 0, 14400},
        // a 45 s component counts: sqrt(0.75 x 4 / 1) = 1.732; AREN sqrt(3/480) = 0.079
        {"seconds count", {comp(45, 2)}, 1, 1.7, 0.1, 0, 45},
        // VDV by fourth powers: (8^4 + 6^4)^(1/4) = 5392^(1/4) = 8.569
        {"VDV of two components", {comp(3600, 0, 8), comp(3600, 0, 6)}, 480, 0, 0, 8.6, 7200},
        // (2^4 + 3^4 + 4^4)^(1/4) = 353^(1/4) = 4.335
        {"VDVR over three axes", {comp(3600, 0, 2, 3, 4)}, 480, 0, 0, 4.3, 3600},
        {"a whole day", {comp(86400, 1)}, 1440, 1.0, 1.7, 0, 86400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = computeVibChannel(c.comps, c.jornada);
        ASSERT_TRUE(r) << r.message().toStdString();
        EXPECT_DOUBLE_EQ(r->are, c.are);
        EXPECT_DOUBLE_EQ(r->aren, c.aren);
        EXPECT_DOUBLE_EQ(r->vdvr, c.vdvr);
        EXPECT_EQ(r->tempoTotExp, c.total);
    }
    auto v = computeVibChannel({comp(3600, 0, 8), comp(3600, 0, 6)}, 480);
    ASSERT_TRUE(v);
    EXPECT_NEAR(v->vdvExp[0], std::pow(5392.0, .25), 1e-9);
    ASSERT_EQ(v->vdvj.size(), 2u);
    EXPECT_DOUBLE_EQ(v->vdvj[1], 6.0);
    EXPECT_EQ(durationText(86400), u"24:00:00");
}

TEST(VibChannel, RefusesMissingOrImpossibleJourneys)
{
    VibComponentDaily c;
    c.tempoExpTotJornada = 481 * 60;
    c.arep = 1;
    struct Case {
        std::optional<double> jornada;
        const char* part;
    };
    for (const Case& k : QList<Case>{{std::nullopt, kVibMsgJornada},
                                     {0.0, "maior que zero"},
                                     {1441.0, "não pode passar de 24 horas"},
                                     {480.0, "supera a jornada de trabalho (8:00:00)"}}) {
        auto r = computeVibChannel({c}, k.jornada);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.status().severity(), qhs::Severity::Warning);
        EXPECT_TRUE(r.message().contains(QString::fromUtf8(k.part))) << r.message().toStdString();
    }
}

TEST(VibChannel, ClassificationAndJourneyText)
{
    const std::vector<double> sup{0.5, 0.9, 1.1, 99};
    struct Case {
        double value;
        int range;
    };
    for (const Case& c : QList<Case>{{0.3, 0}, {0.5, 0}, {0.51, 1}, {0.9, 1}, {1.0, 2}, {1.1, 2}, {50, 3}, {120, 3}})
        EXPECT_EQ(classifyVib(c.value, sup), c.range) << c.value;
    EXPECT_EQ(classifyVib(1.0, {}), -1);

    struct J {
        const char* text;
        std::optional<double> minutes;
    };
    for (const J& j : QList<J>{{"480", 480.0}, {"450,5", 450.5}, {"08:00", 480.0}, {"7:30:00", 450.0}, {"", std::nullopt},
                               {"8 h", std::nullopt}})
        EXPECT_EQ(parseVibJornada(QString::fromLatin1(j.text)), j.minutes) << j.text;
}

TEST(VibComponent, AveragedSpectrumPerBand)
{
    const double nan = std::nan("");
    // band 0: sqrt((9 + 16) / 2) = 3.5355; band 1: NULL left out, n stays 2: sqrt(4 / 2) = 1.4142
    const std::vector<double> mean = vibSpectrumMean({{3, 2}, {4, nan}}, 2);
    ASSERT_EQ(mean.size(), 2u);
    EXPECT_NEAR(mean[0], 3.5355, 1e-4);
    EXPECT_NEAR(mean[1], 1.4142, 1e-4);
    EXPECT_EQ(vibSpectrumMean({}, 3), (std::vector<double>{0, 0, 0}));
}
