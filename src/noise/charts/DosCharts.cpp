/*
 * Paints three kinds of chart with a QPainter into a given rectangle: a channel's four series over
 * its readings, one bar per frequency band, and grouped bars per class for the statistics. Every
 * painter follows the same steps: it saves the painter, fills the rectangle white, uses an 8 pt
 * font, draws the title, reserves margins with areaGrafico, sets the value ranges in an Eixos,
 * draws the grid with desenharEixoY, then draws the data and restores the painter. Eixos::mapear
 * is the single conversion from data values to pixels that all of these steps share.
 */
#include "noise/charts/DosCharts.h"

#include "platform/Formats.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTime>
#include <algorithm>
#include <cmath>

namespace qhs::noise::charts {

namespace {

const QColor kCorEixo(0x40, 0x40, 0x40);
const QColor kCorGrade(0xd8, 0xd8, 0xd8);

// Zero counts as missing as well as NaN. dadosCanal writes 0 for inactive readings, so those
// readings break the line and are left out of the y range.
bool lacuna(double v)
{
    return std::isnan(v) || v == 0.0;
}

// Plot area: room on the left for the value labels and below for the x labels.
QRectF areaGrafico(QPainter* p, const QRectF& r, double espacoBaixo, bool comTitulo)
{
    const QFontMetricsF fm(p->font());
    // The left margin fits a four-digit label plus 10 px. The top margin is the font height plus 8
    // when there is a title: with a 12 px font it is 20 px.
    const double esquerda = fm.horizontalAdvance(QStringLiteral("1000")) + 10;
    const double topo = comTitulo ? fm.height() + 8 : 8;
    // Width and height are kept at 1 px or more, so a tiny rectangle still gives a valid plot
    // area.
    return QRectF(r.left() + esquerda, r.top() + topo, std::max(1.0, r.width() - esquerda - 12),
                  std::max(1.0, r.height() - topo - espacoBaixo));
}

void desenharTitulo(QPainter* p, const QRectF& r, const QString& titulo)
{
    if (titulo.isEmpty())
        return;
    QFont f = p->font();
    f.setBold(true);
    p->save();
    p->setFont(f);
    p->setPen(Qt::black);
    p->drawText(QRectF(r.left(), r.top() + 2, r.width(), QFontMetricsF(f).height() + 4), Qt::AlignHCenter | Qt::AlignTop,
                titulo);
    p->restore();
}

// Horizontal grid lines and value labels every `passo` units.
void desenharEixoY(QPainter* p, const Eixos& e, double passo, const QString& sufixo = {})
{
    const QFontMetricsF fm(p->font());
    // The 1e-9 allowance makes sure the line at yMax is still drawn after the steps add up
    // floating-point error: 40 to 120 in steps of 10 gives 9 lines.
    for (double v = e.yMin; v <= e.yMax + 1e-9; v += passo) {
        const double y = e.mapear(e.xMin, v).y();
        p->setPen(QPen(kCorGrade, 0));
        p->drawLine(QPointF(e.area.left(), y), QPointF(e.area.right(), y));
        p->setPen(kCorEixo);
        const QString t = fmt::number(v, 0) + sufixo;
        p->drawText(QRectF(e.area.left() - fm.horizontalAdvance(t) - 6, y - fm.height() / 2, fm.horizontalAdvance(t) + 2,
                           fm.height()),
                    Qt::AlignRight | Qt::AlignVCenter, t);
    }
    // The two axes are drawn after the grid so they sit on top of it.
    p->setPen(QPen(kCorEixo, 1));
    p->drawLine(e.area.bottomLeft(), e.area.bottomRight());
    p->drawLine(e.area.bottomLeft(), e.area.topLeft());
}

void textoVazio(QPainter* p, const QRectF& area)
{
    p->setPen(Qt::gray);
    p->drawText(area, Qt::AlignCenter, QStringLiteral("Sem dados"));
}

QString hora(int segundo)
{
    // Negative seconds, such as the -1 for an unreadable time, give an empty label.
    if (segundo < 0)
        return {};
    // QTime::addSecs wraps past midnight; 3725 gives "01:02:05".
    return QTime(0, 0).addSecs(segundo).toString(QStringLiteral("HH:mm:ss"));
}

}  // namespace

QPointF Eixos::mapear(double x, double y) const
{
    // With an empty range, x falls in the middle of the area and y on the bottom edge. With x from
    // 0 to 10, the value 5 gives fx 0.5.
    const double fx = xMax > xMin ? (x - xMin) / (xMax - xMin) : 0.5;
    const double fy = yMax > yMin ? (y - yMin) / (yMax - yMin) : 0.0;
    return {area.left() + fx * area.width(), area.bottom() - fy * area.height()};
}

// --- Line chart -----------------------------------------------------------------

const std::array<const char*, kSeriesCanal>& nomesSeriesCanal()
{
    // This order is the series index s that dadosCanal and the colours also use.
    static const std::array<const char*, kSeriesCanal> n{"LAVG", "LEQ", "MAX", "PICO"};
    return n;
}

const std::array<QColor, kSeriesCanal>& coresSeriesCanal()
{
    static const std::array<QColor, kSeriesCanal> c{QColor(0xd6, 0x27, 0x28), QColor(0x1f, 0x77, 0xb4),
                                                    QColor(0x2c, 0xa0, 0x2c), QColor(0xff, 0x7f, 0x0e)};
    return c;
}

DadosGraficoCanal dadosCanal(const LeiturasDos& l, int canal, const QString& titulo)
{
    DadosGraficoCanal d;
    d.titulo = titulo;
    const int n = l.size();
    d.x.resize(size_t(n));
    d.segundo = l.segundo;
    static const int grandeza[kSeriesCanal] = {LeiturasDos::Lavg, LeiturasDos::Leq, LeiturasDos::Max, LeiturasDos::Pico};
    for (int s = 0; s < kSeriesCanal; ++s)
        d.y[s].resize(size_t(n));
    // The channel index is clamped to 0..2. x holds the reading's ID, not its time; the copied
    // seconds only supply the labels.
    const auto& c = l.canal[size_t(std::clamp(canal, 0, 2))];
    for (int i = 0; i < n; ++i) {
        d.x[size_t(i)] = double(l.id[size_t(i)]);
        for (int s = 0; s < kSeriesCanal; ++s)
            d.y[s][size_t(i)] = l.ativa[size_t(i)] ? c[size_t(grandeza[s])][size_t(i)] : 0.0;
    }
    return d;
}

Eixos eixosCanal(const QRectF& r, const DadosGraficoCanal& d)
{
    Eixos e;
    e.area = r;
    const int n = int(d.x.size());
    if (n > 0) {
        e.xMin = d.x.front();
        e.xMax = d.x.back();
        // The whole vector is scanned, so IDs that are out of order still give the true span. A
        // single reading gets a span of 1.
        for (double v : d.x) {
            e.xMin = std::min(e.xMin, v);
            e.xMax = std::max(e.xMax, v);
        }
        if (e.xMax <= e.xMin)
            e.xMax = e.xMin + 1;
    }
    double lo = INFINITY, hi = -INFINITY;
    for (int s = 0; s < kSeriesCanal; ++s) {
        if (!d.visivel[s])
            continue;
        for (double v : d.y[s]) {
            if (lacuna(v))
                continue;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    // When no visible series has a usable value, the range defaults to 40–120.
    if (lo > hi) {
        e.yMin = 40;
        e.yMax = 120;
    } else {
        // The range is widened to whole tens and made at least 20 wide: 65..68 becomes 60..70 and
        // then 60..80.
        e.yMin = std::floor(lo / 10.0) * 10.0;
        e.yMax = std::ceil(hi / 10.0) * 10.0;
        if (e.yMax - e.yMin < 20)
            e.yMax = e.yMin + 20;
    }
    return e;
}

void desenharGraficoCanal(QPainter* p, const QRectF& r, const DadosGraficoCanal& d)
{
    p->save();
    p->setRenderHint(QPainter::Antialiasing, true);
    p->fillRect(r, Qt::white);
    QFont f = p->font();
    f.setPointSizeF(8);
    p->setFont(f);
    const QFontMetricsF fm(f);
    desenharTitulo(p, r, d.titulo);
    const QRectF area = areaGrafico(p, r, fm.height() * 2 + 10, !d.titulo.isEmpty());
    const Eixos e = eixosCanal(area, d);
    // Grid lines fall every 20 units when the range is wider than 60, otherwise every 10.
    desenharEixoY(p, e, (e.yMax - e.yMin) > 60 ? 20 : 10);
    const int n = int(d.x.size());

    // Time labels under a few readings.
    p->setPen(kCorEixo);
    if (n > 0) {
        // There is about one time label per 90 px, and never more than the number of readings. For
        // 1000 readings and 5 marks, k runs from 0 to 5 and picks indices 0, 200, 400, 599, 799
        // and 999.
        const int marcas = std::max(1, std::min(n, int(area.width() / 90)));
        for (int k = 0; k <= marcas; ++k) {
            const int i = std::min(n - 1, int(std::llround(double(k) * (n - 1) / marcas)));
            const QPointF pt = e.mapear(d.x[i], e.yMin);
            p->drawLine(pt, pt + QPointF(0, 4));
            const QString t = i < int(d.segundo.size()) ? hora(d.segundo[i]) : QString();
            const double w = fm.horizontalAdvance(t);
            // The label is centred under its tick but shifted so that it stays inside r.
            p->drawText(QRectF(std::clamp(pt.x() - w / 2, r.left(), r.right() - w), pt.y() + 5, w + 2, fm.height()),
                        Qt::AlignLeft, t);
            if (marcas == n - 1 && k == n - 1)
                break;
        }
    }

    // The clip keeps values outside the y range from being drawn beyond the area, with 1 px to
    // spare so edge lines stay visible.
    p->setClipRect(area.adjusted(-1, -1, 1, 1));
    for (int s = 0; s < kSeriesCanal; ++s) {
        const auto& ys = d.y[s];
        if (!d.visivel[s] || ys.empty())
            continue;
        p->setPen(QPen(coresSeriesCanal()[s], 1.2));
        const int m = std::min(n, int(ys.size()));
        QPolygonF trecho;
        // fechar draws the segment collected so far: a lone point as a dot, more points as a
        // polyline.
        auto fechar = [&] {
            if (trecho.size() == 1)
                p->drawPoint(trecho.front());
            else if (trecho.size() > 1)
                p->drawPolyline(trecho);
            trecho.clear();
        };
        // With at most two readings per pixel column, every non-gap reading is plotted; otherwise
        // each column is reduced to its lowest and highest value.
        if (m <= 2 * area.width()) {
            for (int i = 0; i < m; ++i) {
                if (lacuna(ys[i])) {
                    fechar();
                    continue;
                }
                trecho << e.mapear(d.x[i], ys[i]);
            }
        } else {
            // Many readings per pixel column: the column's lowest and highest value.
            int coluna = -1;
            double lo = 0, hi = 0;
            bool temValor = false;
            auto despejar = [&] {
                if (coluna < 0)
                    return;
                if (!temValor) {
                    fechar();
                    return;
                }
                const double x = area.left() + coluna + 0.5;
                // Each column adds a vertical stroke from high to low, in the same segment as its
                // neighbours, so the columns join into one line.
                trecho << QPointF(x, e.mapear(e.xMin, hi).y()) << QPointF(x, e.mapear(e.xMin, lo).y());
            };
            for (int i = 0; i < m; ++i) {
                // The pixel column comes from the reading's x mapped into the area.
                const int c = int(e.mapear(d.x[i], e.yMin).x() - area.left());
                if (c != coluna) {
                    despejar();
                    coluna = c;
                    temValor = false;
                }
                // A gap first flushes the values already collected in this column, then ends the
                // segment, so nothing is drawn across the gap.
                if (lacuna(ys[i])) {
                    if (temValor) {
                        despejar();
                        temValor = false;
                    }
                    fechar();
                    continue;
                }
                if (!temValor) {
                    lo = hi = ys[i];
                    temValor = true;
                } else {
                    lo = std::min(lo, ys[i]);
                    hi = std::max(hi, ys[i]);
                }
            }
            despejar();
        }
        fechar();
    }
    p->setClipping(false);
    // The "Sem dados" note appears only when there are no readings at all, not when every value is
    // a gap.
    if (n == 0)
        textoVazio(p, area);

    // Legend of the shown series, under the time labels.
    double x = area.left();
    // The legend sits at the bottom edge and lists only the visible series: a 14 px swatch, then
    // the name, then the next entry.
    const double y = r.bottom() - fm.height() - 2;
    for (int s = 0; s < kSeriesCanal; ++s) {
        if (!d.visivel[s])
            continue;
        p->fillRect(QRectF(x, y + fm.height() / 2 - 3, 14, 6), coresSeriesCanal()[s]);
        p->setPen(Qt::black);
        const QString t = QString::fromLatin1(nomesSeriesCanal()[s]);
        p->drawText(QPointF(x + 18, y + fm.ascent()), t);
        x += 26 + fm.horizontalAdvance(t);
    }
    p->restore();
}

// --- Band chart ------------------------------------------------------------------

Eixos eixosBandas(const QRectF& r, const DadosGraficoBandas& d)
{
    Eixos e;
    e.area = r;
    e.xMin = 0;
    // Each band gets one slot from 0 to the number of bands. The top is at least 100, rounded up
    // to a ten: a highest value of 104.3 gives 110.
    e.xMax = std::max<double>(1, double(d.pontos.size()));
    double hi = 0;
    for (const PontoBanda& pb : d.pontos)
        if (!std::isnan(pb.valor))
            hi = std::max(hi, pb.valor);
    e.yMin = 0;
    e.yMax = std::max(100.0, std::ceil(hi / 10.0) * 10.0);
    return e;
}

QRectF barraBanda(const Eixos& e, int i, int n, double valor)
{
    (void)n;
    // The bar is centred at i+0.5 and takes 70% of its slot. With a 300 px area and 10 bands, the
    // slot is 30 px and the bar 21 px. Negative values are drawn from height 0.
    const double largura = e.area.width() / std::max(1.0, e.xMax - e.xMin);
    const QPointF topo = e.mapear(i + 0.5, std::max(0.0, valor));
    return QRectF(QPointF(topo.x() - largura * 0.35, topo.y()), QPointF(topo.x() + largura * 0.35, e.area.bottom()));
}

void desenharGraficoBandas(QPainter* p, const QRectF& r, const DadosGraficoBandas& d)
{
    p->save();
    p->setRenderHint(QPainter::Antialiasing, false);
    p->fillRect(r, Qt::white);
    QFont f = p->font();
    f.setPointSizeF(8);
    p->setFont(f);
    const QFontMetricsF fm(f);
    desenharTitulo(p, r, d.titulo);
    // Room for the 45-degree labels: about 0.75 of the width of "8000Hz", which is close to the
    // drop of a text at that angle, plus one line.
    const double espacoRotulo = fm.horizontalAdvance(QStringLiteral("8000Hz")) * 0.75 + fm.height();
    const QRectF area = areaGrafico(p, r, espacoRotulo + 6, !d.titulo.isEmpty());
    const Eixos e = eixosBandas(area, d);
    desenharEixoY(p, e, e.yMax > 100 ? 20 : 10);
    const int n = int(d.pontos.size());
    for (int i = 0; i < n; ++i) {
        const PontoBanda& pb = d.pontos[size_t(i)];
        const QRectF barra = barraBanda(e, i, n, std::isnan(pb.valor) ? 0 : pb.valor);
        // Only positive values are filled and labelled. The value is written when the bar is at
        // least 80% as wide as the text, or when there are no more than 12 bands.
        if (!std::isnan(pb.valor) && pb.valor > 0) {
            p->fillRect(barra, d.cor);
            p->setPen(Qt::black);
            const QString v = fmt::number(pb.valor, 1);
            if (barra.width() >= fm.horizontalAdvance(v) * 0.8 || n <= 12)
                p->drawText(QRectF(barra.center().x() - 30, barra.top() - fm.height() - 1, 60, fm.height()),
                            Qt::AlignHCenter | Qt::AlignBottom, v);
        }
        // Label at 45 degrees under the bar.
        p->save();
        p->setPen(kCorEixo);
        p->translate(barra.center().x(), area.bottom() + 4);
        p->rotate(-45);
        const double w = fm.horizontalAdvance(pb.rotulo);
        // After the rotation the text is drawn right-aligned, ending at the bar's centre, so it
        // hangs down and to the left.
        p->drawText(QRectF(-w, 0, w + 2, fm.height()), Qt::AlignRight, pb.rotulo);
        p->restore();
    }
    if (n == 0)
        textoVazio(p, area);
    p->restore();
}

// --- Statistics chart ---------------------------------------------------------------

Eixos eixosEstatistica(const QRectF& r)
{
    Eixos e;
    e.area = r;
    // Classes are centred on the whole numbers 1..kClasses, half a slot from each edge. The y
    // range is fixed at 0–110.
    e.xMin = 0.5;
    e.xMax = kClasses + 0.5;
    e.yMin = 0;
    e.yMax = 110;
    return e;
}

QRectF barraEstatistica(const Eixos& e, const DadosGraficoEstatistica& d, int s, int k)
{
    // posicao is the series' place among the visible series only. If the series is hidden or none
    // is visible, the result is an empty rectangle, which the caller skips.
    int visiveis = 0, posicao = 0;
    for (int i = 0; i < kSeries; ++i) {
        if (!d.visivel[i])
            continue;
        if (i == s)
            posicao = visiveis;
        ++visiveis;
    }
    if (visiveis == 0 || !d.visivel[s])
        return {};
    const double slot = e.area.width() / (e.xMax - e.xMin);
    const double grupo = slot * 0.8;
    // Each class's group takes 80% of its slot, shared equally among the visible series: with a 40
    // px slot and 3 series, each bar is about 10.7 px wide.
    const double largura = grupo / visiveis;
    const double x0 = e.mapear(k, 0).x() - grupo / 2 + posicao * largura;
    // percentual is indexed from 0 while classes start at 1. The value is clamped to 0..110 so the
    // bar stays inside the area.
    const double valor = std::clamp(d.series[s].percentual[k - 1], 0.0, e.yMax);
    return QRectF(QPointF(x0, e.mapear(k, valor).y()), QPointF(x0 + largura, e.area.bottom()));
}

void desenharGraficoEstatistica(QPainter* p, const QRectF& r, const DadosGraficoEstatistica& d)
{
    p->save();
    p->fillRect(r, Qt::white);
    QFont f = p->font();
    f.setPointSizeF(8);
    p->setFont(f);
    const QFontMetricsF fm(f);
    const QRectF area = areaGrafico(p, r, fm.height() * 2.5 + 6, false);
    const Eixos e = eixosEstatistica(area);
    desenharEixoY(p, e, 10);
    for (int k = 1; k <= kClasses; ++k) {
        for (int s = 0; s < kSeries; ++s) {
            const QRectF b = barraEstatistica(e, d, s, k);
            if (b.isNull() || b.height() <= 0)
                continue;
            // The series colour is read from its text by QColor.
            p->fillRect(b, QColor(QString::fromLatin1(coresSeries()[size_t(s)])));
        }
        // Class number at 45 degrees.
        p->save();
        p->setPen(kCorEixo);
        const QPointF pt = e.mapear(k, 0);
        p->translate(pt.x(), area.bottom() + 4);
        p->rotate(-45);
        const QString t = QString::number(k);
        const double w = fm.horizontalAdvance(t);
        p->drawText(QRectF(-w, 0, w + 2, fm.height()), Qt::AlignRight, t);
        p->restore();
    }
    p->restore();
}

}  // namespace qhs::noise::charts
