#pragma once
// The command line's dispatch table. Each subsystem adds its commands in its
// own register function (called from main.cpp); a command gets the words after
// its name and the global options, and returns the process exit status.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <functional>
#include <map>
#include <optional>

namespace qhs::cli {

struct Context {
    QString dbPath;           // --db PATH, or the default working database
    QTextStream* out = nullptr;  // standard output
    QTextStream* err = nullptr;  // standard error
};

using CommandFn = std::function<int(Context&, const QStringList& args)>;

// Opens the working database (ctx.dbPath) and brings its layout up to date;
// on failure says why on standard error and returns nullopt.
std::optional<QSqlDatabase> openWorkingDatabase(Context& ctx);
// The same, then runs fn on it; exit status 1 when the database cannot be
// opened or fn throws.
int withDatabase(Context& ctx, const std::function<int(QSqlDatabase&)>& fn);

struct Command {
    QString usage;  // one line shown by "qhs-cli help"
    CommandFn run;
};

class Registry {
public:
    // name is one or two words, e.g. "db init" or "sim".
    void add(const QString& name, const QString& usage, CommandFn fn);
    // Finds the longest registered name that prefixes args; removes it from args.
    const Command* find(QStringList& args) const;
    QStringList usages() const;

private:
    std::map<QString, Command> m_commands;
};

// One function per command file; each is defined in the file named beside it.
void registerDbCommands(Registry& r);        // cli_db.cpp
void registerDosLinkCommands(Registry& r);   // cli_dos_link.cpp
void registerDosRecordCommands(Registry& r); // cli_dos_records.cpp
void registerSimCommands(Registry& r);       // cli_sim.cpp
void registerDosCalcCommands(Registry& r);   // cli_dos_calc.cpp
void registerDosReportCommands(Registry& r); // cli_dos_report.cpp

}  // namespace qhs::cli
