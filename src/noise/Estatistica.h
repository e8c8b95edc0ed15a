#pragma once
// Statistics of a dosimetry evaluation: the distribution of the per-reading
// Leq and Lavg of each channel over twelve 5 dB classes, in percent of all
// the evaluation's readings (readings inside a cut count like the others; a
// reading without the value falls in no class but counts in the total).
// Nothing is stored.

#include "platform/Result.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace qhs::noise {

inline constexpr int kClasses = 12;
inline constexpr int kSeries = 6;

// Class 1 to 12 of a level: 1 below 70 dB, 2 from 70 to below 75, ... 11 from
// 115 to below 120, 12 from 120 up; 0 for an empty value (NaN).
int classeNivel(double nivel);

struct SerieEstatistica {
    QString titulo;   // "LEQ1", "LEQ2", "LEQ3", "LAVG1", "LAVG2", "LAVG3"
    QString coluna;   // reading column: "dos1_leq_min" ...
    std::array<int, kClasses> contagem{};      // readings in each class
    std::array<double, kClasses> percentual{};  // contagem / all readings x 100 (0 without readings)
};
using Estatisticas = std::array<SerieEstatistica, kSeries>;

// Titles and reading columns of the six series, in chart order.
Estatisticas seriesVazias();

// From the values of the six series per reading (NaN for an empty value), in
// the order of seriesVazias(). An evaluation without readings gives 0 % in
// every class.
Estatisticas calcularEstatistica(const std::vector<std::array<double, kSeries>>& leituras);

// Reads the evaluation's readings and computes; an error (kMsgRegistrosIndisponiveis
// and the driver's message) when they cannot be read.
Result<Estatisticas> estatistica(QSqlDatabase& db, qint64 idDos);

// Bar colours of the six series (orange, green, azure, blue, violet, red) as
// "#rrggbb", and the hidden class legend of the chart.
const std::array<const char*, kSeries>& coresSeries();
QStringList legendaClasses();

}  // namespace qhs::noise
