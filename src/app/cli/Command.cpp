/*
 * Builds the command registry from every area's register function. It parses the global options,
 * finds the command named by the first one or two words and runs it with its own parsed options.
 * Shared helpers give commands one way to report usage errors (status 2) and statuses (0 or 1),
 * parse IDs and open the working database with its schema brought up to date.
 */
#include "app/cli/Command.h"

#include "data/Database.h"
#include "data/Schema.h"
#include "platform/Version.h"

#include <exception>

namespace qhs::cli {

// Every area's commands, one line each. A new area (heat, vibration,
// exchange ...) writes cli_<area>.cpp defining
// `void register<Area>Commands(Registry&)` in qhs::cli and adds its line here.
#define QHS_CLI_AREAS(AREA)                                                 \
    AREA(registerDbCommands)          /* db build-reference, init, maintain */ \
    AREA(registerDbCopyCommands)      /* db copy */ \
    AREA(registerDosLinkCommands)     /* dos list, download, delete */          \
    AREA(registerDosRecordCommands)   /* dos import-txt */                      \
    AREA(registerDosCalcCommands)     /* dos recalc, cut, restore, stats, show */ \
    AREA(registerDosReportCommands)   /* dos report */                          \
    AREA(registerSimCommands)         /* sim ... */                            \
    AREA(registerHeatCommands)        /* heat search, download, sensor-list, sensor-download, import-txt */ \
    AREA(registerHeatEvalCommands)    /* heat new, event add|worst-hour, calc, show */ \
    AREA(registerHeatReportCommands)  /* heat report */                        \
    AREA(registerVibCommands)         /* vib list, download, delete, import-txt, calc, show */ \
    AREA(registerVibReportCommands)   /* vib report */                          \
    AREA(registerVibComponentCommands) /* vib periods, component add|delete, cut, restore */ \
    AREA(registerXchgCommands)        /* xchg export, import, readings, gps */ \
    AREA(registerMonitorCommands)     /* monitor discover, watch, play, pause, stop; heat clock, format */ \
    AREA(registerEsocialCommands)     /* esocial s2240 */

// The same area list expands once into a declaration of each register function and once into the
// entries of kAreas, so an area needs only its one line in the list.
#define QHS_CLI_DECLARE(fn) void fn(Registry& r);
#define QHS_CLI_ENTRY(fn) fn,
QHS_CLI_AREAS(QHS_CLI_DECLARE)

namespace {
using RegisterFn = void (*)(Registry&);
const RegisterFn kAreas[] = {QHS_CLI_AREAS(QHS_CLI_ENTRY)};
}  // namespace

void registerAllCommands(Registry& r)
{
    // Areas run in list order. Since Registry::add replaces an existing name, a later area that
    // reuses a name wins.
    for (RegisterFn fn : kAreas)
        fn(r);
}

// --- Arguments ------------------------------------------------------------------------

Args::Args(const QList<QCommandLineOption>& options, const QStringList& words) : m_words(words)
{
    QCommandLineParser parser;
    // A single-dash word such as "-pdf" is read as "--pdf". Options after positional words are
    // still options, so "5 --pdf out" and "--pdf out 5" parse alike.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    parser.addOptions(options);
    // The parser takes the first word as the program's name.
    m_ok = parser.parse(QStringList{QStringLiteral("qhs-cli")} + words);
    if (!m_ok)
        return;
    m_positional = parser.positionalArguments();
    for (const QCommandLineOption& o : options) {
        // Values are stored under the option's first name, which is the key isSet and value look
        // up.
        const QString name = o.names().first();
        if (!parser.isSet(name))
            continue;
        // A flag has no value; it is there all the same.
        m_values.insert(name, o.valueName().isEmpty() ? QStringList() : parser.values(name));
    }
}

QCommandLineOption option(const QString& name, const QString& valueName)
{
    return QCommandLineOption(name, QString(), valueName);
}

QCommandLineOption flag(const QString& name)
{
    return QCommandLineOption(name);
}

int usage(Context& ctx, const Args& args)
{
    *ctx.err << "Uso: " << args.usage() << Qt::endl;
    // Status 2 marks a usage error, apart from 1 for a run that failed.
    return 2;
}

int report(Context& ctx, const Status& status)
{
    if (!status.message().isEmpty())
        *ctx.err << status.message() << Qt::endl;
    // An ok status that carries a message still prints it on standard error and returns 0.
    return status.isOk() ? 0 : 1;
}

std::optional<qint64> parseId(const QString& text)
{
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    // Text that is not a number or overflows qint64 gives nullopt, and so do zero and negatives:
    // "0" and "-3" give nullopt, "42" gives 42.
    if (!ok || v <= 0)
        return std::nullopt;
    return v;
}

// --- Database -------------------------------------------------------------------------

std::optional<QSqlDatabase> openWorkingDatabase(Context& ctx)
{
    Result<QSqlDatabase> db = data::openDatabase(ctx.dbPath);
    Status st = db.status();
    // The schema step runs only after a successful open, so st holds whichever of the two steps
    // failed.
    if (db)
        st = data::ensureSchema(*db).status();
    if (!st) {
        *ctx.err << "Falha ao abrir o banco de dados: " << st.message() << Qt::endl;
        return std::nullopt;
    }
    return *db;
}

int withDatabase(Context& ctx, const std::function<int(QSqlDatabase&)>& fn)
{
    auto db = openWorkingDatabase(ctx);
    if (!db)
        return 1;
    // Only std::exception is caught. Its text goes to standard error and the status is 1.
    try {
        return fn(*db);
    } catch (const std::exception& e) {
        *ctx.err << QString::fromUtf8(e.what()) << Qt::endl;
        return 1;
    }
}

// --- Registry -------------------------------------------------------------------------

void Registry::add(Command cmd)
{
    // The key is copied before cmd is moved into the map. Registering a name twice keeps the last
    // command.
    const QString name = cmd.name;
    m_commands[name] = std::move(cmd);
}

const Command* Registry::find(QStringList& args) const
{
    // Two-word names are tried before one-word names. So "dos report 5" resolves to "dos report"
    // with args left as ["5"], even if a one-word "dos" command existed.
    for (int words = 2; words >= 1; --words) {
        if (args.size() < words)
            continue;
        const QString name = args.mid(0, words).join(u' ');
        auto it = m_commands.find(name);
        if (it != m_commands.end()) {
            args = args.mid(words);
            return &it->second;
        }
    }
    return nullptr;
}

int Registry::run(const Command& cmd, Context& ctx, const QStringList& args) const
{
    Args a(cmd.options, args);
    // Registry is a friend of Args, so it can set the private usage line that usage() prints when
    // the words fail to parse.
    a.m_usage = cmd.usage();
    if (!a.ok())
        return usage(ctx, a);
    return cmd.run(ctx, a);
}

QStringList Registry::help() const
{
    QStringList lines;
    lines << QStringLiteral("Uso: qhs-cli [--db PATH] COMANDO [ARGUMENTOS]") << QString()
          << QStringLiteral("  --db PATH   banco de dados de trabalho (padrão: a variável QHS_DB; senão")
          << QStringLiteral("              Database/ibugttalvern.db na pasta atual, ou, no programa instalado,")
          << QStringLiteral("              ~/.local/share/qhs/Database/ibugttalvern.db)")
          << QStringLiteral("  --version   mostra a versão do programa")
          << QString() << QStringLiteral("Comandos:");
    // std::map keeps names sorted, so help lists commands alphabetically, not in registration
    // order.
    for (const auto& [name, cmd] : m_commands) {
        lines << QStringLiteral("  ") + cmd.usage();
        if (!cmd.description.isEmpty())
            lines << QStringLiteral("      ") + cmd.description;
    }
    return lines;
}

// --- The program ----------------------------------------------------------------------

int runCommandLine(const QStringList& arguments, Context& ctx)
{
    Registry registry;
    registerAllCommands(registry);

    // Global options come before the command; everything after the command's
    // first word belongs to it.
    QCommandLineParser global;
    global.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // After the first positional word, everything stays positional, so the command's options reach
    // Registry::run unparsed. For example, "--db x.db dos report 5 --pdf out" leaves ["dos",
    // "report", "5", "--pdf", "out"].
    global.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const QCommandLineOption db(QStringLiteral("db"), QString(), QStringLiteral("PATH"));
    const QCommandLineOption ajuda(QStringLiteral("help"));
    const QCommandLineOption versao(QStringLiteral("version"));
    global.addOption(db);
    global.addOption(ajuda);
    global.addOption(versao);
    if (!global.parse(QStringList{QStringLiteral("qhs-cli")} + arguments)) {
        // Parsing fails on an unknown option or on a missing value such as a bare --db. Only the
        // first unknown name is reported; otherwise the help's first line is printed.
        const QStringList desconhecidas = global.unknownOptionNames();
        if (!desconhecidas.isEmpty())
            *ctx.err << "Opção desconhecida: --" << desconhecidas.first() << Qt::endl;
        else
            *ctx.err << registry.help().first() << Qt::endl;
        return 2;
    }
    // --version is handled before --db and any command, so it wins over the rest of the line.
    if (global.isSet(versao)) {
        *ctx.out << "qhs-cli " << versionText() << Qt::endl;
        return 0;
    }
    if (global.isSet(db))
        ctx.dbPath = global.value(db);
    QStringList args = global.positionalArguments();
    // Help asked for with "--help" or a first word "help" exits 0. A bare call prints the same
    // help but exits 2.
    const bool pediuAjuda = global.isSet(ajuda) || (!args.isEmpty() && args.first() == u"help");
    if (args.isEmpty() || pediuAjuda) {
        for (const QString& line : registry.help())
            *ctx.out << line << Qt::endl;
        return pediuAjuda ? 0 : 2;
    }
    const Command* cmd = registry.find(args);
    // Every word is still in args here, since find shortens it only on a match.
    if (!cmd) {
        *ctx.err << "Comando desconhecido: " << args.join(u' ') << Qt::endl;
        return 2;
    }
    const int rc = registry.run(*cmd, ctx, args);
    ctx.out->flush();
    ctx.err->flush();
    return rc;
}

}  // namespace qhs::cli
