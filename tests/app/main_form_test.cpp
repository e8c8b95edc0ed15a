/*
 * Tests for the main menu form and three small windows it uses: the about box, the update-interval
 * dialog and the splash. Each fixture test opens a database in a scratch directory, wraps it in
 * the data module and builds the form on it. Message boxes go to the scripted dialogs object, so a
 * test can read what was shown and answer yes/no questions. Screens are supplied by the tests
 * through registerScreen. This lets them watch the form hide its tiles and disable its menu while
 * a screen is open, then restore them on close, with Tag going from 1 to 0 and back.
 */
#include "TestSupport.h"
#include "app/AboutBox.h"
#include "app/MainForm.h"
#include "app/Splash.h"
#include "app/TempoAtualizacao.h"
#include "data/DM.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "platform/Dialogs.h"
#include "platform/Shell.h"
#include "TestEngine.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QFile>
#include <gtest/gtest.h>

using namespace qhs;
using qhs::app::Tfrmmenu;

namespace {

class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dlg = &installScriptedDialogs();
        // The connection is named app-test, the name TearDown later removes; the file sits in the
        // scratch directory and is reached through localDoBanco.
        db = data::openDatabase(qhs::test::localDoBanco(scratch.file(QStringLiteral("Database/ibugttalvern.db"))), QStringLiteral("app-test")).value();
        dm = std::make_unique<data::DM>(db);
        form = std::make_unique<Tfrmmenu>(dm.get());
    }
    // Teardown reverses setup: the form and the data module go first because both were built on
    // the database. The handle is then reset before removeDatabase because Qt warns when a
    // connection is removed while a QSqlDatabase still refers to it.
    void TearDown() override
    {
        form.reset();
        dm.reset();
        db.close();
        db = {};
        QSqlDatabase::removeDatabase(QStringLiteral("app-test"));
    }
    // Uses isVisibleTo(form) so the count reflects each tile's own state relative to the form,
    // whether or not the form window is currently shown.
    int visibleTiles() const
    {
        int n = 0;
        for (const QString& t : form->tileNames())
            n += form->tile(t)->isVisibleTo(form.get()) ? 1 : 0;
        return n;
    }
    // True if any menu item other than the one named by except is enabled; with the default empty
    // name every item counts.
    bool anyItemEnabled(const QString& except = {}) const
    {
        for (QAction* a : form->allMenuItems())
            if (a->isEnabled() && a->objectName() != except)
                return true;
        return false;
    }

    test::ScratchDir scratch;
    ScriptedDialogs* dlg = nullptr;
    QSqlDatabase db;
    std::unique_ptr<data::DM> dm;
    std::unique_ptr<Tfrmmenu> form;
};

// The first show migrates the schema, so schemaIsCurrent and an empty error are checked right
// after it. Tag 1 goes with all ten tiles shown.
TEST_F(MainFormTest, ShowBringsTheDatabaseUpToDateThenShowsTilesAndMenu)
{
    EXPECT_FALSE(form->menuItem(QStringLiteral("Calibradores1"))->isEnabled());  // disabled at design time
    form->show();
    EXPECT_TRUE(data::schemaIsCurrent(db));
    EXPECT_TRUE(form->lastSchemaError.isEmpty());
    EXPECT_EQ(form->Tag, 1);
    EXPECT_EQ(visibleTiles(), 10);
    EXPECT_EQ(form->tileNames().size(), 10);
    for (QAction* a : form->allMenuItems())
        if (a->isVisible())  // a hidden action also reports itself disabled
            EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    EXPECT_EQ(form->statusPanel(2)->text(), QStringLiteral("v.2026.1026.003"));
    EXPECT_TRUE(form->statusPanel(3)->text().contains(QStringLiteral(" de ")));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("QHS"));
    // Showing the form also sets the default locale: decimals use a comma, so 1.5 prints as 1,5,
    // and the short date is day-first.
    EXPECT_EQ(QLocale().toString(1.5, 'f', 1), QStringLiteral("1,5"));
    EXPECT_EQ(QLocale().dateFormat(QLocale::ShortFormat), QStringLiteral("dd/MM/yyyy"));

    // A second show of a current database changes nothing.
    form->hide();
    form->show();
    EXPECT_TRUE(form->lastSchemaReport.isEmpty());
}

// The tile AdvMetroProtetor opens the screen registered as N9EPI1. While that dialog is open every
// tile is hidden, no menu item is enabled and Tag is 0.
TEST_F(MainFormTest, TilesAndMenuToggleAroundAScreenOpenedFromATile)
{
    QPointer<QWidget> opened;
    form->registerScreen(QStringLiteral("N9EPI1"), Tfrmmenu::ScreenKind::Modal, [&](Tfrmmenu&) {
        auto* w = new QDialog;
        opened = w;
        return w;
    });
    form->show();
    form->tile(QStringLiteral("AdvMetroProtetor"))->click();
    ASSERT_TRUE(opened);
    EXPECT_EQ(visibleTiles(), 0);
    EXPECT_FALSE(anyItemEnabled());
    EXPECT_EQ(form->Tag, 0);
    opened->close();
    // Flushing DeferredDelete events carries out the deletion scheduled at close, which the
    // QPointer going null confirms; the tiles, Tag 1 and the Sair1 item are then expected back.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(opened);
    EXPECT_EQ(visibleTiles(), 10);
    EXPECT_EQ(form->Tag, 1);
    EXPECT_TRUE(form->menuItem(QStringLiteral("Sair1"))->isEnabled());
}

// Opening Calibradores1 from the menu builds its screen but, unlike the tile click above, leaves
// all ten tiles visible and Tag at 1.
TEST_F(MainFormTest, VibrationRegisterFromTheMenuLeavesTheTilesAsTheyWere)
{
    bool built = false;
    form->registerScreen(QStringLiteral("Calibradores1"), Tfrmmenu::ScreenKind::Modal, [&](Tfrmmenu&) {
        built = true;
        return new QDialog;
    });
    form->show();
    form->click(QStringLiteral("Calibradores1"));
    EXPECT_TRUE(built);
    EXPECT_EQ(visibleTiles(), 10);
    EXPECT_EQ(form->Tag, 1);
}

// An MDI screen opened from IBUGTTalvern1 leaves AcertarDataeHora1 as the only enabled menu item,
// and that item carries its own status tip.
TEST_F(MainFormTest, MonitoringLeavesOnlyClockSettingEnabled)
{
    form->registerScreen(QStringLiteral("IBUGTTalvern1"), Tfrmmenu::ScreenKind::Mdi,
                         [](Tfrmmenu&) { return new QWidget; });
    form->show();
    form->click(QStringLiteral("IBUGTTalvern1"));
    QAction* acerta = form->menuItem(QStringLiteral("AcertarDataeHora1"));
    EXPECT_TRUE(acerta->isEnabled());
    EXPECT_EQ(acerta->statusTip(), QStringLiteral("Acerte a data e hora do sensor"));
    EXPECT_FALSE(anyItemEnabled(QStringLiteral("AcertarDataeHora1")));
}

// No screen is registered for Tremora1 here, so the click opens nothing and the form stays as it
// was.
TEST_F(MainFormTest, ItemsWithoutTheirScreenOpenNothingAndKeepTheTiles)
{
    form->show();
    form->click(QStringLiteral("Tremora1"));
    EXPECT_EQ(visibleTiles(), 10);
    EXPECT_EQ(form->Tag, 1);
}

// The maintenance item starts hidden. The box counts clicks on Label1, whose caption is eight
// upper-case characters, and only the fifth click reveals the item.
TEST_F(MainFormTest, AboutBoxFifthClickShowsMaintenance)
{
    QAction* man = form->menuItem(QStringLiteral("Manuteno1"));
    man->setVisible(false);
    app::TAboutBox box(QStringLiteral("v.2026.1026.003"), man);
    EXPECT_EQ(box.Versao->text(), QStringLiteral("v.2026.1026.003"));
    EXPECT_EQ(box.Label1->text().size(), 8);
    EXPECT_EQ(box.Label1->text(), box.Label1->text().toUpper());
    for (int click = 1; click <= 4; ++click) {
        box.Label1Click();
        EXPECT_FALSE(man->isVisible()) << "click " << click;
    }
    box.Label1Click();
    EXPECT_TRUE(man->isVisible());
    // Hiding the item again and clicking a sixth time shows the reveal happens once, at exactly
    // five clicks.
    man->setVisible(false);
    box.Label1Click();  // the sixth changes nothing
    EXPECT_FALSE(man->isVisible());
}

// Leaving the field validates the interval: 5 and 120 pass, 4 and 121 lie just outside and warn,
// and an empty field warns too, though only non-empty cases have their message text checked.
TEST_F(MainFormTest, TempoDeAtualizacaoBounds)
{
    struct Case { const char* typed; bool warns; };
    const Case cases[] = {{"4", true}, {"5", false}, {"120", false}, {"121", true}, {"", true}};
    app::TFTempoAtualizacao d;
    for (const Case& c : cases) {
        dlg->clear();
        d.MedtTempoAtualiza->setText(QString::fromLatin1(c.typed));
        d.MedtTempoAtualizaExit();
        EXPECT_EQ(!dlg->messages().isEmpty(), c.warns) << c.typed;
        if (c.warns && QByteArray(c.typed).size())
            EXPECT_EQ(dlg->messages().value(0), QStringLiteral("O tempo de ser entre 5 e 120 segundos"));
    }
}

// Help files are looked up in the Ajuda folder under FApplicationPath. A missing folder and a
// missing file give different messages, and only an existing file reaches the shell opener, which
// here just records the path.
TEST_F(MainFormTest, MissingHelpDocumentsAreReported)
{
    QStringList openedFiles;
    shell::setOpener([&](const QString& f) {
        openedFiles << f;
        return true;
    });
    form->show();
    // no "Ajuda" folder beside the program for this test: point the program folder here
    form->FApplicationPath = scratch.path() + QStringLiteral("/");
    form->click(QStringLiteral("Acudose2"));
    EXPECT_EQ(dlg->messages().value(0), QStringLiteral("Caminho não encontrado."));
    QDir(scratch.path()).mkdir(QStringLiteral("Ajuda"));
    dlg->clear();
    form->click(QStringLiteral("Acudose2"));
    EXPECT_EQ(dlg->messages().value(0), QStringLiteral("Arquivo não encontrado."));
    // Acudose2's manual is never created, which is why it reported a missing file; Tremora2's
    // manual is created empty here so that click succeeds.
    QFile f(scratch.file(QStringLiteral("Ajuda/Manual Tremora.pdf")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    dlg->clear();
    form->click(QStringLiteral("Tremora2"));
    EXPECT_TRUE(dlg->messages().isEmpty());
    ASSERT_EQ(openedFiles.size(), 1);
    EXPECT_TRUE(openedFiles[0].endsWith(QStringLiteral("Ajuda/Manual Tremora.pdf")));
}

// runMaintenance asks a yes/no question captioned with the given name. Answering no returns false
// and leaves the row whose ATIVO is NULL untouched.
TEST_F(MainFormTest, MaintenanceAsksFirstAndRunsOnYes)
{
    form->show();
    QSqlQuery(db).exec(QStringLiteral("INSERT INTO tb_dos_lei (ID_DOS, ATIVO) VALUES (1, NULL)"));
    dlg->yesNoAnswers = {false};
    EXPECT_FALSE(form->runMaintenance(QStringLiteral("Acudose")));
    EXPECT_EQ(dlg->shown.at(0).caption, QStringLiteral("Acudose"));
    EXPECT_EQ(dlg->shown.at(0).text, QStringLiteral("Deseja executar o processo de manutenção?"));
    QSqlQuery q(db);
    q.exec(QStringLiteral("select count(*) from tb_dos_lei where ATIVO is null"));
    q.next();
    EXPECT_EQ(q.value(0).toInt(), 1);

    dlg->clear();
    // Answering yes returns true, emits restartRequired and tells the user to restart; the NULL
    // ATIVO has become 0.
    dlg->yesNoAnswers = {true};
    bool restart = false;
    QObject::connect(form.get(), &Tfrmmenu::restartRequired, [&] { restart = true; });
    EXPECT_TRUE(form->runMaintenance(QStringLiteral("Acudose")));
    EXPECT_TRUE(restart);
    EXPECT_EQ(dlg->messages().value(0), QStringLiteral("Processo executado. Necessário reiniciar o aplicativo"));
    q.exec(QStringLiteral("select count(*) from tb_dos_lei where ATIVO = 0"));
    q.next();
    EXPECT_EQ(q.value(0).toInt(), 1);
}

// The test drives the splash by calling step directly. Alpha rises from 0 and the logo grows from
// 80 % of 250 x 146 to full size. The bar reaches 150 wide, then fade-out brings alpha back to 0.
TEST(Splash, PhasesFollowTheTimeline)
{
    bool shown = false;
    app::TFSplash s([&] { shown = true; });
    s.step(0);
    EXPECT_EQ(s.alpha, 0);
    // 80 %: 200 x 116.8 -> 117, centred on the final rectangle (integer division)
    EXPECT_EQ(s.logoRect, QRect(85 + 25, 40 + 14, 200, 117));
    s.step(300);
    EXPECT_EQ(s.alpha, 128);  // Round(127.5) to even
    s.step(600);
    EXPECT_EQ(s.FFase, app::TFaseSplash::spProgresso);
    EXPECT_EQ(s.logoRect, QRect(85, 40, 250, 146));
    s.step(450);
    EXPECT_EQ(s.barWidth, 150);
    s.step(900);
    EXPECT_EQ(s.FFase, app::TFaseSplash::spFadeOut);
    // The callback has not run during fade-out; it runs only once spConcluido is reached.
    EXPECT_FALSE(shown);
    s.step(500);
    EXPECT_EQ(s.FFase, app::TFaseSplash::spConcluido);
    EXPECT_EQ(s.alpha, 0);
    EXPECT_TRUE(shown);
}

}  // namespace
