/*
 * Turns the GPS points stored for an evaluation into a route map page. lerPontosGps reads and
 * filters the points, gerarPaginaMapa fills the three placeholders of the template text, and
 * gerarMapaRota ties them together: it reads the template beside the program, writes the filled
 * page and hands back its path. A failed read returns an error, and no usable points returns a
 * warning.
 */
#include "noise/RouteMap.h"

#include "noise/EvaluationQueries.h"
#include "platform/Formats.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>

namespace qhs::noise {

bool lerPontosGps(QSqlDatabase& db, qint64 idDos, std::vector<PontoGps>& out, int* ignorados, QString* erro)
{
    // The vector is emptied first, so after a failed query it holds no stale points from an
    // earlier call.
    out.clear();
    if (ignorados)
        *ignorados = 0;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select LATITUDE, LONGITUDE from tb_dos_gps where ID_DOS = ? order by ID"));
    q.addBindValue(idDos);
    if (!q.exec()) {
        if (erro)
            *erro = q.lastError().text();
        return false;
    }
    while (q.next()) {
        const auto lat = fmt::parseDouble(q.value(0).toString());
        const auto lng = fmt::parseDouble(q.value(1).toString());
        // A row is skipped and counted when either value does not parse or falls outside ±90
        // latitude or ±180 longitude, so the later steps only see points that can be placed on a
        // map.
        if (!lat || !lng || *lat < -90 || *lat > 90 || *lng < -180 || *lng > 180) {
            if (ignorados)
                ++*ignorados;
            continue;
        }
        out.push_back({*lat, *lng});
    }
    return true;
}

QString textoCoordenada(double v)
{
    // QString::number ignores the locale, so the separator is always "."; with 'g' and 10 digits,
    // -23.550520 becomes "-23.55052".
    return QString::number(v, 'g', 10);
}

QString gerarPaginaMapa(const QString& modelo, const std::vector<PontoGps>& pontos)
{
    // With no points there is no first or last point to use, so the template comes back unchanged.
    if (pontos.empty())
        return modelo;
    const PontoGps& p0 = pontos.front();
    const PontoGps& pn = pontos.back();
    QString coordenadas;
    coordenadas.reserve(int(pontos.size()) * 64);
    for (const PontoGps& p : pontos) {
        // Each point's line ends with a comma, the last one included.
        coordenadas += QStringLiteral("{coord: new google.maps.LatLng(") + textoCoordenada(p.latitude) + u',' +
                       textoCoordenada(p.longitude) + QStringLiteral(")},\n");
    }
    QString pagina = modelo;
    // replace changes every occurrence of a placeholder, not only the first one.
    pagina.replace(QStringLiteral("V_CENTER"), QStringLiteral("lat:") + textoCoordenada(p0.latitude) +
                                                   QStringLiteral(", lng:") + textoCoordenada(p0.longitude));
    pagina.replace(QStringLiteral("V_COORDENADAS"), coordenadas);
    pagina.replace(QStringLiteral("V_MARCADORES"), u'[' + textoCoordenada(p0.latitude) + u',' +
                                                       textoCoordenada(p0.longitude) + QStringLiteral("],[") +
                                                       textoCoordenada(pn.latitude) + u',' +
                                                       textoCoordenada(pn.longitude) + u']');
    return pagina;
}

Status gerarMapaRota(QSqlDatabase& db, qint64 idDos, const QString& appDir, QString* pagina)
{
    const QDir dir(appDir);
    std::vector<PontoGps> pontos;
    QString erro;
    if (!lerPontosGps(db, idDos, pontos, nullptr, &erro))
        return Status::error(QStringLiteral("Erro ao ler os dados de GPS: ") + erro);
    // Points dropped by the range check count as missing, so an evaluation whose rows are all
    // unreadable also gets this warning.
    if (pontos.empty()) {
        return Status::warning(QString::fromUtf8(kMsgSemGps));  // the screen's caption: "Aviso"
    }
    const QString arqModelo = dir.filePath(QString::fromLatin1(kArquivoModeloMapa));
    QFile f(arqModelo);
    if (!f.open(QIODevice::ReadOnly))
        return Status::error(QStringLiteral("Modelo do mapa não encontrado: ") + QDir::toNativeSeparators(arqModelo));
    const QString modelo = QString::fromUtf8(f.readAll());
    const QString saida = dir.filePath(QString::fromLatin1(kArquivoMapa));
    // QSaveFile writes to a temporary file and replaces mapa.html only on commit, so a failed
    // write leaves the previous page in place.
    QSaveFile out(saida);
    if (!out.open(QIODevice::WriteOnly) || out.write(gerarPaginaMapa(modelo, pontos).toUtf8()) < 0 || !out.commit())
        return Status::error(QStringLiteral("Não foi possível gravar o mapa: ") + QDir::toNativeSeparators(saida));
    if (pagina)
        *pagina = saida;
    return Status::ok();
}

}  // namespace qhs::noise
