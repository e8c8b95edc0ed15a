/*
 * Registers the database commands: building a reference database from an SQL script, creating or
 * upgrading the working database's schema, and running a product's maintenance list. Each handler
 * checks its words first and returns the usage status 2 when they are wrong. It then opens the
 * database and reports failures on standard error with status 1.
 */
#include "app/cli/Command.h"
#include "data/Database.h"
#include "data/Maintenance.h"
#include "data/Schema.h"
#include "data/SqlScript.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <exception>

namespace qhs::cli {

namespace {

// Runs an SQL script (statements separated by ";" at the end of a line) into a
// new database file. Used by the build to make the reference database.
int buildReference(Context& ctx, const Args& a)
{
    const QString sqlPath = a.value(QStringLiteral("sql"));
    const QString outPath = a.value(QStringLiteral("out"));
    // Both files are required and no positional word is accepted. A missing script file is status
    // 1, not a usage error.
    if (sqlPath.isEmpty() || outPath.isEmpty() || !a.positional().isEmpty())
        return usage(ctx, a);
    if (!QFile::exists(sqlPath)) {
        *ctx.err << "Arquivo não encontrado: " << sqlPath << Qt::endl;
        return 1;
    }
    // Any earlier output is deleted first, so the script always runs into a new, empty file.
    QFile::remove(outPath);
    int rc = 0;
    {
        Result<QSqlDatabase> opened = data::openDatabase(outPath, QStringLiteral("reference-build"));
        if (!opened) {
            *ctx.err << opened.message() << Qt::endl;
            return 1;
        }
        QSqlDatabase db = *opened;
        if (const Status st = data::runSqlFile(db, sqlPath); !st) {
            *ctx.err << "Erro no script: " << st.message() << Qt::endl;
            rc = 1;
        } else {
            // A single self-contained file, without WAL companions.
            QSqlQuery q(db);
            q.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("reference-build"));
    if (rc != 0)
        QFile::remove(outPath);
    return rc;
}

// db init: creates the working database or brings it to the current layout.
int init(Context& ctx, const Args& a)
{
    if (!a.positional().isEmpty())
        return usage(ctx, a);
    Result<QSqlDatabase> db = data::openDatabase(ctx.dbPath);
    if (!db) {
        *ctx.err << db.message() << Qt::endl;
        return 1;
    }
    const Result<data::SchemaReport> report = data::ensureSchema(*db);
    if (!report) {
        *ctx.err << report.message() << Qt::endl;
        return 1;
    }
    const QStringList lines = report->lines();
    for (const QString& l : lines)
        *ctx.out << l << Qt::endl;
    // An empty report means nothing had to be created or changed.
    if (lines.isEmpty())
        *ctx.out << "Banco de dados já está atualizado: " << ctx.dbPath << Qt::endl;
    return 0;
}

// db maintain calorva|acudose|tremora [--ref PATH]: runs a maintenance list.
int maintain(Context& ctx, const Args& a)
{
    // Takes exactly one positional word, matched without regard to case, so "Acudose" selects the
    // same list as "acudose". No word, two words or an unknown word give the usage status.
    const QString which = a.positional().size() == 1 ? a.positional().first().toLower() : QString();
    // Empty when --ref is not given; it is passed on to the list unchanged.
    const QString refPath = a.value(QStringLiteral("ref"));
    using Fn = Result<data::MaintenanceReport> (*)(QSqlDatabase&, const QString&, const data::ProgressFn&);
    Fn fn = nullptr;
    if (which == u"calorva")
        fn = data::EstruturaCalorva;
    else if (which == u"acudose")
        fn = data::EstruturaAcudose;
    else if (which == u"tremora")
        fn = data::EstruturaTremora;
    if (!fn)
        return usage(ctx, a);
    Result<QSqlDatabase> db = data::openDatabase(ctx.dbPath);
    if (!db) {
        *ctx.err << db.message() << Qt::endl;
        return 1;
    }
    // Progress lines go to standard output as they come; the closing line
    // and the error are written below.
    const Result<data::MaintenanceReport> result = fn(*db, refPath, [&ctx](const QString& line) {
        if (!line.startsWith(QStringLiteral("Erro: ")) && line != QString::fromUtf8(data::kMaintenanceDone))
            *ctx.out << line << Qt::endl;
    });
    // On failure only the result's message is shown, and the closing line is never printed.
    if (!result) {
        *ctx.err << result.message() << Qt::endl;
        return 1;
    }
    *ctx.out << data::kMaintenanceDone << Qt::endl;
    return 0;
}

}  // namespace

void registerDbCommands(Registry& r)
{
    // Each entry gives name, argument text, description, options and handler, in Command's field
    // order. The options listed here are all that Args parses for the command, so "--sql" and
    // "--out" each take one value.
    r.add({QStringLiteral("db build-reference"), QStringLiteral("--sql FILE --out FILE"),
           QStringLiteral("Cria o banco de referência (Up1.db) a partir de um script SQL."),
           {option(QStringLiteral("sql"), QStringLiteral("FILE")), option(QStringLiteral("out"), QStringLiteral("FILE"))},
           buildReference});
    r.add({QStringLiteral("db init"), QString(),
           QStringLiteral("Cria o banco de dados de trabalho ou atualiza a sua estrutura."), {}, init});
    r.add({QStringLiteral("db maintain"), QStringLiteral("calorva|acudose|tremora [--ref Up1.db]"),
           QStringLiteral("Executa a manutenção da estrutura do Calorva, do Acudose ou do Tremora."),
           {option(QStringLiteral("ref"), QStringLiteral("Up1.db"))}, maintain});
}

}  // namespace qhs::cli
