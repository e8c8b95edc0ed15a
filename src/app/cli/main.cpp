// qhs-cli: the headless jobs of the program, over the same libraries as the
// screens. Usage: qhs-cli [--db PATH] COMMAND [ARGS...]

#include "app/cli/Command.h"
#include "data/Database.h"
#include "platform/Formats.h"

#include <QGuiApplication>
#include <QDir>
#include <cstdio>

using namespace qhs::cli;

int main(int argc, char** argv)
{
    // Reports lay text out, which needs fonts and so a GUI application; the
    // command line never shows a window.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qhs-cli"));
    qhs::fmt::applyProcessFormats();

    QTextStream out(stdout);
    QTextStream err(stderr);
    Context ctx;
    ctx.out = &out;
    ctx.err = &err;
    ctx.dbPath = qhs::data::defaultDatabasePath();

    Registry registry;
    registerDbCommands(registry);
    registerDosLinkCommands(registry);
    registerDosRecordCommands(registry);
    registerSimCommands(registry);
    registerDosCalcCommands(registry);
    registerDosReportCommands(registry);

    QStringList args = app.arguments().mid(1);
    while (!args.isEmpty() && args.first().startsWith(u"--")) {
        const QString opt = args.takeFirst();
        if (opt == u"--db" && !args.isEmpty()) {
            ctx.dbPath = args.takeFirst();
        } else if (opt == u"--help") {
            args.prepend(QStringLiteral("help"));
            break;
        } else {
            err << "Opção desconhecida: " << opt << Qt::endl;
            return 2;
        }
    }
    if (args.isEmpty() || args.first() == u"help") {
        out << "Uso:" << Qt::endl;
        for (const QString& line : registry.usages())
            out << line << Qt::endl;
        return args.isEmpty() ? 2 : 0;
    }
    const Command* cmd = registry.find(args);
    if (!cmd) {
        err << "Comando desconhecido: " << args.join(u' ') << Qt::endl;
        return 2;
    }
    const int rc = cmd->run(ctx, args);
    out.flush();
    err.flush();
    return rc;
}
