// "Mostrar Rota": the page made from the map template, and the page itself
// in a headless browser when one is installed.

#include "AvaliacaoDosTeste.h"
#include "noise/EvaluationQueries.h"
#include "noise/RouteMap.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <cmath>

using namespace qhs;
using namespace qhs::noise;
using namespace qhs::test::dos;

// gerarPaginaMapa replaces three placeholders. {V_CENTER} becomes the first point as a lat/lng
// object. V_COORDENADAS becomes one LatLng entry per point, each followed by ",\n", including the
// last. V_MARCADORES becomes the first and last points only.
TEST(RotaGps, SubstituicoesDoModelo)
{
    const std::vector<PontoGps> pontos{{-23.5505, -46.6333}, {-23.551, -46.634}, {-23.5521, -46.6352}};
    const QString pagina = gerarPaginaMapa(QStringLiteral("c={V_CENTER}; p=[V_COORDENADAS]; m=[V_MARCADORES];"), pontos);
    // Coordinates are written in their shortest decimal form: -23.551 stays -23.551, without
    // padding zeros.
    EXPECT_EQ(pagina, QStringLiteral("c={lat:-23.5505, lng:-46.6333}; p=[{coord: new google.maps.LatLng(-23.5505,-46.6333)},\n"
                                     "{coord: new google.maps.LatLng(-23.551,-46.634)},\n"
                                     "{coord: new google.maps.LatLng(-23.5521,-46.6352)},\n]; "
                                     "m=[[-23.5505,-46.6333],[-23.5521,-46.6352]];"));
}

// Coordinates are stored as text. A row whose latitude is not a number ("xx") is skipped and
// counted in ignorados, while the "-23.5" row becomes one point read with '.' as the decimal
// point.
TEST(RotaGps, PontosLidosComPontoDecimalEInvalidosIgnorados)
{
    qhs::test::ScratchDir dir;
    {
        QSqlDatabase db = novoBanco(dir.file(QStringLiteral("t.db")), QStringLiteral("rota"));
        Avaliacao a;
        a.leituras = 2;
        const qint64 id = criarAvaliacao(db, a);
        const qint64 vazia = criarAvaliacao(db, a);
        inserir(db, QStringLiteral("tb_dos_gps"), {{QStringLiteral("ID_DOS"), id}, {QStringLiteral("LATITUDE"), QStringLiteral("-23.5")},
                                                   {QStringLiteral("LONGITUDE"), QStringLiteral("-46.25")}, {QStringLiteral("TEMPODECORRIDO"), QStringLiteral("0")}});
        inserir(db, QStringLiteral("tb_dos_gps"), {{QStringLiteral("ID_DOS"), id}, {QStringLiteral("LATITUDE"), QStringLiteral("xx")},
                                                   {QStringLiteral("LONGITUDE"), QStringLiteral("-46.25")}, {QStringLiteral("TEMPODECORRIDO"), QStringLiteral("1")}});
        std::vector<PontoGps> pontos;
        int ignorados = 0;
        ASSERT_TRUE(lerPontosGps(db, id, pontos, &ignorados));
        ASSERT_EQ(pontos.size(), 1u);
        EXPECT_DOUBLE_EQ(pontos[0].latitude, -23.5);
        EXPECT_EQ(ignorados, 1);

        const QString app = dir.file(QStringLiteral("app"));
        // gerarMapaRota reads its template from app/mapa/mapa_limpo.html, so the one from the
        // sources is copied there first.
        QDir().mkpath(app + QStringLiteral("/mapa"));
        ASSERT_TRUE(QFile::copy(qhs::test::sourceDir() + QStringLiteral("/mapa/mapa_limpo.html"),
                                app + QStringLiteral("/mapa/mapa_limpo.html")));
        QString pagina;
        // An evaluation with no GPS rows is refused with kMsgSemGps.
        const Status semPontos = gerarMapaRota(db, vazia, app, &pagina);
        EXPECT_FALSE(semPontos.isOk());
        EXPECT_EQ(semPontos.message(), QString::fromUtf8(kMsgSemGps));
        // On success the page is written beside the template as mapa.html, and that path is
        // returned in pagina.
        ASSERT_TRUE(gerarMapaRota(db, id, app, &pagina).isOk());
        EXPECT_EQ(pagina, app + QStringLiteral("/mapa/mapa.html"));
        QFile f(pagina);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(f.readAll());
        EXPECT_FALSE(html.contains(QStringLiteral("V_CENTER")));
        EXPECT_TRUE(html.contains(QStringLiteral("new google.maps.LatLng(-23.5,-46.25)")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("rota"));
}

// The template must draw the route (every point and both markers) without
// any network and without script errors.
TEST(RotaGps, PaginaDesenhaARotaNoNavegadorSemRede)
{
    // Both usual executable names are tried. Without either one the test is skipped rather than
    // failed.
    QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    if (chromium.isEmpty())
        chromium = QStandardPaths::findExecutable(QStringLiteral("chromium-browser"));
    if (chromium.isEmpty())
        GTEST_SKIP() << "chromium is not installed";

    QFile modelo(qhs::test::sourceDir() + QStringLiteral("/mapa/mapa_limpo.html"));
    ASSERT_TRUE(modelo.open(QIODevice::ReadOnly));
    std::vector<PontoGps> pontos;
    // 37 points: latitude rises by 0.0003 each step, and longitude swings by up to 0.001 along a
    // sine, so the route is not a straight line.
    for (int i = 0; i < 37; ++i)
        pontos.push_back({-23.55 + i * 0.0003, -46.63 + std::sin(i / 5.0) * 0.001});
    const QString html = gerarPaginaMapa(QString::fromUtf8(modelo.readAll()), pontos);

    QTemporaryDir tmp;
    QFile out(tmp.filePath(QStringLiteral("mapa.html")));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(html.toUtf8());
    out.close();

    QProcess p;
    // Headless run with its own profile folder inside the temporary folder, and with background
    // networking, updates and sync off. --dump-dom prints the page's DOM after loading, which is
    // read back from standard output.
    p.start(chromium, {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
                       QStringLiteral("--disable-background-networking"), QStringLiteral("--disable-component-update"),
                       QStringLiteral("--disable-sync"), QStringLiteral("--no-first-run"),
                       QStringLiteral("--user-data-dir=") + tmp.filePath(QStringLiteral("perfil")),
                       QStringLiteral("--window-size=900,700"), QStringLiteral("--dump-dom"),
                       QUrl::fromLocalFile(out.fileName()).toString()});
    // Fifteen seconds at most. A hung browser fails the test instead of blocking it.
    ASSERT_TRUE(p.waitForFinished(15000)) << "chromium did not finish";
    const QString dom = QString::fromUtf8(p.readAllStandardOutput());
    // The template's script marks the page with data-estado="ok" once drawn. It also draws one
    // element of class "ponto" per point, both markers and the point count as text.
    EXPECT_TRUE(dom.contains(QStringLiteral("data-estado=\"ok\""))) << dom.left(2000).toStdString();
    EXPECT_EQ(dom.count(QStringLiteral("class=\"ponto\"")), 37);
    EXPECT_TRUE(dom.contains(QStringLiteral("id=\"marcador-inicio\"")));
    EXPECT_TRUE(dom.contains(QStringLiteral("id=\"marcador-fim\"")));
    EXPECT_TRUE(dom.contains(QStringLiteral("37 pontos")));
}
