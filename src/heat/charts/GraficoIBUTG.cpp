#include "heat/charts/GraficoIBUTG.h"

#include "heat/CalculoIBUTGDb.h"
#include "platform/DbValue.h"
#include "platform/Formats.h"
#include "platform/RowCursor.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPolygonF>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>

namespace qhs::heat::charts {

namespace {

const QColor kCorEixo(0x40, 0x40, 0x40);
const QColor kCorGrade(0xd8, 0xd8, 0xd8);

double valor(const std::optional<double>& v)
{
    return v ? *v : std::nan("");
}

bool novaComAcao(const QString& norma)
{
    return norma == QLatin1String(kNHO062017) || norma == QLatin1String(kNHO062025);
}

QString texto1(double v)
{
    return fmt::number(v, 1);
}

// The first value of a series (the readings carry the evaluation's figures).
std::optional<double> primeiro(const std::vector<LeituraGrafico>& ls, std::optional<double> LeituraGrafico::*campo)
{
    for (const LeituraGrafico& l : ls)
        if (l.*campo)
            return l.*campo;
    return std::nullopt;
}

void desenharLinhas(QPainter* p, const EixosGrafico& e, const std::vector<double>& x, const std::vector<double>& y,
                    const QColor& cor)
{
    QPolygonF trecho;
    const size_t n = std::min(x.size(), y.size());
    auto fechar = [&] {
        if (trecho.size() == 1)
            p->drawPoint(trecho.front());
        else if (trecho.size() > 1)
            p->drawPolyline(trecho);
        trecho.clear();
    };
    // Many readings per pixel column (a day of one-second readings): each
    // column is drawn as its first, lowest, highest and last value, which
    // looks the same and keeps the drawing in step with the width.
    const bool reduzir = double(n) > 4 * e.area.width();
    // A dense line is drawn with a thin pen without smoothing: the stroker's
    // cost grows with the turns of a line that fills its columns.
    p->save();
    p->setPen(QPen(cor, reduzir ? 1.0 : 1.4));
    if (reduzir)
        p->setRenderHint(QPainter::Antialiasing, false);
    int coluna = INT_MIN;
    QPointF primeiro, menor, maior, ultimo;
    auto emitirColuna = [&] {
        if (coluna == INT_MIN)
            return;
        trecho << primeiro;
        if (menor.y() != primeiro.y() || maior.y() != primeiro.y()) {
            trecho << (menor.x() <= maior.x() ? menor : maior) << (menor.x() <= maior.x() ? maior : menor);
        }
        trecho << ultimo;
        coluna = INT_MIN;
    };
    for (size_t i = 0; i < n; ++i) {
        if (std::isnan(y[i])) {
            emitirColuna();
            fechar();
            continue;
        }
        const QPointF pt = e.mapear(x[i], y[i]);
        if (!reduzir) {
            trecho << pt;
            continue;
        }
        const int c = int(std::floor(pt.x()));
        if (c != coluna) {
            emitirColuna();
            coluna = c;
            primeiro = menor = maior = ultimo = pt;
            continue;
        }
        if (pt.y() < menor.y())
            menor = pt;
        if (pt.y() > maior.y())
            maior = pt;
        ultimo = pt;
    }
    emitirColuna();
    fechar();
    p->restore();
}

// Title lines at the top (small font); returns the height used.
double desenharTitulo(QPainter* p, const QRectF& r, const QStringList& linhas)
{
    if (linhas.isEmpty())
        return 4;
    QFont f = p->font();
    f.setPointSizeF(7);
    p->save();
    p->setFont(f);
    p->setPen(Qt::black);
    const QFontMetricsF fm(f);
    double y = r.top() + 2;
    for (const QString& l : linhas) {
        p->drawText(QRectF(r.left(), y, r.width(), fm.height()), Qt::AlignHCenter | Qt::AlignTop, l);
        y += fm.height();
    }
    p->restore();
    return y - r.top() + 4;
}

// Legend at the right of the plot: the names of the listed series.
template <size_t N>
double larguraLegenda(QPainter* p, const std::array<QString, N>& nomes, const std::array<bool, N>& listada)
{
    const QFontMetricsF fm(p->font());
    double w = 0;
    for (size_t s = 0; s < N; ++s)
        if (listada[s])
            w = std::max(w, fm.horizontalAdvance(nomes[s]));
    return w > 0 ? w + 28 : 0;
}

template <size_t N>
void desenharLegenda(QPainter* p, const QRectF& r, const std::array<QString, N>& nomes,
                     const std::array<bool, N>& listada, const std::array<bool, N>& ativa,
                     const std::array<QColor, N>& cores)
{
    const QFontMetricsF fm(p->font());
    double y = r.top();
    for (size_t s = 0; s < N; ++s) {
        if (!listada[s])
            continue;
        const QColor c = ativa[s] ? cores[s] : QColor(Qt::lightGray);
        p->setPen(QPen(c, 2));
        p->drawLine(QPointF(r.left(), y + fm.height() / 2), QPointF(r.left() + 16, y + fm.height() / 2));
        p->setPen(ativa[s] ? Qt::black : Qt::gray);
        p->drawText(QRectF(r.left() + 20, y, r.width() - 20, fm.height()), Qt::AlignLeft | Qt::AlignVCenter, nomes[s]);
        y += fm.height() + 2;
    }
}

void desenharEixos(QPainter* p, const EixosGrafico& e)
{
    const QFontMetricsF fm(p->font());
    const double faixa = e.yMax - e.yMin;
    const double passo = faixa > 60 ? 10 : faixa > 25 ? 5 : 2;
    for (double v = std::ceil(e.yMin / passo) * passo; v <= e.yMax + 1e-9; v += passo) {
        const double y = e.mapear(e.xMin, v).y();
        p->setPen(QPen(kCorGrade, 0));
        p->drawLine(QPointF(e.area.left(), y), QPointF(e.area.right(), y));
        p->setPen(kCorEixo);
        const QString t = fmt::number(v, 0);
        p->drawText(QRectF(e.area.left() - fm.horizontalAdvance(t) - 6, y - fm.height() / 2, fm.horizontalAdvance(t) + 2,
                           fm.height()),
                    Qt::AlignRight | Qt::AlignVCenter, t);
    }
    p->setPen(QPen(kCorEixo, 1));
    p->drawLine(e.area.bottomLeft(), e.area.bottomRight());
    p->drawLine(e.area.bottomLeft(), e.area.topLeft());
    // Reading order under the axis: first and last Seq.
    const QString a = fmt::number(e.xMin, 0), b = fmt::number(e.xMax, 0);
    p->drawText(QRectF(e.area.left(), e.area.bottom() + 2, 80, fm.height()), Qt::AlignLeft, a);
    p->drawText(QRectF(e.area.right() - 80, e.area.bottom() + 2, 80, fm.height()), Qt::AlignRight, b);
}

template <size_t N>
EixosGrafico eixosX(const QRectF& r, const std::vector<double>& x)
{
    EixosGrafico e;
    e.area = r;
    if (!x.empty()) {
        const auto [mn, mx] = std::minmax_element(x.begin(), x.end());
        e.xMin = *mn;
        e.xMax = *mx > *mn ? *mx : *mn + 1;
    }
    return e;
}

}  // namespace

QPointF EixosGrafico::mapear(double x, double y) const
{
    const double fx = xMax > xMin ? (x - xMin) / (xMax - xMin) : 0.5;
    const double fy = yMax > yMin ? (y - yMin) / (yMax - yMin) : 0.0;
    return {area.left() + fx * area.width(), area.bottom() - fy * area.height()};
}

const std::array<QColor, kSeriesIBUTG>& coresSeriesIBUTG()
{
    static const std::array<QColor, kSeriesIBUTG> c{QColor(Qt::blue),          QColor(0xff, 0xa5, 0x00),
                                                    QColor(Qt::red),           QColor(0x80, 0x00, 0x80),
                                                    QColor(0x80, 0x00, 0x80), QColor(0x00, 0x80, 0x00),
                                                    QColor(0x00, 0xff, 0xff)};
    return c;
}

const std::array<QColor, kSeriesTermometro>& coresSeriesTermometro()
{
    static const std::array<QColor, kSeriesTermometro> c{QColor(Qt::blue), QColor(0x00, 0x80, 0x00),
                                                         QColor(0x00, 0x00, 0x80), QColor(Qt::red)};
    return c;
}

// ---- Reading ---------------------------------------------------------------------------

Result<EntradaGrafico> lerEntradaGrafico(QSqlDatabase& db, qint64 idAvaliacao)
{
    EntradaGrafico e;
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("select norma, descanso, Regime, aclimatizado, Atividade, Limite, L1, L2 "
                                 "from tb_avaliacao where ID = ?"));
        q.addBindValue(idAvaliacao);
        if (!q.exec())
            return Status::error(QStringLiteral("Erro ao ler a avaliação %1: %2").arg(idAvaliacao).arg(q.lastError().text()));
        if (!q.next())
            return Status::error(QStringLiteral("Avaliação %1 não encontrada.").arg(idAvaliacao));
        e.norma = q.value(0).toString().trimmed();
        e.descanso = q.value(1).toString();
        e.regime = q.value(2).toString();
        e.aclimatizado = q.value(3).toString();
        e.atividade = q.value(4).toString();
        e.limite = q.value(5).toString();
        if (!q.value(6).isNull())
            e.l1 = q.value(6).toDouble();
        if (!q.value(7).isNull())
            e.l2 = q.value(7).toDouble();
    }
    // Totals as the calculation gives them, without writing anything.
    Result<ReferenciaCalor> ref = lerReferenciaCalor(db);
    if (!ref)
        return ref.status();
    Result<AvaliacaoCalor> av = lerAvaliacaoCalor(db, idAvaliacao);
    if (!av)
        return av.status();
    QString erro;
    if (const std::optional<ResultadoCalculo> r = calculoIBUTG(*av, *ref, &erro)) {
        e.ributg = r->ributg;
        e.ributgCorr = r->ributgCorr;
        e.rmetab = r->rmetab;
    }
    e.totalJTecnico = totalPerm(av->eventos).somaJTecnico;
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("select DataE from tb_avind where ID_Avaliacao = ? order by HoraE, ID limit 1"));
        q.addBindValue(idAvaliacao);
        if (q.exec() && q.next())
            e.dataPrimeiroEvento = fmt::date(db::toDate(q.value(0)));
    }
    db::RowCursor c(db,
                       QStringLiteral("select ID, IBUTG, IBUTGNA, IBUTGCalc, L1, L2, IBUTGTeto, IBUTGCorr, TempBS, TempBU, TempBG "
                                      "from tb_tempavind where ID_Avaliacao = ? order by ID"),
                       {idAvaliacao});
    auto opt = [&](int i) { return c.isNull(i) ? std::optional<double>() : std::optional<double>(c.number(i)); };
    while (c.next()) {
        LeituraGrafico l;
        l.seq = static_cast<double>(c.int64(0));
        l.ibutg = opt(1);
        l.ibutgNA = opt(2);
        l.ibutgCalc = opt(3);
        l.l1 = opt(4);
        l.l2 = opt(5);
        l.ibutgTeto = opt(6);
        l.ibutgCorr = opt(7);
        l.tbs = c.isNull(8) ? 0 : c.number(8);
        l.tbn = c.isNull(9) ? 0 : c.number(9);
        l.tg = c.isNull(10) ? 0 : c.number(10);
        e.leituras.push_back(l);
    }
    if (!c.error().isEmpty())
        return Status::error(QStringLiteral("Erro ao ler as leituras da avaliação %1: %2").arg(idAvaliacao).arg(c.error()));
    return e;
}

// ---- Series and labels ---------------------------------------------------------------------

std::pair<double, double> eixoValoresIBUTG(const EntradaGrafico& e)
{
    double lo = INFINITY, hi = -INFINITY;
    for (const LeituraGrafico& l : e.leituras)
        if (l.ibutg) {
            lo = std::min(lo, *l.ibutg);
            hi = std::max(hi, *l.ibutg);
        }
    if (lo > hi)
        lo = hi = 0;
    if (e.l1 && *e.l1 > 0 && std::trunc(*e.l1) < lo)
        lo = std::trunc(*e.l1);
    if (e.l2 && *e.l2 > 0 && std::trunc(*e.l2) > hi)
        hi = std::trunc(*e.l2);
    if (novaComAcao(e.norma))
        return {lo - 20, hi + 20};
    return {lo - 10, hi + 15};
}

Graficos montarGraficos(const EntradaGrafico& e)
{
    Graficos g;
    DadosGraficoIBUTG& d = g.ibutg;
    const size_t n = e.leituras.size();
    d.x.reserve(n);
    for (auto& s : d.y)
        s.reserve(n);
    for (const LeituraGrafico& l : e.leituras) {
        d.x.push_back(l.seq);
        d.y[SIbutg].push_back(valor(l.ibutg));
        d.y[SNivelAcao].push_back(valor(l.ibutgNA));
        d.y[SLimite].push_back(valor(l.ibutgCalc));
        d.y[SL1].push_back(valor(l.l1));
        d.y[SL2].push_back(valor(l.l2));
        d.y[STeto].push_back(valor(l.ibutgTeto));
        d.y[SCorrigido].push_back(valor(l.ibutgCorr));
    }
    d.nomes = {QStringLiteral("IBUTG"),      QStringLiteral("Nível de Ação"),   QStringLiteral("Limite de Tolerância"),
               QStringLiteral("L1"),         QStringLiteral("L2"),              QStringLiteral("IBUTG Teto"),
               QStringLiteral("IBUTG Corrigido")};
    d.mostrada = {};
    d.mostrada[SIbutg] = true;

    const QString taxaKcal = QStringLiteral("Metabolismo médio do período amostrado: M = %1 kcal/h").arg(fmt::number(e.rmetab, 0));
    const QString taxaW = QStringLiteral("Metabolismo médio do período amostrado: M = %1 W").arg(fmt::number(e.rmetab, 0));
    const std::optional<double> na = primeiro(e.leituras, &LeituraGrafico::ibutgNA);
    const QString textoNA = na ? texto1(*na) : QString();
    const QString corrigido = QStringLiteral("IBUTG Corrigido: %1").arg(e.ributgCorr ? texto1(*e.ributgCorr) : QString());
    QStringList& r = d.rotulos;
    bool tolerancia = false;  // "IBUTG limite de tolerância" or "IBUTG permissível"

    if (e.norma == QLatin1String(kNR15)) {
        tolerancia = true;
        d.mostrada[SLimite] = true;
        const bool comRegime = !e.regime.trimmed().isEmpty();
        if (comRegime) {
            const std::optional<double> l1 = primeiro(e.leituras, &LeituraGrafico::l1);
            const std::optional<double> l2 = primeiro(e.leituras, &LeituraGrafico::l2);
            if (l1 && *l1 >= 1 && (!l2 || *l1 != *l2)) {
                d.mostrada[SLimite] = false;
                d.mostrada[SL1] = d.mostrada[SL2] = true;
                d.nomes[SL1] = QStringLiteral("Limite de Tolerância-");
                d.nomes[SL2] = QStringLiteral("Limite de Tolerância+");
            }
        }
        r << QStringLiteral("Critério de Julgamento: %1 - %2").arg(e.norma, e.descanso) << taxaKcal
          << QStringLiteral("IBUTG médio - limite de tolerância: %1").arg(e.limite);
        if (comRegime && e.descanso == QLatin1String(kDescansoMesmoLocal))
            r << QStringLiteral("Regime de trabalho: %1").arg(e.regime)
              << QStringLiteral("Tipo de atividade: %1").arg(e.atividade);
    } else if (e.norma == QLatin1String(kNHO06)) {
        d.mostrada[SLimite] = true;
        d.nomes[SLimite] = QStringLiteral("Limite Permissível");
        r << QStringLiteral("Critério de Julgamento: %1").arg(e.norma) << taxaKcal
          << QStringLiteral("IBUTG médio - limite permissível: %1").arg(e.limite);
    } else if (novaComAcao(e.norma)) {
        d.mostrada[STeto] = d.mostrada[SCorrigido] = true;
        const bool aclimatizado = e.aclimatizado == QLatin1String("Sim");
        if (aclimatizado) {
            d.mostrada[SNivelAcao] = d.mostrada[SL1] = d.mostrada[SL2] = true;
            d.nomes[SL1] = QStringLiteral("Incerteza-");
            d.nomes[SL2] = QStringLiteral("Incerteza+");
        }
        r << corrigido << QStringLiteral("IBUTG médio - Limite de Exposição: %1").arg(e.limite);
        if (aclimatizado)
            r << QStringLiteral("Região de Incerteza: %1 a %2")
                     .arg(e.l1 ? texto1(*e.l1) : QString(), e.l2 ? texto1(*e.l2) : QString())
              << QStringLiteral("Nível de Ação: %1").arg(textoNA);
        r << QStringLiteral("Critério de Julgamento: %1").arg(e.norma) << taxaW;
    } else if (e.norma == QLatin1String(kNR152019)) {
        tolerancia = true;
        d.mostrada[SNivelAcao] = d.mostrada[SCorrigido] = true;
        r << corrigido << QStringLiteral("IBUTG médio - Limite de Exposição: %1").arg(e.limite)
          << QStringLiteral("Nível de Ação: %1").arg(textoNA) << QStringLiteral("Critério de Julgamento: %1").arg(e.norma)
          << taxaW;
    } else {
        r << QStringLiteral("Critério de Julgamento: %1").arg(e.norma);
    }
    r << QStringLiteral("Data da avaliação: %1").arg(e.dataPrimeiroEvento)
      << QStringLiteral("Tempo total amostrado: %1").arg(e.totalJTecnico)
      << QStringLiteral("IBUTG médio: %1").arg(texto1(e.ributg));

    d.titulo = r;
    d.titulo << QStringLiteral("_____")
             << (tolerancia ? QStringLiteral("IBUTG limite de tolerância") : QStringLiteral("IBUTG permissível"));
    d.ativa = {};
    d.ativa[SIbutg] = true;
    const auto [lo, hi] = eixoValoresIBUTG(e);
    d.yMin = lo;
    d.yMax = hi;

    DadosGraficoTermometros& t = g.termometros;
    t.x = d.x;
    t.y[TIbutg] = d.y[SIbutg];
    for (auto* s : {&t.y[TSeco], &t.y[TUmido], &t.y[TGlobo]})
        s->reserve(n);
    for (const LeituraGrafico& l : e.leituras) {
        t.y[TSeco].push_back(l.tbs);
        t.y[TUmido].push_back(l.tbn);
        t.y[TGlobo].push_back(l.tg);
    }
    t.nomes = {QStringLiteral("IBUTG"), QStringLiteral("Bulbo seco"), QStringLiteral("Bulbo úmido"), QStringLiteral("Globo")};
    return g;
}

// ---- Drawing ------------------------------------------------------------------------------------

EixosGrafico eixosIBUTG(const QRectF& r, const DadosGraficoIBUTG& d)
{
    EixosGrafico e = eixosX<kSeriesIBUTG>(r, d.x);
    e.yMin = d.yMin;
    e.yMax = d.yMax > d.yMin ? d.yMax : d.yMin + 1;
    return e;
}

EixosGrafico eixosTermometros(const QRectF& r, const DadosGraficoTermometros& d)
{
    EixosGrafico e = eixosX<kSeriesTermometro>(r, d.x);
    double lo = INFINITY, hi = -INFINITY;
    for (int s = 0; s < kSeriesTermometro; ++s) {
        if (!d.ativa[s])
            continue;
        for (double v : d.y[s])
            if (!std::isnan(v)) {
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
    }
    if (lo > hi)
        lo = 0, hi = 50;
    e.yMin = std::floor(lo / 5.0) * 5.0 - 5;
    e.yMax = std::ceil(hi / 5.0) * 5.0 + 5;
    return e;
}

namespace {

template <size_t N>
void desenharGrafico(QPainter* p, const QRectF& r, const QStringList& titulo, const std::vector<double>& x,
                     const std::array<std::vector<double>, N>& y, const std::array<QString, N>& nomes,
                     const std::array<bool, N>& listada, const std::array<bool, N>& ativa,
                     const std::array<QColor, N>& cores, const std::function<EixosGrafico(const QRectF&)>& eixos)
{
    p->save();
    p->setRenderHint(QPainter::Antialiasing, true);
    p->fillRect(r, Qt::white);
    QFont f = p->font();
    f.setPointSizeF(7.5);
    p->setFont(f);
    const QFontMetricsF fm(f);
    const double topo = desenharTitulo(p, r, titulo);
    const double legenda = larguraLegenda(p, nomes, listada);
    const double esquerda = fm.horizontalAdvance(QStringLiteral("1000")) + 10;
    const QRectF area(r.left() + esquerda, r.top() + topo, std::max(1.0, r.width() - esquerda - legenda - 12),
                      std::max(1.0, r.height() - topo - fm.height() - 8));
    const EixosGrafico e = eixos(area);
    desenharEixos(p, e);
    desenharLegenda(p, QRectF(area.right() + 8, area.top(), legenda, area.height()), nomes, listada, ativa, cores);
    if (x.empty()) {
        p->setPen(Qt::gray);
        p->drawText(area, Qt::AlignCenter, QStringLiteral("Sem leituras"));
    }
    p->setClipRect(area.adjusted(-1, -1, 1, 1));
    for (size_t s = 0; s < N; ++s)
        if (ativa[s] && listada[s])
            desenharLinhas(p, e, x, y[s], cores[s]);
    p->restore();
}

}  // namespace

void desenharGraficoIBUTG(QPainter* p, const QRectF& r, const DadosGraficoIBUTG& d)
{
    desenharGrafico<kSeriesIBUTG>(p, r, d.titulo, d.x, d.y, d.nomes, d.mostrada, d.ativa, coresSeriesIBUTG(),
                                  [&](const QRectF& a) { return eixosIBUTG(a, d); });
}

void desenharGraficoTermometros(QPainter* p, const QRectF& r, const DadosGraficoTermometros& d)
{
    const std::array<bool, kSeriesTermometro> todas{true, true, true, true};
    desenharGrafico<kSeriesTermometro>(p, r, QStringList{d.titulo}, d.x, d.y, d.nomes, todas, d.ativa,
                                       coresSeriesTermometro(), [&](const QRectF& a) { return eixosTermometros(a, d); });
}

}  // namespace qhs::heat::charts
