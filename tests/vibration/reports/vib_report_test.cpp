// The vibration report: classification rows, the set-up texts, the safe
// file name, " de N" over a channel's whole report, and the course of a
// print (Norma 01 required, only current results printed, PDF copy).

#include "platform/DbValue.h"
#include "VibAvaliacaoFixture.h"
#include "data/Database.h"
#include "platform/report/Document.h"
#include "vibration/VibAvaliacao.h"
#include "vibration/VibCalculo.h"
#include "vibration/reports/VibReport.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace qhs::vibration;
using namespace qhs::vibration::reports;

// Lets gtest print QString values in failure messages as quoted text rather than as raw object
// bytes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// --- Pure pieces -------------------------------------------------------------------------

VibCriterio criterio(const char* nome, const char* rel, double limite)
{
    // Every test criterion gets the same two ranges, 1.0 and 5.0, each with a consideration text
    // and an action text. In the cases below, 0.6 lands in the first range and 7.2 falls past the
    // last one.
    return {QString::fromLatin1(nome), QString::fromLatin1(rel), limite,
            {{1.0, QStringLiteral("baixo"), QStringLiteral("manter")}, {5.0, QStringLiteral("alto"), QStringLiteral("agir")}}};
}

// Checks which criteria become classification rows for each channel type, and which measured value
// each row receives.
TEST(VibClassificacao, RowsPerChannelTypeAndValueByRelatedQuantity)
{
    // The third criterion, c3, is never expected in any case, so even a whole-body channel takes
    // at most two rows from a norm.
    const std::vector<VibCriterio> n1{criterio("c1", "AREN", 1.1), criterio("c2", "VDVR", 21), criterio("c3", "AREN", 9)};
    // Here VDVR comes before AREN. Row d1 still gets 7.2 and row d2 gets 0.6, because a row's
    // value follows the criterion's related quantity and not its position in the list.
    const std::vector<VibCriterio> n2{criterio("d1", "VDVR", 17), criterio("d2", "AREN", 0.5)};
    struct Caso {
        bool maosBracos;
        QString norma2;
        QStringList criterios;    // expected rows a, b, ...
        std::vector<double> valores;
        QStringList consideracoes;
    } casos[] = {
        // Whole body: first two criteria of each norm; AREN 0,6 and VDVR 7,2.
        {false, QStringLiteral("N2"), {"c1", "c2", "d1", "d2"}, {0.6, 7.2, 7.2, 0.6}, {"baixo", "alto", "alto", "baixo"}},
        // Hand and arm: the first criterion of each norm.
        {true, QStringLiteral("N2"), {"c1", "d1"}, {0.6, 7.2}, {"baixo", "alto"}},
        // No second norm: only Norma 01's rows.
        {false, QString(), {"c1", "c2"}, {0.6, 7.2}, {"baixo", "alto"}},
    };
    for (const Caso& c : casos) {
        // The last two arguments are the AREN value (0.6) and the VDVR value (7.2). c1 and c2 of
        // the first norm show that order.
        const auto linhas = linhasClassificacao(c.maosBracos, QStringLiteral("N1"), n1, c.norma2, n2, 0.6, 7.2);
        // The row count must match exactly, so an extra row from c3 or from a missing second norm
        // would fail here.
        ASSERT_EQ(linhas.size(), size_t(c.criterios.size()));
        for (size_t i = 0; i < linhas.size(); ++i) {
            EXPECT_EQ(linhas[i].criterio, c.criterios[int(i)]);
            EXPECT_DOUBLE_EQ(linhas[i].valor, c.valores[i]);
            EXPECT_EQ(linhas[i].consideracao, c.consideracoes[int(i)]);
            // Norma 01's rows come first. There is one row per norm for hand and arm and two for
            // whole body, so the index threshold is 1 or 2.
            EXPECT_EQ(linhas[i].norma, i < (c.maosBracos ? 1u : 2u) ? QStringLiteral("N1") : QStringLiteral("N2"));
        }
    }
    // A value above every range takes the last range.
    const auto acima = linhasClassificacao(true, QStringLiteral("N1"), n1, {}, {}, 12.0, 0);
    // Hand and arm with an empty second norm gives a single row, from c1 only.
    ASSERT_EQ(acima.size(), 1u);
    EXPECT_EQ(acima[0].atuacao, QStringLiteral("agir"));
    // The limit shown is the criterion's own value (c1's 1.1), not the bound of the range the
    // value fell into.
    EXPECT_DOUBLE_EQ(acima[0].limite, 1.1);
}

// Covers the plain text helpers used on the report's set-up lines.
TEST(VibTextos, ChannelSetUpTexts)
{
    EXPECT_EQ(vibTipoTexto(QStringLiteral("00001")), QStringLiteral("corpo inteiro"));
    EXPECT_EQ(vibTipoTexto(QStringLiteral("00002")), QStringLiteral("mãos e braços"));
    EXPECT_EQ(vibTipoTexto(QStringLiteral("00003")), QStringLiteral("building"));
    EXPECT_EQ(vibTipoTexto(QStringLiteral("00004")), QStringLiteral("outros"));
    // The factor is printed with a decimal comma and at least one decimal, so 1 becomes "1,0".
    EXPECT_EQ(vibLinhaEixo(u'X', QStringLiteral("000"), 1.4), QStringLiteral("Eixo X: Wd - f = 1,4"));
    EXPECT_EQ(vibLinhaEixo(u'Y', QStringLiteral("001"), 1), QStringLiteral("Eixo Y: Wk - f = 1,0"));
    EXPECT_EQ(vibLinhaEixo(u'Z', QStringLiteral("002"), 1), QStringLiteral("Eixo Z: Wh - f = 1,0"));
    EXPECT_EQ(vibLinhaEixo(u'X', QStringLiteral("003"), 2), QStringLiteral("Eixo X: Wm - f = 2,0"));
    // For weighting code "004" the line reads "linear" and leaves the factor out, even though 1.4
    // was passed.
    EXPECT_EQ(vibLinhaEixo(u'Z', QStringLiteral("004"), 1.4), QStringLiteral("Eixo Z: linear"));
    // Sensitivities keep the digits they need (1.015 keeps three decimals) and are joined with " -
    // ".
    EXPECT_EQ(vibSensibilidadeTexto(10.2, 10.3, 1.015),
              QStringLiteral("Eixo 1: 10,2 mV/m/s² - Eixo 2: 10,3 mV/m/s² - Eixo 3: 1,015 mV/m/s²"));
    // This helper returns the weighting name in capitals ("WK"), unlike the axis line's "Wk".
    EXPECT_EQ(vibPonderacaoTexto(QStringLiteral("001")), QStringLiteral("WK"));
    EXPECT_EQ(vibPonderacaoTexto(QStringLiteral("004")), QStringLiteral("linear"));

    // The axes are listed by their names, whatever instrument axis carries them.
    const QVariantMap cab{{"Eixo1_CanalB", "Z"}, {"Eixo2_CanalB", "Y"}, {"Eixo3_CanalB", "X"},
                          {"Eixo1P_CanalB", "002"}, {"Eixo2P_CanalB", "001"}, {"Eixo3P_CanalB", "004"},
                          {"Eixo1F_CanalB", 1.0}, {"Eixo2F_CanalB", 1.4}, {"Eixo3F_CanalB", 0.8}};
    // The result is ordered X, Y, Z by axis name. X is carried by instrument axis 3 here, so e[0]
    // takes Eixo3P_CanalB and Eixo3F_CanalB.
    const auto e = vibEixosCanal(cab, VibCanal::B);
    EXPECT_EQ(e[0].codigo, QStringLiteral("004"));
    EXPECT_DOUBLE_EQ(e[0].fator, 0.8);
    EXPECT_EQ(e[1].codigo, QStringLiteral("001"));
    EXPECT_EQ(e[2].codigo, QStringLiteral("002"));
}

// Cases for vibNomeSeguro: accents fold to plain letters, separators and runs of spaces become one
// underscore, and dots and characters forbidden in file names vanish.
TEST(VibNomeArquivo, SafeCharactersOnly)
{
    const struct {
        const char* entrada;
        const char* esperado;
    } casos[] = {
        {"José Sant'Ana", "Jose_Sant_Ana"},
        {"../../etc/passwd", "etc_passwd"},
        {"C:\\Users\\x  y", "C_Users_x_y"},
        {"Ação*?<>|\"", "Acao"},
        {"", ""},
    };
    // The path case shows that leading dots and slashes leave nothing behind. The result never
    // starts or ends with an underscore, and empty input stays empty.
    for (const auto& c : casos)
        EXPECT_EQ(vibNomeSeguro(QString::fromUtf8(c.entrada)), QString::fromUtf8(c.esperado)) << c.entrada;
    // The copy's name is built from the ID padded to six digits, the channel, the folded name and
    // the date as yyyymmdd.
    EXPECT_EQ(vibNomeCopiaPdf(123, VibCanal::B, QStringLiteral("João D'Ávila"), QDate(2024, 3, 12)),
              QStringLiteral("Vibracao_000123_CanalB_Joao_D_Avila_20240312.pdf"));
    // An empty name and a null date drop their parts entirely, with no stray underscores before
    // ".pdf".
    EXPECT_EQ(vibNomeCopiaPdf(7, VibCanal::A, QString(), QDate()), QStringLiteral("Vibracao_000007_CanalA.pdf"));
}

// selecionarTodos depends on the channel type: the VDV quantity is ticked only for whole body.
TEST(VibOpcoes, SelecionarTodosLeavesVdvjToWholeBody)
{
    OpcoesCanalVib corpo, maos;
    corpo.tipo = QStringLiteral("00001");
    maos.tipo = QStringLiteral("00002");
    corpo.selecionarTodos(true);
    maos.selecionarTodos(true);
    // Whole body (00001) ticks every quantity. Hand and arm (00002) ticks all but QVdv.
    for (int q = 0; q < kQuantidades; ++q) {
        EXPECT_TRUE(corpo.histograma[size_t(q)]) << q;
        EXPECT_EQ(maos.histograma[size_t(q)], q != QVdv) << q;
    }
    // Clearing unticks everything, with no exception for the channel type.
    corpo.selecionarTodos(false);
    for (bool b : corpo.histograma)
        EXPECT_FALSE(b);
}

// --- On a stored evaluation --------------------------------------------------------------

class VibRelatorioTest : public ::testing::Test {
protected:
    // Each test starts from one stored evaluation with norms and with both channels' components
    // already computed.
    void SetUp() override
    {
        db = qhs::test::novoBanco(dir.file(QStringLiteral("vib.db")));
        qhs::test::vibNormas(db);
        f = qhs::test::vibAvaliacao(db);
        ASSERT_TRUE(calcularComponente(db, VibCanal::A, f.comA).isOk());
        ASSERT_TRUE(calcularComponente(db, VibCanal::B, f.comB).isOk());
        // The PDF copy folder is resolved under appDir. The copy stays off except in the test that
        // checks it, so the other prints write no file.
        amb.appDir = dir.path();
        amb.copiaPdf = false;
    }
    // The handle is closed and released before removeDatabase; a connection still held would keep
    // the name registered while in use.
    void TearDown() override
    {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QString::fromLatin1(qhs::data::kMainConnection));
    }
    // Starts from the defaults opcoesIniciaisVib reads for the evaluation, then sets the print
    // flags and Norma 01. NHO 09 goes to whole-body channel A and NHO 10 to hand-and-arm channel
    // B, the norms offered for each type.
    OpcoesRelatorioVib opcoes(bool a, bool b)
    {
        qhs::Result<OpcoesRelatorioVib> o = opcoesIniciaisVib(db, f.idVib);
        EXPECT_TRUE(o.isOk());
        o->canal[0].imprimir = a;
        o->canal[1].imprimir = b;
        o->canal[0].norma1 = QStringLiteral("NHO 09");
        o->canal[1].norma1 = QStringLiteral("NHO 10");
        return *o;
    }
    // Every text of a page that starts with prefix.
    static QStringList textos(const qhs::report::Document& d, const QString& prefixo)
    {
        // Texts are gathered across all pages in page order, so a caller can check both the order
        // and the count of section titles.
        QStringList out;
        for (const auto& p : d.pages)
            for (const QString& t : p.texts())
                if (t.startsWith(prefixo))
                    out << t;
        return out;
    }

    qhs::test::ScratchDir dir;
    QSqlDatabase db;
    qhs::test::VibAvaliacaoFixture f;
    AmbienteRelatorioVib amb;
};

TEST_F(VibRelatorioTest, FirstPageHoldsFreshResultsAndTheirClassification)
{
    // Both channels are printed with resumo off; the page count below shows that each document is
    // then only its first page.
    OpcoesRelatorioVib o = opcoes(true, true);
    o.canal[0].resumo = false;
    o.canal[1].resumo = false;
    const auto r = imprimirRelatorioVib(db, f.idVib, o, amb);
    ASSERT_TRUE(r.isOk()) << r.message().toStdString();
    // There is one document per ticked channel, in channel order: A first, then B.
    ASSERT_EQ(r->canais.size(), 2u);
    const auto& a = r->canais[0].documento;
    const auto& b = r->canais[1].documento;
    // The stored 9,9 was stale: the print shows what was just computed (see the fixture).
    EXPECT_EQ(textos(a, QStringLiteral("ARE")).filter(QStringLiteral(": ")),
              (QStringList{"ARE: 0,80 m/s²", "AREN: 0,60 m/s²"}));
    // Filtering on ": " keeps the value lines and drops the bare "ARE..." labels.
    EXPECT_EQ(textos(b, QStringLiteral("ARE")).filter(QStringLiteral(": ")),
              (QStringList{"ARE: 1,50 m/s²", "AREN: 1,10 m/s²"}));
    // Returns the text of the first item with that name on the first page, or an empty string when
    // no such item exists.
    const auto item = [](const qhs::report::Document& d, const QString& nome) {
        const auto it = d.pages.first().named(nome);
        return it.isEmpty() ? QString() : it.first()->text;
    };
    // Whole body, row a: NHO 09's AREN criterion, 0,6 between 0,5 and 0,9; row b: its VDVR criterion.
    EXPECT_EQ(item(a, QStringLiteral("criterioa_1")), QStringLiteral("NHO 09"));
    // The criterioa_N items are the row's columns: 1 norm, 2 criterion, 3 value, 4 limit, 5
    // classification text.
    EXPECT_EQ(item(a, QStringLiteral("criterioa_3")), QStringLiteral("0,60"));
    EXPECT_EQ(item(a, QStringLiteral("criterioa_4")), QStringLiteral("1,10"));
    EXPECT_EQ(item(a, QStringLiteral("criterioa_5")), QStringLiteral("Acima do nível de ação"));
    EXPECT_EQ(item(a, QStringLiteral("criteriob_2")), QStringLiteral("VDVR"));
    // Only Norma 01 is set, so the whole-body channel has exactly two rows (a and b) and no third.
    EXPECT_TRUE(a.pages.first().named(QStringLiteral("criterioc_1")).isEmpty());
    // Hand and arm: one row, AREN 1,1 under 2,5; no VDV line.
    EXPECT_EQ(item(b, QStringLiteral("criterioa_5")), QStringLiteral("Aceitável"));
    // The hand-and-arm channel has a single row: there is no b row and no VDV line.
    EXPECT_TRUE(b.pages.first().named(QStringLiteral("criteriob_1")).isEmpty());
    EXPECT_TRUE(b.pages.first().named(QStringLiteral("vdvr")).isEmpty());
    EXPECT_FALSE(a.pages.first().named(QStringLiteral("vdvr")).isEmpty());
    // The set-up texts of each channel.
    EXPECT_EQ(item(a, QStringLiteral("eixo3")), QStringLiteral("Eixo Z: Wk - f = 1,0"));
    // Channel B's eixo1 is X, even though X sits on instrument axis 3, as vibEixosCanal orders it.
    EXPECT_EQ(item(b, QStringLiteral("eixo1")), QStringLiteral("Eixo X: linear"));
    EXPECT_EQ(item(b, QStringLiteral("sensibilidade")),
              QStringLiteral("Sensibilidade: Eixo 1: 1,01 mV/m/s² - Eixo 2: 1,02 mV/m/s² - Eixo 3: 1,03 mV/m/s²"));
    EXPECT_EQ(item(a, QStringLiteral("tipo")), QStringLiteral("Tipo: corpo inteiro"));
    // Only the first page: "1 de 1".
    EXPECT_EQ(a.pageCount(), 1);
    EXPECT_EQ(item(a, QStringLiteral("paginaDe")), QStringLiteral("Página 1 de 1"));
    // The result row holds the fresh figures too.
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select AREN_CanalA, AREN_CanalB from tb_vib_res where ID_Vib = ?"));
    q.addBindValue(f.idVib);
    ASSERT_TRUE(q.exec() && q.next());
    EXPECT_DOUBLE_EQ(q.value(0).toDouble(), 0.6);
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 1.1);
}

// Every page must carry one "Página i de N" item, where N counts every section of the channel, not
// just the section the page belongs to.
TEST_F(VibRelatorioTest, PageTotalCoversEverySectionOfTheChannel)
{
    // Only channel A (whole body) is printed, and all quantities are selected, so all six
    // histogram sections appear.
    OpcoesRelatorioVib o = opcoes(true, false);
    o.canal[0].selecionarTodos(true);
    const auto r = imprimirRelatorioVib(db, f.idVib, o, amb);
    ASSERT_TRUE(r.isOk()) << r.message().toStdString();
    const auto& d = r->canais.at(0).documento;
    // First page, components, six histogram sections: at least eight pages.
    ASSERT_GE(d.pageCount(), 8);
    // Each page has exactly one paginaDe item, and its total equals the document's final page
    // count.
    for (int i = 0; i < d.pageCount(); ++i) {
        const auto it = d.pages[i].named(QStringLiteral("paginaDe"));
        ASSERT_EQ(it.size(), 1) << i;
        EXPECT_EQ(it.first()->text, QStringLiteral("Página %1 de %2").arg(i + 1).arg(d.pageCount()));
    }
    // The histogram sections in their order, each listing the component's four samples.
    const QStringList titulos = textos(d, QStringLiteral("Histograma tabular"));
    // There is one title per selected quantity, and their order is fixed: maximum first, mean
    // resultant fifth, VDV last.
    ASSERT_EQ(titulos.size(), 6);
    EXPECT_EQ(titulos[0], QStringLiteral("Histograma tabular de aceleração máxima - m/s²"));
    EXPECT_EQ(titulos[4], QStringLiteral("Histograma tabular de aceleração média resultante m/s²"));
    EXPECT_EQ(titulos[5], QStringLiteral("Histograma tabular de aceleração do valor da dose de vibração - m/s"));
    // QHS_REPORT_PDF=<file>: the report is also written, for looking at it.
    if (const QByteArray arq = qgetenv("QHS_REPORT_PDF"); !arq.isEmpty())
        EXPECT_TRUE(qhs::report::writePdf(d, QString::fromLocal8Bit(arq)));
    // Each of the six sections lists the component's four samples, one "hora" item each, so 24 in
    // all.
    int horas = 0;
    for (const auto& p : d.pages)
        horas += int(p.named(QStringLiteral("hora")).size());
    EXPECT_EQ(horas, 6 * 4);
}

// Each refusal returns an error before any document is built.
TEST_F(VibRelatorioTest, RefusalsPrintNothing)
{
    // Norma 01 is required for each ticked channel.
    OpcoesRelatorioVib o = opcoes(true, true);
    // Clearing channel B's Norma 01 is enough to refuse the whole print, even though channel A is
    // complete.
    o.canal[1].norma1.clear();
    auto r = imprimirRelatorioVib(db, f.idVib, o, amb);
    ASSERT_FALSE(r.isOk());
    // The message names the channel that lacks the norm.
    EXPECT_EQ(r.message(), QStringLiteral("Em Critério de avaliação (Canal B), selecione a \"Norma 01\""));

    // No journey: the result cannot be computed, and the stored 9,9 is not printed.
    QSqlQuery q(db);
    // An empty Jornada on the header means the evaluation-level result cannot be computed.
    q.prepare(QStringLiteral("update tb_vib_cab set Jornada = ? where ID = ?"));
    q.addBindValue(QString());
    q.addBindValue(f.idVib);
    ASSERT_TRUE(q.exec());
    // Printing channel A alone still fails, since the journey belongs to the whole evaluation.
    r = imprimirRelatorioVib(db, f.idVib, opcoes(true, false), amb);
    ASSERT_FALSE(r.isOk());
    EXPECT_EQ(r.message(), QString::fromUtf8(kVibMsgJornada));

    // A described component without exposure time stops before any calculation.
    q.prepare(QStringLiteral("update tb_vib_comCB set TempoExp = ? where ID = ?"));
    // A stored exposure time of 00:00:00 counts as no exposure time.
    q.addBindValue(QStringLiteral("1899-12-30 00:00:00"));
    q.addBindValue(f.comB);
    ASSERT_TRUE(q.exec());
    // Jornada is still empty here, yet the message is about exposure time, so the component check
    // runs before the result calculation.
    r = imprimirRelatorioVib(db, f.idVib, opcoes(true, true), amb);
    ASSERT_FALSE(r.isOk());
    // The message ends with "\r" and the component's name, so the user can tell which component
    // lacks the time.
    EXPECT_EQ(r.message(), QStringLiteral("Informe o tempo de exposição da Componente\rLixadeira"));
}

// With copiaPdf on, each printed channel also gets a PDF under the program folder, named by
// vibNomeCopiaPdf.
TEST_F(VibRelatorioTest, PdfCopyUnderTheProgramFolderWithSafeName)
{
    amb.copiaPdf = true;
    // Only channel B is ticked, so canais holds one entry and at(0) is channel B.
    const auto r = imprimirRelatorioVib(db, f.idVib, opcoes(false, true), amb);
    ASSERT_TRUE(r.isOk()) << r.message().toStdString();
    const QString esperado = QDir(dir.path()).filePath(
        QStringLiteral("Avaliacoes Tremora/Vibracao_%1_CanalB_Jose_Sant_Ana_20240312.pdf").arg(f.idVib, 6, 10, QLatin1Char('0')));
    EXPECT_EQ(r->canais.at(0).copiaPdf, esperado);
    // A size above 1000 bytes shows that an actual PDF was written, not an empty file.
    EXPECT_GT(QFileInfo(esperado).size(), 1000);
}

// The print rewrites Seq before listing the samples, so the listings follow the samples' times.
TEST_F(VibRelatorioTest, PrintRenumbersTheSamplesForTheListings)
{
    // Channel B's samples stored out of time order: after the print their Seq
    // follows date and time; channel A's Seq is the row's ID.
    QSqlQuery q(db);
    // The first sample is moved to 09:00 and given Seq 9, which puts both its time and its Seq
    // last.
    q.prepare(QStringLiteral("update tb_vib_res_c_avCB set Hora = ?, Seq = 9 where ID_Com = ? and Seq = 1"));
    q.addBindValue(QStringLiteral("1899-12-30 09:00:00"));
    q.addBindValue(f.comB);
    ASSERT_TRUE(q.exec());
    const auto r = imprimirRelatorioVib(db, f.idVib, opcoes(true, true), amb);
    ASSERT_TRUE(r.isOk()) << r.message().toStdString();
    q.prepare(QStringLiteral("select Seq, Hora from tb_vib_res_c_avCB where ID_Com = ? order by Seq"));
    q.addBindValue(f.comB);
    ASSERT_TRUE(q.exec());
    QStringList ordem;
    while (q.next())
        ordem << q.value(0).toString() + u' ' + qhs::db::asStored(q.value(1)).toString().right(8);
    // After the print, Seq is 1 to 4 in time order, and the moved sample comes fourth.
    EXPECT_EQ(ordem, (QStringList{"1 08:00:02", "2 08:00:03", "3 08:00:04", "4 09:00:00"}));
    // For channel A all four samples end with Seq equal to their row ID.
    q.prepare(QStringLiteral("select count(*) from tb_vib_res_c_avCA where ID_Com = ? and Seq = ID"));
    q.addBindValue(f.comA);
    ASSERT_TRUE(q.exec() && q.next());
    EXPECT_EQ(q.value(0).toInt(), 4);
}

}  // namespace
