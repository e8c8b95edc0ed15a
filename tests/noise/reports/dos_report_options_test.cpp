// The rules of the report options and profiles, the histogram rows, the
// event lines and the protector table, without pages.

#include "DosReportFixture.h"
#include "TestSupport.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "noise/reports/DosReportData.h"
#include "noise/reports/DosReportOptions.h"
#include "platform/Formats.h"
#include "platform/Numeric.h"
#include "TestEngine.h"

#include <QSqlQuery>
#include <map>

#include <gtest/gtest.h>

using namespace qhs::noise;
using namespace qhs::noise::reports;
namespace fx = qhs::test::dosreport;

namespace {

// Each test gets its own database file with the schema created. TearDown closes and drops the
// handle before removing this connection name, so Qt can release it.
class BancoRelatorio : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = qhs::data::openDatabase(qhs::test::localDoBanco(dir.file(QStringLiteral("rel.db"))), QStringLiteral("rel-opcoes")).value();
        ASSERT_TRUE(qhs::data::ensureSchema(db).isOk());
    }
    void TearDown() override
    {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("rel-opcoes"));
    }
    qhs::test::ScratchDir dir;
    QSqlDatabase db;
};

// Turns a band box array into the ascending list of checked band indexes, so a mismatch prints
// which bands differ.
std::vector<int> marcadas(const std::array<bool, kNumBandas>& a)
{
    std::vector<int> v;
    for (int b = 0; b < kNumBandas; ++b)
        if (a[size_t(b)])
            v.push_back(b);
    return v;
}

}  // namespace

// --- Band boxes ---------------------------------------------------------------------

struct CasoBandas {
    const char* nome;
    bool mini;
    int analise;
    // Bands whose box can be ticked for this model and analysis mode.
    std::vector<int> habilitadas;
    std::vector<int> todas;  // checked by the band "Selecionar todos"
};

// A classic Acudose offers the nine octave bands in every analysis mode, and select-all ticks
// those nine. On the Mini the enabled set depends on the analysis mode (octaves, every band but
// index 0, six octaves from 125 Hz to 4 kHz, or none). Yet select-all ticks all 23 bands in each
// Mini mode.
TEST(OpcoesRelatorio, BandBoxesByModelAndAnalysis)
{
    const std::vector<int> oitavas{B31_5, B62_5, B125, B250, B500, B1K, B2K, B4K, B8K};
    std::vector<int> todas23;
    for (int b = 0; b < kNumBandas; ++b)
        todas23.push_back(b);
    std::vector<int> mini2;
    for (int b = 1; b < kNumBandas; ++b)
        mini2.push_back(b);
    const CasoBandas casos[] = {
        {"classica", false, 1, oitavas, oitavas},
        {"classica sem analise", false, 0, oitavas, oitavas},
        {"mini oitavas", true, 1, {B62_5, B125, B250, B500, B1K, B2K, B4K, B8K}, todas23},
        {"mini tercos", true, 2, mini2, todas23},
        {"mini reagrupada", true, 21, {B125, B250, B500, B1K, B2K, B4K}, todas23},
        {"mini sem analise", true, 0, {}, todas23},
    };
    for (const CasoBandas& c : casos) {
        SCOPED_TRACE(c.nome);
        OpcoesRelatorio o = opcoesIniciais(c.mini ? QStringLiteral("Acudose Mini") : QStringLiteral("Acudose"), c.analise);
        EXPECT_EQ(marcadas(o.bandasHabilitadas), c.habilitadas);
        // No band box starts ticked, and deselecting clears them all.
        EXPECT_TRUE(marcadas(o.bandas).empty());
        selecionarBandas(o, true);
        EXPECT_EQ(marcadas(o.bandas), c.todas);
        selecionarBandas(o, false);
        EXPECT_TRUE(marcadas(o.bandas).empty());
    }
}

TEST(OpcoesRelatorio, InitialStateOfClassicAndMini)
{
    // Header values come as a map with mixed-case keys: CHKN1 at 1 ticks signature 1 and copies
    // its name, while chkn2 at 0 leaves signature 2 off.
    const OpcoesRelatorio classica = opcoesIniciais(QStringLiteral("Acudose"), 1,
                                                    {{"CHKN1", 1}, {"nome1", "Ana"}, {"ident1", "CREA 1"}, {"chkn2", 0}});
    // Classic: channels 1 and 2 on, channel 3 off and not selectable, every result of channel 1
    // ticked, no histograms, factory calibration on.
    EXPECT_TRUE(classica.canais[0].ativo);
    EXPECT_TRUE(classica.canais[1].ativo);
    EXPECT_FALSE(classica.canais[2].ativo);
    EXPECT_FALSE(classica.canal3Habilitado);
    for (bool r : classica.canais[0].resultados)
        EXPECT_TRUE(r);
    EXPECT_FALSE(classica.imprimeHistogramas());
    EXPECT_TRUE(classica.calibracaoFabrica);
    EXPECT_TRUE(classica.assinatura1);
    EXPECT_EQ(classica.nome1, QStringLiteral("Ana"));
    EXPECT_FALSE(classica.assinatura2);

    const OpcoesRelatorio mini = opcoesIniciais(QStringLiteral("Acudose Mini"), 2);
    // On the Mini channel 3 starts on and selectable.
    EXPECT_TRUE(mini.canais[2].ativo);
    EXPECT_TRUE(mini.canal3Habilitado);
}

TEST(OpcoesRelatorio, SelectAllGraphsLeavesStatisticsAndUnify)
{
    OpcoesRelatorio o = opcoesIniciais(QStringLiteral("Acudose"), 1);
    // Select-all for graphs of channel index 1 ticks only its graph boxes; statistics and the
    // unify box stay off, and channel index 0 is untouched. Select-results off then clears every
    // result of channel index 0.
    selecionarGraficos(o, 1, true);
    for (bool g : o.canais[1].graficos)
        EXPECT_TRUE(g);
    EXPECT_FALSE(o.canais[1].algumaEstatistica());
    EXPECT_FALSE(o.canais[1].unificar);
    EXPECT_FALSE(o.canais[0].algumGrafico());
    selecionarResultados(o, 0, false);
    for (bool r : o.canais[0].resultados)
        EXPECT_FALSE(r);
}

// --- Profiles ------------------------------------------------------------------------

TEST_F(BancoRelatorio, NewProfileAppliedToMiniLeavesEveryBoxOff)
{
    QVariantMap novo = valoresPerfilNovo();
    novo.insert(QStringLiteral("NomePerfil"), QStringLiteral("Vazio"));
    fx::insert(db, QStringLiteral("tb_dos_perfil"), novo);
    const auto p = lerPerfil(db, QStringLiteral("Vazio"));
    ASSERT_TRUE(p);
    // Channel 3 and third-octave flags were not set: they read as false.
    EXPECT_TRUE(p->value(QStringLiteral("d3_lavg")).isNull());

    // Applying the new profile to a Mini whose bands were all ticked must clear every channel,
    // every result and every band, so unset columns count as off.
    OpcoesRelatorio o = opcoesIniciais(QStringLiteral("Acudose Mini"), 2);
    selecionarBandas(o, true);
    aplicarPerfil(*p, o);
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        EXPECT_FALSE(o.canais[size_t(c)].ativo);
        for (bool r : o.canais[size_t(c)].resultados)
            EXPECT_FALSE(r);
    }
    EXPECT_TRUE(marcadas(o.bandas).empty());
}

TEST_F(BancoRelatorio, ProfileOnClassicLeavesChannel3AndThirdOctaves)
{
    QVariantMap tudo;
    tudo.insert(QStringLiteral("NomePerfil"), QStringLiteral("Completo"));
    // Every profile column is set to 1 except the statistics, where only ELeq is set, so the ELavg
    // check shows that unset columns stay off.
    for (int c = 0; c < 3; ++c) {
        tudo.insert(QStringLiteral("D%1").arg(c + 1), 1);
        for (const QString& col : colunasPerfilResultados(c) + colunasPerfilHistogramas(c) + colunasPerfilGraficos(c))
            tudo.insert(col, 1);
        tudo.insert(colunaPerfilEstatistica(c, ELeq), 1);
    }
    for (const QString& col : colunasPerfilBandas())
        tudo.insert(col, 1);
    tudo.insert(QStringLiteral("Assinatura1"), 1);
    // The apostrophe checks that text values come back intact.
    tudo.insert(QStringLiteral("Nome1"), QStringLiteral("Ana O'Neil"));
    tudo.insert(QStringLiteral("Identificacao1"), QStringLiteral("CREA 9"));
    fx::insert(db, QStringLiteral("tb_dos_perfil"), tudo);
    const auto p = lerPerfil(db, QStringLiteral("Completo"));
    ASSERT_TRUE(p);

    // On a classic the profile cannot turn channel 3 or its histograms on, and of all band columns
    // only the nine octave bands stick.
    OpcoesRelatorio classica = opcoesIniciais(QStringLiteral("Acudose"), 1);
    aplicarPerfil(*p, classica);
    EXPECT_FALSE(classica.canais[2].ativo);
    EXPECT_FALSE(classica.canais[2].histogramas[TLavg]);
    EXPECT_EQ(marcadas(classica.bandas), (std::vector<int>{B31_5, B62_5, B125, B250, B500, B1K, B2K, B4K, B8K}));
    EXPECT_TRUE(classica.canais[1].graficos[TPico]);
    EXPECT_TRUE(classica.canais[0].estatistica[ELeq]);
    EXPECT_FALSE(classica.canais[0].estatistica[ELavg]);
    EXPECT_TRUE(classica.assinatura1);
    EXPECT_EQ(classica.nome1, QStringLiteral("Ana O'Neil"));

    // The same profile on a Mini in analysis mode 2 turns channel 3 on and ticks all 23 bands.
    OpcoesRelatorio mini = opcoesIniciais(QStringLiteral("Acudose Mini"), 2);
    aplicarPerfil(*p, mini);
    EXPECT_TRUE(mini.canais[2].ativo);
    EXPECT_TRUE(mini.canais[2].histogramas[TLavg]);
    EXPECT_EQ(marcadas(mini.bandas).size(), 23u);
}

TEST_F(BancoRelatorio, DuplicateNamesUseTheFirstProfile)
{
    // Three rows are stored: two with the same name and one with a trailing space. carregarPerfis
    // lists all three in insertion order, and lerPerfil returns the first exact match, whose
    // D1_LEQ is 1.
    fx::insert(db, QStringLiteral("tb_dos_perfil"), {{"NomePerfil", "Padrão"}, {"D1", 1}, {"D1_LEQ", 1}});
    fx::insert(db, QStringLiteral("tb_dos_perfil"), {{"NomePerfil", "Padrão"}, {"D1", 0}, {"D1_LEQ", 0}});
    fx::insert(db, QStringLiteral("tb_dos_perfil"), {{"NomePerfil", "Padrão "}, {"D1", 0}});
    EXPECT_EQ(carregarPerfis(db), (QStringList{"Padrão", "Padrão", "Padrão "}));
    const auto p = lerPerfil(db, QStringLiteral("Padrão"));
    ASSERT_TRUE(p);
    // The returned map is read with lower-case column keys.
    EXPECT_EQ(p->value(QStringLiteral("d1_leq")).toInt(), 1);
    // Matching is case-sensitive, and an unknown name gives no profile.
    EXPECT_FALSE(lerPerfil(db, QStringLiteral("padrão")));
    EXPECT_FALSE(lerPerfil(db, QStringLiteral("Inexistente")));
}

// --- Histogram rows -------------------------------------------------------------------

TEST(HistogramaRotulos, LabelsTitlesAndBothForms)
{
    // Labels differ by channel: channel index 0 has no trailing space, while indexes 1 and 2 carry
    // one. Band labels use a comma for 31,5 and show 63 for the 62.5 band.
    EXPECT_EQ(rotuloHistograma(0, TLavg), QStringLiteral("LAVG"));
    EXPECT_EQ(rotuloHistograma(1, TLmax), QStringLiteral("Lmáx "));
    EXPECT_EQ(rotuloHistograma(2, TPico), QStringLiteral("Lpico "));
    EXPECT_EQ(rotuloBanda(B62_5), QStringLiteral("63 Hz"));
    EXPECT_EQ(rotuloBanda(B31_5), QStringLiteral("31,5 Hz"));
    // tipoDoRotulo ignores surrounding spaces and gives nothing for a band label.
    for (const char* r : {"LEQ", "LEQ ", " LEQ"})
        EXPECT_EQ(tipoDoRotulo(QString::fromUtf8(r)), std::optional<int>(TLeq)) << r;
    EXPECT_FALSE(tipoDoRotulo(QStringLiteral("63 Hz")));
    // A title trims the label, names the level family, adds dB with the weighting letter and ends
    // with the channel. A band label yields the LEQ band title even with an empty channel name,
    // leaving a trailing dash and space.
    EXPECT_EQ(tituloHistograma(QStringLiteral("LAVG "), QStringLiteral("Dosímetro 02"), QStringLiteral("C")),
              QStringLiteral("Histograma tabular do Nível Médio - LAVG dB(C) - Dosímetro 02"));
    EXPECT_EQ(tituloHistograma(QStringLiteral("Lmáx"), QStringLiteral("Dosímetro 01"), QStringLiteral("A")),
              QStringLiteral("Histograma tabular do Nível Máximo - Lmáx dB(A) - Dosímetro 01"));
    EXPECT_EQ(tituloHistograma(QStringLiteral("63 Hz"), QString(), QStringLiteral("A")),
              QStringLiteral("Histograma tabular do Nível Médio das bandas - LEQ dB(A) 63 Hz - "));
}

TEST_F(BancoRelatorio, HistogramRowsFollowTheBoxes)
{
    // A Mini in analysis mode 2 with 20 readings, of which indexes 5 to 9 lie in a cut, leaving 15
    // active readings.
    fx::Avaliacao a;
    a.modelo = QStringLiteral("Acudose Mini");
    a.analiseFreq = 2;
    a.leituras = 20;
    a.inativasDe = 5;
    a.inativasAte = 9;  // five readings inside a cut
    const qint64 id = fx::criar(db, a);

    OpcoesRelatorio o = opcoesIniciais(a.modelo, a.analiseFreq);
    o.bandas[B31_5] = true;  // no band clause
    o.bandas[B125] = true;   // only the readings with bands (every other one)
    o.canais[0].histogramas[TLavg] = true;
    o.canais[1].graficos[TLavg] = true;   // a graph box also brings its rows
    o.canais[2].histogramas[TPico] = true;
    o.canais[2].ativo = false;            // unchecked channel: no rows
    std::vector<LinhaHistograma> rows;
    ASSERT_TRUE(montarHistogramas(db, id, o, rows));

    std::map<QString, int> por;
    for (const auto& r : rows)
        ++por[r.histograma + u'|' + r.numDosimetro];
    // 31.5 Hz has no band clause, so it gets one row per active reading. Channel index 0 rows come
    // from its histogram box and channel index 1 rows from its graph box. Channel index 2 is
    // unchecked, giving four groups in all.
    EXPECT_EQ(por[QStringLiteral("31,5 Hz|")], 15);
    EXPECT_EQ(por[QStringLiteral("125 Hz|")], 8);  // active readings with Bandas = 1: 0, 2, 4, 10, 12, 14, 16, 18
    EXPECT_EQ(por[QStringLiteral("LAVG|Dosímetro 01")], 15);
    EXPECT_EQ(por[QStringLiteral("LAVG |Dosímetro 02")], 15);
    EXPECT_EQ(por.size(), 4u);
    // Order: bands low to high, then channels.
    EXPECT_EQ(rows.front().histograma, QStringLiteral("31,5 Hz"));
    EXPECT_EQ(rows.back().numDosimetro, QStringLiteral("Dosímetro 02"));
    // The first row is reading 0, stamped 08:01.
    EXPECT_EQ(rows.front().hora, QTime(8, 1));
    // After 15 rows at 31.5 Hz and 8 at 125 Hz, row 23 is channel 01's first LAVG row: reading 0's
    // Lavg, nivel(0,0) - 0.8 = 81.2.
    EXPECT_NEAR(rows[15 + 8].valor, fx::nivel(0, 0) - 0.8, 1e-9);

    // The graph list: only kinds whose graph box is checked on a checked channel.
    const auto g = listaGraficos(rows, o);
    // Channel index 0 has only a histogram box and channel index 2 is off, so the single entry is
    // channel index 1, LAVG.
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(g[0].canal, 1);
    EXPECT_EQ(g[0].tipo, int(TLavg));

    // The scratch table is not used: two prints cannot mix their rows.
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("select count(*) from tb_dos_hist")) && q.next());
    EXPECT_EQ(q.value(0).toInt(), 0);
}

// --- Events ----------------------------------------------------------------------------

struct CasoEventos {
    const char* nome;
    std::vector<std::pair<QTime, int>> eventos;
    // Expected text of the first and second event columns, in order.
    QStringList coluna1, coluna2;
};

TEST(LinhasEventos, ColumnsAndActiveBounds)
{
    const QDate dia(2026, 11, 10);
    // t1 and t2 are the first and last active readings; listed events alternate between the two
    // columns by their position in the list.
    const QDateTime t1(dia, QTime(8, 1)), t2(dia, QTime(16, 0));
    const CasoEventos casos[] = {
        {"início pausa início final",
         {{QTime(8, 0), 1}, {QTime(12, 0), 2}, {QTime(13, 0), 1}, {QTime(16, 0), 0}},
         {"Início: 08:00:00", "Início: 13:00:00"},
         {"Pausa: 12:00:00", "Final: 16:00:00"}},
        {"pausa antes da primeira leitura ativa",
         {{QTime(7, 0), 1}, {QTime(7, 30), 2}, {QTime(8, 30), 1}, {QTime(16, 0), 0}},
         {"Início: 07:00:00", "Final: 16:00:00"},
         {"Início: 08:30:00"}},
        {"o primeiro evento sempre é listado",
         {{QTime(7, 0), 2}, {QTime(17, 0), 1}, {QTime(17, 5), 0}},
         {"Pausa: 07:00:00"},
         {"Final: 17:05:00"}},
        {"status desconhecido ocupa a vez",
         {{QTime(8, 0), 1}, {QTime(9, 0), 7}, {QTime(16, 0), 0}},
         {"Início: 08:00:00", "Final: 16:00:00"},
         {}},
    };
    for (const CasoEventos& c : casos) {
        SCOPED_TRACE(c.nome);
        std::vector<EventoRelatorio> ev;
        for (const auto& [h, s] : c.eventos) {
            EventoRelatorio e;
            e.momento = QDateTime(dia, h);
            e.hora = h;
            e.status = s;
            ev.push_back(e);
        }
        // Case 2: the 07:30 pause falls before t1 and is dropped, so the 08:30 start moves to
        // column 2. Case 3: the first event is kept although it precedes t1, the 17:00 start after
        // t2 is dropped, and the final event is kept. Case 4: status 7 prints nothing but still
        // takes the second slot, so the final event lands in column 1.
        const LinhasEventos l = linhasEventos(ev, t1, t2);
        EXPECT_EQ(l.coluna1, c.coluna1);
        EXPECT_EQ(l.coluna2, c.coluna2);
    }
}

TEST(LinhasEventos, ExclusionLinesCountFromOneAndSkipBadOnes)
{
    const QDate dia(2026, 11, 10);
    // Builds an event with an optional cut start, end and reason; all events share the same day.
    auto ev = [&](QTime h, int s, QString h1 = {}, QString h2 = {}, QString m = {}) {
        EventoRelatorio e;
        e.momento = QDateTime(dia, h);
        e.hora = h;
        e.status = s;
        e.h1 = h1;
        e.h2 = h2;
        e.motivo = m;
        return e;
    };
    // Status 99 events become exclusion lines, with seconds added to the printed times. The one
    // whose start is "xx" cannot be read as a time, so it is skipped and the next valid one takes
    // number 02.
    const std::vector<EventoRelatorio> eventos{ev(QTime(8, 0), 1), ev(QTime(8, 0), 99, "10:00", "10:30", "Troca de ferramenta"),
                                         ev(QTime(8, 0), 99, "xx", "11:00", "inválida"),
                                         ev(QTime(8, 0), 99, "12:05", "12:50", "Almoço"), ev(QTime(16, 0), 0)};
    const LinhasEventos l = linhasEventos(eventos, {}, {});
    EXPECT_EQ(l.exclusoes, (QStringList{"Área de exclusão 01: 10:00:00 - 10:30:00 - Troca de ferramenta",
                                        "Área de exclusão 02: 12:05:00 - 12:50:00 - Almoço"}));
    // Five listed events: 1st, 3rd and 5th to the first column.
    EXPECT_EQ(l.coluna1, (QStringList{"Início: 08:00:00", "Final: 16:00:00"}));
    EXPECT_TRUE(l.coluna2.isEmpty());
}

// --- Protectors -------------------------------------------------------------------------

TEST(Protetor, ProtectedLevelsAndLeq)
{
    // Band levels at 125, 250, 500, 1000, 2000, 4000 and 8000 Hz, in the same order as the
    // attenuation and deviation arrays.
    const std::array<double, 7> niveis{78, 82, 85, 84, 81, 76, 70};
    Protetor p;
    p.tipo = QStringLiteral("Plug");
    p.numCa = QStringLiteral("5745");
    p.validade = QDate(2028, 1, 31);
    p.atenuacao = {20.1, 22.4, 25.0, 27.2, 33.0, 40.0, 38.5};
    p.desvio = {3.0, 2.5, 3.1, 2.8, 3.3, 3.0, 4.0};
    // For each band the result is the level plus its A correction, minus (attenuation - 2 ×
    // deviation), printed with one decimal and a comma.
    const LinhaProtetor l = calcularProtetor(niveis, p);
    // 125 Hz: (78 - 16.1) - (20.1 - 6.0) = 47.8
    EXPECT_EQ(l.bandas[0], QStringLiteral("47,8"));
    // 4 kHz: (76 + 1.0) - (40 - 6) = 43.0
    EXPECT_EQ(l.bandas[5], QStringLiteral("43,0"));
    // The expected Leq is recomputed from the printed one-decimal band values as 10 log10 of the
    // summed 10^(L/10), then rounded to one decimal, so the code's Leq must agree with a sum over
    // the rounded values.
    double soma = 0;
    for (const QString& b : l.bandas)
        soma += std::pow(10.0, QString(b).replace(u',', u'.').toDouble() / 10);
    EXPECT_EQ(l.leq, qhs::fmt::number(qhs::num::round1(10 * std::log10(soma)), 1));
    // The validity date prints as dd/MM/yyyy.
    EXPECT_EQ(l.validade, QStringLiteral("31/01/2028"));

    // Attenuation above the band level: that band prints 0,0 and counts as 0 dB.
    Protetor forte = p;
    // With 90 dB attenuation every protected band would be negative.
    forte.atenuacao = {90, 90, 90, 90, 90, 90, 90};
    // Each band is clamped to 0,0 and still counts as 0 dB, so seven terms of 10^0 sum to 7, and
    // 10 log10 7 = 8.45 prints as 8,5.
    const LinhaProtetor z = calcularProtetor(niveis, forte);
    for (const QString& b : z.bandas)
        EXPECT_EQ(b, QStringLiteral("0,0"));
    EXPECT_EQ(z.leq, QStringLiteral("8,5"));  // 10 log10(7)
}
