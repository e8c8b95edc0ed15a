// The five report pages made from stored evaluations: every section's texts,
// histogram paging, event and exclusion lines, the protector table, the
// pictures and the "n de N" footers over the combined report; once through a
// real PDF and pdftotext.

#include "DosReportFixture.h"
#include "TestSupport.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "noise/reports/DosReport.h"
#include "TestEngine.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace qhs::noise;
using namespace qhs::noise::reports;
namespace fx = qhs::test::dosreport;
using qhs::report::Document;
using qhs::report::DrawItem;

namespace {

class PaginasRelatorio : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The connection name given here must match the one removed in TearDown, and the schema
        // has to exist before any fixture row is inserted.
        db = qhs::data::openDatabase(qhs::test::localDoBanco(dir.file(QStringLiteral("rel.db"))), QStringLiteral("rel-paginas")).value();
        ASSERT_TRUE(qhs::data::ensureSchema(db).isOk());
        // The "app" subfolder is where the report looks for lookup pictures (ImagensEmpresa,
        // ImagensDos) and where it drops its PDF copy; pastaImagens is the scratch root, which is
        // why tests read chart PNGs back with dir.file(name).
        amb.appDir = dir.file(QStringLiteral("app"));
        amb.pastaImagens = dir.path();
        QDir().mkpath(amb.appDir);
    }
    void TearDown() override
    {
        // Close, then drop this last handle, then remove the connection: removeDatabase complains
        // while a QSqlDatabase still refers to the connection, so this order matters.
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("rel-paginas"));
    }
    // Wraps imprimirRelatorioDos and turns a false ok into a non-fatal failure carrying the error
    // text, but still returns the result. ok and impresso are separate: a run can succeed yet
    // print nothing, as the no-channel test shows.
    ResultadoImpressao imprimir(qint64 id, const OpcoesRelatorio& o)
    {
        ResultadoImpressao r = imprimirRelatorioDos(db, id, o, amb);
        EXPECT_TRUE(r.ok) << r.erro.toStdString();
        return r;
    }
    // Collects every text of the pages that belong to one report; -1 takes all pages. Report 0 is
    // the summary, and the others (histograms, graphs, statistics, pictures) carry their own
    // reportIndex values.
    static QStringList textos(const Document& d, int reportIndex = -1)
    {
        QStringList t;
        for (const auto& p : d.pages)
            if (reportIndex < 0 || p.reportIndex == reportIndex)
                t << p.texts();
        return t;
    }
    // Named items of one kind (a framed text also draws its frame under the same name).
    static QList<const DrawItem*> itens(const Document& d, const QString& nome, DrawItem::Kind k = DrawItem::Kind::Text)
    {
        QList<const DrawItem*> l;
        for (const auto& p : d.pages)
            for (const DrawItem* i : p.named(nome))
                if (i->kind == k)
                    l << i;
        return l;
    }

    qhs::test::ScratchDir dir;
    QSqlDatabase db;
    AmbienteRelatorio amb;
};

// Starts from the defaults for a model and analysis, then checks every histogram, graph, both
// statistics flags and every band on each available channel. It also turns on all header fields,
// the pictures and the first signature with a fixed name and register.
OpcoesRelatorio opcoesCompletas(const QString& modelo, int analise)
{
    OpcoesRelatorio o = opcoesIniciais(modelo, analise);
    for (int c = 0; c < o.canaisDisponiveis(); ++c) {
        selecionarHistogramas(o, c, true);
        selecionarGraficos(o, c, true);
        o.canais[size_t(c)].estatistica = {true, true};
    }
    selecionarBandas(o, true);
    o.depto = o.cargo = o.matricula = o.funcao = o.ghe = o.qualificacao = o.imagens = true;
    o.assinatura1 = true;
    o.nome1 = QStringLiteral("Ana Paula Ribeiro");
    o.ident1 = QStringLiteral("CREA SP-552133");
    return o;
}

}  // namespace

TEST_F(PaginasRelatorio, ClassicReportPrintsEverySection)
{
    // Rows in the lookup tables let the summary resolve company address and evaluator
    // qualification by name.
    fx::insert(db, QStringLiteral("tb_empresa"),
               {{"Empresa", "Metalúrgica Vale do Aço S.A."}, {"CNPJ", "12.345.678/0001-90"}, {"Endereco", "Rua das Forjas"},
                {"Numero", "1200"}, {"Bairro", "Distrito Industrial"}, {"Cidade", "Ipatinga"}, {"UF", "MG"}});
    fx::insert(db, QStringLiteral("tb_avaliado"),
               {{"Nome", "Ana Paula Ribeiro"}, {"Tipo", "Avaliador"}, {"Qualificacao", "Engenheira de Segurança do Trabalho"}});
    fx::Avaliacao a;
    // Event codes seen in the expectations below: 1 prints "Início", 2 "Pausa", 0 "Final", and 99
    // with start, end and text becomes numbered exclusion area 01. Two events share 12:00 and
    // produce both a pause line and an exclusion line.
    a.eventos = {{QTime(8, 0), 1, {}, {}, {}},
                 {QTime(12, 0), 2, {}, {}, {}},
                 {QTime(12, 0), 99, "12:00", "13:00", "Almoço"},
                 {QTime(13, 0), 1, {}, {}, {}},
                 {QTime(16, 0), 0, {}, {}, {}}};
    const qint64 id = fx::criar(db, a);
    // A single protector with seven per-band values in each list, one for each octave band column
    // of the protector table.
    fx::anexarEpi(db, id, fx::criarEpi(db, "Plug de espuma", "5745", {20.1, 22.4, 25, 27.2, 33, 40, 38.5}, {3, 2.5, 3.1, 2.8, 3.3, 3, 4}));

    // Unchecking TWA on the second channel should blank only that result cell. Cells are named
    // res<channel>_<column>, columns counted from 0 in the order LAVG, LEQ, TWA, NEN, DOSE, DOSE
    // 8h, Max, Max Time, Pico, Pico Time.
    OpcoesRelatorio o = opcoesCompletas(QStringLiteral("Acudose"), 1);
    o.canais[1].resultados[RTwa] = false;
    const ResultadoImpressao r = imprimir(id, o);
    ASSERT_TRUE(r.impresso);
    const Document& d = r.documento;
    const QStringList resumo = textos(d, 0);

    for (const char* t :
         {"Relatório de dosimetria de ruído", "Dados do Avaliador(a)", "Higiene Ocupacional Sul Ltda", "Avaliador(a):",
          "Qualificações do avaliador:", "Engenheira de Segurança do Trabalho", "Dados da Avaliada",
          "Metalúrgica Vale do Aço S.A.", "CNPJ:", "12.345.678/0001-90", "Endereço:",
          "Rua das Forjas, 1200, Distrito Industrial, Ipatinga, MG", "Dados do Avaliado(a)", "Avaliado(a):", "João da Silva",
          "Matrícula :", "M-4471", "Departamento:", "Estamparia", "Cargo :", "Função :", "GES|GHE", "GHE-03",
          "Resumo da dosimetria com audiodosímetro TALVERN Acudose nº de série: AC-20931", "Dosímetros", "Nível de Critério",
          "Nível Limiar", "Taxa de dobra", "Ponderação em Frequência", "Ponderação Temporal", "Dosímetro 01",
          "Dosímetro 02", "85 dB", "Data da Medição:", "10/11/2026", "Jornada de trabalho:", "08:00",
          "Tempo de amostragem:", "08:00:00", "Tempo em pausa:", "01:00:00", "Calibração de campo @1kHz:", "Inicial:",
          "94,0 dB @ 10/11/2026 / 07:52:10", "Final:", "Desvio:", "0,2 dB", "Eventos:", "Início: 08:00:00",
          "Início: 13:00:00", "Pausa: 12:00:00", "Final: 16:00:00", "Área de exclusão 01: 12:00:00 - 13:00:00 - Almoço",
          "Calibração do audiodosímetro: ", "Data: 02/03/2026", "Nº cert: RBC-1123/26", "Calibração do calibrador:",
          "Data: 20/05/2026", "Nº cert: RBC-0988/26", "Nº de Série: CAL-5512", "LAVG", "LEQ", "TWA", "NEN", "DOSE",
          "DOSE 8h", "Max", "Max Time", "Pico", "Pico Time", "Min", "DOSEp", "Dos 01", "Dos 02", "86,1 dB(A)",
          "102,4 %", "Nível equivalente por banda de oitava - LEQ - dB",
          "Nível equivalente por banda de oitava ponderado - LEQ - dB(A) ", "Registro de Campo:",
          "Resultado com a utilização do EPI  - Cálculo pelo método longo ABNT NBR 16077", "Proteção assumida - dB(A)",
          "Tipo de protetor auditivo", "Nº do CA", "Validade", "125 Hz", "1 kHz", "8 kHz", "Plug de espuma", "5745",
          "Comentários:", "Medição representativa da jornada.", "CREA SP-552133"})
        EXPECT_TRUE(resumo.contains(QString::fromUtf8(t))) << t;
    // This model and analysis offer two channels, so no third dosimeter row or column may appear.
    EXPECT_FALSE(resumo.contains(QStringLiteral("Dosímetro 03")));
    EXPECT_FALSE(resumo.contains(QStringLiteral("Dos 03")));
    // An unchecked result box leaves its cell empty.
    EXPECT_TRUE(itens(d, QStringLiteral("res2_2")).isEmpty());
    EXPECT_EQ(itens(d, QStringLiteral("res2_2"), DrawItem::Kind::Rect).size(), 1);  // its frame
    EXPECT_EQ(itens(d, QStringLiteral("res1_2"))[0]->text, QStringLiteral("85,9 dB(A)"));

    // Max and peak times: the first active reading with the highest level.
    int imax = 0;
    // Strict > keeps the earliest reading when levels tie. This rebuilds the expected maximum from
    // the fixture's level function for channel 0.
    for (int i = 1; i < a.leituras; ++i)
        if (fx::nivel(i, 0) > fx::nivel(imax, 0))
            imax = i;
    // Reading i is stamped at the end of its minute: imax = 0 gives start + 60 s, imax = 4 gives
    // start + 300 s. The test expects the peak at the same reading, so both time cells get the
    // same value.
    const QString horaMax = a.inicio.addSecs(60LL * (imax + 1)).time().toString(QStringLiteral("HH:mm"));
    EXPECT_EQ(itens(d, QStringLiteral("res1_7"))[0]->text, horaMax);
    EXPECT_EQ(itens(d, QStringLiteral("res1_9"))[0]->text, horaMax);

    // Pages 2 to 5 carry the shared header and their titles.
    const QStringList resto = textos(d, 1) + textos(d, 2) + textos(d, 3) + textos(d, 4);
    for (const char* t : {"Data da dosimetria:", "Tempo amostrado:", "Hora de início:", "Hora de Término:", "Modelo:",
                          "Nº de Série:", "Gráficos", "Estatísticas", "Contribuição % por faixa", "LEQ dB(A) Dosímetro 01",
                          "LAVG dB(A) Dosímetro 02", "Imagens", "Imagem 01", "Imagem 02", "16:00:00"})
        EXPECT_TRUE(resto.contains(QString::fromUtf8(t))) << t;

    // Footers: "n de N" with N the pages of the whole document.
    const int total = d.pageCount();
    // The total comes from the combined document, so a five-report run numbers its pages 1 to N
    // straight through instead of restarting per report.
    for (int i = 0; i < total; ++i) {
        const auto f = d.pages[i].named(QStringLiteral("rodape"));
        ASSERT_EQ(f.size(), 1) << i;
        EXPECT_EQ(f[0]->text, QStringLiteral("%1 de %2").arg(i + 1).arg(total));
    }
    // Pictures of every chart written as PNG under their names.
    for (const QString& n : {arquivoBandas(false), arquivoBandas(true), arquivoEstatistica(0, ELeq),
                             arquivoEstatistica(1, ELavg), arquivoGrafico(0, TLavg), arquivoGrafico(1, TPico)})
        EXPECT_FALSE(QImage(dir.file(n)).isNull()) << n.toStdString();
    // The PDF copy beside the program, with a safe name.
    EXPECT_EQ(QFileInfo(r.copiaPdf).fileName(), QStringLiteral("Dosimetria_%1_Joao_da_Silva_20261110.pdf").arg(id, 6, 10, QLatin1Char('0')));
    // The copy goes into a folder named after the dosimeter model.
    EXPECT_EQ(QFileInfo(r.copiaPdf).dir().dirName(), QStringLiteral("Avaliacoes Acudose"));
    EXPECT_TRUE(QFile::exists(r.copiaPdf));
}

TEST_F(PaginasRelatorio, HistogramsStartAPageForEveryLabelAndChannel)
{
    fx::Avaliacao a;
    // Thirty readings give the histograms some rows.
    a.leituras = 30;
    const qint64 id = fx::criar(db, a);
    OpcoesRelatorio o = opcoesIniciais(a.modelo, a.analiseFreq);
    o.canais[0].histogramas[TLavg] = true;
    o.canais[1].histogramas[TLavg] = true;  // label "LAVG " on channel 2
    // Band 62.5 Hz is titled "63 Hz" in the histogram heading.
    o.bandas[B62_5] = true;
    const ResultadoImpressao r = imprimir(id, o);
    ASSERT_TRUE(r.impresso);
    QStringList titulos;
    int paginasHist = 0;
    for (const auto& p : r.documento.pages) {
        // With no graphs, statistics or pictures selected, every non-summary page here is a
        // histogram page. Each must carry exactly one title and a value-column heading.
        if (p.reportIndex != 1)
            continue;
        ++paginasHist;
        const auto t = p.named(QStringLiteral("tituloHistograma"));
        ASSERT_EQ(t.size(), 1);
        titulos << t[0]->text;
        EXPECT_FALSE(p.named(QStringLiteral("tituloValor")).isEmpty());
    }
    // Three pages, in this order: the band histogram comes first, then channel 1, then channel 2,
    // one page each even though both channels use the same label.
    EXPECT_EQ(paginasHist, 3);
    EXPECT_EQ(titulos, (QStringList{"Histograma tabular do Nível Médio das bandas - LEQ dB(A) 63 Hz - ",
                                    "Histograma tabular do Nível Médio - LAVG dB(A) - Dosímetro 01",
                                    "Histograma tabular do Nível Médio - LAVG dB(A) - Dosímetro 02"}));
    // Only band boxes and no histogram box: no histogram page.
    OpcoesRelatorio soBandas = opcoesIniciais(a.modelo, a.analiseFreq);
    soBandas.bandas[B125] = true;
    const ResultadoImpressao s = imprimir(id, soBandas);
    for (const auto& p : s.documento.pages)
        EXPECT_EQ(p.reportIndex, 0);
}

TEST_F(PaginasRelatorio, ChannelsTwoAndThreeWithTheSameLabelAreSeparatePages)
{
    fx::Avaliacao a;
    // The Mini model with analysis 0 has three channels and no band analysis.
    a.modelo = QStringLiteral("Acudose Mini");
    a.analiseFreq = 0;
    a.leituras = 12;
    const qint64 id = fx::criar(db, a);
    OpcoesRelatorio o = opcoesIniciais(a.modelo, a.analiseFreq);
    // Channels 2 and 3 share the label, yet each must get its own page; channel 3's title shows C
    // weighting.
    o.canais[1].histogramas[TLeq] = true;  // "LEQ " on channel 2 ...
    o.canais[2].histogramas[TLeq] = true;  // ... and on channel 3
    const ResultadoImpressao r = imprimir(id, o);
    QStringList titulos;
    for (const auto& p : r.documento.pages)
        for (const auto* t : p.named(QStringLiteral("tituloHistograma")))
            titulos << t->text;
    EXPECT_EQ(titulos, (QStringList{"Histograma tabular do Nível Equivalente - LEQ dB(A) - Dosímetro 02",
                                    "Histograma tabular do Nível Equivalente - LEQ dB(C) - Dosímetro 03"}));
    // A Mini without band analysis has no band charts.
    const QStringList resumo = textos(r.documento, 0);
    // No band analysis, so the summary's band-chart caption is absent while the third channel row
    // is present.
    EXPECT_FALSE(resumo.contains(QStringLiteral("Nível equivalente por banda de oitava - LEQ - dB")));
    EXPECT_TRUE(resumo.contains(QStringLiteral("Dosímetro 03")));
}

TEST_F(PaginasRelatorio, SevenProtectorsPrintFiveAndStrongOnesPrintZero)
{
    fx::Avaliacao a;
    a.leituras = 10;
    const qint64 id = fx::criar(db, a);
    for (int k = 0; k < 7; ++k) {
        // The first protector attenuates 120 dB in every band, far above any band level; the
        // others attenuate 21 to 26 dB, all with zero deviation.
        const double at = k == 0 ? 120.0 : 20.0 + k;
        fx::anexarEpi(db, id, fx::criarEpi(db, QStringLiteral("Protetor %1").arg(k + 1), QStringLiteral("CA%1").arg(k + 1),
                                           {at, at, at, at, at, at, at}, {0, 0, 0, 0, 0, 0, 0}));
    }
    const ResultadoImpressao r = imprimir(id, opcoesIniciais(a.modelo, a.analiseFreq));
    const QStringList t = textos(r.documento, 0);
    // Only the first five attached protectors are listed, in attachment order.
    for (int k = 1; k <= 5; ++k)
        EXPECT_TRUE(t.contains(QStringLiteral("Protetor %1").arg(k))) << k;
    EXPECT_FALSE(t.contains(QStringLiteral("Protetor 6")));
    EXPECT_FALSE(t.contains(QStringLiteral("Protetor 7")));
    // prot1_4 to prot1_10 are the seven band cells of the first protector; attenuation above the
    // band level is expected to print 0,0 rather than a negative value.
    for (int b = 4; b < 11; ++b)
        EXPECT_EQ(itens(r.documento, QStringLiteral("prot1_%1").arg(b))[0]->text, QStringLiteral("0,0")) << b;
    // Seven bands at 0 dB add to 10·log10(7 × 10^0) ≈ 8.45, printed with one decimal as 8,5.
    EXPECT_EQ(itens(r.documento, QStringLiteral("prot1_3"))[0]->text, QStringLiteral("8,5"));  // LEQ of seven 0 dB bands

    // Without protectors the table is left out.
    const qint64 sem = fx::criar(db, a);
    EXPECT_FALSE(textos(imprimir(sem, opcoesIniciais(a.modelo, 1)).documento, 0)
                     .contains(QStringLiteral("Proteção assumida - dB(A)")));
}

// Company, evaluator and worker names contain apostrophes and an ampersand, so the lookups that
// join the header to the register tables are expected to match them exactly.
TEST_F(PaginasRelatorio, LookupsBindNamesWithQuotes)
{
    // Explicit IDs: the company logo is found by its ID, zero-padded, in ImagensEmpresa, so ID 7
    // maps to 000007img_emp.jpg.
    fx::insert(db, QStringLiteral("tb_empresa"), {{"Empresa", "D'Ávila & Filhos"}, {"CNPJ", "98.765.432/0001-10"}, {"ID", 7}});
    fx::insert(db, QStringLiteral("tb_avaliado"), {{"Nome", "Joana D'Arc"}, {"Qualificacao", "Higienista O'Brien"}, {"ID", 12}});
    QDir().mkpath(amb.appDir + QStringLiteral("/ImagensEmpresa"));
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::red);
    ASSERT_TRUE(logo.save(amb.appDir + QStringLiteral("/ImagensEmpresa/000007img_emp.jpg")));
    fx::Avaliacao a;
    a.leituras = 10;
    // The header refers to the register rows by name, not by ID.
    a.cabecalho = {{"EmpresaAvaliadora", "D'Ávila & Filhos"}, {"Avaliador", "Joana D'Arc"}, {"NomeAvaliado", "Pedro O'Hara"}};
    const qint64 id = fx::criar(db, a);
    OpcoesRelatorio o = opcoesIniciais(a.modelo, a.analiseFreq);
    o.qualificacao = true;
    const ResultadoImpressao r = imprimir(id, o);
    const QStringList t = textos(r.documento, 0);
    EXPECT_TRUE(t.contains(QStringLiteral("98.765.432/0001-10")));
    EXPECT_TRUE(t.contains(QStringLiteral("Higienista O'Brien")));
    ASSERT_FALSE(itens(r.documento, QStringLiteral("logoEmpresa"), DrawItem::Kind::Picture).isEmpty());
    EXPECT_FALSE(itens(r.documento, QStringLiteral("logoEmpresa"), DrawItem::Kind::Picture)[0]->image.isNull());
    // The worker has no register row: the picture frame stays empty.
    EXPECT_TRUE(itens(r.documento, QStringLiteral("fotoAvaliado"), DrawItem::Kind::Picture).isEmpty());
    // The apostrophe is dropped from the PDF name, giving Pedro_OHara.
    EXPECT_TRUE(QFileInfo(r.copiaPdf).fileName().startsWith(QStringLiteral("Dosimetria_%1_Pedro_OHara").arg(id, 6, 10, QLatin1Char('0'))));
}

TEST_F(PaginasRelatorio, MissingEvaluationPictureLeavesItsFrameEmpty)
{
    fx::Avaliacao a;
    a.leituras = 10;
    const qint64 id = fx::criar(db, a);
    // Evaluation pictures live in ImagensDos/<id padded to six digits>/imgN.jpg.
    const QString pasta = amb.appDir + QStringLiteral("/ImagensDos/%1").arg(id, 6, 10, QLatin1Char('0'));
    QDir().mkpath(pasta);
    QImage foto(60, 40, QImage::Format_RGB32);
    foto.fill(Qt::darkGreen);
    ASSERT_TRUE(foto.save(pasta + QStringLiteral("/img1.jpg")));  // img2.jpg is missing
    OpcoesRelatorio o = opcoesIniciais(a.modelo, a.analiseFreq);
    o.imagens = true;
    const ResultadoImpressao r = imprimir(id, o);
    ASSERT_TRUE(r.impresso);
    const auto i1 = itens(r.documento, QStringLiteral("imagem1"), DrawItem::Kind::Picture);
    ASSERT_EQ(i1.size(), 1);
    EXPECT_FALSE(i1[0]->image.isNull());
    // The missing picture: its frame only.
    EXPECT_TRUE(itens(r.documento, QStringLiteral("imagem2"), DrawItem::Kind::Picture).isEmpty());
    EXPECT_EQ(itens(r.documento, QStringLiteral("imagem2"), DrawItem::Kind::Rect).size(), 1);
    // With only pictures selected, the document is the summary followed by the pictures page as
    // report 1.
    EXPECT_EQ(r.documento.pages.back().reportIndex, 1);  // summary, then the pictures page
}

TEST_F(PaginasRelatorio, NoChannelPrintsNothingButKeepsTheSignatures)
{
    fx::Avaliacao a;
    a.leituras = 5;
    const qint64 id = fx::criar(db, a);
    OpcoesRelatorio o = opcoesIniciais(a.modelo, a.analiseFreq);
    // Both channels of this model are switched off, so there is nothing to print.
    o.canais[0].ativo = o.canais[1].ativo = false;
    o.assinatura2 = true;
    o.nome2 = QStringLiteral("Carlos D'Souza");
    const ResultadoImpressao r = imprimir(id, o);
    // imprimir still expects ok, but nothing is printed and no PDF copy is written. The chosen
    // second signature is saved to the evaluation header anyway (chkn2 = 1 and nome2), read back
    // from tb_dos_cab.
    EXPECT_FALSE(r.impresso);
    EXPECT_TRUE(r.copiaPdf.isEmpty());
    const QVariantMap cab = lerLinha(db, QStringLiteral("tb_dos_cab"), id);
    EXPECT_EQ(cab.value(QStringLiteral("chkn2")).toInt(), 1);
    EXPECT_EQ(cab.value(QStringLiteral("nome2")).toString(), QStringLiteral("Carlos D'Souza"));
}

TEST_F(PaginasRelatorio, UnifiedGraphsOneBlockPerChannel)
{
    fx::Avaliacao a;
    a.leituras = 60;
    const qint64 id = fx::criar(db, a);
    OpcoesRelatorio o = opcoesIniciais(a.modelo, a.analiseFreq);
    // Every graph kind on channel 0 and only LEQ on channel 1; unifying channel 0 should still
    // give one picture per channel, so 2.
    selecionarGraficos(o, 0, true);
    o.canais[1].graficos[TLeq] = true;
    o.canais[0].unificar = true;
    const ResultadoImpressao r = imprimir(id, o);
    EXPECT_EQ(itens(r.documento, QStringLiteral("imgGrafico"), DrawItem::Kind::Picture).size(), 2);
    EXPECT_FALSE(QImage(dir.file(arquivoGraficoUnificado(0))).isNull());
    EXPECT_FALSE(QImage(dir.file(arquivoGraficoUnificado(1))).isNull());
    // Separate graphs: one per checked kind and channel.
    o.canais[0].unificar = false;
    // Without unifying, each checked kind is its own picture: 5 in total, so channel 1 adds one
    // and channel 0 four.
    EXPECT_EQ(itens(imprimir(id, o).documento, QStringLiteral("imgGrafico"), DrawItem::Kind::Picture).size(), 5);
}

TEST_F(PaginasRelatorio, PdfTextHasTheSections)
{
    // The PDF check needs the external pdftotext tool and is skipped when it is not on the PATH.
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext not installed";
    fx::Avaliacao a;
    a.leituras = 40;
    const qint64 id = fx::criar(db, a);
    OpcoesRelatorio o = opcoesIniciais(a.modelo, a.analiseFreq);
    o.canais[1].histogramas[TLavg] = true;
    const ResultadoImpressao r = imprimir(id, o);
    ASSERT_TRUE(QFile::exists(r.copiaPdf));
    QProcess p;
    // -layout keeps the page layout in the text; "-" sends the text to standard output.
    p.start(pdftotext, {QStringLiteral("-layout"), r.copiaPdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(15000));
    const QString texto = QString::fromUtf8(p.readAllStandardOutput());
    // Summary plus one histogram page gives the footers "1 de 2" and "2 de 2".
    for (const char* t : {"Relatório de dosimetria de ruído", "Dados do Avaliado(a)", "Calibração de campo @1kHz:",
                          "Histograma tabular do Nível Médio - LAVG dB(A) - Dosímetro 02", "1 de 2", "2 de 2"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t;
}


TEST_F(PaginasRelatorio, CalibrationSourceAndCalibratorLines)
{
    struct Caso {
        const char* nome;
        bool fabrica;
        QVariantMap cab;
        const char* dataDosimetro;
        bool calibrador;
    };
    // Factory calibration takes the dosimeter certificate date 02/03/2026, the other source
    // 15/04/2026. Clearing both calibrator certificate and date hides the calibrator block;
    // clearing only the date keeps it.
    const Caso casos[] = {
        {"fábrica, com calibrador", true, {}, "Data: 02/03/2026", true},
        {"outros, com calibrador", false, {}, "Data: 15/04/2026", true},
        {"sem dados do calibrador", true, {{"NumCertCalib", QVariant()}, {"CalibData", QVariant()}}, "Data: 02/03/2026", false},
        {"só o certificado do calibrador", true, {{"CalibData", QVariant()}}, "Data: 02/03/2026", true},
    };
    for (const Caso& c : casos) {
        // Labels each loop pass so a failure names its case.
        SCOPED_TRACE(c.nome);
        fx::Avaliacao a;
        a.leituras = 5;
        a.cabecalho = c.cab;
        const qint64 id = fx::criar(db, a);
        OpcoesRelatorio o = opcoesIniciais(a.modelo, a.analiseFreq);
        o.calibracaoFabrica = c.fabrica;
        // A fresh evaluation per case, so header overrides do not leak between cases.
        const Document d = imprimir(id, o).documento;
        const QStringList t = textos(d, 0);
        ASSERT_EQ(itens(d, QStringLiteral("calibDosData")).size(), 1);
        EXPECT_EQ(itens(d, QStringLiteral("calibDosData"))[0]->text, QString::fromUtf8(c.dataDosimetro));
        EXPECT_EQ(t.contains(QStringLiteral("Calibração do calibrador:")), c.calibrador);
        EXPECT_EQ(t.contains(QStringLiteral("Nº de Série: CAL-5512")), c.calibrador);
    }
}

TEST_F(PaginasRelatorio, EvaluationWithoutReadingsPrintsTheSummaryOnly)
{
    fx::Avaliacao a;
    // No readings at all, with every option checked except pictures.
    a.leituras = 0;
    const qint64 id = fx::criar(db, a);
    OpcoesRelatorio o = opcoesCompletas(a.modelo, a.analiseFreq);
    o.imagens = false;
    const ResultadoImpressao r = imprimir(id, o);
    ASSERT_TRUE(r.impresso);
    // No rows: no histogram and no graph pages; the statistics page still prints (0 % everywhere).
    QSet<int> relatorios;
    for (const auto& p : r.documento.pages)
        relatorios.insert(p.reportIndex);
    // Only the summary and the statistics report (index 3) remain.
    EXPECT_EQ(relatorios, (QSet<int>{0, 3}));
    // No active reading: no time of the maximum.
    EXPECT_TRUE(itens(r.documento, QStringLiteral("res1_7")).isEmpty());
}
