// The chart functions draw into any painter: empty data must not break them,
// and values land where the axes say.

#include "noise/charts/DosCharts.h"

#include <QImage>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>

using namespace qhs::noise;
using namespace qhs::noise::charts;

namespace {

QImage tela(int w = 600, int h = 400)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    return img;
}

bool perto(QRgb a, const QColor& b, int tol = 40)
{
    return std::abs(qRed(a) - b.red()) <= tol && std::abs(qGreen(a) - b.green()) <= tol &&
           std::abs(qBlue(a) - b.blue()) <= tol;
}

// Whether a pixel of colour c lies within r pixels of p.
bool corPerto(const QImage& img, QPointF p, const QColor& c, int r = 2)
{
    for (int dx = -r; dx <= r; ++dx)
        for (int dy = -r; dy <= r; ++dy) {
            const QPoint q(int(p.x()) + dx, int(p.y()) + dy);
            if (img.rect().contains(q) && perto(img.pixel(q), c))
                return true;
        }
    return false;
}

}  // namespace

TEST(Graficos, DadosVaziosNaoQuebram)
{
    QImage img = tela();
    QPainter p(&img);
    const QRectF r(0, 0, 600, 400);
    desenharGraficoCanal(&p, r, DadosGraficoCanal{});
    desenharGraficoBandas(&p, r, DadosGraficoBandas{});
    desenharGraficoEstatistica(&p, r, DadosGraficoEstatistica{});
    // Degenerate rectangles too.
    desenharGraficoCanal(&p, QRectF(0, 0, 0, 0), DadosGraficoCanal{});
    desenharGraficoBandas(&p, QRectF(0, 0, 3, 3), DadosGraficoBandas{});
    desenharGraficoEstatistica(&p, QRectF(0, 0, 1, 1), DadosGraficoEstatistica{});
    p.end();
    EXPECT_EQ(img.pixel(300, 200), QColor(Qt::white).rgba());
}

TEST(Graficos, LinhaDoCanalPassaPelosValoresEInterrompeNoCorte)
{
    DadosGraficoCanal d;
    const int n = 50;
    for (int i = 0; i < n; ++i) {
        d.x.push_back(100 + i);
        d.segundo.push_back(8 * 3600 + i * 60);
        for (int s = 0; s < kSeriesCanal; ++s)
            d.y[s].push_back(s == SLeq ? (i >= 20 && i < 30 ? 0.0 : 90.0) : NAN);
    }
    const QRectF r(0, 0, 600, 400);
    QImage img = tela();
    QPainter p(&img);
    desenharGraficoCanal(&p, r, d);
    p.end();
    // The plot area is inside r; the axes cover whole 10 dB steps around 90.
    const Eixos e = eixosCanal(QRectF(60, 30, 520, 300), d);
    EXPECT_LE(e.yMin, 90.0);
    EXPECT_GE(e.yMax, 90.0);
    EXPECT_EQ(std::fmod(e.yMin, 10.0), 0.0);
    EXPECT_DOUBLE_EQ(e.xMin, 100);
    EXPECT_DOUBLE_EQ(e.xMax, 149);
    EXPECT_EQ(e.mapear(100, e.yMin), QPointF(60, 330));

    // Find the line by colour along the row of 90 dB.
    const QColor cor = coresSeriesCanal()[SLeq];
    int y90 = -1;
    for (int y = 0; y < 400 && y90 < 0; ++y)
        if (perto(img.pixel(200, y), cor))
            y90 = y;
    ASSERT_GE(y90, 0) << "LEQ line not drawn";
    // A constant level is a horizontal line: same height further right...
    EXPECT_TRUE(corPerto(img, QPointF(130, y90), cor));
    // ...and nothing in the middle of the cut (readings 20 to 29 at 0).
    int xCorte = -1;
    for (int x = 0; x < 600; ++x)
        if (perto(img.pixel(x, y90), cor))
            xCorte = x;  // last coloured x on the line
    bool lacuna = false;
    for (int x = 100; x < xCorte; ++x)
        if (!perto(img.pixel(x, y90), cor, 60) && !corPerto(img, QPointF(x, y90), cor, 1))
            lacuna = true;
    EXPECT_TRUE(lacuna) << "no gap at the cut";

    // A hidden series is not drawn.
    d.visivel[SLeq] = false;
    QImage img2 = tela();
    QPainter p2(&img2);
    desenharGraficoCanal(&p2, r, d);
    p2.end();
    EXPECT_FALSE(corPerto(img2, QPointF(200, y90), cor, 3));
}

TEST(Graficos, MuitasLeiturasDesenhamPorColuna)
{
    DadosGraficoCanal d;
    const int n = 100000;
    d.x.resize(n);
    d.segundo.resize(n);
    for (int s = 0; s < kSeriesCanal; ++s)
        d.y[s].resize(n);
    for (int i = 0; i < n; ++i) {
        d.x[size_t(i)] = i + 1;
        d.segundo[size_t(i)] = i % 86400;
        for (int s = 0; s < kSeriesCanal; ++s)
            d.y[s][size_t(i)] = 70 + 20 * (i % 2) + s;  // alternating 70/90 (+s)
    }
    QImage img = tela(800, 300);
    QPainter p(&img);
    desenharGraficoCanal(&p, QRectF(0, 0, 800, 300), d);
    p.end();
    // Every column spans both extremes: the PICO colour appears near the top
    // and near the bottom of its range in the middle of the chart.
    const Eixos e = eixosCanal(QRectF(0, 0, 800, 300), d);
    (void)e;
    const QColor cor = coresSeriesCanal()[SPico];
    int topo = 300, base = -1;
    for (int y = 0; y < 300; ++y)
        if (perto(img.pixel(400, y), cor)) {
            topo = std::min(topo, y);
            base = std::max(base, y);
        }
    EXPECT_GT(base - topo, 40) << "the column does not span the values";
}

TEST(Graficos, BarrasDeBandasNaAlturaDoValor)
{
    DadosGraficoBandas d;
    d.pontos = {{QStringLiteral("125Hz"), 50.0}, {QStringLiteral("250Hz"), NAN}, {QStringLiteral("500Hz"), 100.0}};
    const QRectF area(50, 20, 300, 200);
    const Eixos e = eixosBandas(area, d);
    EXPECT_DOUBLE_EQ(e.yMax, 100);
    const QRectF b0 = barraBanda(e, 0, 3, 50.0);
    EXPECT_NEAR(b0.top(), area.top() + 100, 0.01);
    EXPECT_NEAR(b0.bottom(), area.bottom(), 0.01);
    EXPECT_NEAR(b0.center().x(), area.left() + 50, 0.01);  // first of three slots
    EXPECT_NEAR(barraBanda(e, 2, 3, 100.0).top(), area.top(), 0.01);

    QImage img = tela();
    QPainter p(&img);
    desenharGraficoBandas(&p, QRectF(0, 0, 600, 400), d);
    p.end();
    // Some bar pixel in the band colour somewhere low in the chart.
    bool achou = false;
    for (int x = 0; x < 600 && !achou; ++x)
        achou = perto(img.pixel(x, 300), d.cor, 10);
    EXPECT_TRUE(achou);
}

TEST(Graficos, EstatisticaEmEscalaFixaDe110)
{
    DadosGraficoEstatistica d;
    d.series[0].percentual[1] = 55.0;  // LEQ1, class 2
    const QRectF area(40, 10, 480, 220);
    const Eixos e = eixosEstatistica(area);
    const QRectF b = barraEstatistica(e, d, 0, 2);
    EXPECT_NEAR(b.height(), 110.0, 0.01);  // 55 of 110 over 220 pixels
    EXPECT_LT(b.left(), e.mapear(2, 0).x());
    // A hidden series has no bar and the others share the class.
    d.visivel[0] = false;
    EXPECT_TRUE(barraEstatistica(e, d, 0, 2).isNull());
    const QRectF b1 = barraEstatistica(e, d, 1, 2);
    EXPECT_NEAR(b1.width(), (area.width() / 12.0) * 0.8 / 5, 0.01);
    // Values are drawn in the series colour.
    d.visivel[0] = true;
    QImage img = tela(520, 280);
    QPainter p(&img);
    desenharGraficoEstatistica(&p, QRectF(0, 0, 520, 280), d);
    p.end();
    bool achou = false;
    for (int x = 0; x < 520 && !achou; ++x)
        for (int y = 100; y < 250 && !achou; ++y)
            achou = perto(img.pixel(x, y), QColor(QString::fromLatin1(coresSeries()[0])), 8);
    EXPECT_TRUE(achou);
}
