// The recalculation on the database: what it writes, what it keeps, and that
// a failure changes nothing and says why.

#include "CalcTestSupport.h"
#include "../BloqueioTeste.h"
#include "noise/BandasDb.h"
#include "noise/Estatistica.h"
#include "noise/Recalculo.h"

#include <gtest/gtest.h>
#include <functional>

using namespace qhs;
using namespace qhs::noise;
using namespace qhs::test::calc;
using qhs::test::ScratchDir;

namespace {

class RecalculoDb : public ::testing::Test {
protected:
    // Each test gets a fresh database file in its own scratch folder under a fixed connection
    // name.
    void SetUp() override { db = novoBanco(dir.file(QStringLiteral("dos.db")), QStringLiteral("recalc-test")); }
    void TearDown() override
    {
        // The handle is closed and its copy dropped before removeDatabase, since Qt warns when a
        // connection is removed while a QSqlDatabase still refers to it.
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("recalc-test"));
    }
    QVariantMap resultado(qint64 id)
    {
        // Columns come back keyed in lower case, which is why the tests below look up names such
        // as tempodecorrido.
        return linha(db, QStringLiteral("select * from tb_dos_res where ID_DOS = ?"), {id});
    }

    // dir is declared before db, so it is destroyed after db and the file outlives the connection.
    ScratchDir dir;
    QSqlDatabase db;
};

}  // namespace

TEST_F(RecalculoDb, ClassicEvaluationIsWrittenWhole)
{
    const qint64 id = inserirCabecalho(db);
    Serie s;
    s.n = 480;
    inserirLeituras(db, id, false, s);
    // The downloaded result carries its own Lavg and Min. Its Lavg later shows as dos1x_lavg, the
    // copy the recalculation must not write.
    inserirResultadoBaixado(db, id,
                            {{QStringLiteral("TempoDecorrido"), QStringLiteral("08:00:00")},
                             {QStringLiteral("dos1_Lavg"), 85.3},
                             {QStringLiteral("dos1_Min"), 41.5},
                             {QStringLiteral("dos2_Min"), 42.5}});
    // This final-verification row supplies the result's date and time, the next day at 17:00,
    // rather than the readings' times.
    inserir(db, QStringLiteral("tb_dos_vfi"),
            {{QStringLiteral("ID_DOS"), id},
             {QStringLiteral("Data"), qhs::db::fromDate(QDate(2026, 12, 2))},
             {QStringLiteral("Hora"), hora(17 * 3600)}});
    // The events are start at 07:00, pause at 10:00, resume at 10:30 and stop (status 0) at 17:00.
    // Their ids are kept so the moved start and stop times can be read back.
    const qint64 inicio = inserirEvento(db, id, 1, 7 * 3600);
    inserirEvento(db, id, 2, 10 * 3600);
    inserirEvento(db, id, 1, 10 * 3600 + 1800);
    const qint64 fim = inserirEvento(db, id, 0, 17 * 3600);

    const Result<ResultadoDos> st = recalculoNovo(db, id);
    ASSERT_TRUE(st.isOk()) << st.message().toStdString();
    EXPECT_EQ(st.message(), QStringLiteral("Cálculo concluído"));

    const QVariantMap r = resultado(id);
    EXPECT_EQ(r[QStringLiteral("tempodecorrido")].toString(), QStringLiteral("08:00:00"));
    // The half hour between the pause and the resume becomes the stored pause time.
    EXPECT_EQ(r[QStringLiteral("tempopausa")].toString(), QStringLiteral("00:30:00"));
    EXPECT_DOUBLE_EQ(r[QStringLiteral("dos1_lavg")].toDouble(), 85.0);
    EXPECT_DOUBLE_EQ(r[QStringLiteral("dos1_leq")].toDouble(), 85.0);
    EXPECT_DOUBLE_EQ(r[QStringLiteral("dos2_dose")].toDouble(), 100.0);
    EXPECT_NEAR(r[QStringLiteral("dos1_d8h")].toDouble(), 100.0, 1e-9);
    EXPECT_DOUBLE_EQ(r[QStringLiteral("dos1_nen")].toDouble(), 85.0);
    EXPECT_DOUBLE_EQ(r[QStringLiteral("dos1_pico")].toDouble(), 105.0);
    EXPECT_DOUBLE_EQ(r[QStringLiteral("dos1_max")].toDouble(), 90.0);
    // Classic readings carry no Min: the downloaded Min stays.
    EXPECT_DOUBLE_EQ(r[QStringLiteral("dos1_min")].toDouble(), 41.5);
    EXPECT_DOUBLE_EQ(r[QStringLiteral("dos2_min")].toDouble(), 42.5);
    // Band levels: channel 2 gets its own, not channel 1's; a band no reading
    // carries stays empty; the Mini-only columns are not touched.
    EXPECT_NEAR(r[QStringLiteral("dos1_leq1k")].toDouble(), 80.0, 1e-9);
    // Channel 2 is expected to hold 60 against channel 1's 80, so a mix-up of the channels' band
    // columns would show here.
    EXPECT_NEAR(r[QStringLiteral("dos2_leq1k")].toDouble(), 60.0, 1e-9);
    EXPECT_NEAR(r[QStringLiteral("dos1_leq125")].toDouble(), 70.0, 1e-9);
    EXPECT_TRUE(r[QStringLiteral("dos2_leq125")].isNull());
    EXPECT_TRUE(r[QStringLiteral("dos1_leq80")].isNull());
    // The downloaded copy is never written.
    EXPECT_DOUBLE_EQ(r[QStringLiteral("dos1x_lavg")].toDouble(), 85.3);
    // Date and time of the final verification.
    EXPECT_EQ(qhs::db::toDate(r[QStringLiteral("data")]), QDate(2026, 12, 2));
    EXPECT_EQ(qhs::db::toTime(r[QStringLiteral("hora")]), QTime(17, 0));
    // Start event one interval before the first reading, stop event at the last.
    const QVariantMap e1 = linha(db, QStringLiteral("select Hora from tb_dos_eve where ID = ?"), {inicio});
    const QVariantMap e4 = linha(db, QStringLiteral("select Hora from tb_dos_eve where ID = ?"), {fim});
    // The recalculation moves the start event one 60 s interval before the first reading (08:00)
    // and the stop event to the last reading (16:00), whatever the events held before.
    EXPECT_EQ(qhs::db::toTime(e1[QStringLiteral("hora")]), QTime(8, 0));
    EXPECT_EQ(qhs::db::toTime(e4[QStringLiteral("hora")]), QTime(16, 0));

    // Twice in a row: the same.
    const QString antes = fotografia(db, id);
    ASSERT_TRUE(recalculoNovo(db, id).isOk());
    EXPECT_EQ(fotografia(db, id), antes);
}

TEST_F(RecalculoDb, ResultRowIsCreatedWhenMissing)
{
    // No downloaded result is inserted here, so the recalculation must insert the result row
    // itself.
    const qint64 id = inserirCabecalho(db);
    Serie s;
    s.n = 30;
    inserirLeituras(db, id, false, s);
    ASSERT_TRUE(recalculoNovo(db, id).isOk());
    const QVariantMap r = resultado(id);
    ASSERT_FALSE(r.isEmpty());
    EXPECT_EQ(r[QStringLiteral("tempodecorrido")].toString(), QStringLiteral("00:30:00"));
    // Both the figure column and its x copy are filled when the row is new.
    EXPECT_EQ(r[QStringLiteral("tempodecorridox")].toString(), QStringLiteral("00:30:00"));
    EXPECT_EQ(qhs::db::toDate(r[QStringLiteral("data")]), QDate(2026, 12, 1));
    // With no final-verification row, the date and time are those of the last of the 30 readings.
    EXPECT_EQ(qhs::db::toTime(r[QStringLiteral("hora")]), QTime(8, 30));
}

TEST_F(RecalculoDb, MoreThanADayIsStoredAndShown)
{
    const qint64 id = inserirCabecalho(db);
    Serie s;
    s.n = 1500;
    // Starting at second 0, 1500 one-minute readings run past midnight into the next day.
    s.inicio = 0;
    s.doseIntervalo = 0.05;
    inserirLeituras(db, id, false, s);
    inserirResultadoBaixado(db, id, {{QStringLiteral("TempoDecorrido"), QStringLiteral("25:00:00")}});
    const Result<ResultadoDos> st = recalculoNovo(db, id);
    ASSERT_TRUE(st.isOk()) << st.message().toStdString();
    EXPECT_EQ(resultado(id)[QStringLiteral("tempodecorrido")].toString(), QStringLiteral("25:00:00"));
}

TEST_F(RecalculoDb, MiniWritesThreeChannelsAndPerReadingLavg)
{
    Cabecalho c;
    c.modelo = QStringLiteral("Acudose Mini");
    c.analiseFreq = 2;
    const qint64 id = inserirCabecalho(db, c);
    Serie s;
    s.n = 480;
    inserirLeituras(db, id, true, s);
    // This downloaded 84.0 is expected to be replaced by the computed 85.0.
    inserirResultadoBaixado(db, id, {{QStringLiteral("dos3_Lavg"), 84.0}});

    ASSERT_TRUE(recalculoNovo(db, id).isOk());
    const QVariantMap r = resultado(id);
    EXPECT_DOUBLE_EQ(r[QStringLiteral("dos3_lavg")].toDouble(), 85.0);
    EXPECT_DOUBLE_EQ(r[QStringLiteral("dos3_dose")].toDouble(), 100.0);
    EXPECT_DOUBLE_EQ(r[QStringLiteral("dos3_min")].toDouble(), 75.0 - 6);  // nivel - 10 - 6 is the lowest
    EXPECT_NEAR(r[QStringLiteral("dos1_leq1k")].toDouble(), 80.0, 1e-9);
    EXPECT_TRUE(r[QStringLiteral("dos2_leq1k")].isNull());  // the Mini has no channel-2 bands
    EXPECT_TRUE(r[QStringLiteral("dos1_leq80")].isNull());
    // Every one of the 480 readings must hold its own channel-2 Lavg of 85.
    const QVariantMap l =
        linha(db, QStringLiteral("select count(*) as n from tb_dos_lei where ID_DOS = ? and abs(dos2_Lavg_min - 85) < 1e-9"),
              {id});
    EXPECT_EQ(l[QStringLiteral("n")].toInt(), 480);

    // Keeping the stored Lavg: neither Lavg nor Leq is written and the
    // derived figures follow the stored Lavg.
    executar(db, QStringLiteral("update tb_dos_res set dos1_Lavg = 90, dos1_Leq = 70 where ID_DOS = ?"), {id});
    RecalculoOpcoes op;
    op.manterLavg = true;
    ASSERT_TRUE(recalculoNovo(db, id, op).isOk());
    const QVariantMap k = resultado(id);
    EXPECT_DOUBLE_EQ(k[QStringLiteral("dos1_lavg")].toDouble(), 90.0);
    EXPECT_DOUBLE_EQ(k[QStringLiteral("dos1_leq")].toDouble(), 70.0);
    EXPECT_NEAR(k[QStringLiteral("dos1_d8h")].toDouble(), 200.0, 1e-9);
    EXPECT_NEAR(k[QStringLiteral("dos2_d8h")].toDouble(), 100.0, 1e-9);
}

TEST_F(RecalculoDb, BandsOnlyFromReadingsThatCarryThem)
{
    Cabecalho c;
    c.modelo = QStringLiteral("Acudose Mini");
    const qint64 id = inserirCabecalho(db, c);
    Serie s;
    s.n = 10;
    const auto ids = inserirLeituras(db, id, true, s);
    // Half the readings received no band line.
    for (size_t i = 0; i < ids.size(); i += 2)
        executar(db, QStringLiteral("update tb_dos_lei set dos1_LEQ1K = null where ID = ?"), {ids[i]});
    ASSERT_TRUE(recalculoNovo(db, id).isOk());
    EXPECT_NEAR(resultado(id)[QStringLiteral("dos1_leq1k")].toDouble(), 80.0, 1e-9);
}

TEST_F(RecalculoDb, WarningsChangeNothing)
{
    struct Caso {
        const char* nome;
        int leituras;
        // depois runs after the evaluation is inserted, to break it in the way the case names.
        std::function<void(QSqlDatabase&, qint64)> depois;
        const char* mensagem;
    } casos[] = {
        {"one reading", 1, nullptr, kMsgRegistrosInsuficientes},
        {"no times", 3,
         [](QSqlDatabase& d, qint64 id) {
             executar(d, QStringLiteral("update tb_dos_lei set Hora = null where ID_DOS = ?"), {id});
         },
         kMsgSemHorarios},
        {"all excluded but one", 3,
         [](QSqlDatabase& d, qint64 id) {
             // ATIVO = 1 marks a reading as excluded, as elsewhere in these tests, so only the
             // lowest-id reading stays active.
             executar(d,
                      QStringLiteral("update tb_dos_lei set ATIVO = 1 where ID_DOS = ? and ID > (select min(ID) "
                                     "from tb_dos_lei where ID_DOS = ?)"),
                      {id, id});
         },
         kMsgRegistrosInsuficientes},
    };
    for (const Caso& c : casos) {
        const qint64 id = inserirCabecalho(db);
        Serie s;
        s.n = c.leituras;
        inserirLeituras(db, id, false, s);
        inserirResultadoBaixado(db, id, {{QStringLiteral("dos1_Lavg"), 85.3}});
        inserirEvento(db, id, 1, 7 * 3600);
        if (c.depois)
            c.depois(db, id);
        const QString antes = fotografia(db, id);
        const Result<ResultadoDos> st = recalculoNovo(db, id);
        EXPECT_FALSE(st.isOk()) << c.nome;
        EXPECT_EQ(st.status().severity(), Severity::Warning) << c.nome;
        EXPECT_EQ(st.message(), QString::fromUtf8(c.mensagem)) << c.nome;
        // A warning must leave every row as it was, including the downloaded result and the event.
        EXPECT_EQ(fotografia(db, id), antes) << c.nome;
    }
    // A header id with no evaluation still fails with a message; its severity is not checked.
    const Result<ResultadoDos> st = recalculoNovo(db, 9999);
    EXPECT_FALSE(st.isOk());
    EXPECT_FALSE(st.message().isEmpty());
}

TEST_F(RecalculoDb, WriteFailuresAreReportedAndRolledBack)
{
    Cabecalho c;
    c.modelo = QStringLiteral("Acudose Mini");
    struct Caso {
        const char* nome;
        const char* tabela;
        // The condition restricts the block to the stop event (Status 0), so the start event's
        // update succeeds before the stop event's fails. The rollback must undo the start event
        // too.
        const char* quando;  // condition on the old row, empty for every row
        const char* prefixo;
    } casos[] = {
        {"result row", "tb_dos_res", "", "Erro ao atualizar tb_dos_res: "},
        {"readings", "tb_dos_lei", "", "Erro ao atualizar tb_dos_lei: "},
        {"start event", "tb_dos_eve", "", "Erro ao atualizar o horário inicial do evento: "},
        {"stop event", "tb_dos_eve", "old.Status = 0", "Erro ao atualizar o horário final do evento: "},
    };
    for (const Caso& k : casos) {
        const qint64 id = inserirCabecalho(db, c);
        Serie s;
        s.n = 20;
        inserirLeituras(db, id, true, s);
        inserirResultadoBaixado(db, id, {{QStringLiteral("dos1_Lavg"), 85.3}});
        inserirEvento(db, id, 1, 7 * 3600);
        inserirEvento(db, id, 0, 9 * 3600);
        // The block makes updates of the named table fail until tirar is called. Each failure
        // message is expected to contain bloqueado.
        qhs::test::Bloqueio bloqueio(db, QString::fromLatin1(k.tabela), QStringLiteral("update"),
                                     QString::fromLatin1(k.quando));
        ASSERT_TRUE(bloqueio.criado()) << k.nome;
        const QString antes = fotografia(db, id);
        const Result<ResultadoDos> st = recalculoNovo(db, id);
        // The block is lifted before the snapshot is read and before the next case inserts its
        // rows.
        bloqueio.tirar();
        EXPECT_FALSE(st.isOk()) << k.nome;
        // Write failures are errors, unlike the warnings for bad readings. The message prefix
        // names the step that failed.
        EXPECT_EQ(st.status().severity(), Severity::Error) << k.nome;
        EXPECT_TRUE(st.message().startsWith(QString::fromUtf8(k.prefixo))) << st.message().toStdString();
        EXPECT_TRUE(st.message().contains(QStringLiteral("bloqueado"))) << k.nome;
        EXPECT_EQ(fotografia(db, id), antes) << k.nome;
    }
}

TEST_F(RecalculoDb, ReportPreparationAndRegrouping)
{
    Cabecalho c;
    c.modelo = QStringLiteral("Acudose Mini");
    c.analiseFreq = 2;
    const qint64 id = inserirCabecalho(db, c);
    Serie s;
    s.n = 6;
    const auto ids = inserirLeituras(db, id, true, s);
    // The 100 and 160 Hz thirds are set to 70 beside the 125 Hz third, for the octave sum below,
    // and 31.5 Hz is cleared. The last reading is then excluded.
    executar(db,
             QStringLiteral("update tb_dos_lei set dos1_LEQ100 = 70, dos1_LEQ160 = 70, dos1_LEQ31_5 = null where ID_DOS = ?"),
             {id});
    executar(db, QStringLiteral("update tb_dos_lei set ATIVO = 1 where ID = ?"), {ids[5]});
    ASSERT_TRUE(recalculoNovo(db, id).isOk());

    // Chart columns and A-weighted levels.
    ASSERT_TRUE(prepararRelatorio(db, id).isOk());
    const QVariantMap ativa = linha(db, QStringLiteral("select * from tb_dos_lei where ID = ?"), {ids[0]});
    // Chart columns carry the level for active readings and 0 for excluded ones, and seq takes the
    // reading's ID.
    EXPECT_DOUBLE_EQ(ativa[QStringLiteral("dos2_leq_x")].toDouble(), 85.0);
    EXPECT_EQ(ativa[QStringLiteral("seq")].toLongLong(), ids[0]);
    const QVariantMap excluida = linha(db, QStringLiteral("select * from tb_dos_lei where ID = ?"), {ids[5]});
    EXPECT_EQ(excluida[QStringLiteral("dos2_leq_x")].toDouble(), 0.0);
    EXPECT_EQ(excluida[QStringLiteral("dos3_pico_x")].toDouble(), 0.0);
    QVariantMap r = resultado(id);
    EXPECT_NEAR(r[QStringLiteral("dos1y_leq1k")].toDouble(), 80.0, 1e-9);
    // The y band columns are A-weighted: 125 Hz takes the standard -16.1 dB, and a band with no
    // value stays null.
    EXPECT_NEAR(r[QStringLiteral("dos1y_leq125")].toDouble(), 70.0 - 16.1, 1e-9);
    EXPECT_TRUE(r[QStringLiteral("dos1y_leq31_5")].isNull());

    // Regrouping into octaves and back.
    const Result<ResultadoDos> g = reagruparEmOitavas(db, id);
    ASSERT_TRUE(g.isOk()) << g.message().toStdString();
    // The 125 Hz octave is the energy sum of its three thirds at 70 dB: 10 * log10(3 * 10^7),
    // about 74.77.
    const double oitava = 10 * std::log10(2 * std::pow(10.0, 7.0) + std::pow(10.0, 7.0));
    QVariantMap l0 = linha(db, QStringLiteral("select * from tb_dos_lei where ID = ?"), {ids[0]});
    EXPECT_NEAR(l0[QStringLiteral("dos1_leq125")].toDouble(), oitava, 1e-9);
    // The third-octave value is saved in the x column, so the regrouping can be undone.
    EXPECT_DOUBLE_EQ(l0[QStringLiteral("dos1x_leq125")].toDouble(), 70.0);
    EXPECT_NEAR(resultado(id)[QStringLiteral("dos1_leq125")].toDouble(), oitava, 1e-9);
    EXPECT_EQ(linha(db, QStringLiteral("select AnaliseFreq from tb_dos_cab where ID = ?"), {id})
                  [QStringLiteral("analisefreq")].toInt(), 21);
    // Once AnaliseFreq reads 21, a second regrouping is refused.
    EXPECT_FALSE(reagruparEmOitavas(db, id).isOk());  // already regrouped

    // Undoing puts back the saved third-octave values, the result band and AnaliseFreq 2.
    ASSERT_TRUE(desfazerReagrupamento(db, id).isOk());
    l0 = linha(db, QStringLiteral("select * from tb_dos_lei where ID = ?"), {ids[0]});
    EXPECT_DOUBLE_EQ(l0[QStringLiteral("dos1_leq125")].toDouble(), 70.0);
    EXPECT_NEAR(resultado(id)[QStringLiteral("dos1_leq125")].toDouble(), 70.0, 1e-9);
    EXPECT_EQ(linha(db, QStringLiteral("select AnaliseFreq from tb_dos_cab where ID = ?"), {id})
                  [QStringLiteral("analisefreq")].toInt(), 2);
}

TEST_F(RecalculoDb, StatisticsCountEveryReading)
{
    const qint64 id = inserirCabecalho(db);
    Serie s;
    s.n = 4;
    const auto ids = inserirLeituras(db, id, false, s);
    executar(db, QStringLiteral("update tb_dos_lei set dos1_Leq_min = 69.9 where ID = ?"), {ids[0]});
    // The second reading is excluded but still counted. The third has no level, yet each class
    // share stays 25 %, so the percentages are over all four readings.
    executar(db, QStringLiteral("update tb_dos_lei set dos1_Leq_min = 120, ATIVO = 1 where ID = ?"), {ids[1]});
    executar(db, QStringLiteral("update tb_dos_lei set dos1_Leq_min = null where ID = ?"), {ids[2]});
    Result<Estatisticas> lida = estatistica(db, id);
    ASSERT_TRUE(lida.isOk()) << lida.message().toStdString();
    Estatisticas e = *lida;
    EXPECT_DOUBLE_EQ(e[0].percentual[0], 25.0);
    // Class 0 holds the 69.9 reading, class 11 the 120 reading and class 4 the 85 dB reading.
    EXPECT_DOUBLE_EQ(e[0].percentual[11], 25.0);  // a reading in a cut counts
    EXPECT_DOUBLE_EQ(e[0].percentual[4], 25.0);   // 85 dB
    EXPECT_DOUBLE_EQ(e[2].percentual[4], 0.0);    // classic channel 3

    // An id without readings is not an error; every class is simply 0 %.
    lida = estatistica(db, 12345);  // no readings: all 0 %
    ASSERT_TRUE(lida.isOk());
    e = *lida;
    for (double p : e[0].percentual)
        EXPECT_EQ(p, 0.0);
}

// The Mini's per-reading Lavg (written in bulk on the server): each channel
// into its own column, only over the active readings of the evaluation
// recalculated; a reading in a cut keeps what it holds, NULL included. With
// criterion 85 dB and exchange rate 5 dB, a 60 s reading carrying 100/480 %
// is at 85 dB, twice that at 90 dB, half at 80 dB; no dose gives 0.
TEST_F(RecalculoDb, MiniPerReadingLavgByChannelOnlyOverActiveReadings)
{
    Cabecalho c;
    c.modelo = QStringLiteral("Acudose Mini");
    c.analiseFreq = 2;
    const QVariant nulo;
    const double d = 100.0 / 480.0;
    // ativo is the stored ATIVO, with 1 meaning in a cut. guardado is the per-reading Lavg held
    // before the run, and esperado is what must be there after it.
    struct Leitura {
        int ativo;
        QVariant dose[3];
        QVariant guardado[3];
        QVariant esperado[3];  // null: NULL after the recalculation
    };
    const Leitura leituras[] = {
        {0, {d, 2 * d, d / 2}, {nulo, nulo, nulo}, {85.0, 90.0, 80.0}},
        {1, {d, 2 * d, d / 2}, {nulo, nulo, nulo}, {nulo, nulo, nulo}},  // in a cut: left NULL
        {0, {2 * d, nulo, d}, {1.0, 2.0, 3.0}, {90.0, 0.0, 85.0}},        // no dose on channel 2
        {1, {d, d, d}, {70.0, 71.0, 72.0}, {70.0, 71.0, 72.0}},           // in a cut: kept
        {0, {d / 2, d, 2 * d}, {nulo, nulo, nulo}, {80.0, 85.0, 90.0}},
        // Two more a minute apart: the interval is 60 s (the smaller of two
        // gaps seen as often), the last reading's own span.
        {0, {d, d, d}, {nulo, nulo, nulo}, {85.0, 85.0, 85.0}},
        {0, {2 * d, 2 * d, 2 * d}, {nulo, nulo, nulo}, {90.0, 90.0, 90.0}},
    };
    // Builds one mini evaluation with readings a minute apart from 08:01 and returns its header id
    // and reading ids. It is called twice so that one evaluation's run can be checked against the
    // other's untouched rows.
    auto inserirAvaliacao = [&]() {
        const qint64 id = inserirCabecalho(db, c);
        std::vector<qint64> ids;
        int segundo = 8 * 3600;
        for (const Leitura& l : leituras) {
            segundo += 60;
            QVariantMap m{{QStringLiteral("ID_DOS"), id},
                          {QStringLiteral("ATIVO"), l.ativo},
                          {QStringLiteral("Data"), db::fromDate(QDate(2026, 12, 1))},
                          {QStringLiteral("Hora"), hora(segundo)}};
            for (int k = 0; k < 3; ++k) {
                const QString p = QStringLiteral("dos%1_").arg(k + 1);
                m.insert(p + QStringLiteral("Dose"), l.dose[k]);
                m.insert(p + QStringLiteral("Leq_min"), 85.0);
                m.insert(p + QStringLiteral("Lavg_min"), l.guardado[k]);
            }
            ids.push_back(inserir(db, QStringLiteral("tb_dos_lei"), m));
        }
        return std::make_pair(id, ids);
    };
    // A recalculated evaluation must hold the expected values. The other one must still hold what
    // was stored, NULL included.
    auto conferir = [&](const std::vector<qint64>& ids, bool recalculada, const char* passo) {
        for (size_t i = 0; i < ids.size(); ++i) {
            const QVariantMap m = linha(
                db, QStringLiteral("select dos1_Lavg_min, dos2_Lavg_min, dos3_Lavg_min from tb_dos_lei where ID = ?"),
                {ids[i]});
            for (int k = 0; k < 3; ++k) {
                const QVariant v = m.value(QStringLiteral("dos%1_lavg_min").arg(k + 1));
                const QVariant esperado = recalculada ? leituras[i].esperado[k] : leituras[i].guardado[k];
                if (esperado.isNull())
                    EXPECT_TRUE(v.isNull()) << passo << " reading " << i << " channel " << k + 1;
                else
                    EXPECT_NEAR(v.toDouble(), esperado.toDouble(), 1e-9)
                        << passo << " reading " << i << " channel " << k + 1;
            }
        }
    };
    const auto [id, ids] = inserirAvaliacao();
    // The second evaluation is identical, so any per-reading write that is not limited to the
    // recalculated evaluation would change its rows.
    const auto [outra, idsOutra] = inserirAvaliacao();

    const Result<ResultadoDos> st = recalculoNovo(db, id);
    ASSERT_TRUE(st.isOk()) << st.message().toStdString();
    conferir(ids, true, "recalculated");
    conferir(idsOutra, false, "other evaluation");

    // Twice in one transaction of the caller's (a cut recalculates, then the
    // import does): both pass and the second's figures stand.
    executar(db, QStringLiteral("update tb_dos_lei set dos1_Lavg_min = null, dos2_Lavg_min = null, "
                                "dos3_Lavg_min = null where ID_DOS = ? and ATIVO = 0"),
             {outra});
    {
        // The caller owns the transaction. Both runs inside it must succeed, and confirmar commits
        // the second run's figures before t leaves the block.
        TransacaoDos t(db);
        ASSERT_TRUE(t.iniciada());
        ASSERT_TRUE(recalcularNaTransacao(db, outra).isOk());
        const Result<ResultadoDos> segunda = recalcularNaTransacao(db, outra);
        ASSERT_TRUE(segunda.isOk()) << segunda.message().toStdString();
        ASSERT_TRUE(t.confirmar().isOk());
    }
    conferir(idsOutra, true, "twice in one transaction");
}

// The first and last active readings' day and second as read from the
// stored readings: four readings a minute apart from 23:59 on 1/12/2026, the
// last ones past midnight; a reading without a date takes the header's day.
TEST_F(RecalculoDb, FirstAndLastReadingDayAndSecond)
{
    const int dia1 = int(QDate(2026, 12, 1).toJulianDay());
    struct Caso {
        const char* nome;
        const char* depois;  // a change to the readings, or empty
        int diaUltima;
    } casos[] = {
        {"all dated", "", dia1 + 1},
        {"last without a date", "update tb_dos_lei set Data = null where ID = (select max(ID) from tb_dos_lei "
                                "where ID_DOS = ?)", dia1},
    };
    for (const Caso& k : casos) {
        const qint64 id = inserirCabecalho(db);
        Serie s;
        s.n = 4;
        // Readings start one minute after s.inicio and follow at one minute, so they fall at
        // 23:59, 00:00, 00:01 and 00:02. The last is 120 s past midnight.
        s.inicio = 23 * 3600 + 58 * 60;
        inserirLeituras(db, id, false, s);
        // An empty change text leaves the readings as inserted.
        if (*k.depois)
            executar(db, QString::fromLatin1(k.depois), {id});
        const Result<ResultadoDos> st = recalculoNovo(db, id);
        ASSERT_TRUE(st.isOk()) << k.nome << ": " << st.message().toStdString();
        EXPECT_EQ(st->diaPrimeira, dia1) << k.nome;
        EXPECT_EQ(st->segundoPrimeira, 23 * 3600 + 59 * 60) << k.nome;
        // A last reading with no date takes the header's day, so its day is the first day although
        // its time is past midnight.
        EXPECT_EQ(st->diaUltima, k.diaUltima) << k.nome;
        EXPECT_EQ(st->segundoUltima, 2 * 60) << k.nome;
    }
}

// The server's driver reads a date whose local midnight a daylight-saving
// change skipped (15/10/2017 in Brasília) as an invalid date-time that keeps
// its date and time: the recalculation's day and second come from them.
TEST(DiaHoraDoBanco, ADateInASkippedLocalMidnightKeepsItsDay)
{
    // The zone is set so that this local midnight does not exist, which makes the QDateTime
    // invalid while it keeps its date and time fields.
    qputenv("TZ", "America/Sao_Paulo");
    const QDateTime pulada(QDate(2017, 10, 15), QTime(0, 0));
    ASSERT_FALSE(pulada.isValid());
    // The day and second must come from the invalid value's own date and time. The text form must
    // give the same day.
    EXPECT_EQ(qhs::noise::diaJuliano(QVariant(pulada)), QDate(2017, 10, 15).toJulianDay());
    EXPECT_EQ(qhs::noise::segundoDoDia(QVariant(pulada)), 0);
    EXPECT_EQ(qhs::noise::diaJuliano(QStringLiteral("2017-10-15 00:00:00")), QDate(2017, 10, 15).toJulianDay());
    // The zone is cleared so later tests run in the default local time.
    qunsetenv("TZ");
}
