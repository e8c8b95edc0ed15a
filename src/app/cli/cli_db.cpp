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
int buildReference(Context& ctx, const QStringList& args)
{
    QString sqlPath, outPath;
    for (int i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == u"--sql")
            sqlPath = args[i + 1];
        else if (args[i] == u"--out")
            outPath = args[i + 1];
    }
    if (sqlPath.isEmpty() || outPath.isEmpty()) {
        *ctx.err << "Uso: db build-reference --sql FILE --out FILE" << Qt::endl;
        return 2;
    }
    if (!QFile::exists(sqlPath)) {
        *ctx.err << "Arquivo não encontrado: " << sqlPath << Qt::endl;
        return 1;
    }
    QFile::remove(outPath);
    int rc = 0;
    {
        QSqlDatabase db = data::openDatabase(outPath, QStringLiteral("reference-build"));
        QString error;
        if (!data::runSqlFile(db, sqlPath, &error)) {
            *ctx.err << "Erro no script: " << error << Qt::endl;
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
int init(Context& ctx, const QStringList& args)
{
    if (!args.isEmpty()) {
        *ctx.err << "Uso: db init" << Qt::endl;
        return 2;
    }
    try {
        QSqlDatabase db = data::openDatabase(ctx.dbPath);
        const data::SchemaReport report = data::ensureSchema(db);
        const QStringList lines = report.lines();
        for (const QString& l : lines)
            *ctx.out << l << Qt::endl;
        if (lines.isEmpty())
            *ctx.out << "Banco de dados já está atualizado: " << ctx.dbPath << Qt::endl;
    } catch (const std::exception& e) {
        *ctx.err << QString::fromUtf8(e.what()) << Qt::endl;
        return 1;
    }
    return 0;
}

// db maintain calorva|acudose|tremora [--ref PATH]: runs a maintenance list.
int maintain(Context& ctx, const QStringList& args)
{
    QString which, refPath;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == u"--ref" && i + 1 < args.size())
            refPath = args[++i];
        else if (which.isEmpty())
            which = args[i].toLower();
        else
            which = QStringLiteral("?");
    }
    using Fn = data::MaintenanceResult (*)(QSqlDatabase&, const QString&, const data::ProgressFn&);
    Fn fn = nullptr;
    if (which == u"calorva")
        fn = data::EstruturaCalorva;
    else if (which == u"acudose")
        fn = data::EstruturaAcudose;
    else if (which == u"tremora")
        fn = data::EstruturaTremora;
    if (!fn) {
        *ctx.err << "Uso: db maintain calorva|acudose|tremora [--ref Up1.db]" << Qt::endl;
        return 2;
    }
    data::MaintenanceResult result;
    try {
        QSqlDatabase db = data::openDatabase(ctx.dbPath);
        // Progress lines go to standard output as they come; the closing line
        // and the error are written below.
        result = fn(db, refPath, [&ctx](const QString& line) {
            if (!line.startsWith(QStringLiteral("Erro: ")) && line != QString::fromUtf8(data::kMaintenanceDone))
                *ctx.out << line << Qt::endl;
        });
    } catch (const std::exception& e) {
        *ctx.err << QString::fromUtf8(e.what()) << Qt::endl;
        return 1;
    }
    if (!result.ok) {
        *ctx.err << result.error << Qt::endl;
        return 1;
    }
    *ctx.out << data::kMaintenanceDone << Qt::endl;
    return 0;
}

}  // namespace

void registerDbCommands(Registry& r)
{
    r.add(QStringLiteral("db build-reference"), QStringLiteral("db build-reference --sql FILE --out FILE"),
          buildReference);
    r.add(QStringLiteral("db init"), QStringLiteral("db init"), init);
    r.add(QStringLiteral("db maintain"), QStringLiteral("db maintain calorva|acudose|tremora [--ref Up1.db]"),
          maintain);
}

}  // namespace qhs::cli
