#include "data/SqlScript.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

namespace qhs::data {

QStringList splitSqlScript(const QString& script)
{
    QStringList statements;
    QString stmt;
    for (const QString& line : script.split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(u"--"))
            continue;
        if (stmt.isEmpty() && trimmed.isEmpty())
            continue;
        stmt += line + u'\n';
        if (trimmed.endsWith(u';')) {
            statements << stmt.trimmed();
            stmt.clear();
        }
    }
    if (!stmt.trimmed().isEmpty())
        statements << stmt.trimmed();
    return statements;
}

Status runSqlScript(QSqlDatabase& db, const QString& script)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SAVEPOINT sql_script")))
        return Status::error(q.lastError().text());
    for (const QString& stmt : splitSqlScript(script)) {
        if (!q.exec(stmt)) {
            const Status failed = Status::error(q.lastError().text() + u'\n' + stmt);
            q.finish();
            q.exec(QStringLiteral("ROLLBACK TO sql_script"));
            q.exec(QStringLiteral("RELEASE sql_script"));
            return failed;
        }
    }
    q.finish();
    if (!q.exec(QStringLiteral("RELEASE sql_script")))
        return Status::error(q.lastError().text());
    return Status::ok();
}

Status runSqlFile(QSqlDatabase& db, const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return Status::error(QStringLiteral("Arquivo não encontrado: %1").arg(path));
    return runSqlScript(db, QString::fromUtf8(f.readAll()));
}

}  // namespace qhs::data
