/*
 * Builds the charts tab widget: three channel pages, two band pages and a statistics page. Each
 * page is a ChartView whose painter reads a member of this class at paint time, so the setters
 * only replace that data and call update. The series buttons flip visibility flags in the same
 * data. Statistics are computed elsewhere: the user's move to that tab emits estatisticaPedida,
 * while prepararAbas sets m_programatico so its own tab changes emit nothing.
 */
#include "noise/screens/RelDosimetriaGraficos.h"

#include "noise/screens/RelDosimetriaComum.h"
#include "noise/screens/RelDosimetriaModels.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace qhs::noise {

namespace {

// Position of the statistics tab: three channels and two band charts come before it.
constexpr int kPaginaEstatistica = 5;
// Tab captions by position. The two lists differ only in the padding of the second band caption.
const char* const kCaptionsClassico[] = {"   Dosímetro 1    ", "   Dosímetro 2    ", "   Dosímetro 3    ",
                                         "   Freq. LEQ      ", "   Freq. LEQ db(A)   ", "   Estatística    "};
const char* const kCaptionsMini[] = {"   Dosímetro 1    ", "   Dosímetro 2    ", "   Dosímetro 3    ",
                                     "   Freq. LEQ      ", "   Freq. LEQ db(A)", "   Estatística    "};

}  // namespace

GraficosDosimetria::GraficosDosimetria(QWidget* parent) : QTabWidget(parent)
{
    for (int c = 0; c < 3; ++c)
        addTab(criarPaginaCanal(c), QString::fromUtf8(kCaptionsClassico[c]));
    m_bandas[0].titulo = QStringLiteral("Freq. LEQ");
    m_bandas[1].titulo = QStringLiteral("Freq. LEQ dB(A)");
    // The second band chart gets its own colour; the first keeps its default.
    m_bandas[1].cor = QColor(0xd6, 0x27, 0x28);
    for (int a = 0; a < 2; ++a) {
        m_chartBandas[size_t(a)] = new ChartView(this);
        // The painter captures the index a and reads m_bandas when painting, so setBandas only
        // needs update.
        m_chartBandas[size_t(a)]->setPainter(
            [this, a](QPainter* p, const QRectF& r) { charts::desenharGraficoBandas(p, r, m_bandas[size_t(a)]); });
        addTab(m_chartBandas[size_t(a)], QString::fromUtf8(kCaptionsClassico[3 + a]));
    }
    addTab(criarPaginaEstatistica(), QString::fromUtf8(kCaptionsClassico[kPaginaEstatistica]));
    pintarAbas(this);
    connect(this, &QTabWidget::currentChanged, this, [this](int i) {
        // m_programatico silences the signal during prepararAbas, where hiding tabs or resetting
        // to the first tab can change the current tab.
        if (i == kPaginaEstatistica && !m_programatico)
            Q_EMIT estatisticaPedida();
    });
}

QWidget* GraficosDosimetria::criarPaginaCanal(int c)
{
    // There are four series per channel, and each button starts checked to match.
    static const char* const nomesBotoes[] = {"LAVG", "LEQ", "Lmáx", "Lpico"};
    auto* w = new QWidget(this);
    auto* l = new QVBoxLayout(w);
    m_chartCanal[size_t(c)] = new ChartView(w);
    m_chartCanal[size_t(c)]->setPainter(
        [this, c](QPainter* p, const QRectF& r) { charts::desenharGraficoCanal(p, r, m_canais[size_t(c)]); });
    l->addWidget(m_chartCanal[size_t(c)], 1);
    auto* bl = new QHBoxLayout;
    for (int s = 0; s < 4; ++s) {
        auto* b = botao(QString::fromUtf8(nomesBotoes[s]), w);
        b->setCheckable(true);
        b->setChecked(true);
        connect(b, &QPushButton::toggled, this, [this, c, s](bool on) {
            // Only the flag changes; the chart is repainted from the data already loaded.
            m_canais[size_t(c)].visivel[size_t(s)] = on;
            m_chartCanal[size_t(c)]->update();
        });
        m_botoesSerie[size_t(c)][size_t(s)] = b;
        bl->addWidget(b);
    }
    bl->addStretch();
    l->addLayout(bl);
    return w;
}

QWidget* GraficosDosimetria::criarPaginaEstatistica()
{
    auto* est = new QWidget(this);
    auto* le = new QVBoxLayout(est);
    m_chartEstatistica = new ChartView(est);
    m_chartEstatistica->setPainter(
        [this](QPainter* p, const QRectF& r) { charts::desenharGraficoEstatistica(p, r, m_estatistica); });
    le->addWidget(m_chartEstatistica, 1);
    auto* bl = new QHBoxLayout;
    for (int c = 0; c < 3; ++c) {
        auto* g = new QGroupBox(QStringLiteral("Dosímetro %1").arg(c + 1), est);
        auto* gl = new QHBoxLayout(g);
        for (int k = 0; k < 2; ++k) {
            // Example: c = 1 controls LEQ series 1 and LAVG series 4.
            const int serie = k == 0 ? c : 3 + c;  // LEQ1..3, then LAVG1..3
            auto* b = botao(k == 0 ? QStringLiteral("LEQ - dB") : QStringLiteral("LAVG - dB"), g);
            b->setCheckable(true);
            b->setChecked(true);
            // The underline, shown only while checked, takes the series' colour from coresSeries.
            b->setStyleSheet(QStringLiteral("QPushButton:checked { border-bottom: 3px solid %1; }")
                                 .arg(QString::fromLatin1(coresSeries()[size_t(serie)])));
            connect(b, &QPushButton::toggled, this, [this, serie](bool on) {
                m_estatistica.visivel[size_t(serie)] = on;
                m_chartEstatistica->update();
            });
            m_botoesEstatistica[size_t(serie)] = b;
            gl->addWidget(b);
        }
        bl->addWidget(g);
    }
    bl->addStretch();
    le->addLayout(bl);
    return est;
}

void GraficosDosimetria::carregarCanais(const LeiturasDos& l)
{
    for (int c = 0; c < 3; ++c) {
        // dadosCanal builds a fresh struct, so the visibility flags are saved and put back; this
        // keeps the chart in step with the buttons after a reload.
        const auto vis = m_canais[size_t(c)].visivel;
        m_canais[size_t(c)] = charts::dadosCanal(l, c, QStringLiteral("Dosímetro %1").arg(c + 1));
        m_canais[size_t(c)].visivel = vis;
        m_chartCanal[size_t(c)]->update();
    }
}

void GraficosDosimetria::setBandas(int a, std::vector<PontoBanda> pontos)
{
    m_bandas[size_t(a)].pontos = std::move(pontos);
    m_chartBandas[size_t(a)]->update();
}

void GraficosDosimetria::setEstatistica(const Estatisticas& e)
{
    // Only the series are replaced, so the buttons' visibility flags stay as they are.
    m_estatistica.series = e;
    m_chartEstatistica->update();
}

void GraficosDosimetria::prepararAbas(bool mini, bool bandas)
{
    m_programatico = true;
    // The classic model hides the third channel's tab, and the band tabs show only with bands.
    // Captions are reset for all six tabs by position.
    setTabVisible(2, mini);
    setTabVisible(3, bandas);
    setTabVisible(4, bandas);
    const auto* captions = mini ? kCaptionsMini : kCaptionsClassico;
    for (int i = 0; i < count(); ++i)
        setTabText(i, QString::fromUtf8(captions[i]));
    setCurrentIndex(0);
    m_programatico = false;
}

}  // namespace qhs::noise
