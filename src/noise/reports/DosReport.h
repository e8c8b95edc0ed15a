#pragma once
// The dosimetry report: its five pages (summary, tabular histograms, graphs,
// statistics, pictures) as report definitions, the chart pictures they show,
// and the course of a print from the options to a document and its PDF copy.
//
//   OpcoesRelatorio o = opcoesIniciais(modelo, analiseFreq, cabecalho);
//   ResultadoImpressao r = imprimirRelatorioDos(db, id, o, ambiente);
//   if (r.impresso) qhs::ui::previewReport(r.documento, "Relatório da avaliação");
//
// Paper: Letter portrait. Every page footer shows "n de N" over the whole
// combined report.

#include "noise/reports/DosReportData.h"
#include "noise/reports/DosReportOptions.h"
#include "platform/report/Report.h"

#include <QSqlDatabase>
#include <QString>
#include <memory>
#include <vector>

namespace qhs::noise::reports {

inline const char* const kCaptionRelatorio = "Relatório da avaliação";
inline const char* const kPastaCopias = "Avaliacoes Acudose";

struct AmbienteRelatorio {
    QString appDir;        // the program's folder (register and evaluation pictures, PDF copies)
    QString pastaImagens;  // where the chart pictures are written (the current folder when empty)
    bool copiaPdf = true;  // write the PDF copy under appDir/"Avaliacoes Acudose"
};

// The five pages of one print, built from the data and the options.
class RelatorioDos {
public:
    RelatorioDos(const DadosRelatorio& dados, const OpcoesRelatorio& opcoes, std::vector<LinhaHistograma> linhas,
                 const AmbienteRelatorio& ambiente);
    ~RelatorioDos();

    // Draws the chart pictures, writes them under their names (PNG) and
    // builds the pages. Returns false only when no channel is checked.
    bool montar();

    // Pages in print order under the conditions of the options: summary;
    // histograms when a checked channel has a histogram box; graphs when one
    // has a graph box; statistics when one has a statistics box; pictures
    // with "Imagens".
    std::vector<const report::Report*> paginas() const;
    report::Document render() const;

    report::Report& resumo() { return *m_resumo; }
    report::Report& histogramas() { return *m_hist; }
    report::Report& graficos() { return *m_graf; }
    report::Report& estatistica() { return *m_est; }
    report::Report& imagens() { return *m_img; }

    // Picture files written by montar(), full paths.
    QStringList arquivosGravados() const { return m_arquivos; }
    const std::vector<LinhaHistograma>& linhas() const { return *m_linhas; }

private:
    void montarResumo();
    void montarHistogramas();
    void montarGraficos();
    void montarEstatistica();
    void montarImagens();
    void cabecalhoComum(report::Report& r, const QString& titulo);
    QImage gravar(const QImage& img, const QString& nome);

    DadosRelatorio m_d;
    OpcoesRelatorio m_o;
    std::shared_ptr<std::vector<LinhaHistograma>> m_linhas;
    AmbienteRelatorio m_amb;
    std::unique_ptr<report::Report> m_resumo, m_hist, m_graf, m_est, m_img;
    std::array<QImage, 2> m_bandas;                     // band Leq, A-weighted
    std::array<std::array<QImage, kEst>, kCanais> m_estImg;
    std::vector<EntradaGrafico> m_entradas;
    std::vector<QImage> m_grafImg;                      // one per entry, or per slot when unified
    std::vector<QString> m_grafLegenda;
    QStringList m_arquivos;
};

// Names of the picture files ("Leq8hD1.png", "EstLEQ_D2.png", "Graph_D1.png",
// "Lmax_D3.png" ...).
QString arquivoBandas(bool ponderadoA);
QString arquivoEstatistica(int canal, int est);
QString arquivoGraficoUnificado(int canal);
QString arquivoGrafico(int canal, int tipo);

// The PDF copy of a report: "<appDir>/Avaliacoes Acudose/Dosimetria_000123_<worker>_<yyyyMMdd>.pdf",
// made only of letters, digits, "_" and "-".
QString nomeCopiaPdf(const QVariantMap& cabecalho, qint64 idDos);
QString pastaCopiasPdf(const QString& appDir);

// Writes the signature choices into the evaluation's header (chkn1, nome1,
// ident1, chkn2, nome2, ident2), bound values.
bool gravarAssinaturas(QSqlDatabase& db, qint64 idDos, const OpcoesRelatorio& o, QString* erro = nullptr);

struct ResultadoImpressao {
    bool ok = false;        // false: stopped by an error (erro says why)
    bool impresso = false;  // a document was made (false with ok when no channel is checked)
    QString erro;
    QString aviso;          // e.g. the PDF copy could not be written
    report::Document documento;
    QString copiaPdf;       // the PDF copy written
    int paginas = 0;
};

// "Imprimir": posts the signatures, reads the evaluation, builds the
// histogram rows, pictures and pages, renders the combined report and writes
// its PDF copy. Never shows anything; the caller previews the document.
ResultadoImpressao imprimirRelatorioDos(QSqlDatabase& db, qint64 idDos, const OpcoesRelatorio& o,
                                        const AmbienteRelatorio& ambiente);

}  // namespace qhs::noise::reports
