#pragma once
// The working database: by default one SQLite file, "Database/ibugttalvern.db"
// under the current folder, created with its folder when missing; or a
// PostgreSQL server that several desktops share.

#include "platform/Result.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

namespace qhs::data {

// "Database/ibugttalvern.db" under the current folder (absolute path).
QString defaultDatabasePath();

// Name of the process's main connection (the data module's Conexao).
inline constexpr const char* kMainConnection = "Conexao";

// Where the working database lives.
struct DatabaseLocation {
    enum class Engine { Sqlite, Postgres };
    Engine engine = Engine::Sqlite;
    QString path;       // SQLite file
    QString host;       // PostgreSQL: host name, or a socket folder (starts with '/'); empty = libpq's default
    int port = 5432;
    QString database;
    QString user;
    QString password;   // never written to a settings file; empty = libpq's PGPASSWORD / ~/.pgpass

    // A file path, or "postgresql://user@host:port/dbname" (also "postgres://", and
    // "?host=/socket/folder" for a local socket). A password in the URL is refused:
    // it would end up in the shell's history and in process lists.
    static Result<DatabaseLocation> parse(const QString& text);
    static DatabaseLocation file(const QString& path);
    // The file path, or the URL without the password.
    QString toUrl() const;
    bool isPostgres() const { return engine == Engine::Postgres; }
};

// Opens the database at `where` under the connection name.
// SQLite: creates the folder and the file, foreign keys off, WAL journal and a
// busy timeout (30 s, as the server's lock wait) so a second process can
// share the file.
// PostgreSQL: connects with Qt's driver (password from `where`, else libpq's
// PGPASSWORD / ~/.pgpass), UTF-8, dates without time zone.
// An error with the driver's message when it cannot be opened.
Result<QSqlDatabase> openDatabase(const DatabaseLocation& where,
                                  const QString& connectionName = QString::fromLatin1(kMainConnection));
// A file path or a "postgresql://" URL (see DatabaseLocation::parse).
Result<QSqlDatabase> openDatabase(const QString& pathOrUrl,
                                  const QString& connectionName = QString::fromLatin1(kMainConnection));

// Opens a separate short-lived connection, runs "select 1" and closes it:
// ok, or the server's message.
Status testConnection(const DatabaseLocation& where);

// Begins a transaction. On a server whose connection was lost (restarted,
// network cut) since the last statement, it connects again first, so the
// user's retry of a failed store works; false when it cannot. On a SQLite
// file it takes the write lock at once (BEGIN IMMEDIATE), waiting up to the
// busy timeout while another desktop writes.
bool beginTransaction(QSqlDatabase& db);
// True when the connection is open; a server connection that the driver
// closed after losing it is opened again first.
bool ensureOpen(QSqlDatabase& db);

// True when the connection's driver is PostgreSQL's.
bool isPostgres(const QSqlDatabase& db);

// The user's words when a store's connection to the server is lost.
inline constexpr const char* kConexaoPerdidaGravacao =
    "A conexão com o banco de dados foi perdida durante a gravação. Nada foi gravado; tente novamente.";
// ... and when it is lost while the server confirms the store: the server may
// have kept it or not, and the program cannot tell which.
inline constexpr const char* kConexaoPerdidaConfirmacao =
    "A conexão com o banco de dados foi perdida ao confirmar a gravação. Confira na lista de avaliações se ela "
    "foi gravada antes de tentar novamente.";

// True when the server connection is gone: the error says so (connection
// error, SQLSTATE class 08, the server shutting the session down), the driver
// closed the connection, or libpq's status is bad. A SQLite file has none.
bool conexaoPerdida(const QSqlDatabase& db, const QSqlError& erro);

// The outcome of a store's failed write or commit, told before the rollback:
// a lost server connection gives kConexaoPerdidaGravacao with `texto` (the
// store's own words and the driver's) on the line below; any other failure
// gives `texto` as it is. Pass the failed statement's error when there is
// one, else a default QSqlError (the connection's state decides).
Status falhaGravacao(const QSqlDatabase& db, const QSqlError& erro, const QString& texto);
// The same for a failed commit (kConexaoPerdidaConfirmacao when the connection is gone).
Status falhaConfirmacao(const QSqlDatabase& db, const QSqlError& erro, const QString& texto);

}  // namespace qhs::data
