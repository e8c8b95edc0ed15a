#pragma once
// A trigger that makes every insert or delete on one table fail, written for
// the engine under test (SQLite's RAISE, or a PL/pgSQL function on PostgreSQL),
// so a test can provoke a write failure half-way through a transaction.

#include "TestEngine.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <gtest/gtest.h>

namespace qhs::test {

// evento: "insert" or "delete". The message must hold no quote.
inline ::testing::AssertionResult criarGatilhoFalha(QSqlDatabase db, const QString& nome, const QString& evento,
                                                    const QString& tabela, const QString& mensagem)
{
    QStringList sql;
    if (testandoPostgres()) {
        sql << QStringLiteral("create function %1_fn() returns trigger language plpgsql as "
                              "$$ begin raise exception '%2'; end $$")
                   .arg(nome, mensagem)
            << QStringLiteral("create trigger %1 before %2 on %3 for each row execute function %1_fn()")
                   .arg(nome, evento, tabela);
    } else {
        sql << QStringLiteral("create trigger %1 before %2 on %3 begin select raise(abort, '%4'); end")
                   .arg(nome, evento, tabela, mensagem);
    }
    for (const QString& s : sql) {
        QSqlQuery q(db);
        if (!q.exec(s))
            return ::testing::AssertionFailure() << s.toStdString() << ": " << q.lastError().text().toStdString();
    }
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult removerGatilho(QSqlDatabase db, const QString& nome, const QString& tabela)
{
    QStringList sql;
    if (testandoPostgres())
        sql << QStringLiteral("drop trigger %1 on %2").arg(nome, tabela) << QStringLiteral("drop function %1_fn()").arg(nome);
    else
        sql << QStringLiteral("drop trigger %1").arg(nome);
    for (const QString& s : sql) {
        QSqlQuery q(db);
        if (!q.exec(s))
            return ::testing::AssertionFailure() << s.toStdString() << ": " << q.lastError().text().toStdString();
    }
    return ::testing::AssertionSuccess();
}

}  // namespace qhs::test
