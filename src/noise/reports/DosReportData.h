#pragma once
// The data a dosimetry report prints, read once per print: the evaluation's
// header, result and final-check rows, companies and people, times of the
// maximum and the peak, the bounds of the active readings, the event lines,
// the protector table with its protected band levels, and the histogram rows.
//
// The histogram rows of a print are kept in memory (one vector per print),
// so two prints made at the same time never share or mix rows. Every
// statement binds its values.

#include "noise/Bandas.h"
#include "noise/Estatistica.h"
#include "noise/EvaluationQueries.h"
#include "noise/reports/DosReportOptions.h"

#include <QDateTime>
#include <QImage>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariantMap>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace qhs::noise::reports {

// --- Histogram rows ---------------------------------------------------------------

struct LinhaHistograma {
    QTime hora;
    double valor = std::nan("");  // NaN: empty
    QString histograma;            // label: "LAVG", "LAVG " (channels 2 and 3), "63 Hz"...
    QString numDosimetro;          // "Dosímetro 01" ... or empty for band rows
};

// "Dosímetro 01", "Dosímetro 02", "Dosímetro 03" for channel 0..2.
QString numDosimetro(int canal);
// Label of a kind on a channel: channel 0 "LAVG", "LEQ", "Lmáx", "Lpico";
// channels 1 and 2 the same followed by one space.
QString rotuloHistograma(int canal, int tipo);
// Label of a band: "31,5 Hz", "63 Hz" (62.5 Hz), "80 Hz", ...
QString rotuloBanda(int banda);
// Kind of a label, with or without its trailing space; nullopt for band labels.
std::optional<int> tipoDoRotulo(const QString& rotulo);
// Channel 0..2 of a NumDosimetro text, nullopt for any other (band rows).
std::optional<int> canalDoNumDosimetro(const QString& numDos);

// The rows of one print in order: each checked band box (low to high) with
// the channel-1 band level of every active reading (a Mini only its readings
// with bands, except for 31.5 Hz), then for each checked channel each kind
// whose histogram or graph box is checked. false with the driver's message.
bool montarHistogramas(QSqlDatabase& db, qint64 idDos, const OpcoesRelatorio& o, std::vector<LinhaHistograma>& out,
                       QString* erro = nullptr);

// Title of a histogram page ("Histograma tabular do Nível Médio - LAVG dB(A) -
// Dosímetro 01"; a band: "Histograma tabular do Nível Médio das bandas - LEQ
// dB(A) 63 Hz - ").
QString tituloHistograma(const QString& rotulo, const QString& numDos, const QString& ponderacao);

// The graph list: distinct (channel, label) pairs of the rows whose kind has
// its graph box checked on a checked channel, ordered by channel then label.
struct EntradaGrafico {
    int canal = 0;
    int tipo = 0;
};
std::vector<EntradaGrafico> listaGraficos(const std::vector<LinhaHistograma>& rows, const OpcoesRelatorio& o);

// --- Events -----------------------------------------------------------------------

struct EventoRelatorio {
    QDateTime momento;  // date of Data + time of Hora (invalid when unknown)
    QTime hora;
    int status = -1;
    QString h1, h2, motivo;
};
struct LinhasEventos {
    QStringList coluna1, coluna2;  // "Início: 08:00:00", "Pausa: ...", "Final: ..."
    QStringList exclusoes;         // "Área de exclusão 01: 10:00:00 - 10:30:00 - almoço"
};
// The event lines of the summary page. t1/t2 are the first and last active
// readings' moments (invalid: no active reading).
LinhasEventos linhasEventos(const std::vector<EventoRelatorio>& eventos, const QDateTime& t1, const QDateTime& t2);

// --- Protectors -------------------------------------------------------------------

inline constexpr int kMaxProtetoresImpressos = 5;
// Bands of the protector table: 125, 250, 500, 1k, 2k, 4k, 8k Hz.
inline constexpr int kBandasProtetor = 7;

struct Protetor {
    QString tipo;      // Tipo_Protetor
    QString numCa;     // Num_CA
    QDate validade;
    std::array<double, kBandasProtetor> atenuacao{};  // AT125 ... AT8000 (NaN: empty)
    std::array<double, kBandasProtetor> desvio{};     // DV125 ... DV8000
};
struct LinhaProtetor {
    QString tipo, numCa, validade;
    std::array<QString, kBandasProtetor> bandas;  // "0.0" (decimal comma)
    QString leq;
};
// Protected levels: PA = (band level + A correction) - (attenuation - 2 x
// deviation), one decimal, below 0 printed 0,0; LEQ the energy sum of the
// seven printed values. A band without level or attenuation prints empty and
// adds nothing.
LinhaProtetor calcularProtetor(const std::array<double, kBandasProtetor>& niveisBanda, const Protetor& p);

// --- Everything the pages print ----------------------------------------------------

struct DadosRelatorio {
    qint64 idDos = 0;
    QVariantMap cab, res, vfi;  // lower-case keys; empty when absent
    bool mini = false;
    int analiseFreq = 0;

    // Companies and people (lookups that find nothing leave their lines out).
    QString cnpjAvaliadora, cnpjAvaliada, enderecoAvaliada;
    QImage logoAvaliadora, fotoAvaliado;
    QString qualificacaoAvaliador;

    std::array<QString, kCanais> horaMax, horaPico;  // "hh:mm"
    QDateTime t1, t2;                                // bounds of the active readings
    std::vector<EventoRelatorio> eventos;
    QString horaInicio, horaTermino;                 // "hh:mm:ss"

    std::vector<LinhaProtetor> protetores;  // at most five
    int totalProtetores = 0;

    LeiturasDos leituras;
    Estatisticas estatisticas = seriesVazias();
    NiveisBandas bandas{}, bandasA{};
};

// Reads everything of the evaluation. appDir: the program's folder (register
// pictures). false with a message when the evaluation cannot be read.
bool carregarDados(QSqlDatabase& db, qint64 idDos, const QString& appDir, DadosRelatorio& d, QString* erro = nullptr);

// Text helpers shared by the pages.
QString textoData(const QVariant& v);              // "dd/mm/yyyy", "" when empty
QString textoHora(const QVariant& v);              // "hh:mm:ss"
QString textoNivel(const QVariant& v, const QString& ponderacao);  // "85,3 dB(A)"
QString textoDose(const QVariant& v);              // "100,0 %"
std::optional<double> numeroDb(const QVariant& v);  // "94,0 dB", "94.0", 94.0

}  // namespace qhs::noise::reports
