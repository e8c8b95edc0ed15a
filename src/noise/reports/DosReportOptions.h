#pragma once
// What a dosimetry report prints: the state of the report-options screen
// (channels, results, histograms, graphs, statistics, bands, worker lines,
// signatures, calibration source) and the report profiles (tb_dos_perfil)
// that preset it. Pure rules plus the profile statements; no widgets.

#include "noise/Bandas.h"
#include "noise/DosCalc.h"  // kCanais: the three channels of the dosimeters

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <array>
#include <optional>

namespace qhs::noise::reports {

inline const char* const kModeloMini = "Acudose Mini";
inline const char* const kCaptionOpcoes = "# Impressão do relatório do Acudose";
inline const char* const kCaptionPerfil = "Cadastro de Perfil";
inline const char* const kMsgPerfilNaoEncontrado = "Perfil não encontrado";
inline const char* const kCalibFabrica = "Calibração de Fábrica      ";
inline const char* const kCalibOutros = "Outros                       ";

// Result cells of a channel, in the order of the options screen.
enum Resultado : int { RLavg = 0, RLeq, RTwa, RNen, RDose, RDose8, RLmax, RPico, RMin, RDosep, kResultados };
// Kinds of histogram and graph.
enum Tipo : int { TLavg = 0, TLeq, TLmax, TPico, kTipos };
// Statistics pictures of a channel.
enum Est : int { ELeq = 0, ELavg, kEst };

// Captions of the boxes (as the screen shows them).
const std::array<const char*, kResultados>& captionsResultados();  // "LAVG", ..., "DOSE 8h", ..., "DOSE p"
const std::array<const char*, kTipos>& captionsTipos();            // "Nível Médio - LAVG", ...
const std::array<const char*, kNumBandas>& captionsBandas();       // "31,5 Hz", "62,5 Hz", ...

struct OpcoesCanal {
    bool ativo = true;  // "Dosímetro N"; its page is enabled while checked
    std::array<bool, kResultados> resultados{true, true, true, true, true, true, true, true, true, true};
    bool todosResultados = true;
    std::array<bool, kTipos> histogramas{};
    bool todosHistogramas = false;
    std::array<bool, kTipos> graficos{};
    bool todosGraficos = false;
    bool unificar = false;  // "Unificar gráficos"
    std::array<bool, kEst> estatistica{};

    bool algumHistograma() const;
    bool algumGrafico() const;
    bool algumaEstatistica() const;
};

struct OpcoesRelatorio {
    bool mini = false;
    int analiseFreq = 0;
    std::array<OpcoesCanal, kCanais> canais;
    bool canal3Habilitado = true;  // false (and unchecked) on a classic evaluation
    std::array<bool, kNumBandas> bandas{};
    std::array<bool, kNumBandas> bandasHabilitadas{};
    bool todasBandas = false;
    // " Informações Avaliados "
    bool depto = false, cargo = false, matricula = false, funcao = false, ghe = false, qualificacao = false,
         imagens = false;
    // " Assinaturas " (bound to chkn1/nome1/ident1 and chkn2/nome2/ident2 of the header)
    bool assinatura1 = false, assinatura2 = false;
    QString nome1, ident1, nome2, ident2;
    // "Certificado de Calibração": true "Calibração de Fábrica", false "Outros"
    bool calibracaoFabrica = true;

    int canaisDisponiveis() const { return mini ? 3 : 2; }
    bool algumCanal() const;
    // A checked channel with a histogram / graph / statistics box checked.
    bool imprimeHistogramas() const;
    bool imprimeGraficos() const;
    bool imprimeEstatistica() const;
    // "Unificar gráficos" checked on any channel page.
    bool graficosUnificados() const;
};

// Band boxes enabled for a model and kind of analysis: classic, the nine
// octaves; Mini 1 the eight octaves 62.5 to 8000 Hz; 2 those and the
// fourteen third octaves; 21 the six octaves 125 to 4000 Hz; other, none.
std::array<bool, kNumBandas> verificaBandas(bool mini, int analiseFreq);

// The screen's state when it opens for an evaluation: every channel and
// result checked, no histogram, graph, statistics or band, channel 3
// unchecked and disabled on a classic evaluation; signatures from the header
// (chkn1/2 = 1, nome1/2, ident1/2).
OpcoesRelatorio opcoesIniciais(const QString& modelo, int analiseFreq, const QVariantMap& cabecalho = {});

// The "Selecionar todos" boxes.
void selecionarResultados(OpcoesRelatorio& o, int canal, bool on);
void selecionarHistogramas(OpcoesRelatorio& o, int canal, bool on);
void selecionarGraficos(OpcoesRelatorio& o, int canal, bool on);  // not statistics, not "Unificar"
// The nine octaves, and on a Mini also the fourteen third octaves, enabled or not.
void selecionarBandas(OpcoesRelatorio& o, bool on);

// --- Report profiles ------------------------------------------------------------

// Column names of a profile's flags.
QString colunaPerfilResultado(int canal, int resultado);  // "D1_LAVG", "D2_DOSE8", ...
QString colunaPerfilTipo(int canal, char grupo, int tipo); // grupo 'h' or 'g': "D1h_LAVG", "D3g_PICO"
QString colunaPerfilEstatistica(int canal, int est);       // "D1e_LEQ", "D1e_LAVG"
QString colunaPerfilBanda(int canal, int banda);           // "D1b_31", "D1b_62", "D1b_1", ...
// Column groups of the profile dialog's "Selecionar todos" boxes.
QStringList colunasPerfilResultados(int canal);
QStringList colunasPerfilHistogramas(int canal);
QStringList colunasPerfilGraficos(int canal);
QStringList colunasPerfilBandas();  // the 23 channel-1 band flags
QStringList colunasPerfilTrabalhador();  // Depto, Cargo, GHE, Imagens, Funcao, Matricula, Qualificacao

// The values "Novo" gives a new profile: every flag of channels 1 and 2
// (channel, results, histograms, graphs, statistics), the worker fields, both
// signatures and the 23 channel-1 band flags set to 0.
QVariantMap valoresPerfilNovo();

// Profile names in ID order (duplicates kept).
QStringList carregarPerfis(QSqlDatabase& db, QString* erro = nullptr);
// The first profile (by ID) whose name equals nome exactly; keys lower case.
std::optional<QVariantMap> lerPerfil(QSqlDatabase& db, const QString& nome, QString* erro = nullptr);

// Copies a profile row (keys of any case; a null flag reads as false) into
// the options. On a classic evaluation the third-octave boxes and channel 3
// are left as they are.
void aplicarPerfil(const QVariantMap& perfil, OpcoesRelatorio& o);

}  // namespace qhs::noise::reports
