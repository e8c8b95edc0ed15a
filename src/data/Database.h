#pragma once
// The working database: one SQLite file, "Database/ibugttalvern.db" under the
// current folder, created with its folder when missing.

#include "platform/Result.h"

#include <QSqlDatabase>
#include <QString>

namespace qhs::data {

// "Database/ibugttalvern.db" under the current folder (absolute path).
QString defaultDatabasePath();

// Name of the process's main connection (the data module's Conexao).
inline constexpr const char* kMainConnection = "Conexao";

// Opens (creating the folder and the file) the database at path under the
// connection name, with foreign keys off, WAL journal and a busy timeout so a
// second process can share the file. An error with the driver's message when
// the folder cannot be made or the file cannot be opened.
Result<QSqlDatabase> openDatabase(const QString& path, const QString& connectionName = QString::fromLatin1(kMainConnection));

}  // namespace qhs::data
