#include "app/cli/Command.h"
#include "data/Database.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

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
    QFile f(sqlPath);
    if (!f.open(QIODevice::ReadOnly)) {
        *ctx.err << "Arquivo não encontrado: " << sqlPath << Qt::endl;
        return 1;
    }
    const QString script = QString::fromUtf8(f.readAll());
    QFile::remove(outPath);
    QSqlDatabase db = data::openDatabase(outPath, QStringLiteral("reference-build"));
    QSqlQuery q(db);
    db.transaction();
    QString stmt;
    for (const QString& line : script.split(u'\n')) {
        if (line.trimmed().startsWith(u"--"))
            continue;
        stmt += line + u'\n';
        if (line.trimmed().endsWith(u';')) {
            if (!q.exec(stmt)) {
                *ctx.err << "Erro no script: " << q.lastError().text() << "\n" << stmt << Qt::endl;
                db.rollback();
                return 1;
            }
            stmt.clear();
        }
    }
    db.commit();
    q.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
    return 0;
}

}  // namespace

void registerDbCommands(Registry& r)
{
    r.add(QStringLiteral("db build-reference"), QStringLiteral("db build-reference --sql FILE --out FILE"),
          buildReference);
}

}  // namespace qhs::cli
