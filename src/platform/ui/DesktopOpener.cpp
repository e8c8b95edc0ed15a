#include "platform/ui/DesktopOpener.h"

#include <QDesktopServices>
#include <QUrl>

namespace qhs::shell {

Opener desktopOpener()
{
    return [](const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
}

}  // namespace qhs::shell
