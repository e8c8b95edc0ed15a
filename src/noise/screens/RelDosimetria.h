#pragma once
// TFRelDosimetria ("# Relatório de dosimetria"): the list of stored dosimetry
// evaluations and the work on one of them. The screen is put together from
// its pages, each in its own file:
// - ListaDosimetrias (RelDosimetriaLista): "Lista de dosimetrias", the list
//   and its tool bar;
// - ResumoDosimetria (RelDosimetriaResumo): the "Resumo" page, the header's
//   data, certificates, parameters and notes, with the hearing protectors'
//   group ProtetoresDosimetria (RelDosimetriaProtetores);
// - ConjuntosDosimetria (RelDosimetriaConjuntos): "Informações", the classic
//   and the Mini page sets with the events, readings, results and band grids;
// - ImagensDosimetria (RelDosimetriaImagens): the two pictures of each set;
// - GraficosDosimetria (RelDosimetriaGraficos): "Gráficos", channel, band and
//   statistics charts.
// This file ties them together: which evaluation is open, moving between the
// pages, and the commands that work on the whole evaluation (download, filter,
// print, delete, route, cuts, recalculation, band conversion).
//
// Rules and statements are in noise/EvaluationQueries.h, charts in
// noise/charts/DosCharts.h, the route in noise/RouteMap.h.

#include "noise/EvaluationQueries.h"

#include <QSqlDatabase>
#include <QWidget>
#include <functional>
#include <memory>

class QTabWidget;

namespace qhs {
class Status;
}
namespace qhs::data {
class DM;
}

namespace qhs::noise {

class ConjuntosDosimetria;
class GraficosDosimetria;
class ImagensDosimetria;
class ListaDosimetrias;
class ResumoDosimetria;

class TFRelDosimetria : public QWidget {
    Q_OBJECT
public:
    // appDir: the program's folder (pictures, certificates, map template).
    TFRelDosimetria(data::DM* dm, const QString& appDir, QWidget* parent = nullptr);
    ~TFRelDosimetria() override;

    // --- Published to the other screens ---
    // Reopens the details of the current evaluation.
    void AbreRegistros();
    // Recalculates the current evaluation; false (and a message) on failure.
    bool RecalculoNovo(bool manterLavg);
    void Estatistica();
    void PrepRelatorio();
    void PreparaBandas();

    // --- Handlers, callable as the user's actions ---
    void FormShow();
    void abrirAvaliacao();  // double click on the list
    void ordenarPorTitulo(const QString& titulo);
    void btnLogHistogramaClick();
    void btnFiltroClick();
    void btnRelatoriosClick();
    void btnexcluirClick();
    void btnImportarClick();
    void btnRotaClick();
    void btnAreaExclusaoClick();
    void btnRecalcularClick();
    void btnConversaoClick();

    // --- State ---
    qint64 idAtual() const;  // current row of the list, 0 when none
    qint64 idAberto() const { return m_idAberto; }  // evaluation whose details are shown
    bool conjuntoMini() const;  // the Mini page set is in front
    std::shared_ptr<const LeiturasDos> leituras() const { return m_leituras; }

    // --- The pieces, by role ---
    // The main pages: 0 the list, 1 "Informações" (the page sets), 2 "Gráficos".
    QTabWidget* paginas() const { return m_paginas; }
    ListaDosimetrias* lista() const { return m_lista; }
    ResumoDosimetria* resumo() const { return m_resumo; }
    ConjuntosDosimetria* conjuntos() const { return m_conjuntos; }
    ImagensDosimetria* imagens() const { return m_imagens; }
    GraficosDosimetria* graficos() const { return m_graficos; }

    // "Baixar Histograma": opens the download screen modally (by default
    // TFBaixaLogAcudoseNovo); when empty the button says the function is not
    // available.
    std::function<void(QWidget* parent)> abrirDownload;
    // "Imprimir" (by default the report options screen TFRelDosCheck),
    // "Exportar" and "Importar": when empty, the button says the function is
    // not available in this version.
    std::function<void(TFRelDosimetria&)> abrirRelatorios;
    std::function<void(TFRelDosimetria&)> exportarXml;
    std::function<void(TFRelDosimetria&)> exportarGps;
    std::function<void(TFRelDosimetria&)> exportarLeituras;  // the "Resumo" page's " Exportar": readings file
    std::function<void(TFRelDosimetria&)> abrirImportacao;
    std::function<void(TFRelDosimetria&)> abrirESocial;  // "eSocial (S-2240)" of the current evaluation

Q_SIGNALS:
    void fechada();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void paginaPrincipalMudou(int index);
    void mostrarConjunto(bool mini);
    void setLeituras(std::shared_ptr<LeiturasDos> l);
    void atualizarLista();
    // Runs an optional command, or says that it is not available.
    void executar(const std::function<void(TFRelDosimetria&)>& comando);

    data::DM* m_dm;
    QSqlDatabase m_db;
    QString m_appDir;
    QString Tempo_Pausado;
    qint64 m_idAberto = 0;
    bool m_programatico = false;
    std::shared_ptr<LeiturasDos> m_leituras;

    QTabWidget* m_paginas = nullptr;
    ListaDosimetrias* m_lista = nullptr;
    ResumoDosimetria* m_resumo = nullptr;
    ImagensDosimetria* m_imagens = nullptr;
    ConjuntosDosimetria* m_conjuntos = nullptr;
    GraficosDosimetria* m_graficos = nullptr;
};

}  // namespace qhs::noise
