#pragma once
// Readable SQL scripts (the reference database's source, test fixtures):
// statements end with ";" at the end of a line; lines whose first non-blank
// characters are "--" are comments.

#include "platform/Result.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace qhs::data {

// Splits a script into its statements (without the comment lines).
QStringList splitSqlScript(const QString& script);

// Runs every statement of the script in order, inside one transaction: all or
// nothing. On failure an error with the driver's message followed by the
// failing statement.
Status runSqlScript(QSqlDatabase& db, const QString& script);

// Reads the file (UTF-8) and runs it as above; a missing file is an error.
Status runSqlFile(QSqlDatabase& db, const QString& path);

}  // namespace qhs::data
