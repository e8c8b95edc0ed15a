// Assembling a heat evaluation against a database: badge numbering and the
// candidates it gives, the worst-hour windows, adding an event (readings
// copied, times taken from them, ºF, overlap refused with nothing left),
// the event dialog's checks and what "Concluir" writes, removal, and the
// change of norm whose "No" changes nothing.

#include "TestDatabase.h"
#include "TestSupport.h"
#include "heat/MontagemAvaliacao.h"
#include "platform/DbValue.h"

#include <QSqlQuery>
#include <QTime>
#include <gtest/gtest.h>

using namespace qhs;
using namespace qhs::heat;
using qhs::test::inserir;

namespace {

// Serial of the single bar used by every reading and badge point. The candidates found are
// expected to carry this value back unchanged.
const QString kRegua = QStringLiteral("IBU0000000009");
// The day every reading is dated on. avaliacao() opens and closes its period on this same day, and
// candidates found from readings report it as their date.
const QDate kDia(2017, 7, 5);

// Turns seconds since midnight into the stored Hora text, which is a fixed date prefix plus
// HH:mm:ss. For example, 30600 gives "08:30:00" after the prefix. QTime::addSecs wraps at
// midnight, so 86400 would come back as 00:00:00.
QString hora(int segundos)
{
    return QStringLiteral("1899-12-30 ") + QTime(0, 0).addSecs(segundos).toString(QStringLiteral("HH:mm:ss"));
}

// Seconds since midnight from clock parts, e.g. hms(8, 10) = 28800 + 600 = 29400.
int hms(int h, int m, int s = 0)
{
    return h * 3600 + m * 60 + s;
}

// Each test gets a new database file in its own scratch directory, seeded with three norms: IDs 1
// and 3 in ºC and ID 9 in ºF. The IDs matter because tb_tpatividade rows later point at them
// through ID_Norma.
class Montagem : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = qhs::test::novoBanco(dir.file(QStringLiteral("t.db")));
        inserir(db, "tb_norma", {{"ID", 1}, {"Descricao", "NR15"}, {"Rev", "r"}, {"AnoRev", "1978"}, {"unidade", "ºC"}});
        inserir(db, "tb_norma", {{"ID", 3}, {"Descricao", "NHO06 2017"}, {"Rev", "r"}, {"AnoRev", "2017"}, {"unidade", "ºC"}});
        inserir(db, "tb_norma", {{"ID", 9}, {"Descricao", "NR15F"}, {"Rev", "r"}, {"AnoRev", "1978"}, {"unidade", "ºF"}});
    }

    // Inserts an evaluation whose period starts and ends at midnight on kDia, and returns its ID.
    // The IButton column is written only when a badge is given, so the default call makes an
    // evaluation without a badge.
    qint64 avaliacao(const QString& norma = QStringLiteral("NR15"), const QString& cracha = {})
    {
        QVariantMap v{{"norma", norma}, {"DataInicio", "2017-07-05 00:00:00"}, {"DataFim", "2017-07-05 00:00:00"}};
        if (!cracha.isEmpty())
            v.insert("IButton", cracha);
        return inserir(db, "tb_avaliacao", v);
    }

    // n one-minute readings from `inicio`, index-free temperatures.
    void leituras(int inicio, int n, double bs = 30.0, double bu = 25.0, double bg = 40.0)
    {
        // Reading i is stamped inicio + 60 i seconds and dated kDia, so leituras(hms(8, 0), 240)
        // fills 08:00 through 11:59. Humidity is 60 on every reading.
        for (int i = 0; i < n; ++i)
            inserir(db, "tb_temperatura", {{"Regua", kRegua}, {"Data", "2017-07-05 00:00:00"}, {"Hora", hora(inicio + 60 * i)},
                                           {"TempBS", bs}, {"TempBU", bu}, {"TempBG", bg}, {"Umidade", 60.0}});
    }

    // Binds args positionally in order and returns the first column of the first row as an int. A
    // failed exec or an empty result is recorded as a non-fatal failure naming the query, and the
    // test goes on with whatever value(0) converts to.
    int contar(const QString& sql, const QVariantList& args = {})
    {
        QSqlQuery q(db);
        q.prepare(sql);
        for (const QVariant& a : args)
            q.addBindValue(a);
        EXPECT_TRUE(q.exec() && q.next()) << sql.toStdString();
        return q.value(0).toInt();
    }

    // Works like contar, but returns the value passed through db::asStored. Callers compare its
    // text with hora() strings or with norm names.
    QVariant valor(const QString& sql, const QVariantList& args = {})
    {
        QSqlQuery q(db);
        q.prepare(sql);
        for (const QVariant& a : args)
            q.addBindValue(a);
        EXPECT_TRUE(q.exec() && q.next()) << sql.toStdString();
        return db::asStored(q.value(0));
    }

    // Declared before db, so it is destroyed after db: the connection member goes away before the
    // scratch directory that holds t.db.
    qhs::test::ScratchDir dir;
    QSqlDatabase db;
};

}  // namespace

// ---- Badge ------------------------------------------------------------------------------------

TEST(NumeracaoCracha, EntradasESaidasNumeradas)
{
    // Each case gives badge read types in order and the event number expected for each, with 0
    // marking a read that belongs to no event. Tracing {"S", "E", "S"}: the exit with no open
    // entry is event 1, the entry opens event 2, and the next exit closes it, giving 1, 2, 2.
    struct Caso {
        QStringList tipos;
        std::vector<int> esperado;
    } casos[] = {
        {{"E", "S", "E", "S", "E"}, {1, 1, 2, 2, 3}},  // a lone entry gets the next number
        {{"E", "T", "S"}, {1, 0, 1}},                  // another kind of read is no event
        {{"S", "E", "S"}, {1, 2, 2}},                  // an exit first closes event 1
        {{"E", "E", "S", "S"}, {1, 1, 1, 2}},
        {{}, {}},
    };
    // Joining the types into the failure message identifies which case broke. The empty case
    // checks that no reads give an empty list.
    for (const Caso& c : casos)
        EXPECT_EQ(numerarLeiturasCracha(c.tipos), c.esperado) << c.tipos.join(u',').toStdString();
}

TEST_F(Montagem, CrachaDaEventosUmDoisETresSozinho)
{
    const QString cracha = QStringLiteral("0000ABCDEF12");
    const qint64 av = avaliacao(QStringLiteral("NR15"), cracha);
    // The readings run past the last badge read, so the lone final entry has readings after it to
    // extend to.
    leituras(hms(8, 0), 240);  // 08:00 .. 11:59
    // The entry/exit pairs 08:10–08:20 and 09:00–09:30 become events 1 and 2. The entry at 11:00
    // with no exit becomes event 3.
    const std::pair<int, const char*> lidas[] = {
        {hms(8, 10), "E"}, {hms(8, 20), "S"}, {hms(9, 0), "E"}, {hms(9, 30), "S"}, {hms(11, 0), "E"}};
    for (auto [h, t] : lidas)
        inserir(db, "tb_ponto", {{"Data", "2017-07-05 00:00:00"}, {"Hora", hora(h)}, {"IButton", cracha},
                                 {"NSerieRegua", kRegua}, {"Tipo", t}});
    // Another worker's badge on the same bar is not this evaluation's.
    inserir(db, "tb_ponto", {{"Data", "2017-07-05 00:00:00"}, {"Hora", hora(hms(10, 0))}, {"IButton", "OUTRO"},
                             {"NSerieRegua", kRegua}, {"Tipo", "E"}});

    // Three candidates come back in event order 1, 2, 3, all on kDia and kRegua. The OUTRO read at
    // 10:00 adds none.
    const Result<std::vector<CandidatoRegua>> c = candidatosMontagem(db, av);
    ASSERT_TRUE(c) << c.message().toStdString();
    ASSERT_EQ(c->size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ((*c)[size_t(i)].evento, i + 1);
        EXPECT_EQ((*c)[size_t(i)].regua, kRegua);
        EXPECT_EQ((*c)[size_t(i)].data, kDia);
    }
    // Event 1: the readings from its entry to its exit, both included.
    const auto h1 = horariosCandidatos(db, av, (*c)[0]);
    // From 08:10 to 08:20 at one reading per minute is 11 readings, since both ends are counted.
    ASSERT_TRUE(h1);
    ASSERT_EQ(h1->size(), 11u);
    EXPECT_EQ(h1->front().horaSegundos, hms(8, 10));
    EXPECT_EQ(h1->back().horaSegundos, hms(8, 20));
    // The lone event 3 runs to the day's last reading.
    const auto h3 = horariosCandidatos(db, av, (*c)[2]);
    // From 11:00 to the last reading at 11:59 is 60 readings.
    ASSERT_TRUE(h3);
    ASSERT_EQ(h3->size(), 60u);
    EXPECT_EQ(h3->front().horaSegundos, hms(11, 0));
    EXPECT_EQ(h3->back().horaSegundos, hms(11, 59));
}

// Without a badge, the candidates are the days on which the bar has readings inside the
// evaluation's period. Here that is only kDia, since the 07-06 reading falls after DataFim.
TEST_F(Montagem, SemCrachaOsDiasDaReguaNoPeriodo)
{
    const qint64 av = avaliacao();
    leituras(hms(8, 0), 3);
    // A reading the day after the period is no candidate.
    inserir(db, "tb_temperatura", {{"Regua", kRegua}, {"Data", "2017-07-06 00:00:00"}, {"Hora", hora(hms(8, 0))},
                                   {"TempBS", 30.0}, {"TempBU", 25.0}, {"TempBG", 40.0}});
    const auto c = candidatosMontagem(db, av);
    ASSERT_TRUE(c);
    ASSERT_EQ(c->size(), 1u);
    EXPECT_EQ(c->front().data, kDia);
    const auto h = horariosCandidatos(db, av, c->front());
    ASSERT_TRUE(h);
    EXPECT_EQ(h->size(), 3u);

    // An evaluation whose period has no readings at all is refused with a Warning and
    // kMsgSemRegistros, rather than getting an empty list.
    const qint64 vazia = inserir(db, "tb_avaliacao", {{"norma", "NR15"}, {"DataInicio", "2018-01-01 00:00:00"},
                                                      {"DataFim", "2018-01-02 00:00:00"}});
    const auto nenhum = candidatosMontagem(db, vazia);
    ASSERT_FALSE(nenhum);
    EXPECT_EQ(nenhum.status().severity(), Severity::Warning);
    EXPECT_EQ(nenhum.message(), QString::fromUtf8(kMsgSemRegistros));
}

// ---- Worst hour ---------------------------------------------------------------------------------

namespace {

// Builds window readings one minute apart from inicio. The values are tenths of a degree, so 250
// stands for 25.0; the media() of a window of 300s is 30.0 below.
std::vector<LeituraJanela> porMinuto(std::vector<long long> decimos, int inicio = hms(8, 0))
{
    std::vector<LeituraJanela> r;
    for (size_t i = 0; i < decimos.size(); ++i)
        r.push_back({inicio + 60 * int(i), decimos[i]});
    return r;
}

}  // namespace

TEST(HoraDesfavoravel, SessentaEDuasLeiturasDaoUmaJanelaSessentaEUmaNenhuma)
{
    // 62 readings: 61 minutes from first to last. The last reading is hot, so
    // a second window (which would hold it) would win if it were evaluated.
    std::vector<long long> v(62, 250);
    v.back() = 400;
    const auto l = porMinuto(v);
    // The window search gets the readings plus the first and last times to consider. Per these
    // cases, a window starting at s is tried only when s + 3600 lies before the last time. With
    // the last reading at 09:01 only 08:00 qualifies, because 08:01 + 3600 = 09:01 does not.
    const auto j = procurarHoraDesfavoravel(l, l.front().horaSegundos, l.back().horaSegundos);
    ASSERT_TRUE(j);
    EXPECT_EQ(j->inicioSegundos, hms(8, 0));
    EXPECT_EQ(j->n, 61);  // 08:00 .. 09:00, both ends included
    // 61 readings of 250 tenths sum to 15250. The hot 400 at 09:01 lies outside the only window.
    EXPECT_EQ(j->somaDecimos, 61 * 250);

    // Now the last reading is at 09:00, and 08:00 + 3600 is not before it, so no window is tried
    // and the result is empty.
    v.pop_back();  // 61 readings: 60 minutes, no window
    const auto l61 = porMinuto(v);
    EXPECT_FALSE(procurarHoraDesfavoravel(l61, l61.front().horaSegundos, l61.back().horaSegundos));
}

TEST(HoraDesfavoravel, MediasIguaisFicaOInicioMaisCedo)
{
    // 64 readings: windows start at 08:00, 08:01 and 08:02. The first holds
    // the cool 08:00 reading; the other two have the same mean 30.0.
    std::vector<long long> v(64, 300);
    // The 08:00 window sums 200 + 60 × 300 = 18200 over 61 readings, about 29.84. The windows from
    // 08:01 and 08:02 both reach 18300 / 61 = 30.0, and the earlier one is kept because a later
    // tie does not replace the lead.
    v[0] = 200;
    const auto l = porMinuto(v);
    const auto j = procurarHoraDesfavoravel(l, l.front().horaSegundos, l.back().horaSegundos);
    ASSERT_TRUE(j);
    EXPECT_EQ(j->inicioSegundos, hms(8, 1));
    EXPECT_DOUBLE_EQ(j->media(), 30.0);
}

TEST(HoraDesfavoravel, JanelaSemLeiturasEPulada)
{
    // Readings at 08:00 and then from 09:05: the windows starting at 08:01 ..
    // 08:04 hold nothing and are skipped; the window from 08:05 is the first
    // to reach a 30.0 reading and keeps the lead (later ones only tie), and the
    // start kept is its first reading's time, 09:05.
    std::vector<LeituraJanela> l{{hms(8, 0), 100}};
    // Sixty readings run from 09:05 to 10:04, so the last time is 10:04 and windows may start up
    // to 09:03.
    for (int i = 0; i < 60; ++i)
        l.push_back({hms(9, 5) + 60 * i, 300});
    // The first time passed is 08:00, the lone cool reading, so the search starts there even
    // though the next reading is more than an hour later.
    const auto j = procurarHoraDesfavoravel(l, hms(8, 0), l.back().horaSegundos);
    ASSERT_TRUE(j);
    EXPECT_EQ(j->inicioSegundos, hms(9, 5));
    // The window from 08:05 runs to 09:05 and so holds only the 09:05 reading. The reported start
    // is that reading's time, not the window's nominal start.
    EXPECT_EQ(j->n, 1);
}

TEST_F(Montagem, HoraDesfavoravelIncluiOEventoOuDizPorqueNao)
{
    // Outdoor index of every reading: 0.7 x 25 + 0.1 x 30 + 0.2 x 40 = 28.5.
    const qint64 av = avaliacao();
    // Sixty readings are one short of the count required, so the refusal is about length
    // (kMsgPeriodoCurto) before any window is looked for.
    leituras(hms(8, 0), 60);
    CandidatoRegua c{kDia, kRegua, 0};
    auto r = eventoHoraDesfavoravel(db, av, c);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.message(), QString::fromUtf8(kMsgPeriodoCurto));

    leituras(hms(9, 0), 1);  // 61 readings: passes the count, no window
    r = eventoHoraDesfavoravel(db, av, c);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.status().severity(), Severity::Warning);
    EXPECT_EQ(r.message(), QString::fromUtf8(kMsgSemJanela));
    EXPECT_EQ(contar(QStringLiteral("select count(*) from tb_avind")), 0);

    leituras(hms(9, 1), 1);  // 62 readings: one window from 08:00
    // With the single window from 08:00, an event is written. Its message shows the window start
    // and the mean index, with a comma as the decimal separator.
    r = eventoHoraDesfavoravel(db, av, c);
    ASSERT_TRUE(r) << r.message().toStdString();
    EXPECT_EQ(r.status().severity(), Severity::Info);
    EXPECT_EQ(r.message(), QStringLiteral("Início hora mais desfavorável: 08:00:00 | 28,5"));
    EXPECT_EQ(valor(QStringLiteral("select HoraE from tb_avind where ID = ?"), {r->idEvento}).toString(), hora(hms(8, 0)));
    EXPECT_EQ(valor(QStringLiteral("select HoraS from tb_avind where ID = ?"), {r->idEvento}).toString(), hora(hms(8, 59)));
    EXPECT_EQ(contar(QStringLiteral("select count(*) from tb_tempavind where ID_AvInd = ?"), {r->idEvento}), 60);
}

// ---- Adding events ----------------------------------------------------------------------------------

TEST(Sobreposicao, ExtremosContam)
{
    // Both ends count: intervals that share only their boundary second overlap, as in the first
    // case, while 200 and 201 do not.
    struct Caso {
        int e1, s1, e2, s2;
        bool sobrepoe;
    } casos[] = {
        {100, 200, 200, 300, true},   // the shared end reading
        {100, 200, 201, 300, false},
        {100, 400, 200, 300, true},   // inside
        {200, 300, 100, 400, true},   // around
        {300, 400, 100, 299, false},
    };
    // The four numbers are printed on failure to identify the case.
    for (const Caso& c : casos)
        EXPECT_EQ(horariosSobrepostos(c.e1, c.s1, c.e2, c.s2), c.sobrepoe) << c.e1 << ' ' << c.s1 << ' ' << c.e2 << ' ' << c.s2;
}

TEST_F(Montagem, EventoCopiaAsLeiturasEAjustaOsHorarios)
{
    const qint64 av = avaliacao();
    leituras(hms(8, 0), 30);  // 08:00 .. 08:29
    // Asked 07:59:30 .. 08:10:30: the readings 08:00 .. 08:10 are copied.
    const Result<qint64> id = adicionarEvento(db, av, kRegua, kDia, hms(7, 59, 30), hms(8, 10, 30));
    // The stored entry and exit are snapped to the first and last copied readings, 08:00 and
    // 08:10, not to the asked times. Each copy keeps the bar, the temperatures and both IDs.
    ASSERT_TRUE(id) << id.message().toStdString();
    EXPECT_EQ(contar(QStringLiteral("select count(*) from tb_tempavind where ID_AvInd = ? and ID_Avaliacao = ? "
                                    "and Regua = ? and TempBS = 30 and TempBU = 25 and TempBG = 40"),
                     {*id, av, kRegua}),
              11);
    const Result<EventoGravado> ev = lerEvento(db, *id);
    ASSERT_TRUE(ev);
    EXPECT_EQ(ev->horaESegundos, hms(8, 0));
    EXPECT_EQ(ev->horaSSegundos, hms(8, 10));
    EXPECT_EQ(ev->data, kDia);
    // A new event starts with the capuz flag off.
    EXPECT_FALSE(ev->dados.capuz);

    // A span without readings adds nothing.
    const auto vazio = adicionarEvento(db, av, kRegua, kDia, hms(12, 0), hms(13, 0));
    // No reading lies between 12:00 and 13:00, so the call fails and tb_avind still holds only the
    // first event.
    EXPECT_FALSE(vazio);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from tb_avind")), 1);
}

TEST_F(Montagem, NormaEmFahrenheitConverteAsTemperaturas)
{
    // The evaluation uses NR15F, the norm seeded with unit ºF.
    const qint64 av = avaliacao(QStringLiteral("NR15F"));
    leituras(hms(8, 0), 2, 30.0, 25.0, 40.0);
    // Readings are copied converted with F = C × 9 / 5 + 32, e.g. 30 × 1.8 + 32 = 86.
    const auto id = adicionarEvento(db, av, kRegua, kDia, hms(8, 0), hms(8, 1));
    ASSERT_TRUE(id);
    // 30 ºC = 86 ºF, 25 ºC = 77 ºF, 40 ºC = 104 ºF.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from tb_tempavind where ID_AvInd = ? and abs(TempBS - 86) < 1e-9 "
                                    "and abs(TempBU - 77) < 1e-9 and abs(TempBG - 104) < 1e-9"),
                     {*id}),
              2);
}

TEST_F(Montagem, EventoSobrepostoERecusadoENadaFica)
{
    const qint64 av = avaliacao();
    leituras(hms(8, 0), 60);
    // The span 08:00 to 08:30 inclusive copies 31 readings. These counts are the baseline that
    // every refused add must leave untouched.
    const auto primeiro = adicionarEvento(db, av, kRegua, kDia, hms(8, 0), hms(8, 30));
    ASSERT_TRUE(primeiro);
    const int eventos = contar(QStringLiteral("select count(*) from tb_avind"));
    const int copiadas = contar(QStringLiteral("select count(*) from tb_tempavind"));
    ASSERT_EQ(copiadas, 31);

    // Three spans are refused: one starting on the event's last reading, one ending on its first,
    // and one lying inside it.
    for (auto [e, s] : {std::pair{hms(8, 30), hms(8, 45)}, std::pair{hms(7, 0), hms(8, 0)}, std::pair{hms(8, 10), hms(8, 20)}}) {
        const auto r = adicionarEvento(db, av, kRegua, kDia, e, s);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.status().severity(), Severity::Warning);
        EXPECT_EQ(r.message(), QString::fromUtf8(kMsgEventoIncompativel));
        // A refusal writes nothing: neither an event row nor any copied reading is left behind.
        EXPECT_EQ(contar(QStringLiteral("select count(*) from tb_avind")), eventos);
        EXPECT_EQ(contar(QStringLiteral("select count(*) from tb_tempavind")), copiadas);
    }
    // Right after it, and another evaluation at the same time, are fine.
    EXPECT_TRUE(adicionarEvento(db, av, kRegua, kDia, hms(8, 31), hms(8, 40)));
    // Overlap is checked only among one evaluation's events, so a new evaluation may take the very
    // same span.
    EXPECT_TRUE(adicionarEvento(db, avaliacao(), kRegua, kDia, hms(8, 0), hms(8, 30)));
}

// ---- Event data -------------------------------------------------------------------------------------

namespace {

// An event dialog filled in so that every check passes. Each case below breaks one or two of its
// fields.
DadosEvento completos()
{
    DadosEvento d;
    d.jTecnicoSegundos = hms(0, 45);
    d.pontoMedicao = QStringLiteral("Forno 1");
    d.descPonto = QStringLiteral("Trabalho");
    d.ambiente = QStringLiteral("Interno");
    d.norma = QStringLiteral("NR15");
    d.taxaMetab = 220;
    d.tpAtividade = QStringLiteral("Trabalho moderado");
    d.descAtividade = QStringLiteral("De pé");
    return d;
}

}  // namespace

TEST(DadosEventoVerificacao, CadaFaltaComASuaMensagemEOSeuCampo)
{
    // Each case changes the complete data, then expects a Warning with the exact message and the
    // field reported back through the out pointer. A descPonto of "Outro" is refused like an empty
    // one, and a pontoMedicao of only spaces counts as missing.
    struct Caso {
        std::function<void(DadosEvento&)> mudar;
        const char* mensagem;
        CampoEvento campo;
    } casos[] = {
        {[](DadosEvento& d) { d.descPonto.clear(); }, "Selecione o ponto de medição", CampoEvento::DescPonto},
        {[](DadosEvento& d) { d.descPonto = "Outro"; }, "Selecione o ponto de medição", CampoEvento::DescPonto},
        {[](DadosEvento& d) { d.jTecnicoSegundos.reset(); }, "Informe o \"Julgamento Ténico\"", CampoEvento::JTecnico},
        {[](DadosEvento& d) { d.pontoMedicao = "  "; }, "Informe o \"Ponto de Medição\"", CampoEvento::PontoMedicao},
        {[](DadosEvento& d) { d.ambiente.clear(); }, "Informe o \"Ambiente (Interno/Externo)\"", CampoEvento::Ambiente},
        {[](DadosEvento& d) { d.tpAtividade.clear(); }, "Informe o \"Tipo de Atividade\"", CampoEvento::TPAtividade},
        {[](DadosEvento& d) { d.descAtividade.clear(); }, "Informe a \"Descrição do Tipo de Atividade\"",
         CampoEvento::DescAtividade},
        // Two faults: the first in the dialog's order is said.
        {[](DadosEvento& d) { d.jTecnicoSegundos.reset(); d.ambiente.clear(); }, "Informe o \"Julgamento Ténico\"",
         CampoEvento::JTecnico},
    };
    for (const Caso& c : casos) {
        DadosEvento d = completos();
        c.mudar(d);
        // Preset to Nenhum, so a check that failed to report its field would be caught.
        CampoEvento campo = CampoEvento::Nenhum;
        const Status s = verificarDadosEvento(d, &campo);
        EXPECT_EQ(s.severity(), Severity::Warning);
        EXPECT_EQ(s.message(), QString::fromUtf8(c.mensagem));
        EXPECT_EQ(campo, c.campo) << c.mensagem;
    }
    // The out pointer can be left out, and complete data gives an OK status.
    EXPECT_TRUE(verificarDadosEvento(completos()).isOk());
}

TEST_F(Montagem, ConcluirGravaOEventoEAsLeiturasPeloAmbiente)
{
    const qint64 av = avaliacao();
    // The three readings have wet bulb 25, dry bulb 30 and globe 40, so the index differs between
    // the indoor and outdoor formulas.
    leituras(hms(8, 0), 3, 30.0, 25.0, 40.0);
    const auto id = adicionarEvento(db, av, kRegua, kDia, hms(8, 0), hms(8, 2));
    ASSERT_TRUE(id);
    DadosEvento d = completos();
    // Concluir writes the dialog's data to the event. For each of the event's copied readings, it
    // also writes the index chosen by the environment, the metabolic rate as MPerfil and the
    // environment as Tipo.
    Status s = concluirEvento(db, *id, d);
    EXPECT_EQ(s.severity(), Severity::Info);
    EXPECT_EQ(s.message(), QString::fromUtf8(kMsgDadosAtualizados));
    // Indoor: 0.7 x 25 + 0.3 x 40 = 29.5.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from tb_tempavind where ID_AvInd = ? and abs(IBUTG - 29.5) < 1e-9 "
                                    "and MPerfil = 220 and Tipo = 'Interno'"),
                     {*id}),
              3);
    d.ambiente = QStringLiteral("Externo");
    d.taxaMetab = 300;
    // Concluding again overwrites the same three readings rather than adding rows, so the count
    // stays 3 with the new values.
    ASSERT_TRUE(concluirEvento(db, *id, d).isOk());
    // Outdoor: 0.7 x 25 + 0.1 x 30 + 0.2 x 40 = 28.5.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from tb_tempavind where ID_AvInd = ? and abs(IBUTG - 28.5) < 1e-9 "
                                    "and MPerfil = 300 and Tipo = 'Externo'"),
                     {*id}),
              3);
    const auto ev = lerEvento(db, *id);
    ASSERT_TRUE(ev);
    EXPECT_EQ(ev->dados.jTecnicoSegundos, hms(0, 45));
    EXPECT_EQ(ev->dados.pontoMedicao, QStringLiteral("Forno 1"));
    EXPECT_EQ(ev->dados.taxaMetab, 300);

    // A refused dialog writes nothing.
    d.pontoMedicao.clear();
    // With pontoMedicao empty the check fails, so the new rate 100 is never stored and 300
    // remains.
    d.taxaMetab = 100;
    EXPECT_FALSE(concluirEvento(db, *id, d).isOk());
    EXPECT_EQ(lerEvento(db, *id)->dados.taxaMetab, 300);
}

TEST_F(Montagem, AtividadeDaNormaComATaxaDaUnidadeDaNorma)
{
    // Activity 1 belongs to norm 1 (NR15) and activity 2 to norm 3 (NHO06 2017). Each row carries
    // a rate in both rate columns.
    inserir(db, "tb_tpatividade", {{"ID", 1}, {"ID_Norma", 1}, {"Norma", "NR15"}, {"TaxaMetab", 220}, {"TaxaMetabW", 256},
                                   {"TpAtividade", "Moderado"}, {"DescAtividade", "De pé"}, {"AnoRev", "1978"},
                                   {"Revisao", "r"}});
    inserir(db, "tb_tpatividade", {{"ID", 2}, {"ID_Norma", 3}, {"Norma", "NHO06 2017"}, {"TaxaMetab", 258},
                                   {"TaxaMetabW", 300}, {"TpAtividade", "Moderado"}, {"DescAtividade", "Em pé"},
                                   {"AnoRev", "2017"}, {"Revisao", "r"}});
    const qint64 nr15 = avaliacao(), nho = avaliacao(QStringLiteral("NHO06 2017"));
    // For the NR15 evaluation the rate comes from TaxaMetab, which is 220. For the NHO06 2017
    // evaluation it comes from TaxaMetabW, which is 300.
    const auto a = atividadeParaEvento(db, nr15, 1, QStringLiteral("Interno"));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->taxaMetab, 220);  // kcal/h
    const auto w = atividadeParaEvento(db, nho, 2, QStringLiteral("Interno"));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->taxaMetab, 300);  // W
    EXPECT_EQ(w->norma, QStringLiteral("NHO06 2017"));
    // Another norm's activity, and no environment yet.
    EXPECT_FALSE(atividadeParaEvento(db, nr15, 2, QStringLiteral("Interno")));
    // An activity from a norm other than the evaluation's is refused. A lookup before an
    // environment is chosen is also refused, with kMsgSelecioneAmbiente.
    const auto semAmbiente = atividadeParaEvento(db, nr15, 1, QString());
    ASSERT_FALSE(semAmbiente);
    EXPECT_EQ(semAmbiente.message(), QString::fromUtf8(kMsgSelecioneAmbiente));
}

TEST_F(Montagem, EliminarLevaSoAsLeiturasDoEvento)
{
    const qint64 av = avaliacao();
    leituras(hms(8, 0), 20);
    // The events 08:00–08:09 and 08:10–08:19 copy 10 readings each.
    const auto a = adicionarEvento(db, av, kRegua, kDia, hms(8, 0), hms(8, 9));
    const auto b = adicionarEvento(db, av, kRegua, kDia, hms(8, 10), hms(8, 19));
    ASSERT_TRUE(a && b);
    // Removing event a deletes only its row and its copies. Event b keeps its 10 copies, and
    // tb_temperatura keeps all 20 downloaded readings.
    const Status s = eliminarEvento(db, *a);
    EXPECT_EQ(s.message(), QString::fromUtf8(kMsgSensorEliminado));
    EXPECT_EQ(contar(QStringLiteral("select count(*) from tb_avind where ID = ?"), {*a}), 0);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from tb_tempavind where ID_AvInd = ?"), {*a}), 0);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from tb_tempavind where ID_AvInd = ?"), {*b}), 10);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from tb_temperatura")), 20);  // the download stays
}

TEST_F(Montagem, TotalPermSomaOJulgamentoEGravaAPermanencia)
{
    const qint64 av = avaliacao();
    leituras(hms(8, 0), 40);
    // TempoPerm follows exit minus entry, not the count of readings. Event a spans 08:00–08:15,
    // which is 15 minutes over 16 readings, and event b spans 08:20–08:39, which is 19 minutes
    // over 20 readings.
    const auto a = adicionarEvento(db, av, kRegua, kDia, hms(8, 0), hms(8, 15));
    const auto b = adicionarEvento(db, av, kRegua, kDia, hms(8, 20), hms(8, 39));
    ASSERT_TRUE(a && b);
    DadosEvento d = completos();
    d.jTecnicoSegundos = hms(1, 45, 30);
    ASSERT_TRUE(concluirEvento(db, *a, d).isOk());
    d.jTecnicoSegundos = hms(0, 20);
    ASSERT_TRUE(concluirEvento(db, *b, d).isOk());
    // The total adds the julgamento técnico of each concluded event, 1:45:30 + 0:20:00 = 2:05:30,
    // formatted as HH:mm:ss. After the total, each event's TempoPerm holds its stay.
    const auto t = totalPermAvaliacao(db, av);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->somaJTecnico, QStringLiteral("02:05:30"));
    EXPECT_EQ(valor(QStringLiteral("select TempoPerm from tb_avind where ID = ?"), {*a}).toString(), hora(hms(0, 15)));
    EXPECT_EQ(valor(QStringLiteral("select TempoPerm from tb_avind where ID = ?"), {*b}).toString(), hora(hms(0, 19)));
}

// ---- New evaluation and the norm ----------------------------------------------------------------------

TEST_F(Montagem, NovaAvaliacaoGuardaOsNomesComoEscritos)
{
    // The company name carries a quote, a semicolon and a comment marker. It must come back
    // exactly as written, and tb_avaliacao must still be there to read it from.
    const qint64 empresa = inserir(db, "tb_empresa", {{"Empresa", "Fundição S/A'; drop table tb_avaliacao; --"}});
    // The person's own Empresa is "Outra", yet EmpresaAvaliada is read back as the tb_empresa name
    // chosen through idEmpresaAvaliada.
    const qint64 pessoa = inserir(db, "tb_avaliado", {{"Nome", "José D'Ávila"}, {"Matricula", "M-1"}, {"GES", "ges 3"},
                                                      {"Empresa", "Outra"}});
    NovaAvaliacao n;
    n.idAvaliado = pessoa;
    n.dataInicio = kDia;
    n.dataFim = kDia.addDays(1);
    n.norma = QStringLiteral("NR15");
    n.descanso = QString::fromUtf8(kDescansoOutroLocal);
    n.iButton = QStringLiteral("0000ABCDEF12");
    n.idEmpresaAvaliada = empresa;
    // Names are copied from the referenced rows. The GES group is stored upper-cased ("ges 3"
    // becomes "GES 3"), and the dates are stored as midnight timestamps.
    const Result<qint64> id = criarAvaliacao(db, n);
    ASSERT_TRUE(id) << id.message().toStdString();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select Avaliado, EmpresaAvaliada, id_emp_avaliada, GrpHomogeneo, DataInicio, DataFim, norma, "
                             "descanso, IButton from tb_avaliacao where ID = ?"));
    q.addBindValue(*id);
    ASSERT_TRUE(q.exec() && q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("José D'Ávila"));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("Fundição S/A'; drop table tb_avaliacao; --"));
    EXPECT_EQ(q.value(2).toLongLong(), empresa);
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("GES 3"));
    EXPECT_EQ(db::asStored(q.value(4)).toString(), QStringLiteral("2017-07-05 00:00:00"));
    EXPECT_EQ(db::asStored(q.value(5)).toString(), QStringLiteral("2017-07-06 00:00:00"));
    EXPECT_EQ(q.value(6).toString(), QStringLiteral("NR15"));
    EXPECT_EQ(q.value(7).toString(), QString::fromUtf8(kDescansoOutroLocal));
    EXPECT_EQ(q.value(8).toString(), QStringLiteral("0000ABCDEF12"));

    // Each refusal changes one field of the good input and expects a message containing the given
    // fragment. The cases are an unknown norm, a missing person, an end before the start, and a
    // missing evaluating company.
    struct Caso {
        std::function<void(NovaAvaliacao&)> mudar;
        const char* trecho;
    } recusas[] = {
        {[](NovaAvaliacao& x) { x.norma = "NR99"; }, "não encontrado"},
        {[](NovaAvaliacao& x) { x.idAvaliado = 999; }, "Avaliado 999"},
        {[](NovaAvaliacao& x) { x.dataFim = x.dataInicio.addDays(-1); }, "Período inválido"},
        {[](NovaAvaliacao& x) { x.idEmpresaAvaliadora = 999; }, "Empresa 999"},
    };
    const int antes = contar(QStringLiteral("select count(*) from tb_avaliacao"));
    for (const Caso& c : recusas) {
        NovaAvaliacao m = n;
        c.mudar(m);
        const auto r = criarAvaliacao(db, m);
        ASSERT_FALSE(r);
        EXPECT_TRUE(r.message().contains(QString::fromUtf8(c.trecho))) << r.message().toStdString();
    }
    // No refused call inserted a row.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from tb_avaliacao")), antes);
}

TEST_F(Montagem, TrocaDeNormaComNaoNaoMudaNada)
{
    // The row is inserted directly so that aclimatizado starts as "Sim" and its reset on a
    // confirmed change can be seen.
    const qint64 av = inserir(db, "tb_avaliacao", {{"norma", "NR15"}, {"aclimatizado", "Sim"},
                                                   {"DataInicio", "2017-07-05 00:00:00"}, {"DataFim", "2017-07-05 00:00:00"}});
    leituras(hms(8, 0), 5);
    const auto ev = adicionarEvento(db, av, kRegua, kDia, hms(8, 0), hms(8, 4));
    ASSERT_TRUE(ev);
    // The concluded event holds activity data from the NR15 norm (rate 220, "De pé") that a norm
    // change must clear.
    ASSERT_TRUE(concluirEvento(db, *ev, completos()).isOk());

    QString perguntado;
    // The callback receives the question text and returns the answer. It answers false here, so
    // the norm, aclimatizado and the event's activity data all stay as they were.
    Status s = alterarNorma(db, av, QStringLiteral("NHO06 2017"), [&](const QString& p) {
        perguntado = p;
        return false;
    });
    EXPECT_EQ(perguntado, QString::fromUtf8(kPerguntaTrocaNorma));
    EXPECT_FALSE(s.isOk());
    EXPECT_EQ(valor(QStringLiteral("select norma from tb_avaliacao where ID = ?"), {av}).toString(), QStringLiteral("NR15"));
    EXPECT_EQ(valor(QStringLiteral("select aclimatizado from tb_avaliacao where ID = ?"), {av}).toString(), QStringLiteral("Sim"));
    EXPECT_EQ(lerEvento(db, *ev)->dados.taxaMetab, 220);
    EXPECT_EQ(lerEvento(db, *ev)->dados.descAtividade, QStringLiteral("De pé"));

    // Answering yes switches the norm, sets aclimatizado to "Não", and clears the event's rate and
    // activity description. The event and its five copied readings remain.
    s = alterarNorma(db, av, QStringLiteral("NHO06 2017"), [](const QString&) { return true; });
    EXPECT_TRUE(s.isOk()) << s.message().toStdString();
    EXPECT_EQ(valor(QStringLiteral("select norma from tb_avaliacao where ID = ?"), {av}).toString(),
              QStringLiteral("NHO06 2017"));
    EXPECT_EQ(valor(QStringLiteral("select aclimatizado from tb_avaliacao where ID = ?"), {av}).toString(),
              QStringLiteral("Não"));
    const auto depois = lerEvento(db, *ev);
    EXPECT_FALSE(depois->dados.taxaMetab);
    EXPECT_TRUE(depois->dados.descAtividade.isEmpty());
    EXPECT_EQ(depois->leituras, 5);  // the event and its readings stay

    // Between a ºC and a ºF norm the copied readings follow the unit:
    // 30 ºC = 86 ºF, 25 ºC = 77 ºF, 40 ºC = 104 ºF, and back.
    ASSERT_TRUE(alterarNorma(db, av, QStringLiteral("NR15F"), [](const QString&) { return true; }).isOk());
    EXPECT_EQ(contar(QStringLiteral("select count(*) from tb_tempavind where ID_Avaliacao = ? and abs(TempBS - 86) < 1e-9 "
                                    "and abs(TempBU - 77) < 1e-9 and abs(TempBG - 104) < 1e-9"),
                     {av}),
              5);
    // Going back to the ºC norm restores the copies, e.g. (86 − 32) × 5 / 9 = 30.
    ASSERT_TRUE(alterarNorma(db, av, QStringLiteral("NR15"), [](const QString&) { return true; }).isOk());
    EXPECT_EQ(contar(QStringLiteral("select count(*) from tb_tempavind where ID_Avaliacao = ? and abs(TempBS - 30) < 1e-9 "
                                    "and abs(TempBU - 25) < 1e-9 and abs(TempBG - 40) < 1e-9"),
                     {av}),
              5);

    // Without events nothing is asked.
    const qint64 semEventos = avaliacao();
    bool perguntou = false;
    EXPECT_TRUE(alterarNorma(db, semEventos, QStringLiteral("NHO06 2017"), [&](const QString&) {
                    perguntou = true;
                    return false;
                }).isOk());
    EXPECT_FALSE(perguntou);
    // A norm absent from tb_norma is refused, even with no callback given.
    EXPECT_FALSE(alterarNorma(db, semEventos, QStringLiteral("XYZ"), nullptr).isOk());
}
