// qhs-cli: the headless jobs of the program, over the same libraries as the
// screens. Usage: qhs-cli [--db PATH] COMMAND [ARGS...]; "qhs-cli help" lists
// the commands (app/cli/Command.cpp).

#include "app/cli/Command.h"
#include "data/Database.h"
#include "platform/Formats.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

using namespace qhs::cli;

namespace {

// The GUI application wants a runtime folder (XDG_RUNTIME_DIR), which a
// machine without a desktop session (a server, a build, a cron job) does not
// give; Qt would then warn on every run. Without one, the command line uses
// its own folder "qhs-cli-runtime-<uid>" under the temporary folder, private
// to the user (0700) as the convention asks. When that folder cannot be made
// private, nothing is set and Qt says why.
void ensureRuntimeDir()
{
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    const QByteArray dir =
        QFile::encodeName(QDir::tempPath() + QStringLiteral("/qhs-cli-runtime-") + QString::number(::getuid()));
    ::mkdir(dir.constData(), 0700);  // an existing folder is checked below
    struct stat st {};
    if (::lstat(dir.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return;
    if ((st.st_mode & 0777) != 0700 && ::chmod(dir.constData(), 0700) != 0)
        return;
    qputenv("XDG_RUNTIME_DIR", dir);
}

}  // namespace

int main(int argc, char** argv)
{
    // Reports lay text out, which needs fonts and so a GUI application; the
    // command line never shows a window.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ensureRuntimeDir();
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qhs-cli"));
    qhs::fmt::applyProcessFormats();

    QTextStream out(stdout);
    QTextStream err(stderr);
    Context ctx;
    ctx.out = &out;
    ctx.err = &err;
    ctx.dbPath = qhs::data::defaultDatabasePath();
    const int rc = runCommandLine(app.arguments().mid(1), ctx);
    out.flush();
    err.flush();
    return rc;
}
