#pragma once
// The command line's table of commands. Each area of the program has its own
// file cli_<area>.cpp with one register function that adds its commands
// (name, arguments, one-line description, options, handler); the list of those
// functions is QHS_CLI_AREAS in Command.cpp, so a new area is its file plus
// one line there.
//
// Arguments are read by one parser (QCommandLineParser): before the command,
// the global options (--db PATH, --help); after it, the command's own options
// and its positional words. A command whose words do not parse gets its usage
// line on standard error and exit status 2 without being run.

#include "platform/Result.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace qhs::cli {

struct Context {
    QString dbPath;              // --db PATH, or the default working database
    QTextStream* out = nullptr;  // standard output
    QTextStream* err = nullptr;  // standard error
};

// A command's parsed words.
class Args {
public:
    Args(const QList<QCommandLineOption>& options, const QStringList& words);
    bool ok() const { return m_ok; }
    bool isSet(const QString& option) const { return m_values.contains(option); }
    // The last value given (empty when the option was not given).
    QString value(const QString& option) const
    {
        const QStringList v = m_values.value(option);
        return v.isEmpty() ? QString() : v.last();
    }
    QStringList values(const QString& option) const { return m_values.value(option); }
    const QStringList& positional() const { return m_positional; }
    // The words as the user typed them.
    const QStringList& words() const { return m_words; }
    // The command's usage line ("dos report ID --pdf OUT [--profile NAME]").
    const QString& usage() const { return m_usage; }

private:
    friend class Registry;
    Args() = default;
    QString m_usage;
    QMap<QString, QStringList> m_values;  // options given, by name
    QStringList m_words;
    QStringList m_positional;
    bool m_ok = false;
};

using Handler = std::function<int(Context&, const Args&)>;

struct Command {
    QString name;         // one or two words: "db init", "dos report"
    QString arguments;    // "ID --pdf OUT [--profile NAME]"
    QString description;  // one line in Portuguese, shown by "qhs-cli help"
    QList<QCommandLineOption> options;
    Handler run;

    QString usage() const { return arguments.isEmpty() ? name : name + u' ' + arguments; }
};

// An option that takes a value ("--pdf OUT") and a flag ("--all").
QCommandLineOption option(const QString& name, const QString& valueName);
QCommandLineOption flag(const QString& name);

// Writes "Uso: <the command's usage>" on standard error; returns 2.
int usage(Context& ctx, const Args& args);
// Writes a status's message (when there is one) on standard error; returns 0
// when it is ok, 1 otherwise.
int report(Context& ctx, const Status& status);
// A positive whole number (an ID, a reading's ID), or nullopt.
std::optional<qint64> parseId(const QString& text);

// Opens the working database (ctx.dbPath) and brings its layout up to date;
// on failure says why on standard error and returns nullopt.
std::optional<QSqlDatabase> openWorkingDatabase(Context& ctx);
// The same, then runs fn on it; exit status 1 when the database cannot be
// opened or fn throws.
int withDatabase(Context& ctx, const std::function<int(QSqlDatabase&)>& fn);

class Registry {
public:
    void add(Command cmd);
    // Finds the longest registered name that prefixes args; removes it from args.
    const Command* find(QStringList& args) const;
    // Parses the command's words and runs it (usage and 2 when they do not parse).
    int run(const Command& cmd, Context& ctx, const QStringList& args) const;
    // "qhs-cli help": every command's usage and description.
    QStringList help() const;
    const std::map<QString, Command>& commands() const { return m_commands; }

private:
    std::map<QString, Command> m_commands;
};

// The whole program: global options, the command, its exit status.
int runCommandLine(const QStringList& arguments, Context& ctx);
// Every area's commands (the QHS_CLI_AREAS list in Command.cpp).
void registerAllCommands(Registry& r);

// The areas' register functions that tests call on their own; each is
// defined in the file named beside it.
void registerDbCommands(Registry& r);        // cli_db.cpp
void registerDosLinkCommands(Registry& r);   // cli_dos_link.cpp
void registerDosRecordCommands(Registry& r); // cli_dos_records.cpp
void registerSimCommands(Registry& r);       // cli_sim.cpp
void registerDosCalcCommands(Registry& r);   // cli_dos_calc.cpp
void registerDosReportCommands(Registry& r); // cli_dos_report.cpp
void registerXchgCommands(Registry& r);      // cli_xchg.cpp
void registerHeatCommands(Registry& r);      // cli_heat.cpp
void registerVibCommands(Registry& r);       // cli_vib.cpp

}  // namespace qhs::cli
