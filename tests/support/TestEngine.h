#pragma once
// The database engine the tests run against. Without QHS_TEST_PG every test
// database is a SQLite file; with it (the URL of a throw-away PostgreSQL
// cluster, e.g. "postgresql://postgres@/postgres?host=/tmp/qhs-pg") each test
// file name stands for a database of its own on that server, created on first
// use from a template that already holds the full layout.

#include "data/Database.h"
#include "data/Schema.h"
#include "TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QSet>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QUuid>
#include <gtest/gtest.h>
#include <optional>

namespace qhs::test {

inline QString servidorDeTeste()
{
    return qEnvironmentVariable("QHS_TEST_PG");
}

inline bool testandoPostgres()
{
    return !servidorDeTeste().isEmpty();
}

namespace detalhe {

inline Status executarAdmin(const data::DatabaseLocation& onde, const QStringList& comandos)
{
    const QString nome = QStringLiteral("admin-") + QUuid::createUuid().toString(QUuid::Id128);
    Status st = Status::ok();
    {
        Result<QSqlDatabase> db = data::openDatabase(onde, nome);
        if (!db) {
            st = db.status();
        } else {
            QSqlQuery q(*db);
            for (const QString& c : comandos)
                if (!q.exec(c)) {
                    st = Status::error(c + QStringLiteral(": ") + q.lastError().text());
                    break;
                }
            q.finish();
            db->close();
        }
    }
    QSqlDatabase::removeDatabase(nome);
    return st;
}

// The template with the full layout, made once per cluster; the advisory lock
// keeps two test programs from making it together.
inline Status garantirModelo(const data::DatabaseLocation& base)
{
    static bool pronto = false;
    if (pronto)
        return Status::ok();
    const QString nome = QStringLiteral("admin-modelo-") + QUuid::createUuid().toString(QUuid::Id128);
    Status st = Status::ok();
    {
        Result<QSqlDatabase> admin = data::openDatabase(base, nome);
        if (!admin)
            return admin.status();
        QSqlQuery q(*admin);
        q.exec(QStringLiteral("SELECT pg_advisory_lock(7270072)"));
        q.exec(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = 'qhs_modelo' AND datistemplate"));
        if (!q.next()) {
            q.exec(QStringLiteral("DROP DATABASE IF EXISTS qhs_modelo"));
            if (!q.exec(QStringLiteral("CREATE DATABASE qhs_modelo TEMPLATE template0 ENCODING 'UTF8'")))
                st = Status::error(q.lastError().text());
            if (st) {
                data::DatabaseLocation modelo = base;
                modelo.database = QStringLiteral("qhs_modelo");
                const QString nm = nome + QStringLiteral("-m");
                {
                    Result<QSqlDatabase> m = data::openDatabase(modelo, nm);
                    if (!m)
                        st = m.status();
                    else if (const Result<data::SchemaReport> r = data::ensureSchema(*m); !r)
                        st = r.status();
                    if (m)
                        m->close();
                }
                QSqlDatabase::removeDatabase(nm);
            }
            if (st && !q.exec(QStringLiteral("ALTER DATABASE qhs_modelo WITH IS_TEMPLATE true")))
                st = Status::error(q.lastError().text());
        }
        q.exec(QStringLiteral("SELECT pg_advisory_unlock(7270072)"));
        q.finish();
        admin->close();
    }
    QSqlDatabase::removeDatabase(nome);
    pronto = st.isOk();
    return st;
}

// The server and the database standing for `arquivo` (named `prefixo` + a
// digest of its full path); nothing under SQLite, or when QHS_TEST_PG is not
// a valid location (a failure is recorded).
struct BancoNoServidor {
    data::DatabaseLocation base;
    data::DatabaseLocation onde;
};

inline std::optional<BancoNoServidor> bancoNoServidor(const QString& arquivo, const QString& prefixo)
{
    if (!testandoPostgres())
        return std::nullopt;
    const Result<data::DatabaseLocation> base = data::DatabaseLocation::parse(servidorDeTeste());
    if (!base) {
        ADD_FAILURE() << "QHS_TEST_PG: " << base.message().toStdString();
        return std::nullopt;
    }
    const QString caminho = QFileInfo(arquivo).absoluteFilePath();
    BancoNoServidor s{*base, *base};
    s.onde.database = prefixo + QString::fromLatin1(
                                    QCryptographicHash::hash(caminho.toUtf8(), QCryptographicHash::Sha1).toHex().left(20));
    return s;
}

}  // namespace detalhe

// Where the tests' database for `arquivo` lives: the file itself under SQLite;
// under PostgreSQL the URL of a database named after the file's full path,
// created (with the full layout) the first time it is asked for. The same
// file gives the same database, so a test can hand it to a second connection
// or to qhs-cli in another process.
inline QString localDoBanco(const QString& arquivo)
{
    const std::optional<detalhe::BancoNoServidor> s = detalhe::bancoNoServidor(arquivo, QStringLiteral("t_"));
    if (!s)
        return arquivo;
    const data::DatabaseLocation& base = s->base;
    const QString& nome = s->onde.database;
    const QString caminho = QFileInfo(arquivo).absoluteFilePath();
    static QSet<QString> criados;
    if (!criados.contains(nome)) {
        if (Status st = detalhe::garantirModelo(base); !st) {
            ADD_FAILURE() << "modelo PostgreSQL: " << st.message().toStdString();
            return arquivo;
        }
        // Another process of the same test may have made it already.
        Status st = detalhe::executarAdmin(base, {QStringLiteral("CREATE DATABASE %1 TEMPLATE qhs_modelo").arg(nome)});
        if (!st && !st.message().contains(QStringLiteral("already exists")))
            ADD_FAILURE() << "CREATE DATABASE: " << st.message().toStdString();
        criados.insert(nome);
        // The folder the test would have found its file in exists as well.
        QDir().mkpath(QFileInfo(caminho).absolutePath());
    }
    return s->onde.toUrl();
}

// Like localDoBanco, but an EMPTY database (no table at all) under
// PostgreSQL, for tests of creating the layout; under SQLite the file itself
// (absent until opened).
inline QString localVazio(const QString& arquivo)
{
    const std::optional<detalhe::BancoNoServidor> s = detalhe::bancoNoServidor(arquivo, QStringLiteral("v_"));
    if (!s)
        return arquivo;
    const QString& nome = s->onde.database;
    if (Status st = detalhe::executarAdmin(s->base, {QStringLiteral("DROP DATABASE IF EXISTS %1").arg(nome),
                                                   QStringLiteral("CREATE DATABASE %1 TEMPLATE template0").arg(nome)});
        !st)
        ADD_FAILURE() << "CREATE DATABASE: " << st.message().toStdString();
    return s->onde.toUrl();
}

// Every test program that can reach a test database hands qhs-cli the same
// database as its own connections ("--db FILE" becomes the server's URL).
inline const bool kMapeadorDeBancoInstalado = (setDbArgMapper(&localDoBanco), true);

}  // namespace qhs::test
