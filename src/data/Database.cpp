#include "data/Database.h"

#include "platform/Paths.h"
#include "platform/RowCursor.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimeZone>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>

#include <libpq-fe.h>

namespace qhs::data {

QString defaultDatabasePath()
{
    return paths::databasePath();
}

// ---- DatabaseLocation ---------------------------------------------------------------

DatabaseLocation DatabaseLocation::file(const QString& path)
{
    DatabaseLocation l;
    l.path = path;
    return l;
}

Result<DatabaseLocation> DatabaseLocation::parse(const QString& text)
{
    const QString t = text.trimmed();
    if (!t.startsWith(QStringLiteral("postgresql://"), Qt::CaseInsensitive)
        && !t.startsWith(QStringLiteral("postgres://"), Qt::CaseInsensitive)) {
        if (t.isEmpty())
            return Status::error(QStringLiteral("Informe o arquivo do banco de dados."));
        return file(t);
    }
    const QUrl url(t, QUrl::StrictMode);
    const QString invalid = QStringLiteral("Endereço de banco de dados inválido: %1 (use postgresql://usuario@servidor:porta/banco)");
    if (!url.isValid())
        return Status::error(invalid.arg(t));
    if (!url.password().isEmpty())
        return Status::error(QStringLiteral(
            "Não escreva a senha no endereço do banco de dados: use a variável PGPASSWORD ou o arquivo ~/.pgpass."));
    DatabaseLocation l;
    l.engine = Engine::Postgres;
    l.host = url.host();
    l.port = url.port(5432);
    l.user = url.userName();
    l.database = url.path().mid(1);
    const QUrlQuery query(url);
    if (query.hasQueryItem(QStringLiteral("host")))
        l.host = query.queryItemValue(QStringLiteral("host"), QUrl::FullyDecoded);
    if (query.hasQueryItem(QStringLiteral("port"))) {
        bool ok = false;
        l.port = query.queryItemValue(QStringLiteral("port")).toInt(&ok);
        if (!ok)
            return Status::error(invalid.arg(t));
    }
    if (l.database.isEmpty() || l.database.contains(u'/'))
        return Status::error(invalid.arg(t));
    return l;
}

QString DatabaseLocation::toUrl() const
{
    if (!isPostgres())
        return path;
    QUrl url;
    url.setScheme(QStringLiteral("postgresql"));
    url.setUserName(user);
    const bool socket = host.startsWith(u'/');
    if (!socket)
        url.setHost(host);
    if (port != 5432)
        url.setPort(port);
    url.setPath(u'/' + database);
    if (socket) {
        QUrlQuery q;
        q.addQueryItem(QStringLiteral("host"), host);
        url.setQuery(q);
    }
    // QUrl drops an empty authority; libpq reads "postgresql:///db" as local.
    QString s = url.toString(QUrl::FullyEncoded);
    if (url.host().isEmpty() && user.isEmpty() && !s.startsWith(QStringLiteral("postgresql:///")))
        s.replace(QStringLiteral("postgresql:/"), QStringLiteral("postgresql:///"));
    return s;
}

// ---- opening ------------------------------------------------------------------------

namespace {

Result<QSqlDatabase> openSqlite(const QString& path, const QString& connectionName)
{
    const QFileInfo fi(path);
    if (!QDir().mkpath(fi.absolutePath()))
        return Status::error(QStringLiteral("Não foi possível criar a pasta %1").arg(fi.absolutePath()));

    if (QSqlDatabase::contains(connectionName)
        && QSqlDatabase::database(connectionName, false).driverName() != QStringLiteral("QSQLITE"))
        QSqlDatabase::removeDatabase(connectionName);
    QSqlDatabase db = QSqlDatabase::contains(connectionName)
                          ? QSqlDatabase::database(connectionName, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    if (db.isOpen())
        db.close();
    db.setDatabaseName(fi.absoluteFilePath());
    // A desktop waits for another's store or recalculation to end (one
    // writer at a time) as long as a server session waits for a lock.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000"));
    if (!db.open())
        return Status::error(QStringLiteral("Não foi possível abrir o banco de dados %1: %2").arg(path, db.lastError().text()));
    QSqlQuery q(db);
    q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    q.exec(QStringLiteral("PRAGMA foreign_keys=OFF"));
    // Evaluations are read whole (100,000 readings and more): map the file and
    // keep a larger page cache (64 MiB) so a second read does not go to the disk.
    q.exec(QStringLiteral("PRAGMA mmap_size=268435456"));
    q.exec(QStringLiteral("PRAGMA cache_size=-65536"));
    return db;
}

// libpq's connection keywords in Qt's option string: a value with spaces or
// quotes is quoted the way libpq reads it.
QString pgOption(const QString& key, const QString& value)
{
    QString v = value;
    v.replace(u'\\', QStringLiteral("\\\\"));
    v.replace(u'\'', QStringLiteral("\\'"));
    return key + QStringLiteral("='") + v + u'\'';
}

void configurePostgres(QSqlDatabase& db, const DatabaseLocation& where)
{
    db.setHostName(where.host);
    db.setPort(where.port);
    db.setDatabaseName(where.database);
    db.setUserName(where.user);
    db.setPassword(where.password);
    db.setConnectOptions(QStringList{pgOption(QStringLiteral("connect_timeout"), QStringLiteral("10")),
                                     pgOption(QStringLiteral("application_name"), QStringLiteral("qhs"))}
                             .join(u';'));
}

QString serverMessage(const QSqlError& e)
{
    QString m = e.driverText().trimmed();
    const QString d = e.databaseText().trimmed();
    if (!d.isEmpty() && !m.contains(d))
        m += (m.isEmpty() ? QString() : QStringLiteral(": ")) + d;
    return m.isEmpty() ? e.text() : m;
}

void prepareSession(QSqlDatabase& db)
{
    QSqlQuery q(db);
    q.exec(QStringLiteral("SET client_encoding = 'UTF8'"));
    // Dates are wall-clock times without zone; a date-time bound from this
    // desktop is read in its own zone, as SQLite's text would be.
    q.prepare(QStringLiteral("SELECT set_config('TimeZone', ?, false)"));
    q.addBindValue(QString::fromUtf8(QTimeZone::systemTimeZoneId()));
    if (!q.exec())
        QSqlQuery(db).exec(QStringLiteral("SET TIME ZONE 'UTC'"));
    // A statement waiting on another desktop's lock gives up after 30 s with
    // a message instead of freezing the screen.
    QSqlQuery(db).exec(QStringLiteral("SET lock_timeout = '30s'"));
}

Result<QSqlDatabase> openPostgres(const DatabaseLocation& where, const QString& connectionName)
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        return Status::error(QStringLiteral(
            "O suporte a PostgreSQL não está instalado (pacote libqt6sql6-psql)."));
    if (QSqlDatabase::contains(connectionName)
        && QSqlDatabase::database(connectionName, false).driverName() != QStringLiteral("QPSQL"))
        QSqlDatabase::removeDatabase(connectionName);
    QSqlDatabase db = QSqlDatabase::contains(connectionName)
                          ? QSqlDatabase::database(connectionName, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    if (db.isOpen())
        db.close();
    configurePostgres(db, where);
    if (!db.open())
        return Status::error(QStringLiteral("Não foi possível conectar ao banco de dados %1: %2")
                                 .arg(where.toUrl(), serverMessage(db.lastError())));
    prepareSession(db);
    return db;
}

}  // namespace

Result<QSqlDatabase> openDatabase(const DatabaseLocation& where, const QString& connectionName)
{
    return where.isPostgres() ? openPostgres(where, connectionName) : openSqlite(where.path, connectionName);
}

Result<QSqlDatabase> openDatabase(const QString& pathOrUrl, const QString& connectionName)
{
    const Result<DatabaseLocation> where = DatabaseLocation::parse(pathOrUrl);
    if (!where)
        return where.status();
    return openDatabase(*where, connectionName);
}

Status testConnection(const DatabaseLocation& where)
{
    const QString name = QStringLiteral("teste-conexao-") + QUuid::createUuid().toString(QUuid::Id128);
    Status st = Status::ok();
    {
        Result<QSqlDatabase> db = openDatabase(where, name);
        if (!db) {
            st = db.status();
        } else {
            QSqlQuery q(*db);
            if (!q.exec(QStringLiteral("select 1")) || !q.next())
                st = Status::error(QStringLiteral("O banco de dados não respondeu: %1").arg(serverMessage(q.lastError())));
            q.finish();
            db->close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return st;
}

bool ensureOpen(QSqlDatabase& db)
{
    if (db.isOpen() || !isPostgres(db))
        return db.isOpen();
    if (!db.open())
        return false;
    prepareSession(db);
    return true;
}

bool beginTransaction(QSqlDatabase& db)
{
    if (!ensureOpen(db))
        return false;
    if (!isPostgres(db)) {
        // The file's write lock is taken here, waiting out another desktop's
        // store (busy timeout). A transaction begun deferred takes it at its
        // first write; one that reads first (duplicates looked up before
        // inserting) would then find its snapshot outdated by the other
        // desktop's commit and fail at once with "database is locked".
        // QSqlDatabase::exec keeps the refusal in db.lastError() for callers.
        if (db.driverName() == QStringLiteral("QSQLITE"))
            return !db.exec(QStringLiteral("BEGIN IMMEDIATE")).lastError().isValid();
        return db.transaction();
    }
    if (db.transaction())
        return true;
    {
        QSqlQuery alive(db);
        if (alive.exec(QStringLiteral("SELECT 1")))
            return false;  // connected: the refusal has another cause
    }
    db.close();
    if (!db.open())
        return false;
    prepareSession(db);
    return db.transaction();
}

bool isPostgres(const QSqlDatabase& db)
{
    return db.driverName() == QStringLiteral("QPSQL");
}

bool conexaoPerdida(const QSqlDatabase& db, const QSqlError& erro)
{
    if (!isPostgres(db))
        return false;
    if (erro.type() == QSqlError::ConnectionError)
        return true;
    // 08xxx: connection exceptions; 57P01..57P03: the server ended the
    // session (terminated, shut down, not accepting connections).
    const QString codigo = erro.nativeErrorCode();
    if (codigo.startsWith(QStringLiteral("08")) || codigo == QStringLiteral("57P01")
        || codigo == QStringLiteral("57P02") || codigo == QStringLiteral("57P03"))
        return true;
    if (!db.isOpen())
        return true;
    pg_conn* conn = db::pgHandle(db);
    return !conn || PQstatus(conn) == CONNECTION_BAD;
}

namespace {
Status falhaComConexao(const QSqlDatabase& db, const QSqlError& erro, const QString& texto, const char* perdida)
{
    if (!conexaoPerdida(db, erro))
        return Status::error(texto);
    const QString detalhe = texto.trimmed();
    return Status::error(QString::fromUtf8(perdida) + (detalhe.isEmpty() ? QString() : QStringLiteral("\n") + detalhe));
}
}  // namespace

Status falhaGravacao(const QSqlDatabase& db, const QSqlError& erro, const QString& texto)
{
    return falhaComConexao(db, erro, texto, kConexaoPerdidaGravacao);
}

Status falhaConfirmacao(const QSqlDatabase& db, const QSqlError& erro, const QString& texto)
{
    return falhaComConexao(db, erro, texto, kConexaoPerdidaConfirmacao);
}

}  // namespace qhs::data
