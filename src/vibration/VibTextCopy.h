#pragma once
// Text copies of vibration downloads ("TXT-Vib"): their names, writing them
// and loading one back into the database.
//
// A copy holds the received lines in order, each ended by CR LF, one byte per
// character (Latin-1: the bytes exactly as the meter sent them).

#include "platform/Result.h"
#include "vibration/VibStore.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace qhs::vibration {

inline constexpr const char* kVibTextCopyFolder = "TXT-Vib";

// "tremora" + serial + "_" + number + "_" + yyyyMMdd_HHmmss + ".txt"; serial
// and number through filtrarIdentificador.
QString vibTextCopyFileName(const QString& numSerie, const QString& number, const QDateTime& localTime);

// Writes a copy into folder (created with its parents when missing); the path.
Result<QString> writeVibTextCopy(const QString& folder, const QString& numSerie, const QString& number,
                                 const QStringList& lines, const QDateTime& localTime);

// The lines of a copy (CR/LF removed). "Arquivo nao encontrado: " + path when
// missing; a name not ending in ".txt" (any case) is refused.
Result<QStringList> readVibTextCopy(const QString& path);

struct VibTextImport {
    VibDialect dialect = VibDialect::Legado;
    int lineCount = 0;
    VibStoreSummary store;
};

// Loads a copy: reads it, chooses the dialect from its first non-blank line
// (vibDialectOfLines), parses, logs, stores in one transaction, and logs INFO
// "Arquivo TXT importado (" + dialect + "): " + path.
Result<VibTextImport> importVibTextCopy(QSqlDatabase& db, const QString& path, const VibLogFn& log = {});

}  // namespace qhs::vibration
