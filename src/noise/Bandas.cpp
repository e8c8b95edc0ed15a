#include "noise/Bandas.h"

#include <cmath>

namespace qhs::noise {

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
}

const std::array<InfoBanda, kNumBandas>& infoBandas()
{
    // A-weighting of the band centres, dB.
    static const std::array<InfoBanda, kNumBandas> t{{
        {"31_5", "31,5Hz", -39.4, true},
        {"62_5", "62,5Hz", -26.2, true},
        {"80", "80Hz", -22.5, false},
        {"100", "100Hz", -19.1, false},
        {"125", "125Hz", -16.1, true},
        {"160", "160Hz", -13.4, false},
        {"200", "200Hz", -10.9, false},
        {"250", "250Hz", -8.6, true},
        {"315", "315Hz", -6.6, false},
        {"400", "400Hz", -4.8, false},
        {"500", "500Hz", -3.2, true},
        {"630", "630Hz", -1.9, false},
        {"800", "800Hz", -0.8, false},
        {"1K", "1000Hz", 0.0, true},
        {"1250", "1250Hz", 0.6, false},
        {"1600", "1600Hz", 1.0, false},
        {"2K", "2000Hz", 1.2, true},
        {"2500", "2500Hz", 1.3, false},
        {"3150", "3150Hz", 1.2, false},
        {"4K", "4000Hz", 1.0, true},
        {"5000", "5000Hz", 0.5, false},
        {"6300", "6300Hz", -0.1, false},
        {"8K", "8000Hz", -1.1, true},
    }};
    return t;
}

QString colunaBanda(const char* prefixo, int banda)
{
    return QString::fromLatin1(prefixo) + QStringLiteral("LEQ") + QString::fromLatin1(infoBandas()[banda].sufixo);
}

const std::array<int, 9>& bandasOitava()
{
    static const std::array<int, 9> t{B31_5, B62_5, B125, B250, B500, B1K, B2K, B4K, B8K};
    return t;
}

const std::array<int, 14>& bandasSoTerco()
{
    static const std::array<int, 14> t{B80,   B100,  B160,  B200,  B315,  B400,  B630,
                                       B800,  B1250, B1600, B2500, B3150, B5000, B6300};
    return t;
}

std::vector<int> bandasExibidas(bool mini, int analiseFreq)
{
    std::vector<int> v;
    if (analiseFreq == SemBandas)
        return v;
    if (!mini) {
        v.assign(bandasOitava().begin(), bandasOitava().end());
        return v;
    }
    switch (analiseFreq) {
    case Oitavas:
        v.assign(bandasOitava().begin() + 1, bandasOitava().end());
        break;
    case TercosOitava:
        for (int b = B62_5; b <= B8K; ++b)
            v.push_back(b);
        break;
    case TercosReagrupados:
        v = {B125, B250, B500, B1K, B2K, B4K};
        break;
    default:
        break;
    }
    return v;
}

double nivelPonderadoA(int banda, double nivel)
{
    if (std::isnan(nivel))
        return nivel;
    const double a = nivel + infoBandas()[banda].ponderacaoA;
    return a < 0 ? 0.0 : a;
}

NiveisBandas niveisPonderadosA(const NiveisBandas& niveis)
{
    NiveisBandas a;
    for (int b = 0; b < kNumBandas; ++b)
        a[b] = nivelPonderadoA(b, niveis[b]);
    return a;
}

std::vector<PontoBanda> pontosBandas(bool mini, int analiseFreq, const NiveisBandas& niveis)
{
    std::vector<PontoBanda> p;
    for (int b : bandasExibidas(mini, analiseFreq))
        p.push_back({QString::fromUtf8(infoBandas()[b].rotulo), niveis[b]});
    return p;
}

const std::array<GrupoOitava, 6>& gruposOitava()
{
    static const std::array<GrupoOitava, 6> t{{
        {B125, B100, B160},
        {B250, B200, B315},
        {B500, B400, B630},
        {B1K, B800, B1250},
        {B2K, B1600, B2500},
        {B4K, B3150, B5000},
    }};
    return t;
}

bool reagruparLeitura(NiveisBandas& bandas, NiveisSalvos& salvos)
{
    bool temBandas = false;
    for (const GrupoOitava& g : gruposOitava())
        temBandas = temBandas || !std::isnan(bandas[g.centro]) || !std::isnan(bandas[g.abaixo])
            || !std::isnan(bandas[g.acima]);
    if (!temBandas)
        return false;
    // Saved once: a reading already regrouped keeps its measured values.
    const bool jaSalvos = !std::isnan(salvos[0]) && salvos[0] != 0.0;
    if (!jaSalvos) {
        for (int i = 0; i < 6; ++i)
            salvos[i] = bandas[gruposOitava()[i].centro];
    }
    for (int i = 0; i < 6; ++i) {
        const GrupoOitava& g = gruposOitava()[i];
        // The centre's own third octave is the saved value (the column may
        // already hold an octave when values were saved before).
        const double centro = jaSalvos ? salvos[i] : bandas[g.centro];
        double soma = 0;
        bool algum = false;
        for (double l : {bandas[g.abaixo], centro, bandas[g.acima]}) {
            if (!std::isnan(l)) {
                soma += std::pow(10.0, l / 10.0);
                algum = true;
            }
        }
        bandas[g.centro] = algum ? 10.0 * std::log10(soma) : kNaN;
    }
    return true;
}

bool desfazerReagrupamentoLeitura(NiveisBandas& bandas, NiveisSalvos& salvos)
{
    if (std::isnan(salvos[0]) || salvos[0] == 0.0)
        return false;
    for (int i = 0; i < 6; ++i) {
        bandas[gruposOitava()[i].centro] = salvos[i];
        salvos[i] = kNaN;
    }
    return true;
}

}  // namespace qhs::noise
