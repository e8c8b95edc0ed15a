// The desktop program. Entry order: application, database, data module, main
// form, splash; the splash shows the main form when it ends.

#include "app/wiring/Application.h"
#include "app/ConexaoBanco.h"
#include "app/MainForm.h"
#include "app/Splash.h"
#include "data/DM.h"
#include "data/Database.h"
#include "platform/Dialogs.h"
#include "platform/Formats.h"
#include "platform/ui/DesktopOpener.h"
#include "platform/ui/WidgetDialogs.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vemora"));
    QApplication::setApplicationDisplayName(QStringLiteral("Vemora"));
    qhs::setDialogs(std::make_unique<qhs::WidgetDialogs>());
    qhs::shell::setOpener(qhs::shell::desktopOpener());

    // The embedded file, or the server chosen in "Banco de dados" (asks for its
    // password when needed); a failure was shown already, or the user chose to quit.
    const qhs::Result<QSqlDatabase> opened = qhs::app::abrirBancoNaPartida();
    if (!opened)
        return 1;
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
