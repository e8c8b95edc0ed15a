// The desktop program's wiring: each menu item and tile opens its screen,
// single-instance screens open once, and closing gives the tiles back.
#include "TestSupport.h"
#include "app/MainForm.h"
#include "app/wiring/Application.h"
#include "data/DM.h"
#include "data/Database.h"
#include "platform/Dialogs.h"
#include "TestEngine.h"

#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace qhs;
using qhs::app::Tfrmmenu;

namespace {

// The fixture builds the form with the real screen registrations from registerScreens and shows
// it, so each test starts with the tiles visible.
class WiringTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        installScriptedDialogs();
        db = data::openDatabase(qhs::test::localDoBanco(scratch.file(QStringLiteral("Database/ibugttalvern.db"))), QStringLiteral("wiring")).value();
        dm = std::make_unique<data::DM>(db);
        form = std::make_unique<Tfrmmenu>(dm.get());
        app::registerScreens(*form);
        form->show();
    }
    // Teardown reverses setup, and the handle is dropped before removeDatabase so the wiring
    // connection is no longer in use when removed.
    void TearDown() override
    {
        form.reset();
        dm.reset();
        db.close();
        db = {};
        QSqlDatabase::removeDatabase(QStringLiteral("wiring"));
    }
    // Finds the screen opened as a modal window by scanning top-level widgets for a visible,
    // application-modal one other than the form. It returns null when none is open and the first
    // match when several are.
    QWidget* openModal() const
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != form.get() && w->isVisible() && w->windowModality() == Qt::ApplicationModal)
                return w;
        return nullptr;
    }

    test::ScratchDir scratch;
    QSqlDatabase db;
    std::unique_ptr<data::DM> dm;
    std::unique_ptr<Tfrmmenu> form;
};

// Each register tile must open a modal whose class name matches the expected one and set Tag to 0
// while it is open. Closing it, after deferred deletes are flushed, must restore Tag 1 and make
// the tile visible again.
TEST_F(WiringTest, RegisterTilesOpenTheirScreensAndGiveTheTilesBack)
{
    struct Case { const char* tile; const char* screenClass; };
    const Case cases[] = {
        {"AdvMetroEmpresas", "qhs::registers::TFEmpresa"},
        {"AdvMetroAvaliador", "qhs::registers::TFAvaliado"},
        {"AdvMetroProtetor", "qhs::registers::TFEpi"},
        {"AdvMetroCalibradores", "qhs::registers::TFCadCalibradores"},
    };
    for (const Case& c : cases) {
        form->tile(QString::fromLatin1(c.tile))->click();
        QWidget* w = openModal();
        ASSERT_NE(w, nullptr) << c.tile;
        EXPECT_STREQ(w->metaObject()->className(), c.screenClass);
        EXPECT_EQ(form->Tag, 0) << c.tile;
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(form->Tag, 1) << c.tile;
        EXPECT_TRUE(form->tile(QString::fromLatin1(c.tile))->isVisibleTo(form.get())) << c.tile;
    }
}

// The dosimetry tile opens TFRelDosimetria as a child of the form's MDI area rather than as a
// modal, and still sets Tag to 0.
TEST_F(WiringTest, DosimetryScreenIsASingleMdiChild)
{
    form->tile(QStringLiteral("AdvMetroAcudose"))->click();
    ASSERT_EQ(form->mdiArea()->subWindowList().size(), 1);
    EXPECT_STREQ(form->mdiArea()->subWindowList().first()->widget()->metaObject()->className(),
                 "qhs::noise::TFRelDosimetria");
    EXPECT_EQ(form->Tag, 0);
    // The menu is disabled while it is open; a second request would not open another.
    form->BTNMetro();
    form->click(QStringLiteral("Acudose1"));
    form->BTNMetro();
    EXPECT_EQ(form->mdiArea()->subWindowList().size(), 1);
    // Closing the subwindow and flushing deferred deletes empties the MDI area and puts Tag back
    // to 1.
    form->mdiArea()->subWindowList().first()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form->mdiArea()->subWindowList().isEmpty());
    EXPECT_EQ(form->Tag, 1);
}

}  // namespace
