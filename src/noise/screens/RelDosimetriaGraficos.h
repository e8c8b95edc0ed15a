#pragma once
// The "Gráficos" page of the dosimetry screen: one line chart per channel
// ("LAVG", "LEQ", "Lmáx", "Lpico" shown or hidden by their buttons), the two
// band charts (Leq and A-weighted) and the statistics chart ("LEQ - dB" and
// "LAVG - dB" of each channel). The charts are painted by the chart functions
// of noise/charts from the data held here; the screen fills it.

#include "noise/charts/DosCharts.h"

#include <QTabWidget>
#include <array>

class QPushButton;

namespace qhs::noise {

class ChartView;

class GraficosDosimetria : public QTabWidget {
    Q_OBJECT
public:
    explicit GraficosDosimetria(QWidget* parent = nullptr);

    // Channel charts from the readings.
    void carregarCanais(const LeiturasDos& l);
    // Band chart a (0: Leq, 1: A-weighted).
    void setBandas(int a, std::vector<PontoBanda> pontos);
    void setEstatistica(const Estatisticas& e);
    // The pages of the model: channel 3 only for the Mini, the band charts
    // only with band analysis; then the first page.
    void prepararAbas(bool mini, bool bandas);

    const std::array<charts::DadosGraficoCanal, 3>& dadosCanais() const { return m_canais; }
    const charts::DadosGraficoBandas& dadosBandas(bool ponderadoA) const { return m_bandas[ponderadoA ? 1 : 0]; }
    const charts::DadosGraficoEstatistica& dadosEstatistica() const { return m_estatistica; }
    // Button of series s (charts::SerieCanal) under the chart of channel c (0..2).
    QPushButton* botaoSerie(int canal, int serie) const { return m_botoesSerie[size_t(canal)][size_t(serie)]; }
    // Button of statistics series s (LEQ1..3, then LAVG1..3).
    QPushButton* botaoEstatistica(int serie) const { return m_botoesEstatistica[size_t(serie)]; }

Q_SIGNALS:
    // The user selected the statistics page.
    void estatisticaPedida();

private:
    QWidget* criarPaginaCanal(int canal);
    QWidget* criarPaginaEstatistica();

    bool m_programatico = false;
    std::array<charts::DadosGraficoCanal, 3> m_canais;
    std::array<charts::DadosGraficoBandas, 2> m_bandas;
    charts::DadosGraficoEstatistica m_estatistica;
    std::array<ChartView*, 3> m_chartCanal{};
    std::array<ChartView*, 2> m_chartBandas{};
    ChartView* m_chartEstatistica = nullptr;
    std::array<std::array<QPushButton*, 4>, 3> m_botoesSerie{};
    std::array<QPushButton*, 6> m_botoesEstatistica{};
};

}  // namespace qhs::noise
