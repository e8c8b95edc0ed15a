#pragma once
// The two page sets of an evaluation on the dosimetry screen, one in front at
// a time by the header's model:
// - classic Acudose (two channels): "Resumo", "Eventos", "Leituras",
//   "Resultados", "Imagens";
// - "Acudose Mini" (three channels): "Dosímetro 01" to "Dosímetro 03" (results
//   and readings of one channel), "Frenquências" (the bands), "Eventos",
//   "Imagens"; the "Resumo" page moves to the front set.
// The grids show the readings loaded once (LeiturasDos) and the data module's
// tbdosRes and tbdosEve; their titles carry each channel's weighting.

#include "noise/EvaluationQueries.h"

#include <QStackedWidget>
#include <array>
#include <memory>

class QTabWidget;
class QTableView;

namespace qhs {
class Dataset;
class DatasetModel;
}
namespace qhs::data {
class DM;
}

namespace qhs::noise {

class ImagensDosimetria;
class LeiturasModelo;

class ConjuntosDosimetria : public QStackedWidget {
    Q_OBJECT
public:
    // resumo: the "Resumo" page, shown first in the page set in front.
    ConjuntosDosimetria(data::DM& dm, QWidget* resumo, ImagensDosimetria& imagens, QWidget* parent = nullptr);

    QTabWidget* paginasClassicas() const { return m_classica; }
    QTabWidget* paginasMini() const { return m_mini; }
    bool miniNaFrente() const;

    // Brings the model's page set to the front with the "Resumo" page.
    void mostrar(bool mini);
    // The Mini's first page, every reading on the band page, and the band
    // page only with band analysis (analiseFreq not 0).
    void prepararMini(int analiseFreq);
    // Tells the page change (pictures to reload) and filters the band page's
    // readings on "Bandas = 1" while it is selected.
    void paginaAtualMudou();
    // The band page's readings unfiltered (before printing).
    void semFiltroDeBandas();

    // Reopens the events and results of evaluation idDos.
    void abrirDetalhes(qint64 idDos);
    void reabrirResultados(qint64 idDos);
    void reabrirEventos(qint64 idDos);
    void fecharDetalhes();
    // Every readings grid on these readings.
    void setLeituras(const std::shared_ptr<const LeiturasDos>& l);
    // Column titles by the header's weightings, band columns by its analysis.
    void atualizarTitulos(const Dataset& cab);

    // -1: the classic readings; 0..2 the Mini's channels; 3 the band page's.
    LeiturasModelo* modeloLeituras(int canalMini) const;
    QTableView* gradeLeituras(int canalMini) const;

Q_SIGNALS:
    void paginaMudou();

private:
    QWidget* criarGradeEventos(QWidget* pai, const QString& nome);
    QWidget* criarPaginaCanalMini(int canal);
    QWidget* criarPaginaBandas();
    void atualizarColunasBandas(const Dataset& cab);

    data::DM& m_dm;
    QWidget* m_resumo;
    QTabWidget* m_classica = nullptr;
    QTabWidget* m_mini = nullptr;
    QWidget* m_paginaFreq = nullptr;
    QTableView* m_gridLeiClassica = nullptr;
    std::array<QTableView*, 3> m_gridLeiMini{};
    LeiturasModelo* m_modeloLeiClassica = nullptr;
    std::array<LeiturasModelo*, 3> m_modeloLeiMini{};
    LeiturasModelo* m_modeloFreqLei = nullptr;
    DatasetModel* m_modeloResClassico = nullptr;
    std::array<DatasetModel*, 3> m_modeloResMini{};
    DatasetModel* m_modeloFreqRes = nullptr;
};

}  // namespace qhs::noise
