#pragma once
// Triggers for the heat tests, written for the engine under test (SQLite's
// trigger body, or a PL/pgSQL function on PostgreSQL): one that refuses a
// write so a test can provoke a failure half-way through a transaction, and
// one that counts the rows an update touched.

#include "TestEngine.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace qhs::test {

namespace detalhe {

inline ::testing::AssertionResult executarTodos(QSqlDatabase db, const QStringList& sql)
{
    for (const QString& s : sql) {
        QSqlQuery q(db);
        if (!q.exec(s))
            return ::testing::AssertionFailure() << s.toStdString() << ": " << q.lastError().text().toStdString();
    }
    return ::testing::AssertionSuccess();
}

}  // namespace detalhe

// momento: e.g. "before insert", "before update", "before delete". The
// message must hold no quote.
inline ::testing::AssertionResult gatilhoRecusa(QSqlDatabase db, const QString& nome, const QString& momento,
                                                const QString& tabela, const QString& mensagem)
{
    if (testandoPostgres())
        return detalhe::executarTodos(
            db, {QStringLiteral("create function %1_fn() returns trigger language plpgsql as "
                                "$$ begin raise exception '%2'; end $$")
                     .arg(nome, mensagem),
                 QStringLiteral("create trigger %1 %2 on %3 for each row execute function %1_fn()")
                     .arg(nome, momento, tabela)});
    return detalhe::executarTodos(
        db, {QStringLiteral("create trigger %1 %2 on %3 begin select raise(abort, '%4'); end")
                 .arg(nome, momento, tabela, mensagem)});
}

// Every row updated in `tabela` adds a row to `contagem` (a table of one
// integer column, made by the caller).
inline ::testing::AssertionResult gatilhoContaAtualizacoes(QSqlDatabase db, const QString& nome, const QString& tabela,
                                                           const QString& contagem)
{
    if (testandoPostgres())
        return detalhe::executarTodos(
            db, {QStringLiteral("create function %1_fn() returns trigger language plpgsql as "
                                "$$ begin insert into %2 values (1); return new; end $$")
                     .arg(nome, contagem),
                 QStringLiteral("create trigger %1 after update on %2 for each row execute function %1_fn()")
                     .arg(nome, tabela)});
    return detalhe::executarTodos(
        db, {QStringLiteral("create trigger %1 after update on %2 begin insert into %3 values (1); end")
                 .arg(nome, tabela, contagem)});
}

}  // namespace qhs::test
