#pragma once
// Frequency bands of the dosimeters: the 23 channel-1 band columns (octaves
// and third octaves from 31.5 Hz to 8 kHz), their A-weighting, which bands
// each model and kind of analysis holds, and the regrouping of third-octave
// data into octaves (AnaliseFreq 21) and its undoing. Pure logic; the
// database side is in BandasDb.h.

#include <QString>
#include <QStringList>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace qhs::noise {

// Band indexes, low to high. The nine octave columns are 31.5, 62.5, 125,
// 250, 500, 1K, 2K, 4K and 8K; the other fourteen exist only as third octaves.
enum BandaIdx : int {
    B31_5 = 0, B62_5, B80, B100, B125, B160, B200, B250, B315, B400, B500, B630,
    B800, B1K, B1250, B1600, B2K, B2500, B3150, B4K, B5000, B6300, B8K
};
inline constexpr int kNumBandas = 23;
using NiveisBandas = std::array<double, kNumBandas>;  // NaN: no value

struct InfoBanda {
    const char* sufixo;   // column name after "LEQ": "31_5", "1K", "1250"...
    const char* rotulo;   // chart label: "31,5Hz"
    double ponderacaoA;   // dB added to obtain the A-weighted level
    bool oitava;          // one of the nine octave columns
};
const std::array<InfoBanda, kNumBandas>& infoBandas();

// "dos1_LEQ31_5" for ("dos1_", B31_5); prefixes dos1_, dos2_, dos1x_, dos1y_...
QString colunaBanda(const char* prefixo, int banda);
// The nine octave band indexes, low to high.
const std::array<int, 9>& bandasOitava();
// The fourteen third-octave-only band indexes, low to high.
const std::array<int, 14>& bandasSoTerco();

// Kind of band analysis of a header (AnaliseFreq).
enum AnaliseFreq : int { SemBandas = 0, Oitavas = 1, TercosOitava = 2, TercosReagrupados = 21 };

// Bands shown by the charts and grids of an evaluation, low to high. The
// classic model always holds 31.5 Hz and the eight octaves (when it has band
// analysis at all); the Mini by kind: 1 the eight octaves 62.5 to 8000 Hz, 2
// the 22 third octaves 62.5 to 8000 Hz, 21 the six octaves 125 to 4000 Hz.
// Empty for no band analysis or an unknown kind.
std::vector<int> bandasExibidas(bool mini, int analiseFreq);

// A-weighted level of a band level: level + correction, negative results
// clamped to 0; an empty level stays empty (NaN).
double nivelPonderadoA(int banda, double nivel);
NiveisBandas niveisPonderadosA(const NiveisBandas& niveis);

// One point of a band chart.
struct PontoBanda {
    QString rotulo;
    double valor;  // NaN: empty
};
// The points of the band chart (ponderadoA false: the dos1_ columns) or of
// the A-weighted chart (true: the dos1y_ columns) from the result row's
// values, for the bands the evaluation shows.
std::vector<PontoBanda> pontosBandas(bool mini, int analiseFreq, const NiveisBandas& niveis);

// --- Regrouping third octaves into octaves (AnaliseFreq 2 -> 21) ---------

// The six octaves rebuilt from their three third octaves, with the indexes
// of the third octaves around each centre.
struct GrupoOitava {
    int centro;
    int abaixo;
    int acima;
};
const std::array<GrupoOitava, 6>& gruposOitava();

// Saved third-octave levels at the six centres (dos1x_LEQ125 ... dos1x_LEQ4K).
using NiveisSalvos = std::array<double, 6>;

// Regroups one reading in place: each centre column becomes the energy sum
// of its three third octaves; the measured centre values are saved first,
// unless values are already saved (dos1x_LEQ125 non-zero). A reading without
// band values is left alone. Returns true when something changed.
bool reagruparLeitura(NiveisBandas& bandas, NiveisSalvos& salvos);
// Copies the saved centre values back; empties the saved values. Returns
// true when the reading had saved values.
bool desfazerReagrupamentoLeitura(NiveisBandas& bandas, NiveisSalvos& salvos);

}  // namespace qhs::noise
