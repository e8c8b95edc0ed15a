// Components from events: pairing, entry and exit, channel compatibility, VDV
// increments, sampled time, band count (pure), and the stored operations on
// small evaluations written row by row.

#include "platform/DbValue.h"
#include "../VibGatilho.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "data/Database.h"
#include "vibration/Componentes.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <tuple>

using namespace qhs::vibration;
using qhs::Result;
using qhs::test::inserir;

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

QDateTime em(const char* hora, int dia = 12)
{
    return QDateTime(QDate(2024, 3, dia), QTime::fromString(QString::fromLatin1(hora), QStringLiteral("HH:mm:ss")));
}

VibEvento evento(const char* hora, const char* origem)
{
    return {QDate(2024, 3, 12), QTime::fromString(QString::fromLatin1(hora), QStringLiteral("HH:mm:ss")),
            QString::fromLatin1(origem)};
}

}  // namespace

// ---- Pure pieces -------------------------------------------------------------------

TEST(VibPareamento, EventsPairByPositionAndALastUnpairedEventIsDropped)
{
    struct Caso {
        const char* nome;
        std::vector<VibEvento> eventos;
        std::vector<std::array<const char*, 4>> esperado;  // hora1, origem1, hora2, origem2
    };
    const std::vector<Caso> casos{
        {"start, pause, resume, stop",
         {evento("08:00:00", "1"), evento("08:00:12", "2"), evento("08:00:20", "1"), evento("08:00:26", "3")},
         {{"08:00:00", "Play", "08:00:12", "Pause"}, {"08:00:20", "Play", "08:00:26", "Stop"}}},
        {"missing stop",
         {evento("08:00:00", "1"), evento("08:00:12", "2"), evento("08:00:20", "1")},
         {{"08:00:00", "Play", "08:00:12", "Pause"}}},
        {"five events",
         {evento("08:00:00", "1"), evento("08:00:01", "2"), evento("08:00:02", "1"), evento("08:00:03", "2"),
          evento("08:00:04", "1")},
         {{"08:00:00", "Play", "08:00:01", "Pause"}, {"08:00:02", "Play", "08:00:03", "Pause"}}},
        {"a pause then a start pair by position; an unknown origin has no text",
         {evento("08:00:00", "2"), evento("08:00:05", "9")},
         {{"08:00:00", "Pause", "08:00:05", ""}}},
        {"a single event", {evento("08:00:00", "1")}, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const std::vector<VibPeriodo> p = vibParearEventos(7, c.eventos);
        ASSERT_EQ(p.size(), c.esperado.size());
        for (size_t i = 0; i < p.size(); ++i) {
            EXPECT_EQ(p[i].idVib, 7);
            EXPECT_EQ(p[i].hora1.toString(QStringLiteral("HH:mm:ss")), QLatin1String(c.esperado[i][0]));
            EXPECT_EQ(p[i].origem1, QLatin1String(c.esperado[i][1]));
            EXPECT_EQ(p[i].hora2.toString(QStringLiteral("HH:mm:ss")), QLatin1String(c.esperado[i][2]));
            EXPECT_EQ(p[i].origem2, QLatin1String(c.esperado[i][3]));
            EXPECT_FALSE(p[i].selecao);
        }
    }
}

TEST(VibPareamento, EntryNotAfterExitAndExitNotBeforeEntry)
{
    VibPeriodo p;
    p.data1 = p.data2 = QDate(2024, 3, 12);
    p.hora1 = QTime(8, 0, 0);
    p.hora2 = QTime(8, 0, 12);
    // Nothing chosen: any sample may be either.
    EXPECT_TRUE(vibPodeSerEntrada(p, em("08:00:10")));
    EXPECT_TRUE(vibPodeSerSaida(p, em("08:00:02")));
    // The exit chosen first; an entry before it is accepted, one after it refused.
    p.saida = em("08:00:06");
    EXPECT_TRUE(vibPodeSerEntrada(p, em("08:00:02")));
    EXPECT_TRUE(vibPodeSerEntrada(p, em("08:00:06")));
    EXPECT_FALSE(vibPodeSerEntrada(p, em("08:00:08")));
    // An entry chosen: an exit before it is refused.
    p.saida = {};
    p.entrada = em("08:00:04");
    EXPECT_FALSE(vibPodeSerSaida(p, em("08:00:02")));
    EXPECT_TRUE(vibPodeSerSaida(p, em("08:00:04")));
    // The stretch: the chosen entry, and the period's end where no exit was chosen.
    EXPECT_EQ(vibInicioTrecho(p), em("08:00:04"));
    EXPECT_EQ(vibFimTrecho(p), em("08:00:12"));
}

namespace {

VibCanalMontagem canal(const char* tipo, const char* eixos = "XYZ", const char* pond = "000000001", double sns = 10)
{
    VibCanalMontagem c;
    c.tipo = QString::fromLatin1(tipo);
    for (int i = 0; i < 3; ++i) {
        c.eixo[i] = QString(QChar::fromLatin1(eixos[i]));
        c.ponderacao[i] = QString::fromLatin1(pond + 3 * i, 3);
        c.sensibilidade[i] = sns;
    }
    return c;
}

VibMontagem montagem(VibCanalMontagem a, VibCanalMontagem b, double dt = 2)
{
    VibMontagem m;
    m.interDL = dt;
    m.canal[0] = std::move(a);
    m.canal[1] = std::move(b);
    return m;
}

}  // namespace

TEST(VibCompatibilidade, SourceChannelForEachSetUp)
{
    const VibCanalMontagem wb = canal("00001");
    const VibCanalMontagem ha = canal("00002", "XYZ", "002002002");
    const VibMontagem atual = montagem(wb, ha);
    struct Caso {
        const char* nome;
        VibMontagem fonte;
        VibCanal canal;
        std::optional<VibCanal> esperado;
    };
    const std::vector<Caso> casos{
        {"same set-up, channel A", montagem(wb, ha), VibCanal::A, VibCanal::A},
        {"same set-up, channel B", montagem(wb, ha), VibCanal::B, VibCanal::B},
        {"whole body on the source's channel B feeds channel A", montagem(ha, wb), VibCanal::A, VibCanal::B},
        {"hand-arm on the source's channel A feeds channel B", montagem(ha, wb), VibCanal::B, VibCanal::A},
        {"differs only in sensitivity", montagem(canal("00001", "XYZ", "000000001", 99.5), ha), VibCanal::A,
         VibCanal::A},
        {"whole body with other axis names", montagem(canal("00001", "ZYX"), canal("NC")), VibCanal::A, std::nullopt},
        {"hand-arm axes named in another order", montagem(canal("00001", "ZYX"), canal("00002", "ZXY", "002002002")),
         VibCanal::B, VibCanal::B},
        {"other weighting", montagem(canal("00001", "XYZ", "001001001"), canal("NC")), VibCanal::A, std::nullopt},
        {"other type", montagem(canal("00003"), canal("00004")), VibCanal::A, std::nullopt},
        // Channel A has the type but not the axes; B matches in full and is the one copied.
        {"the matching channel is copied, not the first of the type",
         montagem(canal("00001", "YXZ"), canal("00001")), VibCanal::A, VibCanal::B},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(vibCanalFonte(c.fonte, atual, c.canal), c.esperado);
    }
    // A channel that is not connected takes nothing.
    EXPECT_EQ(vibCanalFonte(montagem(wb, canal("NC")), montagem(wb, canal("NC")), VibCanal::B), std::nullopt);
}

TEST(VibIncrementos, FirstSampleKeepsItsValueLaterOnesTheDifference)
{
    const std::vector<double> inc = vibIncrementosVdv({1.0, 1.1, 1.3, std::nan(""), 0.5});
    const std::vector<double> esperado{1.0, 0.1, 0.2, -1.3, 0.5};
    ASSERT_EQ(inc.size(), esperado.size());
    for (size_t i = 0; i < inc.size(); ++i)
        EXPECT_NEAR(inc[i], esperado[i], 1e-12) << i;
    EXPECT_TRUE(vibIncrementosVdv({}).empty());
}

TEST(VibIncrementos, LaterPeriodContinuesTheComponentsSeriesInFourthPowers)
{
    // The meter was at 2 before the period and reaches 3; the component had reached 1.1:
    // (1.1^4 + 3^4 - 2^4)^(1/4) = 66.4641^(1/4) = 2.855267
    EXPECT_NEAR(vibVdvContinuado(1.1, 2.0, 3.0), 2.855267, 1e-6);
    // A period that starts where the series stands is copied as the meter wrote it.
    EXPECT_DOUBLE_EQ(vibVdvContinuado(2.0, 2.0, 2.5), 2.5);
    // A meter value below its starting point adds nothing negative.
    EXPECT_DOUBLE_EQ(vibVdvContinuado(0.0, 2.0, 1.0), 0.0);
}

TEST(VibTempoAmostrado, EachStretchCountsLastMinusFirstPlusDt)
{
    struct Caso {
        const char* nome;
        std::vector<VibTrechoTempo> trechos;
        double dt;
        qint64 esperado;
    };
    const std::vector<Caso> casos{
        {"two stretches", {{em("08:00:02"), em("08:00:04")}, {em("08:00:22"), em("08:00:26")}}, 2, 4 + 6},
        {"one sample", {{em("08:00:02"), em("08:00:02")}}, 2, 2},
        {"across midnight", {{em("23:59:58", 12), em("00:00:02", 13)}}, 2, 6},
        {"none", {}, 2, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(vibTempoAmostrado(c.trechos, c.dt), c.esperado);
    }
}

TEST(VibBandas, ThirtyFourBandsOnlyWithAValueFrom160Hz)
{
    auto bandas = [](int indice, double v) {
        std::vector<double> b(34, 0.0);
        if (indice >= 0)
            b[size_t(indice)] = v;
        return b;
    };
    struct Caso {
        const char* nome;
        std::vector<double> b;
        int esperado;
    };
    const std::vector<Caso> casos{
        {"all zero", bandas(-1, 0), 25},
        {"125 Hz is the last of the 25", bandas(24, 3.0), 25},
        {"160 Hz", bandas(25, 0.01), 34},
        {"1000 Hz", bandas(33, 0.2), 34},
        {"NULL at 1000 Hz", bandas(33, std::nan("")), 25},
        {"negative at 500 Hz", bandas(30, -1.0), 25},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(vibBandasEspectro(c.b), c.esperado);
    }
}

// ---- Stored operations -------------------------------------------------------------

namespace {

// An evaluation of dt = 2 s: channel A whole body (X 1.4, Y 1.4, Z 1), channel
// B hand-arm; events start 08:00:00, pause 08:00:12, resume 08:00:20, stop
// 08:00:26. History, channel A (Y 0.5 and Z 1 throughout):
//   period 1, 08:00:02 .. 08:00:12: X 1 1 1 1 3 3, meter VDV X 1 1.1 1.2 1.3 2 2
//   period 2, 08:00:22 .. 08:00:26: X 2 2 2,       meter VDV X 2.2 2.5 3
class VibComponentesDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = qhs::test::novoBanco(dir.file(QStringLiteral("vib.db")));
        idVib = avaliacao("00001", "00002", 2.0);
        const char* eventos[4][2] = {{"08:00:00", "1"}, {"08:00:12", "2"}, {"08:00:20", "1"}, {"08:00:26", "3"}};
        for (auto& e : eventos)
            inserir(db, QStringLiteral("tb_vib_eve"),
                    {{"ID_Vib", idVib}, {"Data", "2024-03-12 00:00:00"},
                     {"Hora", QStringLiteral("1899-12-30 ") + QLatin1String(e[0])}, {"Origem", e[1]}, {"Status", "1"}});
        const double x[9] = {1, 1, 1, 1, 3, 3, 2, 2, 2}, vdv[9] = {1, 1.1, 1.2, 1.3, 2, 2, 2.2, 2.5, 3};
        const char* horas[9] = {"08:00:02", "08:00:04", "08:00:06", "08:00:08", "08:00:10",
                                "08:00:12", "08:00:22", "08:00:24", "08:00:26"};
        for (int i = 0; i < 9; ++i)
            historico << amostra(idVib, horas[i], x[i], vdv[i], "A");
    }
    void TearDown() override
    {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QString::fromLatin1(qhs::data::kMainConnection));
    }

    qint64 avaliacao(const char* tipoA, const char* tipoB, double dt, const char* eixosA = "XYZ")
    {
        QVariantMap v{{"InterDL", dt}, {"Jornada", "480"}, {"Data", "2024-03-12 00:00:00"}};
        // Whole body: WD WD WK with factors 1.4 1.4 1; hand-arm: WH on every axis, factor 1.
        const auto canal = [&](const QString& c, const char* tipo, const char* eixos) {
            const bool wb = QLatin1String(tipo) == u"00001";
            v[QStringLiteral("Tipo_Canal") + c] = QLatin1String(tipo);
            for (int i = 0; i < 3; ++i) {
                const QString n = QString::number(i + 1);
                v[QStringLiteral("Eixo%1_Canal%2").arg(n, c)] = QString(QChar::fromLatin1(eixos[i]));
                v[QStringLiteral("Eixo%1P_Canal%2").arg(n, c)] = wb ? (i == 2 ? "001" : "000") : "002";
                v[QStringLiteral("Eixo%1F_Canal%2").arg(n, c)] = wb ? (i == 2 ? 1.0 : 1.4) : 1.0;
            }
        };
        canal(QStringLiteral("A"), tipoA, eixosA);
        canal(QStringLiteral("B"), tipoB, "XYZ");
        return inserir(db, QStringLiteral("tb_vib_cab"), v);
    }
    // One history row whose channel `ch` carries X = x, Y = 0.5, Z = 1 and the meter's VDV X;
    // the other channel carries 9 everywhere (a copy from the wrong channel shows).
    qint64 amostra(qint64 id, const char* hora, double x, double vdvX, const char* ch)
    {
        const QString c = QLatin1String(ch), o = c == u"A" ? QStringLiteral("B") : QStringLiteral("A");
        QVariantMap v{{"ID_Vib", id}, {"Data", "2024-03-12 00:00:00"}, {"Hora", QStringLiteral("1899-12-30 ") + QLatin1String(hora)}};
        v[QStringLiteral("VMedAMR_%1X").arg(c)] = x;
        v[QStringLiteral("VMedAMR_%1Y").arg(c)] = 0.5;
        v[QStringLiteral("VMedAMR_%1Z").arg(c)] = 1.0;
        v[QStringLiteral("VPico_%1X").arg(c)] = 4.0;
        v[QStringLiteral("VVDVj_%1X").arg(c)] = vdvX;
        v[QStringLiteral("VVDVj_%1Y").arg(c)] = 0.0;
        v[QStringLiteral("VVDVj_%1Z").arg(c)] = 0.0;
        for (const char* e : {"X", "Y", "Z"}) {
            v[QStringLiteral("VMedAMR_%1%2").arg(o, QLatin1String(e))] = 9.0;
            v[QStringLiteral("VVDVj_%1%2").arg(o, QLatin1String(e))] = 9.0;
        }
        return inserir(db, QStringLiteral("tb_vib_med"), v);
    }
    QVariant valor(const QString& sql, const QVariantList& binds = {})
    {
        QSqlQuery q(db);
        q.prepare(sql);
        for (const QVariant& b : binds)
            q.addBindValue(b);
        if (!q.exec() || !q.next()) {
            ADD_FAILURE() << sql.toStdString();
            return {};
        }
        return qhs::db::asStored(q.value(0));  // dates as their stored text on either engine
    }
    int contar(const QString& tabela, const QString& onde = QStringLiteral("1 = 1"), const QVariantList& binds = {})
    {
        return valor(QStringLiteral("select count(*) from %1 where %2").arg(tabela, onde), binds).toInt();
    }
    QList<qint64> amostrasDoComponente(qint64 idCom)
    {
        QList<qint64> ids;
        QSqlQuery q(db);
        q.prepare(QStringLiteral("select ID from tb_vib_res_c_avCA where ID_Com = ? order by Seq"));
        q.addBindValue(idCom);
        q.exec();
        while (q.next())
            ids << q.value(0).toLongLong();
        return ids;
    }
    qint64 componente(const std::vector<VibTrecho>& trechos, VibPrintFlags* flags = nullptr,
                      VibDadosComponente dados = {})
    {
        const Result<qint64> r = adicionarComponente(db, idVib, VibCanal::A, trechos, dados, flags);
        EXPECT_TRUE(r.isOk()) << r.message().toStdString();
        return r.isOk() ? *r : 0;
    }
    double arep(qint64 idCom)
    {
        return valor(QStringLiteral("select AREP from tb_vib_comCA where ID = ?"), {idCom}).toDouble();
    }
    QString tempoAmost(qint64 idCom)
    {
        return valor(QStringLiteral("select TempoAmost from tb_vib_comCA where ID = ?"), {idCom}).toString();
    }

    qhs::test::ScratchDir dir;
    QSqlDatabase db;
    qint64 idVib = 0;
    QList<qint64> historico;
};

}  // namespace

TEST_F(VibComponentesDb, PeriodsRebuiltFromTheEvaluationsEvents)
{
    inserir(db, QStringLiteral("tb_vib_eve_c"), {{"ID_Vib", 999}, {"Selecao", "1"}});  // a stale working list
    const Result<std::vector<VibPeriodo>> p = montarPeriodos(db, idVib);
    ASSERT_TRUE(p.isOk()) << p.message().toStdString();
    ASSERT_EQ(p->size(), 2u);
    EXPECT_EQ(contar(QStringLiteral("tb_vib_eve_c")), 2);
    EXPECT_EQ(contar(QStringLiteral("tb_vib_eve_c"), QStringLiteral("ID_Vib = ?"), {999}), 0);
    const Result<std::vector<VibPeriodo>> lidos = lerPeriodos(db);
    ASSERT_TRUE(lidos.isOk());
    EXPECT_EQ((*lidos)[1].inicio(), em("08:00:20"));
    EXPECT_EQ((*lidos)[1].fim(), em("08:00:26"));
    EXPECT_EQ((*lidos)[1].origem2, u"Stop");
    // The entry and exit lists: the history rows between the period's events.
    const auto a1 = amostrasDoPeriodo(db, (*lidos)[0]);
    const auto a2 = amostrasDoPeriodo(db, (*lidos)[1]);
    ASSERT_TRUE(a1.isOk() && a2.isOk());
    ASSERT_EQ(a1->size(), 6u);
    EXPECT_EQ(a1->front().id, historico[0]);
    EXPECT_EQ(a1->back().id, historico[5]);
    ASSERT_EQ(a2->size(), 3u);
    EXPECT_EQ(a2->front().quando, em("08:00:22"));
}

// Two ticked periods, the first narrowed to 08:00:02 .. 08:00:04, make ONE
// component: X 1 1 2 2 2 -> am = sqrt(14 / 5) = 1.67332;
// AREP = sqrt(1.96 x 2.8 + 1.4^2 x 0.25 + 1) = sqrt(6.978) = 2.641590;
// VDV X = (1.1^4 - 0 + 3^4 - 2^4)^(1/4) = 2.855267 (the pause adds nothing);
// TempoAmost = (4 - 2 + 2) + (26 - 22 + 2) = 10 s.
TEST_F(VibComponentesDb, TwoTickedPeriodsMakeOneComponent)
{
    const auto p = montarPeriodos(db, idVib);
    ASSERT_TRUE(p.isOk());
    const qint64 p1 = (*p)[0].id, p2 = (*p)[1].id;
    ASSERT_TRUE(marcarPeriodo(db, p1, true).isOk());
    ASSERT_TRUE(marcarPeriodo(db, p2, true).isOk());
    // The exit first, then an entry before it; an entry after the exit is refused.
    ASSERT_TRUE(*definirSaida(db, p1, em("08:00:04")));
    EXPECT_FALSE(*definirEntrada(db, p1, em("08:00:06")));
    ASSERT_TRUE(*definirEntrada(db, p1, em("08:00:02")));

    VibPrintFlags flags;
    const Result<qint64> r = adicionarPeriodosMarcados(db, idVib, VibCanal::A, &flags);
    ASSERT_TRUE(r.isOk()) << r.message().toStdString();
    const qint64 idCom = *r;
    EXPECT_TRUE(flags[VibCanal::A]);

    const QList<qint64> ids = amostrasDoComponente(idCom);
    ASSERT_EQ(ids.size(), 5);
    // The list aggregate is spelled per engine (group_concat / string_agg).
    const QString lista = qhs::test::testandoPostgres() ? QStringLiteral("string_agg(cast(cast(Seq as bigint) as text), ',')")
                                                        : QStringLiteral("group_concat(cast(Seq as integer), ',')");
    EXPECT_EQ(valor(QStringLiteral("select %1 from (select Seq from tb_vib_res_c_avCA where ID_Com = ? order by Seq) as s")
                        .arg(lista),
                    {idCom}).toString(),
              u"1,2,3,4,5");
    EXPECT_EQ(valor(QStringLiteral("select Componente from tb_vib_comCA where ID = ?"), {idCom}).toString(),
              QString::fromUtf8(kVibNomeComponentePadrao));
    EXPECT_NEAR(arep(idCom), 2.641590, 1e-6);
    EXPECT_NEAR(valor(QStringLiteral("select VMedAMR from tb_vib_res_f_avCA where ID_Com = ? and Eixo = 'X'"), {idCom})
                    .toDouble(),
                1.673320, 1e-6);
    EXPECT_NEAR(valor(QStringLiteral("select VDVjix from tb_vib_comCA where ID = ?"), {idCom}).toDouble(), 2.855267, 1e-6);
    EXPECT_EQ(tempoAmost(idCom), u"1899-12-30 00:00:10");
    // The samples carry the component's one series: period 1 as the meter wrote it, period 2 continued.
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("select VVDVj_X from tb_vib_res_c_avCA where ID = ?"), {ids[1]}).toDouble(), 1.1);
    EXPECT_NEAR(valor(QStringLiteral("select VVDVj_X from tb_vib_res_c_avCA where ID = ?"), {ids[4]}).toDouble(), 2.855267,
                1e-6);
    // The meter's increments written into the history: first sample of a period its own value.
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("select VVDVj_AXi from tb_vib_med where ID = ?"), {historico[6]}).toDouble(), 2.2);
    EXPECT_NEAR(valor(QStringLiteral("select VVDVj_AXi from tb_vib_med where ID = ?"), {historico[7]}).toDouble(), 0.3, 1e-12);
    EXPECT_NEAR(valor(QStringLiteral("select VVDVj_AXi from tb_vib_med where ID = ?"), {historico[1]}).toDouble(), 0.1, 1e-12);
    // The periods used are free again.
    EXPECT_EQ(contar(QStringLiteral("tb_vib_eve_c"), QStringLiteral("Selecao = '1' or Entrada is not null or Saida is not null")), 0);
    // Nothing ticked: refused.
    const Result<qint64> nada = adicionarPeriodosMarcados(db, idVib, VibCanal::A, &flags);
    EXPECT_FALSE(nada.isOk());
    EXPECT_EQ(nada.status().severity(), qhs::Severity::Warning);
}

// dt = 2, X = 1, 1, 1, 1, 3, 3: cutting the last two leaves am X = 1,
// AREP = sqrt(1.96 + 0.49 + 1) = 1.857418, 4 x 2 = 8 s, VDV X 1.3 (the last
// active sample); "Redefinir" gives back am X = sqrt(22 / 6), AREP =
// sqrt(1.96 x 22/6 + 1.49) = 2.945618, 12 s, VDV X 2.
TEST_F(VibComponentesDb, CutTheLastTwoSamplesAndRestore)
{
    VibPrintFlags flags;
    const qint64 idCom = componente({{idVib, em("08:00:02"), em("08:00:12")}}, &flags);
    ASSERT_NE(idCom, 0);
    EXPECT_NEAR(arep(idCom), 2.945618, 1e-6);
    const QList<qint64> ids = amostrasDoComponente(idCom);
    ASSERT_EQ(ids.size(), 6);

    struct Passo {
        const char* nome;
        std::function<qhs::Status()> fazer;
        double arep, vdvX;
        const char* tempo;
        int ativos;
    };
    const std::vector<Passo> passos{
        {"cut", [&] { return cortarComponente(db, VibCanal::A, idCom, ids[4], ids[5], &flags); }, 1.857418, 1.3,
         "1899-12-30 00:00:08", 4},
        {"restore", [&] { return redefinirComponente(db, VibCanal::A, idCom, &flags); }, 2.945618, 2.0,
         "1899-12-30 00:00:12", 6},
    };
    for (const Passo& p : passos) {
        SCOPED_TRACE(p.nome);
        const qhs::Status st = p.fazer();
        ASSERT_TRUE(st.isOk()) << st.message().toStdString();
        EXPECT_TRUE(flags[VibCanal::A]);
        EXPECT_NEAR(arep(idCom), p.arep, 1e-6);
        EXPECT_NEAR(valor(QStringLiteral("select VDVjix from tb_vib_comCA where ID = ?"), {idCom}).toDouble(), p.vdvX, 1e-9);
        EXPECT_EQ(tempoAmost(idCom), QLatin1String(p.tempo));
        EXPECT_EQ(contar(QStringLiteral("tb_vib_res_c_avCA"), QStringLiteral("ID_Com = ? and ATIVO = 1"), {idCom}), p.ativos);
    }

    // Refusals: a sample of another component, a range given backwards, every sample cut.
    const qhs::Status fora = cortarComponente(db, VibCanal::A, idCom, ids[0], historico[0] + 1000, &flags);
    EXPECT_EQ(fora.severity(), qhs::Severity::Warning);
    EXPECT_FALSE(flags[VibCanal::A]);
    const qhs::Status invertido = cortarComponente(db, VibCanal::A, idCom, ids[3], ids[1], &flags);
    EXPECT_EQ(invertido.severity(), qhs::Severity::Warning);
    const qhs::Status tudo = cortarComponente(db, VibCanal::A, idCom, ids[0], ids[5], &flags);
    EXPECT_FALSE(tudo.isOk());
    EXPECT_FALSE(flags[VibCanal::A]);  // a failed calculation: nothing current to print
    EXPECT_EQ(contar(QStringLiteral("tb_vib_res_c_avCA"), QStringLiteral("ID_Com = ? and ATIVO = 1"), {idCom}), 6);
}

TEST_F(VibComponentesDb, NameWithAnApostropheAndExposureData)
{
    VibDadosComponente d;
    d.nome = QStringLiteral("Sant'Ana; \"pá\" -- '); drop table tb_vib_comCA; --");
    d.tempoExp = 3600;
    d.nRep = 2;
    d.nCiclo = 3;
    const qint64 idCom = componente({{idVib, em("08:00:02"), em("08:00:12")}}, nullptr, d);
    ASSERT_NE(idCom, 0);
    EXPECT_EQ(valor(QStringLiteral("select Componente from tb_vib_comCA where ID = ?"), {idCom}).toString(), d.nome);
    // 1 h x 2 repetitions x 3 cycles = 6 h a day.
    EXPECT_EQ(valor(QStringLiteral("select TempoExpTotJornada from tb_vib_comCA where ID = ?"), {idCom}).toString(),
              u"1899-12-30 06:00:00");

    // An exposure shorter than the 12 s sampled is refused before anything is written.
    d.tempoExp = 10;
    const Result<qint64> curta = adicionarComponente(db, idVib, VibCanal::A, {{idVib, em("08:00:02"), em("08:00:12")}}, d);
    ASSERT_FALSE(curta.isOk());
    EXPECT_EQ(curta.message(), QString::fromUtf8(kVibMsgTempoAmostragem));
    EXPECT_EQ(contar(QStringLiteral("tb_vib_comCA")), 1);
    EXPECT_EQ(contar(QStringLiteral("tb_vib_res_c_avCA")), 6);
    // A stretch without history samples writes nothing either.
    const Result<qint64> vazia = adicionarComponente(db, idVib, VibCanal::A, {{idVib, em("09:00:00"), em("09:10:00")}}, {});
    EXPECT_EQ(vazia.status().severity(), qhs::Severity::Warning);
    EXPECT_EQ(contar(QStringLiteral("tb_vib_comCA")), 1);
}

TEST_F(VibComponentesDb, PrintFlagFollowsTheChannelResult)
{
    // Without a journey the channel result cannot be computed: the figures are not printed.
    QSqlQuery(db).exec(QStringLiteral("update tb_vib_cab set Jornada = null"));
    VibPrintFlags flags;
    flags[VibCanal::A] = true;
    const qint64 idCom = componente({{idVib, em("08:00:02"), em("08:00:12")}}, &flags);
    ASSERT_NE(idCom, 0);
    EXPECT_FALSE(flags[VibCanal::A]);
    QSqlQuery(db).exec(QStringLiteral("update tb_vib_cab set Jornada = '480'"));
    ASSERT_TRUE(redefinirComponente(db, VibCanal::A, idCom, &flags).isOk());
    EXPECT_TRUE(flags[VibCanal::A]);
}

TEST_F(VibComponentesDb, DeletionSaysExcluidaOnlyWhenItWentThrough)
{
    VibDadosComponente uma;
    uma.tempoExp = 3600;
    const qint64 idCom = componente({{idVib, em("08:00:02"), em("08:00:12")}}, nullptr, uma);
    ASSERT_NE(idCom, 0);
    ASSERT_EQ(contar(QStringLiteral("tb_vib_freq_f_ca"), QStringLiteral("ID_Com = ?"), {idCom}), 3);
    // One hour a day at AREP 2.945618 over 480 min: ARE = sqrt(60 x 8.676667 / 480) = 1.04 -> 1.0
    ASSERT_DOUBLE_EQ(valor(QStringLiteral("select ARE_CanalA from tb_vib_res where ID_Vib = ?"), {idVib}).toDouble(), 1.0);

    // A deletion the database refuses: an error, and everything is still there.
    ASSERT_TRUE(qhs::test::criarGatilhoFalha(db, QStringLiteral("trava"), QStringLiteral("delete"),
                                             QStringLiteral("tb_vib_res_f_avCA"), QStringLiteral("bloqueado")));
    VibPrintFlags flags;
    const qhs::Status falha = excluirComponente(db, VibCanal::A, idCom, &flags);
    EXPECT_EQ(falha.severity(), qhs::Severity::Error);
    EXPECT_NE(falha.message(), QString::fromUtf8(kVibMsgComponenteExcluida));
    EXPECT_EQ(contar(QStringLiteral("tb_vib_comCA"), QStringLiteral("ID = ?"), {idCom}), 1);
    EXPECT_EQ(contar(QStringLiteral("tb_vib_res_c_avCA"), QStringLiteral("ID_Com = ?"), {idCom}), 6);

    ASSERT_TRUE(qhs::test::removerGatilho(db, QStringLiteral("trava"), QStringLiteral("tb_vib_res_f_avCA")));
    const qhs::Status ok = excluirComponente(db, VibCanal::A, idCom, &flags);
    ASSERT_TRUE(ok.isOk()) << ok.message().toStdString();
    EXPECT_EQ(ok.message(), QString::fromUtf8(kVibMsgComponenteExcluida));
    for (const char* t : {"tb_vib_res_c_avCA", "tb_vib_res_f_avCA", "tb_vib_freq_f_ca"})
        EXPECT_EQ(contar(QLatin1String(t), QStringLiteral("ID_Com = ?"), {idCom}), 0) << t;
    EXPECT_EQ(contar(QStringLiteral("tb_vib_comCA")), 0);
    // The channel's result no longer holds the deleted component's exposure.
    EXPECT_EQ(valor(QStringLiteral("select ARE_CanalA from tb_vib_res where ID_Vib = ?"), {idVib}).toDouble(), 0.0);

    // A component that does not exist.
    const qhs::Status falta = excluirComponente(db, VibCanal::A, idCom);
    EXPECT_EQ(falta.severity(), qhs::Severity::Warning);
    EXPECT_NE(falta.message(), QString::fromUtf8(kVibMsgComponenteExcluida));
}

// Another evaluation whose channel B is whole body with the same axes feeds
// the current channel A from its B columns; other intervals or set-ups are refused.
TEST_F(VibComponentesDb, PeriodsOfAnotherEvaluation)
{
    const qint64 outra = avaliacao("00002", "00001", 2.0);
    inserir(db, QStringLiteral("tb_vib_eve"), {{"ID_Vib", outra}, {"Data", "2024-03-12 00:00:00"}, {"Hora", "1899-12-30 09:00:00"}, {"Origem", "1"}});
    inserir(db, QStringLiteral("tb_vib_eve"), {{"ID_Vib", outra}, {"Data", "2024-03-12 00:00:00"}, {"Hora", "1899-12-30 09:00:04"}, {"Origem", "3"}});
    const qint64 o1 = amostra(outra, "09:00:02", 4.0, 0.5, "B");
    const qint64 o2 = amostra(outra, "09:00:04", 4.0, 0.7, "B");
    const qint64 lenta = avaliacao("00001", "00002", 1.0);
    const qint64 girada = avaliacao("00001", "NC", 2.0, "ZYX");

    ASSERT_TRUE(montarPeriodos(db, idVib).isOk());
    const Result<int> n = importarPeriodos(db, outra, idVib);
    ASSERT_TRUE(n.isOk()) << n.message().toStdString();
    EXPECT_EQ(*n, 1);
    const Result<int> intervalo = importarPeriodos(db, lenta, idVib);
    EXPECT_EQ(intervalo.status().severity(), qhs::Severity::Warning);
    const Result<int> tipo = importarPeriodos(db, girada, idVib);
    EXPECT_EQ(tipo.message(), QString::fromUtf8(kVibMsgTipoCanal));
    EXPECT_EQ(contar(QStringLiteral("tb_vib_eve_c")), 3);

    // Offered for import: the other evaluations of the same interval.
    const auto oferta = avaliacoesCompativeis(db, idVib, QDate(2024, 3, 1), QDate(2024, 3, 31));
    ASSERT_TRUE(oferta.isOk());
    ASSERT_EQ(oferta->size(), 2u);
    EXPECT_EQ((*oferta)[0].id, outra);
    EXPECT_EQ((*oferta)[1].id, girada);

    // The imported period feeds channel A from the other evaluation's channel B.
    const Result<VibTrecho> t = trechoPorAmostras(db, o1, o2);
    ASSERT_TRUE(t.isOk()) << t.message().toStdString();
    const qint64 idCom = componente({*t});
    ASSERT_NE(idCom, 0);
    // X 4, Y .5, Z 1: AREP = sqrt(1.96 x 16 + 0.49 + 1) = sqrt(32.85) = 5.731492
    EXPECT_NEAR(arep(idCom), 5.731492, 1e-6);
    // The meter of the other evaluation stood at 0 before the period and reaches 0.7: the
    // component's VDV X is 0.7, whatever the current evaluation's meter read before 09:00:02 (3).
    EXPECT_NEAR(valor(QStringLiteral("select VDVjix from tb_vib_comCA where ID = ?"), {idCom}).toDouble(), 0.7, 1e-9);
    // Incompatible sources are refused for a component too; a set-up of another interval as well.
    const qint64 g1 = amostra(girada, "10:00:00", 1.0, 0.1, "A");
    const Result<VibTrecho> tg = trechoPorAmostras(db, g1, g1);
    ASSERT_TRUE(tg.isOk());
    const Result<qint64> recusa = adicionarComponente(db, idVib, VibCanal::A, {*tg}, {});
    EXPECT_EQ(recusa.message(), QString::fromUtf8(kVibMsgTipoCanal));
    EXPECT_EQ(contar(QStringLiteral("tb_vib_comCA")), 1);

    // Only an imported period can be taken off the list.
    const auto periodos = lerPeriodos(db);
    ASSERT_TRUE(periodos.isOk());
    const qhs::Status propria = removerPeriodo(db, (*periodos)[0].id, idVib);
    EXPECT_EQ(propria.message(), QString::fromUtf8(kVibMsgEventoNaoRemovivel));
    EXPECT_TRUE(removerPeriodo(db, (*periodos)[2].id, idVib).isOk());
    EXPECT_EQ(contar(QStringLiteral("tb_vib_eve_c")), 2);
    EXPECT_EQ(removerPeriodo(db, 9999, idVib).message(), QString::fromUtf8(kVibMsgEventoNaoSelecionado));
}

// A period that passes midnight keeps its samples of the next day: events
// 23:59:58 and 00:00:04, samples 23:59:58, 00:00:00, 00:00:02 with X 1, 2, 2
// -> 3 samples, (00:00:02 - 23:59:58) + 2 = 6 s, am X = sqrt(9 / 3) = 1.732051.
TEST_F(VibComponentesDb, PeriodAcrossMidnight)
{
    const qint64 noite = avaliacao("00001", "00002", 2.0);
    for (const auto& [data, hora, origem] : {std::tuple{"2024-03-12", "23:59:58", "1"}, std::tuple{"2024-03-13", "00:00:04", "3"}})
        inserir(db, QStringLiteral("tb_vib_eve"),
                {{"ID_Vib", noite}, {"Data", QLatin1String(data) + QStringLiteral(" 00:00:00")},
                 {"Hora", QStringLiteral("1899-12-30 ") + QLatin1String(hora)}, {"Origem", origem}});
    for (const auto& [data, hora, x] : {std::tuple{"2024-03-12", "23:59:58", 1.0}, std::tuple{"2024-03-13", "00:00:00", 2.0},
                                        std::tuple{"2024-03-13", "00:00:02", 2.0}})
        inserir(db, QStringLiteral("tb_vib_med"),
                {{"ID_Vib", noite}, {"Data", QLatin1String(data) + QStringLiteral(" 00:00:00")},
                 {"Hora", QStringLiteral("1899-12-30 ") + QLatin1String(hora)}, {"VMedAMR_AX", x}, {"VMedAMR_AY", 0.0},
                 {"VMedAMR_AZ", 0.0}});
    const auto p = montarPeriodos(db, noite);
    ASSERT_TRUE(p.isOk());
    ASSERT_EQ(p->size(), 1u);
    const auto a = amostrasDoPeriodo(db, p->front());
    ASSERT_TRUE(a.isOk());
    ASSERT_EQ(a->size(), 3u);
    EXPECT_EQ(a->back().quando, em("00:00:02", 13));
    const Result<qint64> r = adicionarComponente(db, noite, VibCanal::A, {{noite, a->front().quando, a->back().quando}}, {});
    ASSERT_TRUE(r.isOk()) << r.message().toStdString();
    EXPECT_EQ(valor(QStringLiteral("select TempoAmost from tb_vib_comCA where ID = ?"), {*r}).toString(), u"1899-12-30 00:00:06");
    EXPECT_NEAR(valor(QStringLiteral("select VMedAMR from tb_vib_res_f_avCA where ID_Com = ? and Eixo = 'X'"), {*r}).toDouble(),
                1.732051, 1e-6);
}
