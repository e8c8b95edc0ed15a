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

struct VibDownloadResult {
    QString copyPath;        // empty when no copy could be written
    VibStoreSummary store;
};

// What follows a download: the received lines are kept as a text copy in
// folder (also those of a stream that ended wrong, with "_incompleto" after
// the number, for the record), then stored in one transaction unless the
// stream's outcome refuses them (a LEGADO stream without "FIM": nothing is
// stored and that outcome is returned). The ok result carries the message
// "Download legado concluido." / "Download V3 concluido." with
// "\r\nArquivo salvo em: " + path when the copy was written; a copy that
// could not be written is logged (AVISO) and does not stop the storage.
Result<VibDownloadResult> guardarDownloadVib(QSqlDatabase& db, const QStringList& lines, const Status& streamOutcome,
                                             VibDialect dialect, const QString& numSerie, const QString& numero,
                                             const QString& folder, const QDateTime& localTime,
                                             const VibLogFn& log = {});

}  // namespace qhs::vibration
