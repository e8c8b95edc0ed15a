#pragma once
// Moves a whole working database from one engine to the other: a single-user
// SQLite file into the office's PostgreSQL server, or the server's data back
// into a file. Every table of the registry is copied with its keys kept, so
// the links between evaluations, their readings and the registers stay valid.

#include "platform/Result.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace qhs::data {

// The tables copied together, in one transaction: a failure in one group
// leaves that group's tables as they were (the groups before it stay copied).
struct GrupoCopia {
    QString nome;         // "cadastros", "dosimetria", "vibração", "calor", "referência"
    QStringList tabelas;  // registry names, in copy order
};
// Every table of the registry in exactly one group, in copy order.
QList<GrupoCopia> gruposDeCopia();

struct TabelaCopiada {
    QString tabela;
    qint64 linhas = 0;
};

// Copies every table of origem into destino. Both are brought to the full
// layout first (ensureSchema). destino must not hold any evaluation or
// register row yet (its reference tables are replaced by the source's);
// otherwise the copy is refused and nothing is written. Each table is read
// forward only and appended in bulk; after each table its row count in
// destino must equal the source's, or that group is rolled back and the copy
// stops with a message naming the table. On PostgreSQL the key generators are
// then moved past the copied keys, so the next new row gets a new key.
Result<QList<TabelaCopiada>> copiarBanco(QSqlDatabase& origem, QSqlDatabase& destino);

}  // namespace qhs::data
