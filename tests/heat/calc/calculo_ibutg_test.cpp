// WBGT by norm over plain structures: reading index, permanence time,
// rounding, totals and each norm's limits, with the mended faults.

#include "heat/CalculoIBUTG.h"

#include <gtest/gtest.h>

using namespace qhs::heat;

namespace {

int hms(int h, int m, int s = 0)
{
    return h * 3600 + m * 60 + s;
}

// An event of `minutos` minutes whose readings all carry `ibutg` and `taxa`,
// one reading a minute from `inicio` (so its permanence time is minutos - 1).
EventoCalor evento(qint64 id, const char* desc, int minutos, double ibutg, int taxa, int inicio = hms(8, 0))
{
    EventoCalor ev;
    ev.id = id;
    ev.horaESegundos = inicio;
    ev.descPonto = QString::fromUtf8(desc);
    ev.jTecnicoSegundos = minutos * 60;
    ev.taxaMetab = taxa;
    for (int i = 0; i < minutos; ++i) {
        LeituraCalor l;
        // Reading ids are id x 1000 + i, which keeps them distinct across events as long as no
        // event has 1000 readings.
        l.id = id * 1000 + i;
        l.horaSegundos = inicio + 60 * i;
        l.ibutg = ibutg;
        l.mPerfil = taxa;
        ev.leituras.push_back(l);
    }
    return ev;
}

// Holds one norm, ID 7, with the given name and unit. Every other table is empty, so each test
// adds its own rows with idNorma 7.
ReferenciaCalor referencia(const char* norma, const char* unidade = "ºC")
{
    ReferenciaCalor ref;
    ref.normas.push_back({7, QString::fromUtf8(norma), QString::fromUtf8(unidade)});
    return ref;
}

// The default regime matches the tb_normay row built in the NR15 same-place test. The default
// acclimatisation is "Sim".
AvaliacaoCalor avaliacao(const char* norma, const char* descanso = "Descanso no mesmo local")
{
    AvaliacaoCalor av;
    av.id = 1;
    av.norma = QString::fromUtf8(norma);
    av.descanso = QString::fromUtf8(descanso);
    av.regime = QStringLiteral("45 minutos trabalho 15 minutos descanso");
    av.aclimatizado = QStringLiteral("Sim");
    return av;
}

// Substring match, because warnings embed a table name, time or rate inside a longer message.
bool algumAvisoCom(const QStringList& avisos, const QString& parte)
{
    for (const QString& a : avisos)
        if (a.contains(parte))
            return true;
    return false;
}

}  // namespace

// ---- Reading index -----------------------------------------------------------------

TEST(IndiceLeitura, PesosPorAmbienteComMetadesExatas)
{
    struct Caso {
        Ambiente amb;
        double bs, bu, bg;
        double esperado;
    };
    // Indoors the index is 0.7 BU + 0.3 BG, and BS is ignored, hence 0.0. Outdoors it is 0.7 BU +
    // 0.1 BS + 0.2 BG. The result is rounded to tenths with the decimal half going up, even when
    // binary doubles put 20.35 slightly below the half.
    const Caso casos[] = {
        {Ambiente::Interno, 0.0, 25.0, 40.0, 29.5},   // 17.5 + 12.0
        {Ambiente::Externo, 30.0, 25.0, 40.0, 28.5},  // 17.5 + 3.0 + 8.0
        {Ambiente::Interno, 0.0, 20.5, 20.0, 20.4},   // 14.35 + 6.0 = 20.35: the half goes up
        {Ambiente::Interno, 0.0, 25.05, 25.1, 25.1},  // 17.535 + 7.53 = 25.065
        {Ambiente::Externo, 31.5, 20.5, 30.0, 23.5},  // 14.35 + 3.15 + 6.0 = 23.5
        {Ambiente::Externo, 80.1, 70.1, 90.3, 75.1},  // ºF: 49.07 + 8.01 + 18.06 = 75.14
    };
    for (const Caso& c : casos)
        EXPECT_DOUBLE_EQ(ibutgLeitura(c.amb, c.bs, c.bu, c.bg), c.esperado) << c.bu << " " << c.bg;
    EXPECT_EQ(ambienteDeTexto(QStringLiteral("Externo")), Ambiente::Externo);
    EXPECT_EQ(ambienteDeTexto(QStringLiteral("Interno")), Ambiente::Interno);
}

TEST(Arredondamento, MetadesPorRegra)
{
    // decimosDeRazao(n, d) rounds n / d, and halves go away from zero in both signs: 2815 / 10
    // gives 282, and -2815 / 10 gives -282.
    EXPECT_EQ(decimosDeRazao(2815, 10), 282);  // 281.5 tenths -> 28.2
    EXPECT_EQ(decimosDeRazao(2846, 10), 285);  // 284.6 tenths -> 28.5
    EXPECT_EQ(decimosDeRazao(-2815, 10), -282);
    EXPECT_EQ(decimosDeRazao(2814, 10), 281);
    // inteiroTexto rounds halves upward, so 250.5 gives 251. This differs from the event's mean
    // rate, where 250.5 gives 250.
    EXPECT_EQ(inteiroTexto(250.5), 251);
    EXPECT_EQ(inteiroTexto(251.5), 252);
    EXPECT_EQ(inteiroTexto(250.49), 250);
}

TEST(TempoPermanencia, SomaDosIntervalosEntreLeituras)
{
    struct Caso {
        std::vector<int> horas;
        int segundos;
        const char* texto;
    };
    // Permanence is the sum of the gaps between consecutive valid times. A -1 is skipped. A zero
    // time starts no interval, so the third case counts only 00:10 to 00:25. A backward step adds
    // a day: 23:50 to 00:10 is 20 minutes, plus 10 more, making 30. The text shows HH:MM and drops
    // seconds: 4530 gives "01:15".
    const Caso casos[] = {
        {{hms(8, 0), hms(8, 30), hms(9, 15, 30)}, 4530, "01:15"},
        {{}, 0, "00:00"},
        {{hms(8, 0), -1, hms(8, 10)}, 600, "00:10"},                // empty time skipped
        {{0, hms(0, 10), hms(0, 25)}, 900, "00:15"},                // 00:00:00 is no previous time
        {{hms(23, 50), hms(0, 10), hms(0, 20)}, 1800, "00:30"},     // across midnight
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(calculoTempoPermanencia(c.horas), c.segundos);
        EXPECT_EQ(textoHorasMinutos(c.segundos), QString::fromLatin1(c.texto));
    }
}

TEST(TotalPerm, PermanenciaPorEventoESomaDaJornada)
{
    // Permanence is (readings - 1) minutes: 31 readings give 30 minutes and 16 give 15.
    // somaJTecnico instead adds the JTecnico values, 31:00 + 15:30 = 46:30, and prints them with
    // seconds.
    std::vector<EventoCalor> evs{evento(1, "Trabalho", 31, 28.0, 300), evento(2, "Descanso", 16, 26.0, 100)};
    evs[1].jTecnicoSegundos = hms(0, 15, 30);
    const TotaisPermanencia t = totalPerm(evs);
    ASSERT_EQ(t.tempoPermSegundos.size(), 2u);
    EXPECT_EQ(t.tempoPermSegundos[0], 30 * 60);
    EXPECT_EQ(t.tempoPermSegundos[1], 15 * 60);
    EXPECT_EQ(t.somaJTecnico, QStringLiteral("00:46:30"));
}

// ---- Means and totals -------------------------------------------------------------------

TEST(CalculoIBUTG, MediasDoEventoArredondadas)
{
    // Five readings 28.4, 28.4, 28.5, 28.5, 28.5: mean 28.46 -> 28.5.
    auto ref = referencia(kNHO06);
    auto av = avaliacao(kNHO06);
    EventoCalor ev = evento(1, "Trabalho", 5, 28.5, 250);
    ev.leituras[0].ibutg = ev.leituras[1].ibutg = 28.4;
    ev.leituras[1].mPerfil = 251;  // rates 250, 251, 250, 250, 250: 250.2
    av.eventos = {ev};
    QString erro;
    auto res = calculoIBUTG(av, ref, &erro);
    ASSERT_TRUE(res) << erro.toStdString();
    ASSERT_EQ(res->eventos.size(), 1u);
    EXPECT_DOUBLE_EQ(res->eventos[0].mediaIBUTG, 28.5);
    EXPECT_EQ(res->eventos[0].mediaMetab, 250);  // 1251 / 5 = 250.2

    // Two readings 250 and 251: 250.5 -> 250; 251 and 252: 251.5 -> 252.
    for (auto [a, b, esperado] : {std::tuple{250, 251, 250}, std::tuple{251, 252, 252}}) {
        // Here halves go to the even neighbour: 250.5 gives 250 and 251.5 gives 252.
        EventoCalor e2 = evento(2, "Trabalho", 2, 28.0, a);
        e2.leituras[1].mPerfil = b;
        av.eventos = {e2};
        auto r2 = calculoIBUTG(av, ref, &erro);
        ASSERT_TRUE(r2);
        EXPECT_EQ(r2->eventos[0].mediaMetab, esperado) << a << "+" << b;
    }
}

TEST(CalculoIBUTG, NR15DescansoEmOutroLocalPesaPorMinutos)
{
    // 45 min at 30.0 and 300 kcal/h, 15 min at 26.0 and 100 kcal/h:
    // (45 x 30 + 15 x 26) / 60 = 29.0; (45 x 300 + 15 x 100) / 60 = 250.
    auto ref = referencia(kNR15);
    // The rows are 200 to 30.0, 250 to 28.5 and 300 to 27.5. The weighted rate of 250 hits its row
    // exactly.
    for (int m : {200, 250, 300})
        ref.normax.push_back({7, m, m == 250 ? 28.5 : (m == 200 ? 30.0 : 27.5), std::nullopt});
    auto av = avaliacao(kNR15, kDescansoOutroLocal);
    // With rest elsewhere, each event weighs by its JTecnico minutes, 45 and 15, not by its
    // reading count.
    av.eventos = {evento(1, "Trabalho", 45, 30.0, 300), evento(2, "Descanso", 15, 26.0, 100, hms(8, 45))};
    QString erro;
    auto res = calculoIBUTG(av, ref, &erro);
    ASSERT_TRUE(res) << erro.toStdString();
    EXPECT_DOUBLE_EQ(res->ributg, 29.0);
    EXPECT_DOUBLE_EQ(res->rmetab, 250.0);
    EXPECT_EQ(res->limites.limite.valor.value_or(QString()), QStringLiteral("28,5"));
    EXPECT_EQ(res->limites.ibutgCalc.valor.value_or(0), 28.5);
    // escrever set with no valor means the column is written as NULL rather than left untouched.
    EXPECT_TRUE(res->limites.ibutgNA.escrever);
    EXPECT_FALSE(res->limites.ibutgNA.valor.has_value());  // NR15 has no action level: NULL, not 0
    EXPECT_TRUE(res->avisos.isEmpty()) << res->avisos.join(u'|').toStdString();
}

TEST(CalculoIBUTG, JTecnicoZeroTomaAPermanenciaAntesDosPesos)
{
    // The work event has JTecnico 0 and readings from 08:00 to 08:45 (46
    // readings a minute apart): its weight is its 45 minutes of permanence,
    // so the index is still 29.0 (weighted by 0 it would be 26.0).
    auto ref = referencia(kNR15);
    ref.normax.push_back({7, 250, 28.5, std::nullopt});
    auto av = avaliacao(kNR15, kDescansoOutroLocal);
    EventoCalor trab = evento(1, "Trabalho", 46, 30.0, 300);
    trab.jTecnicoSegundos = 0;
    // 45 x 300 + 15 x 100 = 15000 / 60 = 250 with the 46 readings' mean rate 300.
    av.eventos = {trab, evento(2, "Descanso", 15, 26.0, 100, hms(8, 46))};
    QString erro;
    auto res = calculoIBUTG(av, ref, &erro);
    ASSERT_TRUE(res) << erro.toStdString();
    // The result reports the permanence that replaced the zero JTecnico, so callers see the weight
    // that was actually used.
    EXPECT_EQ(res->eventos[0].jTecnicoSegundos, 45 * 60);
    EXPECT_DOUBLE_EQ(res->ributg, 29.0);
    EXPECT_DOUBLE_EQ(res->rmetab, 250.0);
}

TEST(CalculoIBUTG, PonderacaoPorDuracaoEmDecimos)
{
    // NHO06 (time-weighted one-decimal means): 30 min at 28.1 and 30 min at
    // 28.2 -> 28.15 exactly -> 28.2. Rates 200 and 301 -> 250.5 -> 250 (even).
    auto ref = referencia(kNHO06);
    ref.normax.push_back({7, 500, 25.0, 24.0});
    auto av = avaliacao(kNHO06);
    // Both events have 30 readings, so each has 29 minutes of permanence but 30 minutes of
    // JTecnico.
    av.eventos = {evento(1, "Trabalho", 30, 28.1, 200), evento(2, "Trabalho", 30, 28.2, 301, hms(8, 30))};
    QString erro;
    auto res = calculoIBUTG(av, ref, &erro);
    ASSERT_TRUE(res) << erro.toStdString();
    EXPECT_DOUBLE_EQ(res->ributg, 28.2);
    EXPECT_DOUBLE_EQ(res->rmetab, 250.0);
    // rjpmin adds JTecnico, 2 x 30 minutes. rexmin adds permanence, 2 x 29 minutes.
    EXPECT_EQ(res->rjpminSegundos, 3600);
    EXPECT_EQ(res->rexminSegundos, 2 * 29 * 60);
    // The only row is 500 W, the first row at or above rate 250, and its second value, 24.0,
    // becomes the action level.
    EXPECT_EQ(res->limites.ibutgNA.valor.value_or(0), 24.0);
}

// ---- Mended faults ------------------------------------------------------------------------

TEST(CalculoIBUTG, EventoSemLeiturasFicaForaEEhNomeado)
{
    auto ref = referencia(kNHO06);
    ref.normax.push_back({7, 500, 25.0, 24.0});
    auto av = avaliacao(kNHO06);
    // Zero minutes means no readings at all. The event starts at 09:05:10, and that time is how
    // the warning identifies it.
    EventoCalor vazio = evento(2, "Descanso", 0, 0, 0, hms(9, 5, 10));
    vazio.jTecnicoSegundos = 15 * 60;
    av.eventos = {evento(1, "Trabalho", 30, 28.0, 200), vazio};
    QString erro;
    auto res = calculoIBUTG(av, ref, &erro);
    ASSERT_TRUE(res) << erro.toStdString();
    // Only the event with readings is kept. The empty event is left out of the results and of the
    // totals.
    ASSERT_EQ(res->eventos.size(), 1u);
    EXPECT_DOUBLE_EQ(res->ributg, 28.0);  // the empty event adds no duration
    EXPECT_TRUE(algumAvisoCom(res->avisos, QStringLiteral("09:05:10"))) << res->avisos.join(u'|').toStdString();
}

TEST(CalculoIBUTG, NormaNaoEncontradaEhRecusada)
{
    auto ref = referencia(kNR15);
    // The name is matched against ref.normas, which holds only NR15 under norm ID 7, so "NR 15
    // antiga" is not found and the error must name it.
    auto av = avaliacao("NR 15 antiga");
    av.eventos = {evento(1, "Trabalho", 10, 28.0, 200)};
    QString erro;
    EXPECT_FALSE(calculoIBUTG(av, ref, &erro));
    EXPECT_TRUE(erro.contains(QStringLiteral("NR 15 antiga"))) << erro.toStdString();
}

TEST(CalculoIBUTG, SemDuracaoEhRecusado)
{
    auto ref = referencia(kNHO06);
    auto av = avaliacao(kNHO06);
    // A single reading has zero permanence and JTecnico is also zero, so the total duration is
    // zero. The calculation refuses with a non-empty error instead of dividing by it.
    EventoCalor ev = evento(1, "Trabalho", 1, 28.0, 200);  // one reading: no permanence
    ev.jTecnicoSegundos = 0;
    av.eventos = {ev};
    QString erro;
    EXPECT_FALSE(calculoIBUTG(av, ref, &erro));
    EXPECT_FALSE(erro.isEmpty());
}

TEST(CalculoIBUTG, VestimentaECapuzPorUnidade)
{
    struct Caso {
        const char* unidade;
        std::optional<qint64> vestimenta;
        bool capuz;
        double adicao, corrVest, mediaCorr;
    };
    // Mean 28.0; clothing 7 adds 0.5 ºC; the hood adds 1 ºC.
    const Caso casos[] = {
        {"ºC", 7, true, 1.5, 0.5, 29.5},
        {"ºC", 7, false, 0.5, 0.5, 28.5},
        {"ºC", std::nullopt, true, 1.0, 0.0, 29.0},  // hood without clothing still counts
        {"ºC", 99, false, 0.0, 0.0, 28.0},           // unknown clothing: no addition
        {"ºF", 7, true, 2.7, 0.9, 30.7},             // 1.5 ºC = 2.7 ºF
    };
    // In ºF the additions scale by 1.8: 0.5 becomes 0.9, 1.5 becomes 2.7, and the corrected mean
    // is 28.0 + 2.7 = 30.7. Clothing id 99 is absent from ref.vestimentas and adds nothing.
    for (const Caso& c : casos) {
        auto ref = referencia(kNHO062017, c.unidade);
        ref.vestimentas.push_back({7, QStringLiteral("Macacão SMS"), 0.5});
        auto av = avaliacao(kNHO062017);
        EventoCalor ev = evento(1, "Trabalho", 20, 28.0, 200);
        ev.idVestimenta = c.vestimenta;
        ev.capuz = c.capuz;
        av.eventos = {ev};
        QString erro;
        auto res = calculoIBUTG(av, ref, &erro);
        ASSERT_TRUE(res) << erro.toStdString();
        const ResultadoEvento& re = res->eventos[0];
        EXPECT_TRUE(re.corrigido);
        // The NEAR checks allow for floating error in the ºC to ºF scaling.
        EXPECT_NEAR(re.adicao, c.adicao, 1e-12) << c.unidade << c.capuz;
        EXPECT_NEAR(re.corrVest, c.corrVest, 1e-12);
        EXPECT_DOUBLE_EQ(re.mediaIBUTGCorr, c.mediaCorr);
        EXPECT_DOUBLE_EQ(res->ributgCorr.value_or(0), c.mediaCorr);
    }
}

// Under the older NHO06, clothing and hood are ignored. corrigido stays false and ributgCorr stays
// empty even with both set.
TEST(CalculoIBUTG, NormasAntigasSemCorrecaoDeVestimenta)
{
    auto ref = referencia(kNHO06);
    ref.vestimentas.push_back({7, QStringLiteral("Macacão"), 0.5});
    auto av = avaliacao(kNHO06);
    EventoCalor ev = evento(1, "Trabalho", 20, 28.0, 200);
    ev.idVestimenta = 7;
    ev.capuz = true;
    av.eventos = {ev};
    QString erro;
    auto res = calculoIBUTG(av, ref, &erro);
    ASSERT_TRUE(res);
    EXPECT_FALSE(res->eventos[0].corrigido);
    EXPECT_FALSE(res->ributgCorr.has_value());
}

// ---- Limits by norm -------------------------------------------------------------------------

namespace {

// Builds tables for the newer norms. Index 0 (Tabela 1) holds action levels, index 1 (Tabela 2)
// holds limits, index 2 (Tabela 3) holds ceilings, and index 3 (Tabela 4) holds the region's lower
// value and IBUTGmax. Each row is {W, IBUTG, max}.
ReferenciaCalor referenciaNHO06Nova(const char* norma, bool comTabelas34 = true)
{
    auto ref = referencia(norma);
    // Rows as the tables lay them out: ascending W.
    ref.tabelasNHO06[0] = {{298, 25.0, {}}, {303, 24.9, {}}, {602, 20.7, {}}};
    ref.tabelasNHO06[1] = {{294, 28.3, {}}, {300, 28.2, {}}, {606, 24.7, {}}};
    // Passing false leaves Tabelas 3 and 4 empty for the missing-table cases.
    if (comTabelas34) {
        ref.tabelasNHO06[2] = {{300, 31.0, {}}, {400, 30.0, {}}};
        ref.tabelasNHO06[3] = {{300, 27.0, 29.5}, {606, 23.0, 26.0}};
    }
    return ref;
}

}  // namespace

TEST(Limites, NHO062017Aclimatizado)
{
    // Both newer NHO06 norms must read the same tables. At 300 W the limit is 28.2 from Tabela 2,
    // the ceiling is 31.0 from Tabela 3, and the region is 27.0 to 29.5 from Tabela 4.
    for (const char* norma : {kNHO062017, kNHO062025}) {
        auto ref = referenciaNHO06Nova(norma);
        auto av = avaliacao(norma);
        av.eventos = {evento(1, "Trabalho", 20, 28.0, 300)};
        QString erro;
        auto res = calculoIBUTG(av, ref, &erro);
        ASSERT_TRUE(res) << erro.toStdString();
        const LimitesCalor& l = res->limites;
        EXPECT_EQ(l.ibutgCalc.valor.value_or(0), 28.2) << norma;
        EXPECT_EQ(l.limite.valor.value_or(QString()), QStringLiteral("28,2"));
        EXPECT_EQ(l.ibutgNA.valor.value_or(0), 24.9);  // first W >= 300 of Tabela 1 is 303
        EXPECT_EQ(l.l1.valor.value_or(0), 27.0);
        EXPECT_EQ(l.l2Leitura.valor.value_or(0), 29.5);
        EXPECT_EQ(res->eventos[0].ibutgTeto.valor.value_or(0), 31.0);
        EXPECT_TRUE(res->avisos.isEmpty());
    }
}

// Without acclimatisation the limit comes from Tabela 1, whose first row at or above 300 W is 303,
// giving 24.9. The action level and region are written as NULL, not as 0.
TEST(Limites, NHO062017NaoAclimatizadoSemZerosInventados)
{
    auto ref = referenciaNHO06Nova(kNHO062017);
    auto av = avaliacao(kNHO062017);
    av.aclimatizado = QStringLiteral("Não");
    av.eventos = {evento(1, "Trabalho", 20, 28.0, 300)};
    QString erro;
    auto res = calculoIBUTG(av, ref, &erro);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->limites.ibutgCalc.valor.value_or(0), 24.9);
    EXPECT_TRUE(res->limites.ibutgNA.escrever);
    EXPECT_FALSE(res->limites.ibutgNA.valor.has_value());
    EXPECT_FALSE(res->limites.l1Leitura.valor.has_value());
}

// With acclimatisation blank, the limits are flagged as unchanged and a warning asks for it, so
// stored limits stay as they were.
TEST(Limites, AclimatizacaoNaoInformadaDeixaOsLimites)
{
    auto ref = referenciaNHO06Nova(kNHO062017);
    auto av = avaliacao(kNHO062017);
    av.aclimatizado.clear();
    av.eventos = {evento(1, "Trabalho", 20, 28.0, 300)};
    QString erro;
    auto res = calculoIBUTG(av, ref, &erro);
    ASSERT_TRUE(res);
    EXPECT_FALSE(res->limitesAlterados);
    EXPECT_TRUE(res->avisos.contains(QString::fromUtf8(kMsgAclimatizado)));
}

TEST(Limites, TaxaForaDaTabelaLimpaOsLimites)
{
    struct Caso {
        const char* norma;
        int taxa;
        const char* tabela;
    };
    // Each rate lies just past its table's last row: 500 for tb_normax, 606 for Tabela 2. All
    // limits must then be written as NULL, with a warning naming the table.
    const Caso casos[] = {
        {kNR15, 501, "tb_normax"},            // beyond the row 500
        {kNHO06, 600, "tb_normax"},
        {kNR152019, 700, "Tabela 2"},          // not the last row's 24.7
        {kNHO062017, 607, "Tabela 2"},
    };
    for (const Caso& c : casos) {
        auto ref = referenciaNHO06Nova(c.norma);
        // These tb_normax rows serve only NR15 and NHO06. The newer norms read Tabelas 1 and 2
        // instead.
        ref.normax.push_back({7, 250, 28.5, 27.0});
        ref.normax.push_back({7, 500, 25.0, 24.0});
        auto av = avaliacao(c.norma, kDescansoOutroLocal);
        av.eventos = {evento(1, "Trabalho", 20, 28.0, c.taxa)};
        QString erro;
        auto res = calculoIBUTG(av, ref, &erro);
        ASSERT_TRUE(res) << erro.toStdString();
        const LimitesCalor& l = res->limites;
        EXPECT_TRUE(l.ibutgCalc.escrever && l.limite.escrever) << c.norma;
        EXPECT_FALSE(l.ibutgCalc.valor.has_value()) << c.norma;
        EXPECT_FALSE(l.ibutgNA.valor.has_value()) << c.norma;
        EXPECT_FALSE(l.limite.valor.has_value()) << c.norma;
        EXPECT_TRUE(algumAvisoCom(res->avisos, QStringLiteral("fora da tabela"))) << c.norma;
        EXPECT_TRUE(algumAvisoCom(res->avisos, QString::fromUtf8(c.tabela))) << c.norma;
    }
}

TEST(Limites, TabelaAusenteEhNomeada)
{
    struct Caso {
        const char* norma;
        bool tabelas34;
        const char* tabela;
        bool limiteCalculado;
    };
    // Plain NHO06 has no tb_normax rows here, so it gets no limit. The 2017 norm still computes
    // its limit from Tabela 2 when only Tabelas 3 and 4 are absent.
    const Caso casos[] = {
        {kNHO06, true, "tb_normax", false},       // no rows for the norm at all
        {kNHO062017, false, "Tabela 4", true},    // uncertainty region missing
        {kNHO062017, false, "Tabela 3", true},    // ceiling missing
    };
    for (const Caso& c : casos) {
        auto ref = referenciaNHO06Nova(c.norma, c.tabelas34);
        auto av = avaliacao(c.norma);
        av.eventos = {evento(1, "Trabalho", 20, 28.0, 300)};
        QString erro;
        auto res = calculoIBUTG(av, ref, &erro);
        ASSERT_TRUE(res);
        EXPECT_TRUE(algumAvisoCom(res->avisos, QString::fromUtf8(c.tabela)))
            << c.norma << ": " << res->avisos.join(u'|').toStdString();
        EXPECT_EQ(res->limites.ibutgCalc.valor.has_value(), c.limiteCalculado) << c.norma;
        if (!c.tabelas34) {
            EXPECT_FALSE(res->limites.l1.valor.has_value());
            // With Tabela 3 missing, the ceiling is written as NULL rather than skipped.
            EXPECT_TRUE(res->eventos[0].ibutgTeto.escrever);
            EXPECT_FALSE(res->eventos[0].ibutgTeto.valor.has_value());
        }
    }
}

TEST(Limites, NR15DescansoNoMesmoLocalPorClasseERegime)
{
    auto ref = referencia(kNR15);
    // The class is the first entry whose rate is at or above the event's rate. For example, 220
    // gives Moderado at 300, and 90 gives Repouso at 100. Rates above 300 find no class.
    ref.atividadesNR15 = {{100, QStringLiteral("Repouso")}, {150, QStringLiteral("Leve")},
                          {300, QStringLiteral("Moderado")}};
    LinhaNormay y;
    y.idNorma = 7;
    y.regime = QStringLiteral("45 minutos trabalho 15 minutos descanso");
    y.leve = QStringLiteral("30,1 a 30,6"), y.moderado = QStringLiteral("26,8 a 28,0"), y.pesado = QStringLiteral("25,1 a 25,9");
    y.l1 = 30.1, y.l2 = 30.6, y.m1 = 26.8, y.m2 = 28.0, y.p1 = 25.1, y.p2 = 25.9;
    ref.normay.push_back(y);

    struct Caso {
        int taxa;
        const char* atividade;  // nullptr: not computed
        const char* limite;
        double l2;
        const char* aviso;
    };
    // The tb_normay row for the regime supplies the text range and bounds of the class. The upper
    // bound becomes ibutgCalc. Repouso has no column in that row.
    const Caso casos[] = {
        {220, "Moderado", "26,8 a 28,0", 28.0, nullptr},
        {150, "Leve", "30,1 a 30,6", 30.6, nullptr},
        {440, nullptr, nullptr, 0, "fora da tabela tb_tpatividade"},  // heavy rows missing
        {90, "Repouso", nullptr, 0, "sem coluna"},
    };
    for (const Caso& c : casos) {
        auto av = avaliacao(kNR15, kDescansoMesmoLocal);
        av.eventos = {evento(1, "Trabalho", 20, 28.0, c.taxa)};
        QString erro;
        auto res = calculoIBUTG(av, ref, &erro);
        ASSERT_TRUE(res);
        const LimitesCalor& l = res->limites;
        EXPECT_EQ(l.atividade.valor.value_or(QString()), c.atividade ? QString::fromUtf8(c.atividade) : QString())
            << c.taxa;
        if (c.limite) {
            EXPECT_EQ(l.limite.valor.value_or(QString()), QString::fromUtf8(c.limite));
            EXPECT_EQ(l.l2.valor.value_or(0), c.l2);
            EXPECT_EQ(l.ibutgCalc.valor.value_or(0), c.l2);
        } else {
            EXPECT_TRUE(l.limite.escrever);
            EXPECT_FALSE(l.limite.valor.has_value());
            EXPECT_FALSE(l.ibutgCalc.valor.has_value());
            EXPECT_TRUE(algumAvisoCom(res->avisos, QString::fromUtf8(c.aviso))) << res->avisos.join(u'|').toStdString();
        }
    }
    // A regime that the table does not hold.
    auto av = avaliacao(kNR15, kDescansoMesmoLocal);
    // "Trabalho contínuo" has no tb_normay row, so the limit is left empty and the warning names
    // that table.
    av.regime = QStringLiteral("Trabalho contínuo");
    av.eventos = {evento(1, "Trabalho", 20, 28.0, 220)};
    QString erro;
    auto res = calculoIBUTG(av, ref, &erro);
    ASSERT_TRUE(res);
    EXPECT_TRUE(algumAvisoCom(res->avisos, QStringLiteral("tb_normay")));
    EXPECT_FALSE(res->limites.limite.valor.has_value());
}

TEST(Limites, NR152019LimiteENivelDeAcao)
{
    auto ref = referenciaNHO06Nova(kNR152019);
    auto av = avaliacao(kNR152019);
    av.eventos = {evento(1, "Trabalho", 20, 28.0, 300)};
    QString erro;
    auto res = calculoIBUTG(av, ref, &erro);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->limites.limite.valor.value_or(QString()), QStringLiteral("28,2"));
    EXPECT_EQ(res->limites.ibutgNA.valor.value_or(0), 24.9);
    // Under NR15 2019 the ceiling is marked not to be written at all. A missing Tabela 3 under
    // NHO06 2017 writes NULL instead.
    EXPECT_FALSE(res->eventos[0].ibutgTeto.escrever);  // no ceiling for this norm
}
