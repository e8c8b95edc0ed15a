#pragma once
// A fresh database with the full layout, and rows written straight into it,
// for tests that start from stored data.

#include "data/Database.h"
#include "data/Schema.h"
#include "TestEngine.h"
#include "platform/SqlDialect.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantMap>
#include <gtest/gtest.h>

namespace qhs::test {

// A failure to open or to lay out the file fails the test that asked.
inline QSqlDatabase novoBanco(const QString& arquivo,
                              const QString& conexao = QString::fromLatin1(data::kMainConnection))
{
    Result<QSqlDatabase> db = data::openDatabase(localDoBanco(arquivo), conexao);
    if (!db) {
        ADD_FAILURE() << db.message().toStdString();
        return {};
    }
    if (const Result<data::SchemaReport> r = data::ensureSchema(*db); !r)
        ADD_FAILURE() << r.message().toStdString();
    return *db;
}

// Inserts one row (column -> value, values bound); returns its ID.
inline qint64 inserir(QSqlDatabase& db, const QString& tabela, const QVariantMap& v)
{
    QStringList cols, marcas;
    for (auto it = v.begin(); it != v.end(); ++it) {
        cols << it.key();
        marcas << QStringLiteral("?");
    }
    QSqlQuery q(db);
    const QString sql = QStringLiteral("insert into %1 (%2) values (%3)").arg(tabela, cols.join(u','), marcas.join(u','));
    const data::TableDef* def = data::findTable(tabela);
    q.prepare(def && def->key() ? db::returningKey(db, sql, def->key()->name) : sql);
    for (auto it = v.begin(); it != v.end(); ++it)
        q.addBindValue(it.value());
    if (!q.exec())
        ADD_FAILURE() << "insert " << tabela.toStdString() << ": " << q.lastError().text().toStdString();
    return db::insertedKey(q).toLongLong();
}

}  // namespace qhs::test
