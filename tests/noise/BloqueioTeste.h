#pragma once
// A trigger that refuses one kind of change on a table with a message
// ("bloqueado" unless told), written for the engine under test, so that a test can make a
// write fail half-way on SQLite and on PostgreSQL alike.

#include "TestEngine.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <gtest/gtest.h>

namespace qhs::test {

class Bloqueio {
public:
    // evento: "update", "delete" or "insert"; quando: a condition on old/new
    // (e.g. "old.Status = 0"), empty for every row.
    Bloqueio(QSqlDatabase db, QString tabela, const QString& evento, const QString& quando = {},
             const QString& mensagem = QStringLiteral("bloqueado"))
        : db_(std::move(db)), tabela_(std::move(tabela))
    {
        QStringList sql;
        if (testandoPostgres()) {
            sql << QStringLiteral("create or replace function qhs_bloqueio() returns trigger language plpgsql as "
                                  "$f$ begin raise exception '%1'; end $f$").arg(mensagem)
                << QStringLiteral("create trigger bloqueio before %1 on %2 for each row %3 execute function qhs_bloqueio()")
                       .arg(evento, tabela_, quando.isEmpty() ? QString() : QStringLiteral("when (%1)").arg(quando));
        } else {
            sql << QStringLiteral("create trigger bloqueio before %1 on %2 %3 begin select raise(abort, '%4'); end")
                       .arg(evento, tabela_, quando.isEmpty() ? QString() : QStringLiteral("when %1").arg(quando), mensagem);
        }
        bool ok = true;
        for (const QString& s : sql)
            ok = ok && executar(s);
        criado_ = ok;
    }
    ~Bloqueio() { tirar(); }
    Bloqueio(const Bloqueio&) = delete;
    Bloqueio& operator=(const Bloqueio&) = delete;

    bool criado() const { return criado_; }

    void tirar()
    {
        if (!criado_)
            return;
        criado_ = false;
        executar(testandoPostgres() ? QStringLiteral("drop trigger bloqueio on %1").arg(tabela_)
                                    : QStringLiteral("drop trigger bloqueio"));
    }

private:
    // DDL goes unprepared: PostgreSQL prepares only queries and changes of rows.
    bool executar(const QString& sql)
    {
        QSqlQuery q(db_);
        if (q.exec(sql))
            return true;
        ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return false;
    }

    QSqlDatabase db_;
    QString tabela_;
    bool criado_ = false;
};

}  // namespace qhs::test
