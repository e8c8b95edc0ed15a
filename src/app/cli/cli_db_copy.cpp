/*
 * Registers "db copy", which copies the whole database between the locations given by --from and
 * --to and prints each copied table with its row count. Both locations are opened by the same
 * routine under their own named connections, which are released once the handles close.
 */
#include "app/cli/Command.h"
#include "data/CopiaBanco.h"
#include "data/Database.h"

#include <QSqlDatabase>

namespace qhs::cli {

namespace {

// db copy --from A --to B: the whole working database from a SQLite file into
// a PostgreSQL server, or back; one line per table copied.
int copiar(Context& ctx, const Args& a)
{
    const QString de = a.value(QStringLiteral("from"));
    const QString para = a.value(QStringLiteral("to"));
    if (de.isEmpty() || para.isEmpty() || !a.positional().isEmpty())
        return usage(ctx, a);
    const QString conOrigem = QStringLiteral("db-copy-from");
    const QString conDestino = QStringLiteral("db-copy-to");
    // The status stays 1 unless the copy succeeds.
    int rc = 1;
    {
        Result<QSqlDatabase> origem = data::openDatabase(de, conOrigem);
        // The destination is opened only if the source opened; otherwise it carries the source's
        // failure, so the message below names whichever open failed.
        Result<QSqlDatabase> destino = origem ? data::openDatabase(para, conDestino) : Result<QSqlDatabase>(origem.status());
        if (!origem || !destino) {
            *ctx.err << "Falha ao abrir o banco de dados: " << (origem ? destino.message() : origem.message())
                     << Qt::endl;
        } else {
            Result<QList<data::TabelaCopiada>> r = data::copiarBanco(*origem, *destino);
            if (r) {
                for (const data::TabelaCopiada& t : *r)
                    *ctx.out << t.tabela << ": " << t.linhas << " linhas" << Qt::endl;
                rc = 0;
            } else {
                *ctx.err << r.message() << Qt::endl;
            }
        }
        // Each handle is closed only if it opened. The block then ends before removeDatabase, so
        // no handle of either connection remains.
        if (origem)
            origem->close();
        if (destino)
            destino->close();
    }
    QSqlDatabase::removeDatabase(conOrigem);
    QSqlDatabase::removeDatabase(conDestino);
    return rc;
}

}  // namespace

void registerDbCopyCommands(Registry& r)
{
    r.add({QStringLiteral("db copy"), QStringLiteral("--from ARQUIVO|URL --to URL|ARQUIVO"),
           QStringLiteral("Copia todo o banco de dados (chaves mantidas) entre um arquivo SQLite e um servidor "
                          "PostgreSQL; o destino não pode ter avaliações nem cadastros."),
           {option(QStringLiteral("from"), QStringLiteral("ORIGEM")), option(QStringLiteral("to"), QStringLiteral("DESTINO"))},
           copiar});
}

}  // namespace qhs::cli
