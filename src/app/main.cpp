// The desktop program. Entry order: application, database, data module, main
// form, splash; the splash shows the main form when it ends.

#include "app/wiring/Application.h"
#include "app/MainForm.h"
#include "app/Splash.h"
#include "data/DM.h"
#include "data/Database.h"
#include "platform/Dialogs.h"
#include "platform/Formats.h"
#include "platform/ui/DesktopOpener.h"
#include "platform/ui/WidgetDialogs.h"

#include <QApplication>
#include <QMessageBox>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vemora"));
    QApplication::setApplicationDisplayName(QStringLiteral("Vemora"));
    qhs::setDialogs(std::make_unique<qhs::WidgetDialogs>());
    qhs::shell::setOpener(qhs::shell::desktopOpener());

    const qhs::Result<QSqlDatabase> opened = qhs::data::openDatabase(qhs::data::defaultDatabasePath());
    if (!opened) {
        QMessageBox::critical(nullptr, QStringLiteral("Erro"), opened.message());
        return 1;
    }
    QSqlDatabase db = *opened;

    qhs::data::DM dm(db);
    qhs::app::Tfrmmenu frmmenu(&dm);
    qhs::app::registerScreens(frmmenu);
    QObject::connect(&frmmenu, &qhs::app::Tfrmmenu::restartRequired, &app, &QApplication::quit,
                     Qt::QueuedConnection);

    qhs::app::TFSplash splash([&frmmenu] { frmmenu.showMaximized(); });
    if (qEnvironmentVariableIsSet("QHS_NO_SPLASH"))
        frmmenu.showMaximized();
    else
        splash.Iniciar();
    return app.exec();
}
