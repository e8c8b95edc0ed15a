#pragma once
// "Mostrar Rota": the GPS route of a dosimetry evaluation written into the
// map template "mapa/mapa_limpo.html" beside the program, saved as
// "mapa/mapa.html". The template holds three placeholders:
//   V_CENTER       -> "lat:<first latitude>, lng:<first longitude>"
//   V_COORDENADAS  -> one line per point "{coord: new google.maps.LatLng(<lat>,<lng>)},"
//   V_MARCADORES   -> "[<first lat>,<first lng>],[<last lat>,<last lng>]"
// Numbers are written with "." as decimal separator.

#include "noise/Recalculo.h"

#include <QSqlDatabase>
#include <QString>
#include <vector>

namespace qhs::noise {

struct PontoGps {
    double latitude = 0;
    double longitude = 0;
};

// The evaluation's points in ID order. Coordinates that are not numbers are
// skipped and counted in *ignorados. false with the message on failure.
bool lerPontosGps(QSqlDatabase& db, qint64 idDos, std::vector<PontoGps>& out, int* ignorados = nullptr,
                  QString* erro = nullptr);

// "-23.55052" (up to 10 significant digits, "." as separator).
QString textoCoordenada(double v);

// The template with its three placeholders replaced. pontos must not be empty.
QString gerarPaginaMapa(const QString& modelo, const std::vector<PontoGps>& pontos);

inline const char* const kArquivoModeloMapa = "mapa/mapa_limpo.html";
inline const char* const kArquivoMapa = "mapa/mapa.html";

// Reads the points, fills the template of appDir and writes the page. On
// success *pagina is the page's path (to open with the default program).
// Without points: the warning "Não há dados de GPS para o Histograma selecionado!".
Status gerarMapaRota(QSqlDatabase& db, qint64 idDos, const QString& appDir, QString* pagina);

}  // namespace qhs::noise
