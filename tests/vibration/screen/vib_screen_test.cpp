// The vibration evaluation screen: deleting an evaluation (everything under
// it, one transaction, pictures kept), and the screen driven headless as the
// user would: list, channel groups, components, cut samples in red, graph and
// spectra, component deletion, "Gerar Relatório" refusals and the report
// options. QHS_SCREENSHOT=<folder> also saves a picture of the channel pages.

#include "../VibGatilho.h"
#include "VibAvaliacaoFixture.h"
#include "data/DM.h"
#include "platform/Dialogs.h"
#include "vibration/VibAvaliacao.h"
#include "vibration/charts/VibCharts.h"
#include "vibration/screens/RelVibCheck.h"
#include "vibration/screens/RelVibracao.h"
#include "vibration/screens/RelVibracaoCanal.h"
#include "vibration/screens/RelVibracaoInformacoes.h"
#include "vibration/screens/RelVibracaoLista.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QPainter>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace qhs;
using namespace qhs::vibration;
using qhs::test::inserir;

// Lets gtest print QString values in failure messages as quoted text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// These are the tables whose rows point to an evaluation through ID_Vib, one row each in the
// fixture.
const char* const kTabelasPorId[] = {"tb_vib_eve", "tb_vib_eve_c", "tb_vib_med", "tb_vib_res", "tb_vib_res_c",
                                     "tb_vib_res_f", "tb_vib_freq_f", "tb_vib_gps"};
// These are the per-component tables, channel A's then channel B's. The last letter of a name, in
// either case, picks which component's ID is counted.
const char* const kTabelasPorComponente[] = {"tb_vib_res_c_avCA", "tb_vib_res_f_avCA", "tb_vib_freq_f_ca",
                                             "tb_vib_res_c_avCB", "tb_vib_res_f_avCB", "tb_vib_freq_f_cb"};

// Gives each test a new database and the scripted dialogs. Tests queue answers through
// yesNoAnswers or fileAnswers and then read back the messages and the dialogs shown.
class Base : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = test::novoBanco(dir.file(QStringLiteral("t.db")));
        dlg = &installScriptedDialogs();
    }
    void TearDown() override
    {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QString::fromLatin1(data::kMainConnection));
    }
    // Runs a single-value count query with bound values. On failure it records a test failure and
    // returns -1, so a broken query cannot pass as zero rows.
    int contar(const QString& sql, const QVariantList& v)
    {
        QSqlQuery q(db);
        q.prepare(sql);
        for (const QVariant& x : v)
            q.addBindValue(x);
        if (!q.exec() || !q.next()) {
            ADD_FAILURE() << sql.toStdString();
            return -1;
        }
        return q.value(0).toInt();
    }
    // Rows of every table under the evaluation f (header included).
    int linhasSob(const test::VibAvaliacaoFixture& f)
    {
        // The total covers the header, the ID_Vib tables, the history spectrum (keyed by the
        // measurement ID), both components and their child tables.
        int n = contar(QStringLiteral("select count(*) from tb_vib_cab where ID = ?"), {f.idVib});
        for (const char* t : kTabelasPorId)
            n += contar(QStringLiteral("select count(*) from %1 where ID_Vib = ?").arg(QLatin1String(t)), {f.idVib});
        n += contar(QStringLiteral("select count(*) from tb_vib_freq where ID_Vib_Med = ?"), {f.medId});
        n += contar(QStringLiteral("select count(*) from tb_vib_comCA where ID = ?"), {f.comA});
        n += contar(QStringLiteral("select count(*) from tb_vib_comCB where ID = ?"), {f.comB});
        for (const char* t : kTabelasPorComponente) {
            const bool b = QByteArray(t).endsWith("B") || QByteArray(t).endsWith("b");
            n += contar(QStringLiteral("select count(*) from %1 where ID_Com = ?").arg(QLatin1String(t)),
                        {b ? f.comB : f.comA});
        }
        return n;
    }

    test::ScratchDir dir;
    QSqlDatabase db;
    ScriptedDialogs* dlg = nullptr;
};

// Rows the fixture writes under one evaluation: header 1, the eight tables by
// ID 1 each, one history spectrum, two components, and per component 4
// samples + 3 axis rows + 3 spectra.
constexpr int kLinhasFixture = 1 + 8 + 1 + 2 + 2 * (4 + 3 + 3);

TEST_F(Base, DeletingAnEvaluationRemovesEverythingUnderItAndKeepsPictures)
{
    // A second evaluation is stored as well, so the test can show that the deletion touches only
    // rows under f.
    const auto f = test::vibAvaliacao(db);
    const auto outra = test::vibAvaliacao(db, QStringLiteral("Outro"));
    ASSERT_EQ(linhasSob(f), kLinhasFixture);
    // A picture file is placed where vibArquivoImagem puts channel B's first picture; deleting the
    // evaluation must leave it on disk.
    const QString foto = vibArquivoImagem(dir.path(), VibCanal::B, f.comB, 1);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(foto).absolutePath()));
    // An empty file is enough, since only its existence is checked.
    QFile(foto).open(QIODevice::WriteOnly);

    const Status st = excluirAvaliacaoVib(db, f.idVib);
    ASSERT_TRUE(st.isOk()) << st.message().toStdString();
    EXPECT_EQ(linhasSob(f), 0);
    EXPECT_EQ(linhasSob(outra), kLinhasFixture);  // the other evaluation is untouched
    EXPECT_TRUE(QFileInfo::exists(foto));

    // Deleting an evaluation that is already gone gives a warning, not an error.
    const Status de_novo = excluirAvaliacaoVib(db, f.idVib);
    EXPECT_EQ(de_novo.severity(), Severity::Warning);
}

TEST_F(Base, AFailedDeletionLeavesEveryRow)
{
    // A trigger that refuses deletes on tb_vib_gps makes the deletion fail late, after the other
    // tables' deletes have run.
    const auto f = test::vibAvaliacao(db);
    // The last table deleted before the header refuses: nothing may be gone.
    ASSERT_TRUE(test::criarGatilhoFalha(db, QStringLiteral("nao_apaga"), QStringLiteral("delete"),
                                        QStringLiteral("tb_vib_gps"), QStringLiteral("bloqueado")));
    // The error carries the database's message, so the trigger's text appears in it.
    const Status st = excluirAvaliacaoVib(db, f.idVib);
    EXPECT_EQ(st.severity(), Severity::Error);
    EXPECT_TRUE(st.message().contains(QStringLiteral("bloqueado"))) << st.message().toStdString();
    // Every row is back, so the earlier deletes were undone together with the failing one.
    EXPECT_EQ(linhasSob(f), kLinhasFixture);
}

TEST_F(Base, ListFilterAndOrder)
{
    const auto f1 = test::vibAvaliacao(db, QStringLiteral("Bruno"));
    const auto f2 = test::vibAvaliacao(db, QStringLiteral("Alice"));
    QSqlQuery q(db);
    // f2 is given a different date, serial number and company, so each filter below can tell the
    // two evaluations apart.
    q.prepare(QStringLiteral("update tb_vib_cab set Data = ?, NumSerie = ?, EmpresaAvaliada = ? where ID = ?"));
    q.addBindValue(QStringLiteral("2024-05-02 00:00:00"));
    q.addBindValue(QStringLiteral("TR-9"));
    q.addBindValue(QStringLiteral("Sant'Ana Ltda"));
    q.addBindValue(f2.idVib);
    ASSERT_TRUE(q.exec());
    const auto ids = [](const Result<std::vector<QVariantMap>>& r) {
        QList<qint64> out;
        for (const QVariantMap& m : *r)
            out << m.value(QStringLiteral("id")).toLongLong();
        return out;
    };
    // Ordering by the evaluated person's name puts f2 ("Alice") before f1 ("Bruno").
    EXPECT_EQ(ids(listarAvaliacoesVib(db, {}, QStringLiteral("Avaliado"))), (QList<qint64>{f2.idVib, f1.idVib}));
    // Without an order column, the two come in the order they were stored.
    EXPECT_EQ(ids(listarAvaliacoesVib(db)), (QList<qint64>{f1.idVib, f2.idVib}));
    // A name with an apostrophe is a bound value like any other.
    const FiltroVib so2{QDate(2024, 5, 1), QDate(2024, 5, 2), QString(), QStringLiteral("Sant'Ana Ltda")};
    EXPECT_EQ(ids(listarAvaliacoesVib(db, so2)), (QList<qint64>{f2.idVib}));
    // The March range together with the fixture's serial matches only f1.
    const FiltroVib marco{QDate(2024, 3, 1), QDate(2024, 3, 31), QStringLiteral("TR-0042"), QString()};
    EXPECT_EQ(ids(listarAvaliacoesVib(db, marco)), (QList<qint64>{f1.idVib}));
    // The companies come distinct and sorted over the date range, one from each evaluation.
    EXPECT_EQ(*vibEmpresasAvaliadas(db, QDate(2024, 3, 1), QDate(2024, 5, 31)),
              (QStringList{"Metalúrgica D'Ávila", "Sant'Ana Ltda"}));
    // An order column is accepted only when it is a known name; anything else, such as this
    // injected text, yields no value.
    EXPECT_FALSE(vibColunaOrdem(QStringLiteral("ID; drop table tb_vib_cab")).has_value());
}

// --- The screen ------------------------------------------------------------------------------

class Tela : public Base {
protected:
    // The screen works through a DM built on the test's connection.
    void SetUp() override
    {
        Base::SetUp();
        dm = std::make_unique<data::DM>(db);
    }
    // The screen goes first, then the DM, and only then the connection, so nothing still holds the
    // database when it is removed.
    void TearDown() override
    {
        tela.reset();
        dm.reset();
        Base::TearDown();
    }
    // Opens an evaluation the way a user would: select it in the list, then double-click the grid.
    void abrir(qint64 id)
    {
        tela = std::make_unique<TFRelVibracao>(dm.get(), dir.path());
        tela->resize(1200, 760);
        tela->FormShow();
        ASSERT_TRUE(tela->lista()->selecionar(id));
        tela->DBGrid5DblClick();
        // idAberto confirms the double-click opened the selected evaluation.
        ASSERT_EQ(tela->idAberto(), id);
    }
    std::unique_ptr<data::DM> dm;
    std::unique_ptr<TFRelVibracao> tela;
};

TEST_F(Tela, ChannelGroupsComponentsAndCharts)
{
    const auto f = test::vibAvaliacao(db);
    QSqlQuery q(db);
    // A cut sample, and a component of channel A with no spectrum rows.
    q.prepare(QStringLiteral("update tb_vib_res_c_avCA set ATIVO = 0 where ID_Com = ? and Seq = 2"));
    // The update cuts sample Seq 2 of channel A by setting ATIVO to 0.
    q.addBindValue(f.comA);
    ASSERT_TRUE(q.exec());
    abrir(f.idVib);

    // Opening an evaluation switches the screen from the list page (0) to page 1.
    EXPECT_EQ(tela->paginas()->currentIndex(), 1);
    EXPECT_FALSE(tela->informacoes()->grupoCanal(VibCanal::A)->isHidden());
    EXPECT_FALSE(tela->informacoes()->grupoCanal(VibCanal::B)->isHidden());
    // Channel B's axes by name: X is instrument axis 3 (linear), Z axis 1 (WH).
    QTableWidget* eixosB = tela->informacoes()->gradeEixos(VibCanal::B);
    // Channel B's axis grid lists X, Y, Z by name. Row 0 (X) comes from instrument axis 3 and row
    // 2 (Z) from axis 1.
    ASSERT_EQ(eixosB->rowCount(), 3);
    EXPECT_EQ(eixosB->item(0, 0)->text(), QStringLiteral("X"));
    EXPECT_EQ(eixosB->item(0, 1)->text(), QStringLiteral("linear"));
    EXPECT_EQ(eixosB->item(2, 1)->text(), QStringLiteral("WH"));
    EXPECT_EQ(tela->informacoes()->campo(QStringLiteral("Tipo_CanalA"))->text(), QStringLiteral("corpo inteiro"));

    // Channel A has one component, and it is selected on opening.
    CanalVib* a = tela->canal(VibCanal::A);
    ASSERT_EQ(a->componentes(), 1);
    EXPECT_EQ(a->componenteAtual(), f.comA);
    EXPECT_EQ(a->gradeComponentes()->item(0, 0)->text(), QStringLiteral("Empilhadeira"));
    // Samples: the cut one (second) in red, the others in the grid's colour.
    ASSERT_EQ(a->modeloAmostras()->rowCount(), 4);
    // The cut sample, in row 1, gets a red foreground.
    EXPECT_EQ(a->modeloAmostras()->data(a->modeloAmostras()->index(1, 0), Qt::ForegroundRole).value<QColor>(),
              QColor(Qt::red));
    // Active samples have no foreground role set, so the view's own colour applies.
    EXPECT_FALSE(a->modeloAmostras()->data(a->modeloAmostras()->index(0, 0), Qt::ForegroundRole).isValid());
    // Sample values are shown with a decimal comma and three decimals.
    EXPECT_EQ(a->modeloAmostras()->data(a->modeloAmostras()->index(0, 1), Qt::DisplayRole).toString(),
              QStringLiteral("0,300"));
    // The graph: x = Seq, y = VMedAMR per axis; "Y" switches its series off.
    EXPECT_EQ(a->grafico()->dados.x, (std::vector<double>{1, 2, 3, 4}));
    // y[2][3] is the Z axis series at the fourth sample.
    EXPECT_DOUBLE_EQ(a->grafico()->dados.y[2][3], 0.6);
    // alternarSerie(1) switches off the Y series; it only changes visibility and does not remove
    // data.
    a->alternarSerie(1);
    EXPECT_FALSE(a->grafico()->dados.visivel[1]);
    // Spectra: band 125 Hz only -> 25 bands, titled per axis.
    a->carregarEspectros();
    EXPECT_EQ(a->espectro(0)->dados.titulo, QStringLiteral("Canal A - Eixo X"));
    // The Z axis spectrum holds 34 values, of which bandasEspectro counts 25 bands up to 125 Hz.
    ASSERT_EQ(a->espectro(2)->dados.valores.size(), 34u);
    EXPECT_EQ(charts::bandasEspectro(a->espectro(2)->dados.valores), 25);
    // The hand-and-arm channel hides the VDV columns.
    CanalVib* b = tela->canal(VibCanal::B);
    // The same column index stays visible on channel A, so the hidden VDV column depends only on
    // the channel type.
    EXPECT_TRUE(b->gradeAmostras()->isColumnHidden(1 + 5 * 3));
    EXPECT_FALSE(a->gradeAmostras()->isColumnHidden(1 + 5 * 3));

    if (const QByteArray pasta = qgetenv("QHS_SCREENSHOT"); !pasta.isEmpty()) {
        tela->paginasInformacoes()->setCurrentIndex(1);
        // Sub-pages 0, 3 and 4 of channel A are saved as pictures only when QHS_SCREENSHOT names a
        // folder.
        for (int i : {0, 3, 4}) {
            a->subpaginas()->setCurrentIndex(i);
            tela->grab().save(QDir(QString::fromLocal8Bit(pasta)).filePath(QStringLiteral("vib_canalA_%1.png").arg(i)));
        }
    }
}

TEST_F(Tela, NotConnectedChannelHasNoGroupAndNoSpectrumSaysSo)
{
    const auto f = test::vibAvaliacao(db);
    QSqlQuery q(db);
    // Type "NC" marks channel B as not connected.
    q.prepare(QStringLiteral("update tb_vib_cab set Tipo_CanalB = ? where ID = ?"));
    q.addBindValue(QStringLiteral("NC"));
    q.addBindValue(f.idVib);
    ASSERT_TRUE(q.exec());
    // Removing channel A's spectrum rows leaves all three axis spectra empty.
    q.prepare(QStringLiteral("delete from tb_vib_freq_f_ca where ID_Com = ?"));
    q.addBindValue(f.comA);
    ASSERT_TRUE(q.exec());
    abrir(f.idVib);
    EXPECT_TRUE(tela->informacoes()->grupoCanal(VibCanal::B)->isHidden());
    // The not-connected channel's tab is hidden rather than removed, so its index stays 1.
    EXPECT_FALSE(tela->paginasCanais()->isTabVisible(1));
    CanalVib* a = tela->canal(VibCanal::A);
    a->carregarEspectros();
    for (int e = 0; e < 3; ++e)
        EXPECT_TRUE(a->espectro(e)->dados.valores.empty()) << e;
    // What such a page draws: the centred text.
    QImage img(400, 200, QImage::Format_RGB32);
    QPainter p(&img);
    charts::desenharEspectro(&p, img.rect(), a->espectro(0)->dados);
    p.end();
    EXPECT_NE(img.pixelColor(200, 100), QColor(Qt::white));  // text in the middle
    EXPECT_EQ(img.pixelColor(5, 5), QColor(Qt::white));
}

TEST_F(Tela, EliminarComponenteSaysWhatHappened)
{
    const auto f = test::vibAvaliacao(db);
    abrir(f.idVib);
    CanalVib* b = tela->canal(VibCanal::B);
    // A failing deletion is said as a failure, and the component stays.
    ASSERT_TRUE(test::criarGatilhoFalha(db, QStringLiteral("nao_apaga"), QStringLiteral("delete"),
                                        QStringLiteral("tb_vib_res_f_avCB"), QStringLiteral("bloqueado")));
    // The deletion asks for confirmation first; the queued answer is yes.
    dlg->yesNoAnswers = {true};
    // expectErrors declares that one error dialog is expected in this step.
    dlg->expectErrors(1);
    tela->btnEliminarClick(VibCanal::B);
    ASSERT_FALSE(dlg->messages().isEmpty());
    // The last message must not claim success when the trigger blocked the delete.
    EXPECT_NE(dlg->messages().last(), QStringLiteral("Componente excluída"));
    EXPECT_EQ(b->componentes(), 1);
    // All four samples remain, so no part of the component was deleted.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from tb_vib_res_c_avCB where ID_Com = ?"), {f.comB}), 4);

    // With the trigger gone, the same click succeeds and gives exactly one success message.
    ASSERT_TRUE(test::removerGatilho(db, QStringLiteral("nao_apaga"), QStringLiteral("tb_vib_res_f_avCB")));
    dlg->clear();
    dlg->yesNoAnswers = {true};
    tela->btnEliminarClick(VibCanal::B);
    EXPECT_EQ(dlg->messages(), QStringList{QStringLiteral("Componente excluída")});
    EXPECT_EQ(b->componentes(), 0);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from tb_vib_res_c_avCB where ID_Com = ?"), {f.comB}), 0);
    // Channel A's component is not touched.
    EXPECT_EQ(tela->canal(VibCanal::A)->componentes(), 1);
}

TEST_F(Tela, ExcluirDosimetriaAsksAndEmptiesTheList)
{
    const auto f = test::vibAvaliacao(db);
    abrir(f.idVib);
    // The delete button acts on the list page, so the test switches back to page 0 first.
    tela->paginas()->setCurrentIndex(0);
    // Answering no leaves the list and the stored rows as they were.
    dlg->yesNoAnswers = {false};
    tela->btnexcluirClick();
    EXPECT_EQ(tela->lista()->grade()->rowCount(), 1);
    // The confirmation appears once, with this caption and text.
    ASSERT_EQ(dlg->shown.size(), 1u);
    EXPECT_EQ(dlg->shown[0].caption, QStringLiteral("ATENÇÃO"));
    EXPECT_EQ(dlg->shown[0].text, QStringLiteral("Deseja excluir o registro selecionado?"));
    dlg->yesNoAnswers = {true};
    tela->btnexcluirClick();
    // After yes the list is reloaded empty, and no row is left under the evaluation.
    EXPECT_EQ(tela->lista()->grade()->rowCount(), 0);
    EXPECT_EQ(linhasSob(f), 0);
}

TEST_F(Tela, GerarRelatorioStopsOnAComponentWithoutExposureTime)
{
    const auto f = test::vibAvaliacao(db);
    QSqlQuery q(db);
    // Channel A's component is given an exposure time of 00:00:00, which counts as none.
    q.prepare(QStringLiteral("update tb_vib_comCA set TempoExp = ? where ID = ?"));
    q.addBindValue(QStringLiteral("1899-12-30 00:00:00"));
    q.addBindValue(f.comA);
    ASSERT_TRUE(q.exec());
    abrir(f.idVib);
    int aberturas = 0;
    // The hook counts report openings instead of showing the report window.
    tela->abrirRelatorio = [&](TFRelVibracao&) { ++aberturas; };
    tela->btnImprimirClick();
    EXPECT_EQ(aberturas, 0);
    ASSERT_EQ(dlg->shown.size(), 1u);
    // This warning uses the caption "Atenção", not the all-capitals "ATENÇÃO" of the delete
    // confirmation.
    EXPECT_EQ(dlg->shown[0].caption, QStringLiteral("Atenção"));
    EXPECT_EQ(dlg->shown[0].text, QStringLiteral("Informe o tempo de exposição da Componente\rEmpilhadeira"));
    // Nothing was computed: the stored result is as it was.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from tb_vib_res where ID_Vib = ? and ARE_CanalA = 9.9"),
                     {f.idVib}),
              1);
}

TEST_F(Tela, ReportOptionsPerChannelType)
{
    test::vibNormas(db);
    const auto f = test::vibAvaliacao(db);
    // The report options dialog reads the evaluation's channel types from the database.
    TFRelVibCheck chk(db, f.idVib, dir.path());
    // The norms offered follow the channel's type.
    QStringList a, b;
    for (int i = 0; i < chk.norma(VibCanal::A, 1)->count(); ++i)
        a << chk.norma(VibCanal::A, 1)->itemText(i);
    for (int i = 0; i < chk.norma(VibCanal::B, 2)->count(); ++i)
        b << chk.norma(VibCanal::B, 2)->itemText(i);
    // The leading empty entry lets a norm be left unset; each channel is offered only the norm of
    // its type.
    EXPECT_EQ(a, (QStringList{"", "NHO 09"}));
    EXPECT_EQ(b, (QStringList{"", "NHO 10"}));
    // "Selecionar Todos": five boxes for hand and arm, six for whole body.
    EXPECT_FALSE(chk.caixa(QStringLiteral("chkVDVj_CanalB"))->isEnabled());
    chk.caixa(QStringLiteral("chkTodosCB"))->click();
    chk.caixa(QStringLiteral("chkTodosCA"))->click();
    const auto o = chk.opcoes();
    for (int q = 0; q < reports::kQuantidades; ++q) {
        EXPECT_TRUE(o.canal[0].histograma[size_t(q)]) << q;
        EXPECT_EQ(o.canal[1].histograma[size_t(q)], q != reports::QVdv) << q;
    }
    // Clearing a quantity clears "Selecionar Todos".
    chk.caixa(QStringLiteral("chkMax_CanalA"))->click();
    EXPECT_FALSE(chk.caixa(QStringLiteral("chkTodosCA"))->isChecked());
    // Without "Norma 01" nothing is printed.
    std::vector<reports::RelatorioCanalPronto> docs;
    // Documents are collected through the hook instead of being shown.
    chk.mostrarDocumento = [&](const reports::RelatorioCanalPronto& r) { docs.push_back(r); };
    // No Norma 01 is set, so the click returns false and produces no document.
    EXPECT_FALSE(chk.btnRelatoriosClick());
    EXPECT_EQ(dlg->messages().last(), QStringLiteral("Em Critério de avaliação (Canal A), selecione a \"Norma 01\""));
    EXPECT_TRUE(docs.empty());
    // With the norms, one document per channel.
    chk.norma(VibCanal::A, 1)->setCurrentText(QStringLiteral("NHO 09"));
    chk.norma(VibCanal::B, 1)->setCurrentText(QStringLiteral("NHO 10"));
    // Ticking chkn1 fills the dbNome1 field from stored data.
    chk.caixa(QStringLiteral("chkn1"))->click();
    EXPECT_EQ(chk.edit(QStringLiteral("dbNome1"))->text(), QStringLiteral("Ana Lima"));
    EXPECT_TRUE(chk.btnRelatoriosClick());
    // There is one document per connected channel, channel A first.
    ASSERT_EQ(docs.size(), 2u);
    EXPECT_EQ(docs[0].canal, VibCanal::A);
    EXPECT_FALSE(docs[0].documento.pages.first().named(QStringLiteral("nome1")).isEmpty());
    // The tick is saved on the header row as 1.
    EXPECT_EQ(contar(QStringLiteral("select chkn1 from tb_vib_cab where ID = ?"), {f.idVib}), 1);
}

}  // namespace

namespace {

TEST_F(Tela, ExportarAvaliacaoXmlWritesTheExchangeFolder)
{
    const auto f = test::vibAvaliacao(db);
    abrir(f.idVib);
    tela->paginas()->setCurrentIndex(0);
    // A cancelled folder dialog writes nothing and says nothing.
    tela->btnExportarXmlClick();
    EXPECT_TRUE(dlg->messages().isEmpty());
    dlg->fileAnswers = {dir.path()};
    tela->btnExportarXmlClick();
    ASSERT_EQ(dlg->messages().size(), 1);
    EXPECT_TRUE(dlg->messages().first().startsWith(QStringLiteral("Registro selecionado exportado com sucesso.")));
    // The export goes into an Export-VIB folder, in a subfolder named from the evaluation's
    // serial, date and time, and the header file is vibCab.xml.
    EXPECT_TRUE(QFileInfo::exists(QDir(dir.path()).filePath(QStringLiteral("Export-VIB/VIBTR-0042_12032024_080000/vibCab.xml"))));
}

}  // namespace

namespace {

TEST_F(Tela, MostrarRotaFillsTheMapTemplateOrSaysThereAreNoPoints)
{
    const auto f = test::vibAvaliacao(db);
    const auto semGps = test::vibAvaliacao(db, QStringLiteral("Sem GPS"));
    QSqlQuery q(db);
    // The second evaluation loses its GPS rows, so the route button has nothing to show for it.
    q.prepare(QStringLiteral("delete from tb_vib_gps where ID_VIB = ?"));
    q.addBindValue(semGps.idVib);
    ASSERT_TRUE(q.exec());
    // A second point is added to f, giving a route of two points.
    inserir(db, QStringLiteral("tb_vib_gps"), {{"ID_VIB", f.idVib}, {"LATITUDE", "-23.6"}, {"LONGITUDE", "-46.7"}});
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("mapa")));
    QFile modelo(QDir(dir.path()).filePath(QStringLiteral("mapa/mapa_limpo.html")));
    ASSERT_TRUE(modelo.open(QIODevice::WriteOnly));
    // The template holds only the three placeholders, so the written page shows exactly what
    // replaced each of them.
    modelo.write("{V_CENTER}\n[V_COORDENADAS]\n(V_MARCADORES)\n");
    modelo.close();
    abrir(f.idVib);
    QString aberta;
    // The hook records the page that would be opened.
    tela->abrirPagina = [&](const QString& p) { aberta = p; };
    tela->paginas()->setCurrentIndex(0);
    tela->btnRotaClick();
    // The filled page is written as mapa.html next to the template, not over it.
    ASSERT_EQ(aberta, QDir(dir.path()).filePath(QStringLiteral("mapa/mapa.html")));
    QFile pagina(aberta);
    ASSERT_TRUE(pagina.open(QIODevice::ReadOnly));
    const QString t = QString::fromUtf8(pagina.readAll());
    // The map is centred on the first stored point.
    EXPECT_TRUE(t.contains(QStringLiteral("{lat:-23.5, lng:-46.6}"))) << t.toStdString();
    // The coordinates list holds both points in the order they were stored.
    EXPECT_TRUE(t.contains(QStringLiteral("([-23.5,-46.6],[-23.6,-46.7])"))) << t.toStdString();

    aberta.clear();
    ASSERT_TRUE(tela->lista()->selecionar(semGps.idVib));
    tela->btnRotaClick();
    // With no GPS rows nothing is written or opened, and a message says so.
    EXPECT_TRUE(aberta.isEmpty());
    EXPECT_EQ(dlg->messages().last(), QStringLiteral("Não há dados de GPS para o Histograma selecionado!"));
}

}  // namespace

namespace {

TEST_F(Tela, ComponentGridEditsExposureAndChecksIt)
{
    const auto f = test::vibAvaliacao(db);
    abrir(f.idVib);
    CanalVib* a = tela->canal(VibCanal::A);
    QTableWidget* g = a->gradeComponentes();
    // Only Componente, TempoExp, NRep and NCiclo can be edited.
    EXPECT_TRUE(g->item(0, 1)->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(g->item(0, 4)->flags() & Qt::ItemIsEditable);
    g->item(0, 1)->setText(QStringLiteral("02:30:15"));
    // Processing events lets any queued handling of the edit run before the database is read.
    QCoreApplication::processEvents();
    // The time is stored as a date-time text with a fixed date part and the typed hh:mm:ss.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from tb_vib_comCA where ID = ? and TempoExp = ?"),
                     {f.comA, QStringLiteral("1899-12-30 02:30:15")}),
              1);
    // 02:30:15 x 1 x 1 is the day's exposure; the grid shows it again.
    EXPECT_EQ(a->gradeComponentes()->item(0, 4)->text(), QStringLiteral("02:30:15"));
    // NRep 0 is corrected to 1 and the correction is said.
    a->gradeComponentes()->item(0, 2)->setText(QStringLiteral("0"));
    // An NRep of 0 is not stored as typed; the value saved is 1.
    QCoreApplication::processEvents();
    EXPECT_EQ(dlg->messages().last(), QStringLiteral("O número de repetições não pode ser inferior a 1"));
    EXPECT_EQ(contar(QStringLiteral("select NRep from tb_vib_comCA where ID = ?"), {f.comA}), 1);
    // A time that is not hh:mm:ss changes nothing.
    a->gradeComponentes()->item(0, 1)->setText(QStringLiteral("2h30"));
    // Text that is not hh:mm:ss is refused with a message.
    QCoreApplication::processEvents();
    EXPECT_EQ(dlg->messages().last(), QStringLiteral("Informe o tempo de exposição no formato hh:mm:ss"));
    // After the refusal, the cell shows the last valid time again.
    EXPECT_EQ(a->gradeComponentes()->item(0, 1)->text(), QStringLiteral("02:30:15"));
}

}  // namespace
