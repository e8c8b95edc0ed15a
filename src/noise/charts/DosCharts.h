#pragma once
// The dosimetry charts, each drawn by one function onto any QPainter (a
// widget, a QImage, a report page): the per-channel line chart of the
// readings, the band chart (Leq and A-weighted) and the statistics chart.
// They take plain data and a rectangle; nothing here reads the database.

#include "noise/Bandas.h"
#include "noise/Estatistica.h"
#include "noise/EvaluationQueries.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <array>
#include <vector>

class QPainter;

namespace qhs::noise::charts {

// --- Line chart of one channel ------------------------------------------------

// Series in button order: "LAVG", "LEQ", "MAX", "PICO".
enum SerieCanal { SLavg = 0, SLeq, SMax, SPico, kSeriesCanal };
const std::array<const char*, kSeriesCanal>& nomesSeriesCanal();
const std::array<QColor, kSeriesCanal>& coresSeriesCanal();

struct DadosGraficoCanal {
    QString titulo;                 // "Dosímetro 1"
    std::vector<double> x;          // SEQ of each reading
    std::vector<int> segundo;       // second of the day of Hora (-1: none), for the labels
    // Values per series; 0 (a reading inside a cut) or NaN leave a gap.
    std::array<std::vector<double>, kSeriesCanal> y;
    std::array<bool, kSeriesCanal> visivel{true, true, true, true};
};

// Axes of a chart: the plot area inside the rectangle and the value ranges.
struct Eixos {
    QRectF area;
    double xMin = 0, xMax = 1;
    double yMin = 0, yMax = 1;
    QPointF mapear(double x, double y) const;
};
// The axes the line chart uses: x over the readings' SEQ, y over the shown
// values (whole 10 dB steps, at least 40 to 120 dB when there is no value).
// The chart data of channel canal (0..2) from the readings: x = SEQ (the
// reading's ID), values as the chart columns hold them (0 inside a cut).
DadosGraficoCanal dadosCanal(const LeiturasDos& l, int canal, const QString& titulo);

Eixos eixosCanal(const QRectF& r, const DadosGraficoCanal& d);
void desenharGraficoCanal(QPainter* p, const QRectF& r, const DadosGraficoCanal& d);

// --- Band chart -----------------------------------------------------------------

struct DadosGraficoBandas {
    QString titulo;                 // "Freq. LEQ", "Freq. LEQ dB(A)"
    std::vector<PontoBanda> pontos; // label and level (NaN: empty)
    QColor cor = QColor(0x1f, 0x77, 0xb4);
};
// Bars over equal slots: bar i spans slot i; y from 0 to the next 10 dB
// above the highest value (at least 100).
Eixos eixosBandas(const QRectF& r, const DadosGraficoBandas& d);
QRectF barraBanda(const Eixos& e, int i, int n, double valor);
void desenharGraficoBandas(QPainter* p, const QRectF& r, const DadosGraficoBandas& d);

// --- Statistics chart ---------------------------------------------------------------

struct DadosGraficoEstatistica {
    Estatisticas series = seriesVazias();
    std::array<bool, kSeries> visivel{true, true, true, true, true, true};
};
// x over the classes 1 to 12, y fixed from 0 to 110 %.
Eixos eixosEstatistica(const QRectF& r);
// The bar of series s in class k (1..12) among the visible series.
QRectF barraEstatistica(const Eixos& e, const DadosGraficoEstatistica& d, int s, int k);
void desenharGraficoEstatistica(QPainter* p, const QRectF& r, const DadosGraficoEstatistica& d);

}  // namespace qhs::noise::charts
