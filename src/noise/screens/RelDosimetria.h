#pragma once
// TFRelDosimetria ("# Relatório de dosimetria"): the list of stored dosimetry
// evaluations and the work on one of them: administrative data (companies,
// people, certificates, protectors, notes, pictures), readings, events,
// results, charts and statistics; download, cuts, recalculation, deletion and
// the GPS route. Two page sets: "Acudose Mini" (three channels) and the
// classic Acudose (two channels).
//
// The screen is thin: rules and statements are in noise/EvaluationQueries.h,
// charts in noise/charts/DosCharts.h, the route in noise/RouteMap.h.

#include "noise/EvaluationQueries.h"
#include "noise/charts/DosCharts.h"

#include <QPointer>
#include <QSqlDatabase>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTableView;
class QToolButton;

namespace qhs {
class Dataset;
class DatasetModel;
}
namespace qhs::data {
class DM;
}

namespace qhs::noise {

class ChartView;
class LeiturasModelo;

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
    void btnFichaCampoClick();
    void pickEmpresaAvaliada();
    void pickEmpresaAvaliadora();
    void pickAvaliado();
    void pickAvaliador();
    void pickCalibrador();
    void pickCertificado();
    void removerAvaliado();
    void removerEmpresaAvaliada();
    void removerAvaliador();
    void removerEmpresaAvaliadora();
    void removerCalibrador();
    void removerCertificado();
    void incluirProtetor();
    void removerProtetor();
    void protetorClick(int row);
    void imagemDblClick(int n);       // n = 1 or 2
    void excluirImagemClick(int n);
    void edtNCDos1Click();

    // --- State for tests and the main form ---
    qint64 idAtual() const;             // current row of the list, 0 when none
    qint64 idAberto() const { return m_idAberto; }  // evaluation whose details are shown
    bool conjuntoMini() const;          // the Mini page set is in front
    bool parametrosEditaveis() const;
    const std::array<charts::DadosGraficoCanal, 3>& dadosGraficos() const { return m_graficos; }
    const charts::DadosGraficoBandas& dadosBandas(bool ponderadoA) const { return m_bandas[ponderadoA ? 1 : 0]; }
    const charts::DadosGraficoEstatistica& dadosEstatistica() const { return m_estatistica; }
    std::shared_ptr<const LeiturasDos> leituras() const { return m_leituras; }

    QTabWidget* PageControl1() const { return m_paginas; }
    QTabWidget* PageAcudose() const { return m_pageAcudose; }
    QTabWidget* PageAcuMini() const { return m_pageMini; }
    QTabWidget* PageGraficos() const { return m_pageGraficos; }
    QTableView* DBGrid5() const { return m_lista; }
    QTableView* gridLeituras(int canalMini) const;  // -1: the classic grid; 0..2 the Mini's
    LeiturasModelo* modeloLeituras(int canalMini) const;
    QLineEdit* campo(const QString& nome) const;    // header edits by column ("NCDos1", "vfi.ValorDB")
    QLabel* caixaImagem(int n, bool mini) const;
    QPushButton* botaoSerie(int canal, int serie) const;
    QPushButton* botaoEstatistica(int serie) const;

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
    std::function<void(TFRelDosimetria&)> abrirImportacao;

Q_SIGNALS:
    void fechada();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // Picks a company of the kind (registers::EmpresaKind) into the header's two columns.
    void pickEmpresa(int kind, const QString& nameColumn, const QString& idColumn, const QString& question);
    // Picks a person of the kind (registers::PessoaKind) of the header's company into the header.
    void pickPessoa(int kind, const QString& companyColumn, const QString& nameColumn, const QString& question,
                    QVariantMap (*valores)(const QVariantMap&));
    struct Campo;
    QWidget* criarLista();
    QWidget* criarResumo();
    QWidget* criarImagens(bool mini);
    QTableView* criarGradeEventos(QWidget* pai, const QString& nome);
    QWidget* criarPaginaCanalMini(int canal);
    QWidget* criarGraficos();
    void paginaPrincipalMudou(int index);
    void conjuntoMudouPagina();
    void mostrarConjunto(bool mini);
    void carregarCampos();
    void salvarCampo(Campo& c);
    void salvarMemo(QPlainTextEdit* memo, const QString& coluna);
    void bloquearParametros(bool bloquear);
    void carregarImagens();
    void atualizarTitulos();
    void atualizarColunasBandas();
    void carregarGraficos();
    void reabrirDetalhe(Dataset* ds, const QString& tabela);
    bool gravar(const QVariantMap& valores);
    void mostrar(const StatusDos& st);
    void atualizarLista();

    data::DM* m_dm;
    QSqlDatabase m_db;
    QString m_appDir;
    ContadorDesbloqueio m_pi;
    QString Tempo_Pausado;
    qint64 m_idAberto = 0;
    bool m_programatico = false;
    bool m_desbloqueado = false;
    std::shared_ptr<LeiturasDos> m_leituras;
    std::array<charts::DadosGraficoCanal, 3> m_graficos;
    std::array<charts::DadosGraficoBandas, 2> m_bandas;
    charts::DadosGraficoEstatistica m_estatistica;

    QTabWidget* m_paginas = nullptr;
    QTableView* m_lista = nullptr;
    QStackedWidget* m_conjuntos = nullptr;
    QTabWidget* m_pageAcudose = nullptr;
    QTabWidget* m_pageMini = nullptr;
    QTabWidget* m_pageGraficos = nullptr;
    QWidget* m_resumo = nullptr;
    QWidget* m_paginaFreq = nullptr;
    std::vector<std::unique_ptr<Campo>> m_campos;
    QPlainTextEdit* m_memoFicha = nullptr;
    QPlainTextEdit* m_memoComentarios = nullptr;
    QWidget* m_linhaCanal3 = nullptr;
    QTableView* m_gridProt = nullptr;
    QTableView* m_gridLeiClassica = nullptr;
    std::array<QTableView*, 3> m_gridLeiMini{};
    QTableView* m_gridFreqLei = nullptr;
    QTableView* m_gridFreqRes = nullptr;
    LeiturasModelo* m_modeloLeiClassica = nullptr;
    std::array<LeiturasModelo*, 3> m_modeloLeiMini{};
    LeiturasModelo* m_modeloFreqLei = nullptr;
    DatasetModel* m_modeloResClassico = nullptr;
    std::array<DatasetModel*, 3> m_modeloResMini{};
    DatasetModel* m_modeloFreqRes = nullptr;
    std::array<QLabel*, 2> m_img{};
    std::array<QLabel*, 2> m_imgMini{};
    std::array<ChartView*, 3> m_chartCanal{};
    std::array<ChartView*, 2> m_chartBandas{};
    ChartView* m_chartEstatistica = nullptr;
    std::array<std::array<QPushButton*, 4>, 3> m_botoesSerie{};
    std::array<QPushButton*, 6> m_botoesEstatistica{};
};

}  // namespace qhs::noise
