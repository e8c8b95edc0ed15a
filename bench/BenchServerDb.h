#pragma once
// The PostgreSQL side of the benchmarks that measure both engines: engine 0
// is a SQLite file in a temporary folder, engine 1 a new database on the
// server named by QHS_TEST_PG (e.g.
// "postgresql://postgres@/postgres?host=/tmp/qhs-pg"); without it the
// engine-1 cases are skipped with kSemServidor.

#include "data/Database.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

namespace qhs::bench {

inline constexpr const char* kSemServidor = "QHS_TEST_PG not set: no PostgreSQL server to measure";

inline bool haServidor()
{
    return !qEnvironmentVariableIsEmpty("QHS_TEST_PG");
}

// Drops the server database `nome` when it is there, creates it empty and
// opens it under `conexao` (the caller lays out its tables). Stops the run
// when the server refuses: a benchmark without its database measures nothing.
inline QSqlDatabase novoBancoNoServidor(const QString& nome, const QString& conexao)
{
    data::DatabaseLocation onde = data::DatabaseLocation::parse(qEnvironmentVariable("QHS_TEST_PG")).value();
    const QString admin = conexao + QStringLiteral("-admin");
    {
        QSqlDatabase a = data::openDatabase(onde, admin).value();
        QSqlQuery q(a);
        // A database name cannot be bound; these are the benchmarks' own.
        if (!q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(nome))
            || !q.exec(QStringLiteral("CREATE DATABASE %1").arg(nome)))
            qFatal("cannot make %s: %s", qPrintable(nome), qPrintable(q.lastError().text()));
        q.finish();
        a.close();
    }
    QSqlDatabase::removeDatabase(admin);
    onde.database = nome;
    return data::openDatabase(onde, conexao).value();
}

}  // namespace qhs::bench
