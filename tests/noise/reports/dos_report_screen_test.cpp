// The options screen TFRelDosCheck, the profile dialog TFDosPerfil and the
// "dos report" command, driven as the user and the command line would.

#include "DosReportFixture.h"
#include "TestSupport.h"
#include "app/cli/Command.h"
#include "data/DM.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "noise/screens/DosPerfil.h"
#include "noise/screens/RelDosCheck.h"
#include "platform/Dataset.h"
#include "platform/Dialogs.h"
#include "TestEngine.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <gtest/gtest.h>

using namespace qhs::noise;
using namespace qhs::noise::reports;
using qhs::Dataset;
namespace fx = qhs::test::dosreport;

namespace {

// Each test gets a fresh database file in its own scratch folder, opened under the connection name
// "rel-tela" with the schema ensured, plus a DM over that connection and scripted dialogs that
// record message boxes instead of showing them.
class TelaRelatorio : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The connection name here must match the one TearDown removes, or the next test would
        // find the connection still registered.
        db = qhs::data::openDatabase(qhs::test::localDoBanco(dir.file(QStringLiteral("rel.db"))), QStringLiteral("rel-tela")).value();
        // A fatal failure in SetUp skips the test body, so no test runs against a database without
        // its tables.
        ASSERT_TRUE(qhs::data::ensureSchema(db).isOk());
        dm = std::make_unique<qhs::data::DM>(db);
        // The scripted dialogs are kept by pointer so tests can queue answers, declare expected
        // errors and read back the messages shown.
        dialogos = &qhs::installScriptedDialogs();
        // The printed PDF copy is expected under this folder, in "Avaliacoes Acudose/" (see
        // SignatureBoxFillsTheEvaluatorAndPrintStoresIt).
        appDir = dir.file(QStringLiteral("app"));
    }
    void TearDown() override
    {
        // The DM goes first because it was built over this connection; the handle is then emptied
        // so removeDatabase finds no QSqlDatabase still using the connection.
        dm.reset();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("rel-tela"));
    }
    // Replaces the preview so no window opens: each print only appends its page count to previas,
    // which stays empty when nothing was printed.
    std::unique_ptr<TFRelDosCheck> tela(qint64 id)
    {
        // The screen takes the DM without owning it, so the fixture's DM must outlive every screen
        // a test creates.
        auto t = std::make_unique<TFRelDosCheck>(dm.get(), id, nullptr, appDir);
        t->mostrarPreview = [this](const qhs::report::Document& d, QWidget*) { previas << d.pageCount(); };
        return t;
    }

    qhs::test::ScratchDir dir;
    QSqlDatabase db;
    std::unique_ptr<qhs::data::DM> dm;
    qhs::ScriptedDialogs* dialogos = nullptr;
    QString appDir;
    // Page counts of the previews requested, in order.
    QList<int> previas;
};

}  // namespace

// A classic evaluation (the fixture's default model) with 10 readings: the screen should open with
// channel 3 unchecked and disabled, its tab hidden, band 31.5 enabled but band 80 disabled, and
// the factory radio chosen.
TEST_F(TelaRelatorio, ClassicEvaluationDisablesChannel3AndThirdOctaves)
{
    fx::Avaliacao a;
    a.leituras = 10;
    const qint64 id = fx::criar(db, a);
    auto t = tela(id);
    EXPECT_EQ(t->windowTitle(), QStringLiteral("# Impressão do relatório do Acudose"));
    EXPECT_FALSE(t->caixaCanal(2)->isChecked());
    EXPECT_FALSE(t->caixaCanal(2)->isEnabled());
    EXPECT_FALSE(t->paginasCanais()->isTabVisible(2));
    EXPECT_TRUE(t->caixaBanda(B31_5)->isEnabled());
    EXPECT_FALSE(t->caixaBanda(B80)->isEnabled());
    EXPECT_TRUE(t->radioFabrica()->isChecked());
    // "All bands" checks only the enabled boxes here: 9 of the kNumBandas boxes, with B80 left
    // unchecked.
    t->caixaTodasBandas()->setChecked(true);
    int marcadas = 0;
    for (int b = 0; b < kNumBandas; ++b)
        marcadas += t->caixaBanda(b)->isChecked();
    EXPECT_EQ(marcadas, 9);
    EXPECT_FALSE(t->caixaBanda(B80)->isChecked());

    // Channel box enables its page; "Selecionar todos" of graphs leaves statistics.
    t->caixaCanal(1)->setChecked(false);
    // Unchecking channel 2 (index 1) disables that channel's page of options.
    EXPECT_FALSE(t->paginaCanal(1)->isEnabled());
    t->caixa(QStringLiteral("todosGraf"), 0)->setChecked(true);
    for (int i = 0; i < kTipos; ++i)
        EXPECT_TRUE(t->caixa(QStringLiteral("graf"), 0, i)->isChecked());
    EXPECT_FALSE(t->caixa(QStringLiteral("est"), 0, ELeq)->isChecked());
    EXPECT_FALSE(t->caixa(QStringLiteral("unificar"), 0)->isChecked());
    t->caixa(QStringLiteral("todosRes"), 0)->setChecked(false);
    EXPECT_FALSE(t->caixa(QStringLiteral("res"), 0, RDose)->isChecked());
}

// In contrast with the classic case, a Mini with analiseFreq 21 keeps channel 3 checked, disables
// B62_5 while B125 stays enabled, and "all bands" then checks every box, disabled ones included.
TEST_F(TelaRelatorio, MiniWithRegroupedBandsSelectsDisabledBoxesToo)
{
    fx::Avaliacao a;
    a.modelo = QStringLiteral("Acudose Mini");
    a.analiseFreq = 21;
    a.leituras = 8;
    const qint64 id = fx::criar(db, a);
    auto t = tela(id);
    EXPECT_TRUE(t->caixaCanal(2)->isChecked());
    EXPECT_FALSE(t->caixaBanda(B62_5)->isEnabled());
    EXPECT_TRUE(t->caixaBanda(B125)->isEnabled());
    t->caixaTodasBandas()->setChecked(true);
    for (int b = 0; b < kNumBandas; ++b)
        EXPECT_TRUE(t->caixaBanda(b)->isChecked()) << b;
}

// The signature box for signer 1 enables its name edit and fills it with the header's "Avaliador"
// value; printing then stores the box, name and identification in the evaluation's tb_dos_cab row
// and writes a PDF copy under appDir.
TEST_F(TelaRelatorio, SignatureBoxFillsTheEvaluatorAndPrintStoresIt)
{
    fx::Avaliacao a;
    a.leituras = 10;
    a.cabecalho = {{"Avaliador", "Ana D'Ávila"}};
    const qint64 id = fx::criar(db, a);
    auto t = tela(id);
    EXPECT_FALSE(t->editNome(1)->isEnabled());
    t->caixaAssinatura(1)->click();
    EXPECT_TRUE(t->editNome(1)->isEnabled());
    EXPECT_EQ(t->editNome(1)->text(), QStringLiteral("Ana D'Ávila"));
    t->editIdent(1)->setText(QStringLiteral("CREA 77"));
    // Called directly, as the button would; exactly one preview with at least one page is
    // expected.
    t->btnRelatorios();
    ASSERT_EQ(previas.size(), 1);
    EXPECT_GE(previas[0], 1);
    const QVariantMap cab = lerLinha(db, QStringLiteral("tb_dos_cab"), id);
    EXPECT_EQ(cab.value(QStringLiteral("chkn1")).toInt(), 1);
    EXPECT_EQ(cab.value(QStringLiteral("nome1")).toString(), QStringLiteral("Ana D'Ávila"));
    EXPECT_EQ(cab.value(QStringLiteral("ident1")).toString(), QStringLiteral("CREA 77"));
    EXPECT_TRUE(QFile::exists(t->ultimaImpressao().copiaPdf));
    EXPECT_TRUE(t->ultimaImpressao().copiaPdf.startsWith(appDir + QStringLiteral("/Avaliacoes Acudose/")));
    // Clicking the box a second time unchecks it and clears the name.
    t->caixaAssinatura(1)->click();
    EXPECT_TRUE(t->editNome(1)->text().isEmpty());
}

TEST_F(TelaRelatorio, StoppedPrintLeavesThePanelUsable)
{
    fx::Avaliacao a;
    a.leituras = 10;
    const qint64 id = fx::criar(db, a);
    auto t = tela(id);
    // No channel: nothing printed, no preview.
    t->caixaCanal(0)->setChecked(false);
    t->caixaCanal(1)->setChecked(false);
    t->btnRelatorios();
    EXPECT_TRUE(previas.isEmpty());
    EXPECT_TRUE(t->paginasCanais()->isEnabled());
    // An error (the evaluation is gone): message, panel enabled again.
    t->caixaCanal(0)->setChecked(true);
    // Deleting the header row makes the next print fail; expectErrors(1) declares the one error
    // box, and expectedErrorsLeft() of 0 shows it was shown.
    fx::exec(db, QStringLiteral("delete from tb_dos_cab where ID = ?"), {id});
    dialogos->expectErrors(1);
    t->btnRelatorios();
    EXPECT_EQ(dialogos->expectedErrorsLeft(), 0);
    EXPECT_TRUE(previas.isEmpty());
    ASSERT_FALSE(dialogos->messages().isEmpty());
    EXPECT_EQ(dialogos->messages().last(), QStringLiteral("Registro não encontrado"));
    EXPECT_TRUE(t->paginasCanais()->isEnabled());
}

// The profile combo starts empty because no tb_dos_perfil row exists yet.
TEST_F(TelaRelatorio, NewEditAndSelectProfiles)
{
    fx::Avaliacao a;
    a.leituras = 10;
    const qint64 id = fx::criar(db, a);
    auto t = tela(id);
    EXPECT_EQ(t->comboPerfil()->count(), 0);

    // "Novo": the dialog fills the new row; its flags start off.
    t->abrirDialogoPerfil = [this](QWidget*) {
        TFDosPerfil dlg(dm->tbdosPerfil);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Cadastro de Perfil"));
        EXPECT_FALSE(dlg.caixa(QStringLiteral("D1_LAVG"))->isChecked());
        dlg.edit(QStringLiteral("NomePerfil"))->setText(QStringLiteral("Só LEQ"));
        dlg.caixa(QStringLiteral("D1"))->setChecked(true);
        dlg.caixa(QStringLiteral("D1_LEQ"))->setChecked(true);
        dlg.caixa(QStringLiteral("todosGraficos1"))->setChecked(true);
        EXPECT_FALSE(dlg.caixa(QStringLiteral("D1e_LEQ"))->isChecked());
        dlg.caixa(QStringLiteral("Cargo"))->setChecked(true);
        dlg.btnGravarClick();
    };
    t->btnNovoPerfilClick();
    ASSERT_EQ(t->comboPerfil()->count(), 1);
    const auto p = lerPerfil(db, QStringLiteral("Só LEQ"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->value(QStringLiteral("d1g_pico")).toInt(), 1);
    EXPECT_EQ(p->value(QStringLiteral("d2_lavg")).toInt(), 0);

    // Selecting it sets the boxes.
    t->comboPerfil()->setCurrentIndex(0);
    EXPECT_TRUE(t->caixaCanal(0)->isChecked());
    EXPECT_FALSE(t->caixaCanal(1)->isChecked());
    EXPECT_TRUE(t->caixa(QStringLiteral("res"), 0, RLeq)->isChecked());
    EXPECT_FALSE(t->caixa(QStringLiteral("res"), 0, RLavg)->isChecked());
    EXPECT_TRUE(t->caixa(QStringLiteral("graf"), 0, TLmax)->isChecked());
    EXPECT_TRUE(t->caixaTrabalhador(QStringLiteral("Cargo"))->isChecked());

    // "Editar" of a name that no longer matches: message, nothing opened.
    bool aberto = false;
    // The combo is made editable so its text can name a profile that does not exist; "Editar" must
    // then show "Perfil não encontrado" and never open the dialog.
    t->abrirDialogoPerfil = [&](QWidget*) { aberto = true; };
    t->comboPerfil()->setEditable(true);
    t->comboPerfil()->setEditText(QStringLiteral("Outro"));
    t->btnEditarPerfilClick();
    EXPECT_FALSE(aberto);
    EXPECT_EQ(dialogos->messages().last(), QStringLiteral("Perfil não encontrado"));

    // "Editar" then "Cancelar": the row is unchanged.
    t->comboPerfil()->setEditText(QStringLiteral("Só LEQ"));
    t->abrirDialogoPerfil = [this](QWidget*) {
        TFDosPerfil dlg(dm->tbdosPerfil);
        EXPECT_TRUE(dlg.caixa(QStringLiteral("D1_LEQ"))->isChecked());
        dlg.caixa(QStringLiteral("D1_LEQ"))->setChecked(false);
        dlg.btnCancelarClick();
    };
    t->btnEditarPerfilClick();
    EXPECT_EQ(lerPerfil(db, QStringLiteral("Só LEQ"))->value(QStringLiteral("d1_leq")).toInt(), 1);
}

// The "dos report" command run through the CLI registry against the same database file, with its
// output and errors written to strings.
TEST_F(TelaRelatorio, CommandWritesThePdfWithAProfile)
{
    fx::Avaliacao a;
    a.leituras = 30;
    const qint64 id = fx::criar(db, a);
    // Profile "Histogramas" turns on both channels with only their LAVG histogram, which the
    // command reports as 3 pages.
    fx::insert(db, QStringLiteral("tb_dos_perfil"),
               {{"NomePerfil", "Histogramas"}, {"D1", 1}, {"D1h_LAVG", 1}, {"D2", 1}, {"D2h_LAVG", 1}});
    qhs::cli::Registry reg;
    qhs::cli::registerDosReportCommands(reg);
    QString saida, erros;
    QTextStream out(&saida), err(&erros);
    qhs::cli::Context ctx;
    ctx.dbPath = qhs::test::localDoBanco(dir.file(QStringLiteral("rel.db")));
    ctx.out = &out;
    ctx.err = &err;
    // A command that is not found is reported as a test failure and returns -1 instead of
    // dereferencing null.
    auto rodar = [&](QStringList args) {
        const qhs::cli::Command* c = reg.find(args);
        EXPECT_NE(c, nullptr);
        return c ? reg.run(*c, ctx, args) : -1;
    };
    const QString pdf = dir.file(QStringLiteral("saida.pdf"));
    EXPECT_EQ(rodar({"dos", "report", QString::number(id), "--pdf", pdf, "--profile", "Histogramas"}), 0)
        << erros.toStdString();
    out.flush();
    EXPECT_TRUE(saida.contains(QStringLiteral("3 páginas"))) << saida.toStdString();
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A PDF file begins with the bytes "%PDF-".
    EXPECT_TRUE(f.read(5) == "%PDF-");
    f.close();

    // Without a profile: the screen's initial choices (summary only).
    EXPECT_EQ(rodar({"dos", "report", QString::number(id), "--pdf", pdf}), 0);
    out.flush();
    EXPECT_TRUE(saida.endsWith(QStringLiteral(": 1 páginas\n"))) << saida.toStdString();

    // Exit codes: 1 for an unknown profile or an unknown evaluation id, 2 when --pdf is missing.
    EXPECT_EQ(rodar({"dos", "report", QString::number(id), "--pdf", pdf, "--profile", "Nenhum"}), 1);
    err.flush();
    EXPECT_TRUE(erros.contains(QStringLiteral("Perfil não encontrado")));
    EXPECT_EQ(rodar({"dos", "report", "999", "--pdf", pdf}), 1);
    EXPECT_EQ(rodar({"dos", "report", QString::number(id)}), 2);
}

// The profile dialog alone: the table must be open with a new row appended before the dialog is
// built, since its boxes write straight into that pending row.
TEST_F(TelaRelatorio, ProfileDialogSelectAllBoxes)
{
    Dataset* tb = dm->tbdosPerfil;
    ASSERT_TRUE(tb->open());
    tb->append();
    TFDosPerfil dlg(tb);
    // "todasBandas" sets every band column of the pending row to 1 at once, before any save.
    dlg.caixa(QStringLiteral("todasBandas"))->setChecked(true);
    for (const QString& c : colunasPerfilBandas())
        EXPECT_EQ(tb->value(c).toInt(), 1) << c.toStdString();
    dlg.caixa(QStringLiteral("todosResultados3"))->setChecked(true);
    for (const QString& c : colunasPerfilResultados(2))
        EXPECT_TRUE(dlg.caixa(c)->isChecked()) << c.toStdString();
    EXPECT_FALSE(dlg.caixa(QStringLiteral("D3"))->isChecked());
    dlg.caixa(QStringLiteral("todosHistogramas2"))->setChecked(true);
    EXPECT_TRUE(dlg.caixa(QStringLiteral("D2h_PICO"))->isChecked());
    EXPECT_FALSE(dlg.caixa(QStringLiteral("D2g_PICO"))->isChecked());
    // Closing without "Gravar" cancels the new row.
    dlg.reject();
    // After reject the table is back in browse state with no rows, so the appended row was
    // cancelled.
    EXPECT_EQ(tb->state(), Dataset::State::Browse);
    EXPECT_EQ(tb->recordCount(), 0);
}
