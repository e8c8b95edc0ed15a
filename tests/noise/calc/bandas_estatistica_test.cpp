// Band levels (A-weighting, bands per model and kind, regrouping into
// octaves) and the statistics classes, over plain values.

#include "noise/Bandas.h"
#include "noise/DosCalc.h"
#include "noise/Estatistica.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace qhs::noise;

// The cases imply the band weightings: −22.5 dB at 80 Hz (50 → 27.5), none at 1 kHz and +1.3 dB at
// 2.5 kHz. Low results floor at 0, as with 1 dB at 8 kHz and 16.1 dB at 125 Hz.
TEST(Bandas, AWeightingClampsAtZero)
{
    struct Caso {
        int banda;
        double nivel, a;
    } casos[] = {
        {B31_5, 30.0, 0.0},   // -9.4 clamped
        {B80, 50.0, 27.5},
        {B1K, 72.3, 72.3},
        {B2500, 60.0, 61.3},
        {B8K, 1.0, 0.0},
        {B125, 16.1, 0.0},
    };
    for (const Caso& c : casos)
        EXPECT_NEAR(nivelPonderadoA(c.banda, c.nivel), c.a, 1e-9) << infoBandas()[c.banda].rotulo;
    EXPECT_TRUE(std::isnan(nivelPonderadoA(B1K, qQNaN())));  // an empty band stays empty
}

TEST(Bandas, ColumnsAndLabels)
{
    // A column name is the prefix, then "LEQ", then the band tag, with 31.5 written as 31_5. The 9
    // octave bands plus the third-octave-only list add up to kNumBandas.
    EXPECT_EQ(colunaBanda("dos1_", B31_5), QStringLiteral("dos1_LEQ31_5"));
    EXPECT_EQ(colunaBanda("dos2x_", B1K), QStringLiteral("dos2x_LEQ1K"));
    EXPECT_EQ(colunaBanda("dos1y_", B6300), QStringLiteral("dos1y_LEQ6300"));
    int oitavas = 0;
    for (const InfoBanda& b : infoBandas())
        oitavas += b.oitava ? 1 : 0;
    EXPECT_EQ(oitavas, 9);
    EXPECT_EQ(int(bandasSoTerco().size()) + 9, kNumBandas);
}

// Classic with analise 1 shows nine octaves from 31,5Hz. Mini shows eight octaves (1) or 22 third
// octaves (2), both starting at 62,5Hz, or six regrouped points from 125Hz to 4000Hz (21). Analise
// 0, or an unknown kind such as 7, shows nothing.
TEST(Bandas, WhichBandsEachModelShows)
{
    struct Caso {
        const char* nome;
        bool mini;
        int analise;
        size_t n;
        const char* primeiro;
        const char* ultimo;
    } casos[] = {
        {"classic", false, 1, 9, "31,5Hz", "8000Hz"},
        {"classic without bands", false, 0, 0, "", ""},
        {"Mini octaves", true, 1, 8, "62,5Hz", "8000Hz"},
        {"Mini third octaves", true, 2, 22, "62,5Hz", "8000Hz"},
        {"Mini regrouped", true, 21, 6, "125Hz", "4000Hz"},
        {"Mini without bands", true, 0, 0, "", ""},
        {"Mini unknown kind", true, 7, 0, "", ""},
    };
    for (const Caso& c : casos) {
        NiveisBandas n;
        // Every band holds 70, so only the point count and the labels are checked.
        n.fill(70);
        const auto p = pontosBandas(c.mini, c.analise, n);
        ASSERT_EQ(p.size(), c.n) << c.nome;
        if (c.n) {
            EXPECT_EQ(p.front().rotulo, QString::fromLatin1(c.primeiro)) << c.nome;
            EXPECT_EQ(p.back().rotulo, QString::fromLatin1(c.ultimo)) << c.nome;
        }
    }
}

TEST(Bandas, RegroupAndUndo)
{
    NiveisBandas b;
    b.fill(qQNaN());
    // Bands below 62.5 Hz stay NaN. The rest get distinct values, 60 + index, so each group's sum
    // differs from its centre.
    for (int i = B62_5; i <= B8K; ++i)
        b[i] = 60 + i;  // distinct third-octave values
    const NiveisBandas original = b;
    NiveisSalvos s;
    s.fill(qQNaN());

    ASSERT_TRUE(reagruparLeitura(b, s));
    // Each of the six groups' centre becomes the energy sum of its three thirds,
    // 10·log10(Σ10^(L/10)); three equal levels L would give L + 4.77 dB. The centre's previous
    // value goes to s[i].
    for (int i = 0; i < 6; ++i) {
        const GrupoOitava& g = gruposOitava()[i];
        const double esperado = 10 * std::log10(std::pow(10.0, original[g.abaixo] / 10)
                                                + std::pow(10.0, original[g.centro] / 10)
                                                + std::pow(10.0, original[g.acima] / 10));
        EXPECT_NEAR(b[g.centro], esperado, 1e-9);
        EXPECT_EQ(s[i], original[g.centro]);
    }
    EXPECT_EQ(b[B62_5], original[B62_5]);  // 62.5 and 8000 Hz stay third octaves
    EXPECT_EQ(b[B8K], original[B8K]);

    // Regrouping again does not sum octaves: the saved values are the centres.
    const NiveisBandas uma = b;
    ASSERT_TRUE(reagruparLeitura(b, s));
    for (const GrupoOitava& g : gruposOitava())
        EXPECT_NEAR(b[g.centro], uma[g.centro], 1e-9);

    ASSERT_TRUE(desfazerReagrupamentoLeitura(b, s));
    for (int i = 0; i < kNumBandas; ++i)
        EXPECT_TRUE(b[i] == original[i] || (std::isnan(b[i]) && std::isnan(original[i]))) << i;
    EXPECT_FALSE(desfazerReagrupamentoLeitura(b, s));  // nothing saved any more

    // A reading without bands is left alone.
    NiveisBandas vazio_;
    vazio_.fill(qQNaN());
    NiveisSalvos sv;
    sv.fill(qQNaN());
    // All-NaN input returns false and leaves the saved slots NaN.
    EXPECT_FALSE(reagruparLeitura(vazio_, sv));
    EXPECT_TRUE(std::isnan(sv[0]));
}

TEST(Estatistica, Classes)
{
    struct Caso {
        double nivel;
        int classe;
    } casos[] = {{69.9, 1}, {70.0, 2}, {74.99, 2}, {75.0, 3}, {84.9, 4}, {85.0, 5},
                 {119.99, 11}, {120.0, 12}, {140.0, 12}, {-5.0, 1}, {0.0, 1}};
    // Class 1 covers everything below 70 dB, including 0 and negatives. From there each class
    // spans 5 dB (70 → 2, 75 → 3, 85 → 5). Anything at 120 dB or above is class 12, and NaN is
    // class 0.
    for (const Caso& c : casos)
        EXPECT_EQ(classeNivel(c.nivel), c.classe) << c.nivel;
    EXPECT_EQ(classeNivel(qQNaN()), 0);
}

TEST(Estatistica, PercentOfAllReadings)
{
    // 69.9, 70.0 and 74.99 in channel 1: a third in class 1, two thirds in
    // class 2 of "LEQ1"; an empty value counts in the total only.
    std::vector<std::array<double, kSeries>> l{
        {69.9, 80, qQNaN(), 120, qQNaN(), qQNaN()},
        {70.0, 80, qQNaN(), 90, qQNaN(), qQNaN()},
        {74.99, qQNaN(), qQNaN(), 90, qQNaN(), qQNaN()},
    };
    // percentual index k holds class k + 1, divided over all three readings, empty ones included.
    // So the single 120 dB in LAVG1 gives index 11 a third.
    const Estatisticas e = calcularEstatistica(l);
    EXPECT_EQ(e[0].titulo, QStringLiteral("LEQ1"));
    EXPECT_EQ(e[3].titulo, QStringLiteral("LAVG1"));
    EXPECT_EQ(e[5].coluna, QStringLiteral("dos3_lavg_min"));
    EXPECT_DOUBLE_EQ(e[0].percentual[0], 100.0 / 3);
    EXPECT_DOUBLE_EQ(e[0].percentual[1], 200.0 / 3);
    EXPECT_EQ(e[0].contagem[1], 2);
    EXPECT_DOUBLE_EQ(e[1].percentual[3], 200.0 / 3);  // 80 dB is class 4; one empty
    EXPECT_DOUBLE_EQ(e[3].percentual[11], 100.0 / 3);
    double soma = 0;
    for (double p : e[2].percentual)
        soma += p;
    EXPECT_EQ(soma, 0.0);  // channel 3 empty: every class 0 %
}

TEST(Estatistica, NoReadingsGivesZeroNotNaN)
{
    const Estatisticas e = calcularEstatistica({});
    for (const auto& s : e)
        for (double p : s.percentual) {
            EXPECT_FALSE(std::isnan(p));
            EXPECT_EQ(p, 0.0);
        }
    // There is one legend label per class, and the first names class 1 with its bound.
    EXPECT_EQ(legendaClasses().size(), kClasses);
    EXPECT_EQ(legendaClasses().first(), QStringLiteral("(1) <70,0%"));
}
