// Cuts and their restoring on the database.

#include "CalcTestSupport.h"
#include "../BloqueioTeste.h"
#include "noise/Corte.h"
#include "noise/Estatistica.h"

#include <gtest/gtest.h>

using namespace qhs;
using namespace qhs::noise;
using namespace qhs::test::calc;
using qhs::test::ScratchDir;

namespace {

// Downloaded results that differ from what the readings give, so that a
// restored figure can only have come from its downloaded copy.
QVariantMap baixados()
{
    // v grows by 0.1 before each use, so every value is distinct. Channels vary fastest: dos1_Lavg
    // 81.1, dos2_Lavg 81.2, dos3_Lavg 81.3, dos1_Leq 81.4, and so on up to dos3_NEN near 83.7. The
    // band levels then start near 53.8.
    QVariantMap m{{QStringLiteral("TempoDecorrido"), QStringLiteral("08:00:05")},
                  {QStringLiteral("TempoPausa"), QStringLiteral("00:00:00")}};
    double v = 1.0;
    for (const char* nome : {"Lavg", "Leq", "Max", "Pico", "Dose", "D8h", "Dosep", "TWA", "NEN"})
        for (int c = 1; c <= 3; ++c)
            m.insert(QStringLiteral("dos%1_%2").arg(c).arg(QLatin1String(nome)), 80.0 + (v += 0.1));
    for (const char* b : {"31_5", "62_5", "125", "250", "500", "1K", "2K", "4K", "8K"}) {
        m.insert(QStringLiteral("dos1_LEQ%1").arg(QLatin1String(b)), 50.0 + (v += 0.1));
        m.insert(QStringLiteral("dos2_LEQ%1").arg(QLatin1String(b)), 50.0 + (v += 0.1));
    }
    return m;
}

class CorteDb : public ::testing::Test {
protected:
    void SetUp() override { db = novoBanco(dir.file(QStringLiteral("dos.db")), QStringLiteral("corte-test")); }
    // The handle is dropped before removeDatabase so the named connection can go, leaving the next
    // test a fresh file under the same name.
    void TearDown() override
    {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("corte-test"));
    }

    // A steady 85 dB evaluation of n readings with a downloaded result and
    // start/stop events.
    qint64 avaliacao(bool mini, int n, std::vector<qint64>* ids = nullptr, const QString& jornada = QStringLiteral("08:00:00"))
    {
        // Mini headers carry the model "Acudose Mini". The stop event at 08:00 plus 60·n seconds
        // falls on the last reading, e.g. 16:00:00 for n = 480.
        Cabecalho c;
        c.modelo = mini ? QStringLiteral("Acudose Mini") : QStringLiteral("Acudose");
        c.jornada = jornada;
        const qint64 id = inserirCabecalho(db, c);
        Serie s;
        s.n = n;
        const auto l = inserirLeituras(db, id, mini, s);
        if (ids)
            *ids = l;
        inserirResultadoBaixado(db, id, baixados());
        inserirEvento(db, id, 1, 8 * 3600);
        inserirEvento(db, id, 0, 8 * 3600 + 60 * n);
        return id;
    }
    PedidoCorte pedido(qint64 id, qint64 a, qint64 b, const QString& motivo = QStringLiteral("Almoço"))
    {
        PedidoCorte p;
        p.idDos = id;
        p.idPrimeira = a;
        p.idUltima = b;
        p.motivo = motivo;
        return p;
    }
    QVariantMap resultado(qint64 id)
    {
        // Keys come back lower-cased, hence lookups such as "dos1_lavg" below.
        return linha(db, QStringLiteral("select * from tb_dos_res where ID_DOS = ?"), {id});
    }

    ScratchDir dir;
    QSqlDatabase db;
};

}  // namespace

TEST_F(CorteDb, CutExcludesThePeriodAndRecalculates)
{
    std::vector<qint64> ids;
    // 480 one-minute readings at 85 dB make a full 100 dose.
    const qint64 id = avaliacao(false, 480, &ids);
    // The reason mixes both quote kinds, a semicolon and SQL text, and must be stored exactly as
    // given.
    const QString motivo = QStringLiteral("Pausa 'refeitório' \"externa\"; drop table tb_dos_lei; --");
    // ids[100] to ids[159] are 60 readings, the 101st to the 160th. They fall at 08:00 + 101 min =
    // 09:41 and 08:00 + 160 min = 10:40, which the cut event holds as h1 and h2.
    const Result<ResultadoDos> st = removerPeriodo(db, pedido(id, ids[100], ids[159], motivo));
    ASSERT_TRUE(st.isOk()) << st.message().toStdString();
    EXPECT_EQ(st.message(), QStringLiteral("Cálculo concluído"));

    // After the cut exactly the 60 excluded readings have ATIVO = 1, and their dos1_LEQ_x values
    // add up to 0.
    const QVariantMap n = linha(db, QStringLiteral("select count(*) as n, sum(dos1_LEQ_x) as x from tb_dos_lei where "
                                                   "ID_DOS = ? and ATIVO = 1"), {id});
    EXPECT_EQ(n[QStringLiteral("n")].toInt(), 60);
    EXPECT_EQ(n[QStringLiteral("x")].toDouble(), 0.0);
    const QVariantMap corte = linha(db, QStringLiteral("select * from tb_dos_eve where ID_DOS = ? and Status = 99"), {id});
    EXPECT_EQ(corte[QStringLiteral("h1")].toString(), QStringLiteral("09:41"));
    EXPECT_EQ(corte[QStringLiteral("h2")].toString(), QStringLiteral("10:40"));
    EXPECT_EQ(corte[QStringLiteral("motivo")].toString(), motivo);

    // An hour of a steady 85 dB day taken out: 7 h measured, 7/8 of the
    // dose, and the level unchanged.
    const QVariantMap r = resultado(id);
    EXPECT_EQ(r[QStringLiteral("tempodecorrido")].toString(), QStringLiteral("07:00:00"));
    // 420 of the 480 minutes remain: 100 × 420/480 = 87.5.
    EXPECT_DOUBLE_EQ(r[QStringLiteral("dos1_dose")].toDouble(), 87.5);
    EXPECT_DOUBLE_EQ(r[QStringLiteral("dos1_lavg")].toDouble(), 85.0);
    EXPECT_EQ(contarCortes(db, id).value(), 1);
}

TEST_F(CorteDb, OneReadingCutKeepsTheLevel)
{
    // The cut reading's minute leaves the measured time with its dose.
    std::vector<qint64> ids;
    const qint64 id = avaliacao(false, 480, &ids);
    ASSERT_TRUE(removerPeriodo(db, pedido(id, ids[240], ids[240])).isOk());
    const QVariantMap r = resultado(id);
    // Cutting ids[240] alone removes one minute, from 08:00:00 to 07:59:00, and both Classic
    // channels keep 85 dB.
    EXPECT_EQ(r[QStringLiteral("tempodecorrido")].toString(), QStringLiteral("07:59:00"));
    EXPECT_DOUBLE_EQ(r[QStringLiteral("dos1_lavg")].toDouble(), 85.0);
    EXPECT_DOUBLE_EQ(r[QStringLiteral("dos2_lavg")].toDouble(), 85.0);
}

TEST_F(CorteDb, CutThenRestoreGivesBackTheDownloadedResults)
{
    for (bool mini : {false, true}) {
        std::vector<qint64> ids;
        const qint64 id = avaliacao(mini, 120, &ids);
        // What a restore gives when nothing was cut...
        ASSERT_TRUE(restaurarCortes(db, id).isOk());
        // The reference snapshot is also taken after a restore, so both compared snapshots come
        // from the same operation.
        const QString semCorte = fotografia(db, id);
        // ...and after cuts.
        ASSERT_TRUE(removerPeriodo(db, pedido(id, ids[0], ids[9])).isOk());
        ASSERT_TRUE(removerPeriodo(db, pedido(id, ids[50], ids[60])).isOk());
        ASSERT_TRUE(removerPeriodo(db, pedido(id, ids[119], ids[119])).isOk());
        ASSERT_NE(fotografia(db, id), semCorte);
        const Result<ResultadoDos> st = restaurarCortes(db, id);
        ASSERT_TRUE(st.isOk()) << st.message().toStdString();
        const QString depois = fotografia(db, id);
        // On a mismatch both snapshots are split at ';' and each differing field is reported
        // before the whole-text check.
        if (depois != semCorte) {
            const QStringList a = depois.split(u';'), b = semCorte.split(u';');
            for (int i = 0; i < qMin(a.size(), b.size()); ++i)
                if (a[i] != b[i])
                    ADD_FAILURE() << a[i].toStdString() << " != " << b[i].toStdString();
        }
        EXPECT_EQ(depois, semCorte) << (mini ? "Mini" : "classic");

        // Every figure with a downloaded copy holds it exactly.
        const QVariantMap r = resultado(id);
        const QVariantMap b = baixados();
        for (auto it = b.begin(); it != b.end(); ++it) {
            if (it.key() == u"TempoPausa")
                continue;
            // With an 8 h journey the downloaded Lavg is the NEN.
            const QVariant esperado =
                it.key().endsWith(u"_NEN") ? b[it.key().left(5) + QStringLiteral("Lavg")] : it.value();
            EXPECT_EQ(r[it.key().toLower()], esperado) << it.key().toStdString() << (mini ? " Mini" : "");
        }
        EXPECT_EQ(contarCortes(db, id).value(), 0);
        // After the restore no reading has ATIVO other than 0.
        EXPECT_EQ(linha(db, QStringLiteral("select count(*) as n from tb_dos_lei where ID_DOS = ? and ATIVO <> 0"), {id})
                      [QStringLiteral("n")].toInt(), 0);
    }
}

TEST_F(CorteDb, RestoreFillsWhatWasNeverDownloaded)
{
    // The Mini sends no D8h, projected dose, TWA or NEN: after a restore
    // they follow the downloaded Lavg; with an 8 h journey NEN is that Lavg.
    std::vector<qint64> ids;
    Cabecalho c;
    c.modelo = QStringLiteral("Acudose Mini");
    const qint64 id = inserirCabecalho(db, c);
    Serie s;
    s.n = 60;
    ids = inserirLeituras(db, id, true, s);
    // Only each channel's Lavg and dos1_Dose are downloaded, so every other figure must come from
    // the restore.
    inserirResultadoBaixado(db, id, {{QStringLiteral("dos1_Lavg"), 90.0}, {QStringLiteral("dos2_Lavg"), 85.0},
                                     {QStringLiteral("dos3_Lavg"), 80.0}, {QStringLiteral("dos1_Dose"), 12.5}});
    ASSERT_TRUE(removerPeriodo(db, pedido(id, ids[10], ids[20])).isOk());
    ASSERT_TRUE(restaurarCortes(db, id).isOk());
    const QVariantMap r = resultado(id);
    EXPECT_DOUBLE_EQ(r[QStringLiteral("dos1_nen")].toDouble(), 90.0);
    EXPECT_DOUBLE_EQ(r[QStringLiteral("dos2_nen")].toDouble(), 85.0);
    EXPECT_DOUBLE_EQ(r[QStringLiteral("dos3_nen")].toDouble(), 80.0);
    // 200 equals 100 × 2^((90 − 85)/5): the header's default criterio 85 and q 5 applied to the
    // downloaded 90 dB.
    EXPECT_NEAR(r[QStringLiteral("dos1_d8h")].toDouble(), 200.0, 1e-9);
    EXPECT_DOUBLE_EQ(r[QStringLiteral("dos1_dose")].toDouble(), 12.5);  // downloaded
    // 60 Mini readings of 100/480 each add up to 12.5.
    EXPECT_DOUBLE_EQ(r[QStringLiteral("dos2_dose")].toDouble(), 12.5);  // not downloaded: from the readings
}

TEST_F(CorteDb, RefusalsChangeNothing)
{
    std::vector<qint64> ids;
    const qint64 id = avaliacao(false, 60, &ids);
    // Every case below is checked against this cut of ids[10] to ids[12]. The "last reading
    // inside" case ends on ids[10], the cut's own first reading.
    ASSERT_TRUE(removerPeriodo(db, pedido(id, ids[10], ids[12])).isOk());
    std::vector<qint64> outros;
    const qint64 outra = avaliacao(false, 5, &outros);

    struct Caso {
        const char* nome;
        PedidoCorte p;
        Severity severidade;
        const char* mensagem;
    } casos[] = {
        {"first reading inside a cut", pedido(id, ids[11], ids[20]), Severity::Warning, kMsgPeriodoJaExcluido},
        {"last reading inside a cut", pedido(id, ids[5], ids[10]), Severity::Warning, kMsgPeriodoJaExcluido},
        {"around a cut", pedido(id, ids[5], ids[30]), Severity::Warning, kMsgPeriodoJaExcluido},
        {"Final before Início", pedido(id, ids[30], ids[20]), Severity::Warning, kMsgPeriodoInvertido},
        {"reading of another evaluation", pedido(id, outros[0], outros[1]), Severity::Warning, kMsgLeituraNaoEncontrada},
    };
    // verificarCorte alone and removerPeriodo must both refuse, the latter with the expected
    // severity and exact message. Neither may alter the snapshot.
    for (const Caso& c : casos) {
        const QString antes = fotografia(db, id);
        const Status v = verificarCorte(db, c.p);
        const Result<ResultadoDos> st = removerPeriodo(db, c.p);
        EXPECT_FALSE(v.isOk()) << c.nome;
        EXPECT_FALSE(st.isOk()) << c.nome;
        EXPECT_EQ(st.status().severity(), c.severidade) << c.nome;
        EXPECT_EQ(st.message(), QString::fromUtf8(c.mensagem)) << c.nome;
        EXPECT_EQ(fotografia(db, id), antes) << c.nome;
    }
    EXPECT_EQ(contarCortes(db, id).value(), 1);
    EXPECT_EQ(contarCortes(db, outra).value(), 0);
}

TEST_F(CorteDb, AFifthCutIsRefused)
{
    std::vector<qint64> ids;
    const qint64 id = avaliacao(false, 60, &ids);
    // Four cuts of three readings each (ids 0–2, 10–12, 20–22 and 30–32) must all succeed before
    // the fifth is tried.
    for (int k = 0; k < 4; ++k)
        ASSERT_TRUE(removerPeriodo(db, pedido(id, ids[10 * k], ids[10 * k + 2])).isOk()) << k;
    const QString antes = fotografia(db, id);
    const Result<ResultadoDos> st = removerPeriodo(db, pedido(id, ids[50], ids[51]));
    EXPECT_FALSE(st.isOk());
    EXPECT_EQ(st.status().severity(), Severity::Warning);  // the screen captions it "Limite de cortes atingido"
    EXPECT_EQ(st.message(), QStringLiteral("Não é possível incluir novos cortes nesta avaliação.\r\n\r\nO limite máximo "
                                          "permitido é de 4 cortes por avaliação."));
    EXPECT_EQ(fotografia(db, id), antes);
}

TEST_F(CorteDb, ACutWhoseRecalculationFailsIsNotKept)
{
    std::vector<qint64> ids;
    const qint64 id = avaliacao(false, 3, &ids);
    const QString antes = fotografia(db, id);
    // Leaving a single active reading: the recalculation cannot find the interval.
    const Result<ResultadoDos> st = removerPeriodo(db, pedido(id, ids[0], ids[1]));
    EXPECT_FALSE(st.isOk());
    EXPECT_EQ(st.status().severity(), Severity::Warning);
    EXPECT_TRUE(st.message().startsWith(QString::fromUtf8(kMsgRegistrosInsuficientes))) << st.message().toStdString();
    // The message is the insufficient-records text followed by the sentence saying the period was
    // not removed.
    EXPECT_TRUE(st.message().endsWith(QStringLiteral("O período não foi removido."))) << st.message().toStdString();
    EXPECT_EQ(fotografia(db, id), antes);
    EXPECT_EQ(contarCortes(db, id).value(), 0);

    // A failing write of the result takes the cut back too.
    std::vector<qint64> ids2;
    const qint64 id2 = avaliacao(false, 30, &ids2);
    // With the block set on updates of tb_dos_res carrying the text "disco cheio", the result
    // write fails. The test expects Error severity, that text in the message, and the cut taken
    // back.
    qhs::test::Bloqueio bloqueio(db, QStringLiteral("tb_dos_res"), QStringLiteral("update"), {},
                                 QStringLiteral("disco cheio"));
    ASSERT_TRUE(bloqueio.criado());
    const QString antes2 = fotografia(db, id2);
    const Result<ResultadoDos> st2 = removerPeriodo(db, pedido(id2, ids2[3], ids2[5]));
    bloqueio.tirar();
    EXPECT_FALSE(st2.isOk());
    EXPECT_EQ(st2.status().severity(), Severity::Error);
    EXPECT_TRUE(st2.message().contains(QStringLiteral("disco cheio")));
    EXPECT_EQ(fotografia(db, id2), antes2);
}

TEST_F(CorteDb, CuttingDoesNotChangeTheStatistics)
{
    std::vector<qint64> ids;
    const qint64 id = avaliacao(true, 30, &ids);
    // recalculoNovo runs first, so the statistics before and after the cut both come from a
    // recalculated evaluation.
    ASSERT_TRUE(recalculoNovo(db, id).isOk());
    const Result<Estatisticas> antes = estatistica(db, id);
    ASSERT_TRUE(antes.isOk()) << antes.message().toStdString();
    ASSERT_TRUE(removerPeriodo(db, pedido(id, ids[10], ids[10])).isOk());
    const Result<Estatisticas> depois = estatistica(db, id);
    ASSERT_TRUE(depois.isOk()) << depois.message().toStdString();
    // Each series' class percentages must match exactly; excluding a reading may not move any
    // statistic.
    for (int s = 0; s < kSeries; ++s)
        EXPECT_EQ((*antes)[s].percentual, (*depois)[s].percentual) << (*antes)[s].titulo.toStdString();
}
