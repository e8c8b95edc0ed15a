// The exposure calculation on a stored evaluation: reads, figures, one-transaction writes.

#include "platform/DbValue.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "data/Database.h"
#include "vibration/VibCalculo.h"
#include "vibration/VibText.h"

#include <QSqlQuery>
#include <gtest/gtest.h>
#include <cmath>

using namespace qhs::vibration;
using qhs::test::inserir;

namespace {

class VibCalculoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = qhs::test::novoBanco(dir.file(QStringLiteral("vib.db")));
        idVib = inserir(db, QStringLiteral("tb_vib_cab"),
                        {{"InterDL", 1.0}, {"Jornada", "480"}, {"Eixo1_CanalA", "X"}, {"Eixo2_CanalA", "Y"},
                         {"Eixo3_CanalA", "Z"}, {"Eixo1F_CanalA", 1.4}, {"Eixo2F_CanalA", 1.4}, {"Eixo3F_CanalA", 1.0},
                         {"Eixo1_CanalB", "Z"}, {"Eixo2_CanalB", "Y"}, {"Eixo3_CanalB", "X"}, {"Eixo1F_CanalB", 1.0},
                         {"Eixo2F_CanalB", 1.4}, {"Eixo3F_CanalB", 1.4}});
        // The history interval before the component: the meter's VDV so far is 2 (X).
        for (const char* canal : {"AX", "AX", "BX", "BX"})
            inserir(db, QStringLiteral("tb_vib_freq_f"),
                    {{"ID_Vib", idVib}, {"Canal", canal}, {"F_0_50", ++band % 2 ? 3.0 : 4.0}});
        inserir(db, QStringLiteral("tb_vib_med"),
                {{"ID_Vib", idVib}, {"Data", "2024-03-12 00:00:00"}, {"Hora", "1899-12-30 08:00:00"}, {"VVDVj_AX", 2.0},
                 {"VVDVj_BX", 2.0}});
    }
    void TearDown() override
    {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QString::fromLatin1(qhs::data::kMainConnection));
    }

    // A component of 4 samples: X .3/.4/.3/.4, Y .2, Z .5/.5/.6/.6; cumulative VDV X 3, 3.2, 3.5, 4.
    qint64 component(const QString& canal, QList<qint64>* sampleIds = nullptr, bool storedBackwards = false)
    {
        const qint64 id = inserir(db, QStringLiteral("tb_vib_comC") + canal,
                                  {{"ID_Vib", idVib}, {"NRep", 1}, {"NCiclo", 1}, {"TempoExp", "1899-12-30 00:00:00"}});
        const double x[4] = {.3, .4, .3, .4}, z[4] = {.5, .5, .6, .6}, vdv[4] = {3, 3.2, 3.5, 4};
        for (int k = 0; k < 4; ++k) {
            const int i = storedBackwards ? 3 - k : k;
            const qint64 s = inserir(
                db, QStringLiteral("tb_vib_res_c_avC") + canal,
                {{"ID_Com", id}, {"Seq", i + 1}, {"Data", "2024-03-12 00:00:00"},
                 {"Hora", QStringLiteral("1899-12-30 08:00:0%1").arg(i + 1)}, {"VMedAMR_X", x[i]}, {"VMedAMR_Y", .2},
                 {"VMedAMR_Z", z[i]}, {"VPico_X", 1.0}, {"VPico_Y", 1.0}, {"VPico_Z", 1.0}, {"VMax_X", 0.9},
                 {"VMin_X", 0.01}, {"VVDVj_X", vdv[i]}, {"ATIVO", 1}});
            if (sampleIds)
                sampleIds->insert(storedBackwards ? 0 : sampleIds->size(), s);
        }
        return id;
    }
    QVariant value(const QString& sql, const QVariantList& binds = {})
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

    qhs::test::ScratchDir dir;
    QSqlDatabase db;
    qint64 idVib = 0;
    int band = 0;
};

}  // namespace

TEST_F(VibCalculoTest, ComponentFiguresOfEitherChannel)
{
    for (const auto& [canal, letter] : {std::pair{VibCanal::A, QStringLiteral("A")}, std::pair{VibCanal::B, QStringLiteral("B")}}) {
        SCOPED_TRACE(letter.toStdString());
        const qint64 id = component(letter);
        VibPrintFlags flags;
        const qhs::Status st = calcularComponente(db, canal, id, &flags);
        ASSERT_TRUE(st.isOk()) << st.message().toStdString();
        EXPECT_TRUE(flags[canal]);
        const QString comp = QStringLiteral("tb_vib_comC") + letter;
        // Channel B names axis 3 "X" and axis 1 "Z": the same factors by name.
        EXPECT_NEAR(value(QStringLiteral("select AREP from %1 where ID = ?").arg(comp), {id}).toDouble(), .7927, 5e-5);
        // (4^4 - 2^4)^(1/4) = 240^(1/4) = 3.9360
        EXPECT_NEAR(value(QStringLiteral("select VDVjix from %1 where ID = ?").arg(comp), {id}).toDouble(), 3.9360, 1e-4);
        EXPECT_EQ(value(QStringLiteral("select TempoAmost from %1 where ID = ?").arg(comp), {id}).toString(),
                  u"1899-12-30 00:00:04");
        // FC: peak 1 / am Y .2 = 5.00
        EXPECT_DOUBLE_EQ(value(QStringLiteral("select FC from %1 where ID = ?").arg(comp), {id}).toDouble(), 5.0);
        const QString finals = QStringLiteral("tb_vib_res_f_avC") + letter;
        EXPECT_EQ(value(QStringLiteral("select count(*) from %1 where ID_Com = ?").arg(finals), {id}).toInt(), 3);
        EXPECT_NEAR(value(QStringLiteral("select VMedAMR from %1 where ID_Com = ? and Eixo = 'Z'").arg(finals), {id}).toDouble(),
                    .5523, 5e-5);
        EXPECT_EQ(value(QStringLiteral("select count(*) from tb_vib_res_c_avC%1 where ID_VIB = ?").arg(letter), {idVib}).toInt(), 4);
        const QString spectrum = QStringLiteral("tb_vib_freq_f_c") + letter.toLower();
        EXPECT_EQ(value(QStringLiteral("select count(*) from %1 where ID_Com = ?").arg(spectrum), {id}).toInt(), 3);
        // F_0_50 of the axis X rows 3 and 4: sqrt(12.5) = 3.5355
        EXPECT_NEAR(value(QStringLiteral("select F_0_50 from %1 where ID_Com = ? and Canal = ?").arg(spectrum),
                          {id, letter + QStringLiteral("X")}).toDouble(), 3.5355, 1e-4);
    }
}

// A cut sample leaves every figure and the sampled time counts the active
// samples, the same way after a cut and after including them again.
TEST_F(VibCalculoTest, CutAndRedefineRecomputeFromActiveSamples)
{
  for (bool backwards : {false, true}) {  // samples stored out of sequence are read in sequence
    SCOPED_TRACE(backwards ? "stored backwards" : "stored in sequence");
    QList<qint64> samples;
    const qint64 id = component(QStringLiteral("A"), &samples, backwards);
    VibPrintFlags flags;
    ASSERT_TRUE(cortarAmostras(db, VibCanal::A, id, {samples[1]}, &flags).isOk());
    EXPECT_EQ(value(QStringLiteral("select TempoAmost from tb_vib_comCA where ID = ?"), {id}).toString(),
              u"1899-12-30 00:00:03");
    // am X = sqrt((.09 + .09 + .16) / 3) = .33665
    EXPECT_NEAR(value(QStringLiteral("select VMedAMR from tb_vib_res_f_avCA where ID_Com = ? and Eixo = 'X'"), {id}).toDouble(),
                .33665, 5e-5);
    // (3^4 - 2^4) + (4^4 - 3.2^4) = 65 + 151.1424 -> 216.1424^(1/4) = 3.8343
    EXPECT_NEAR(value(QStringLiteral("select VDVjix from tb_vib_comCA where ID = ?"), {id}).toDouble(), 3.8343, 1e-4);
    ASSERT_TRUE(redefinirAmostras(db, VibCanal::A, id, &flags).isOk());
    EXPECT_EQ(value(QStringLiteral("select TempoAmost from tb_vib_comCA where ID = ?"), {id}).toString(),
              u"1899-12-30 00:00:04");
    EXPECT_NEAR(value(QStringLiteral("select VMedAMR from tb_vib_res_f_avCA where ID_Com = ? and Eixo = 'X'"), {id}).toDouble(),
                .35355, 5e-5);
    EXPECT_NEAR(value(QStringLiteral("select VDVjix from tb_vib_comCA where ID = ?"), {id}).toDouble(), 3.9360, 1e-4);
  }
}

TEST_F(VibCalculoTest, ZeroIntervalIsRefusedAndChangesNothing)
{
    const qint64 id = component(QStringLiteral("A"));
    QSqlQuery q(db);
    q.prepare(QStringLiteral("update tb_vib_cab set InterDL = 0 where ID = ?"));
    q.addBindValue(idVib);
    ASSERT_TRUE(q.exec());
    VibPrintFlags flags;
    flags[VibCanal::A] = true;
    const qhs::Status st = calcularComponente(db, VibCanal::A, id, &flags);
    EXPECT_EQ(st.severity(), qhs::Severity::Warning);
    EXPECT_FALSE(flags[VibCanal::A]);
    EXPECT_TRUE(value(QStringLiteral("select AREP from tb_vib_comCA where ID = ?"), {id}).isNull());
    EXPECT_EQ(value(QStringLiteral("select count(*) from tb_vib_res_f_avCA")).toInt(), 0);
}

TEST_F(VibCalculoTest, ValidationCorrectsInputsOrExtrapolates)
{
    const qint64 id = component(QStringLiteral("A"));
    ASSERT_TRUE(calcularComponente(db, VibCanal::A, id).isOk());
    QSqlQuery q(db);
    q.prepare(QStringLiteral("update tb_vib_comCA set NRep = 0, TempoExp = ? where ID = ?"));
    q.addBindValue(QStringLiteral("1899-12-30 00:30:00"));
    q.addBindValue(id);
    ASSERT_TRUE(q.exec());
    VibPrintFlags flags;
    flags[VibCanal::A] = true;
    qhs::Status st = validarComponente(db, VibCanal::A, id, &flags);
    EXPECT_EQ(st.severity(), qhs::Severity::Warning);
    EXPECT_EQ(st.message(), QString::fromUtf8(kVibMsgNRep));
    EXPECT_FALSE(flags[VibCanal::A]);
    EXPECT_EQ(value(QStringLiteral("select NRep from tb_vib_comCA where ID = ?"), {id}).toInt(), 1);
    EXPECT_TRUE(value(QStringLiteral("select TempoTotalExp from tb_vib_comCA where ID = ?"), {id}).isNull());

    q.prepare(QStringLiteral("update tb_vib_comCA set NRep = 2, NCiclo = 4 where ID = ?"));
    q.addBindValue(id);
    ASSERT_TRUE(q.exec());
    st = validarComponente(db, VibCanal::A, id, &flags);
    ASSERT_TRUE(st.isOk()) << st.message().toStdString();
    EXPECT_TRUE(flags[VibCanal::A]);
    EXPECT_EQ(value(QStringLiteral("select TempoTotalExp from tb_vib_comCA where ID = ?"), {id}).toString(),
              u"1899-12-30 01:00:00");
    EXPECT_EQ(value(QStringLiteral("select TempoExpTotJornada from tb_vib_comCA where ID = ?"), {id}).toString(),
              u"1899-12-30 04:00:00");
    // 1.4 x 3.9360 x (14400 / 4)^(1/4) = 1.4 x 3.9360 x 7.7460 = 42.68
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select VDVexpjix from tb_vib_comCA where ID = ?"), {id}).toDouble(), 42.68);
}

TEST_F(VibCalculoTest, ChannelResultIsWrittenOrLeftAsItWas)
{
    for (double arep : {1.0, 2.0, 0.5})
        inserir(db, QStringLiteral("tb_vib_comCA"),
                {{"ID_Vib", idVib}, {"AREP", arep}, {"TempoExpTotJornada", "1899-12-30 02:00:00"}, {"VDVexpjix", 2.0}});
    auto setJornada = [&](const QString& j) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("update tb_vib_cab set Jornada = ? where ID = ?"));
        q.addBindValue(j);
        q.addBindValue(idVib);
        ASSERT_TRUE(q.exec());
    };
    VibPrintFlags flags;
    auto r = calcularResultadoCanal(db, VibCanal::A, idVib, &flags);
    ASSERT_TRUE(r) << r.message().toStdString();
    EXPECT_TRUE(flags[VibCanal::A]);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select ARE_CanalA from tb_vib_res where ID_Vib = ?"), {idVib}).toDouble(), 1.1);
    EXPECT_EQ(value(QStringLiteral("select TempoTotExp_CanalA from tb_vib_res")).toString(), u"1899-12-30 06:00:00");
    // 3 x 2^4 = 48 -> 48^(1/4) = 2.632 -> VDVR 2.6; VDVj of a component 2
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select VDVR_CanalA from tb_vib_res")).toDouble(), 2.6);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select max(VDVj) from tb_vib_comCA")).toDouble(), 2.0);

    setJornada(QStringLiteral("360"));
    ASSERT_TRUE(calcularResultadoCanal(db, VibCanal::A, idVib, &flags));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select ARE_CanalA from tb_vib_res")).toDouble(), 1.3);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select AREN_CanalA from tb_vib_res")).toDouble(), 1.1);
    EXPECT_EQ(value(QStringLiteral("select count(*) from tb_vib_res")).toInt(), 1);

    struct Case {
        const char* jornada;
        const char* part;
    };
    for (const Case& c : QList<Case>{{"", kVibMsgJornada}, {"300", "supera a jornada"}, {"1500", "24 horas"}}) {
        SCOPED_TRACE(c.jornada);
        setJornada(QString::fromLatin1(c.jornada));
        flags[VibCanal::A] = true;
        auto refused = calcularResultadoCanal(db, VibCanal::A, idVib, &flags);
        ASSERT_FALSE(refused);
        EXPECT_TRUE(refused.message().contains(QString::fromUtf8(c.part))) << refused.message().toStdString();
        EXPECT_FALSE(flags[VibCanal::A]);
        EXPECT_DOUBLE_EQ(value(QStringLiteral("select ARE_CanalA from tb_vib_res")).toDouble(), 1.3);
    }
}

TEST_F(VibCalculoTest, ExposureOfAWholeDayIsStoredWithoutWrapping)
{
    for (int i = 0; i < 3; ++i)
        inserir(db, QStringLiteral("tb_vib_comCA"),
                {{"ID_Vib", idVib}, {"AREP", 1.0}, {"TempoExpTotJornada", "1899-12-30 08:00:00"}});
    QSqlQuery q(db);
    q.prepare(QStringLiteral("update tb_vib_cab set Jornada = '1440' where ID = ?"));
    q.addBindValue(idVib);
    ASSERT_TRUE(q.exec());
    auto r = calcularResultadoCanal(db, VibCanal::A, idVib);
    ASSERT_TRUE(r) << r.message().toStdString();
    const QVariant stored = value(QStringLiteral("select TempoTotExp_CanalA from tb_vib_res"));
    EXPECT_EQ(stored.toString(), u"1899-12-31 00:00:00");
    EXPECT_EQ(durationFromDb(stored), 86400);
}

TEST_F(VibCalculoTest, ClassificationAgainstANormsRanges)
{
    const qint64 norma = inserir(db, QStringLiteral("tb_normaVib"),
                                 {{"Norma", "NHO 10"}, {"Revisao", "1"}, {"AnoRev", "2013"}, {"Tipo", "mãos e braços"}});
    const qint64 crit = inserir(db, QStringLiteral("tb_normaVibx"),
                                {{"IDNormaVib", norma}, {"Criterio", "A(8)"}, {"Relacionado", "AREN"}, {"Limite", 5.0}});
    const char* names[4] = {"aceitavel", "acima do nivel de acao", "regiao de incerteza", "acima do limite"};
    const double sup[4] = {0.5, 0.9, 1.1, 99};
    for (int i = 0; i < 4; ++i)
        inserir(db, QStringLiteral("tb_normaViby"),
                {{"IDNormaVibx", crit}, {"LimiteSup", sup[i]}, {"Consideracao", names[i]}, {"Atuacao", QString::number(i)}});
    auto criterios = lerCriteriosNorma(db, QStringLiteral("NHO 10"));
    ASSERT_TRUE(criterios) << criterios.message().toStdString();
    ASSERT_EQ(criterios->size(), 1u);
    struct Case {
        double value;
        const char* consideracao;
    };
    for (const Case& c : QList<Case>{{0.4, "aceitavel"}, {0.9, "acima do nivel de acao"}, {1.0, "regiao de incerteza"},
                                     {150, "acima do limite"}}) {
        const VibFaixa* f = classificar(criterios->front(), c.value);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->consideracao, QString::fromLatin1(c.consideracao)) << c.value;
    }
    EXPECT_FALSE(lerCriteriosNorma(db, QStringLiteral("ISO 2631")));
}
