#pragma once
// Text copies of dosimeter downloads ("TXT-Dos"): their names, writing them
// and loading one back into the database.
//
// A text copy holds the received lines in order, without the empty ones, each
// ended by CR LF, one byte per character (Latin-1: the bytes exactly as the
// instrument sent them). Copies edited into UTF-8 are read back as UTF-8.

#include "noise/DosRecords.h"
#include "noise/DosStore.h"
#include "platform/Result.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace qhs::noise {

// Folder of the text copies under the current folder.
inline constexpr const char* kDosTextCopyFolder = "TXT-Dos";

// "acudose" + serial + "_" + namePart + "_" + yyyyMMdd_HHmmss + ".txt", with
// serial and namePart reduced by safeFileNamePart(). namePart is the
// evaluation number of an accepted download or number + "_incompleto_t" +
// attempt for a rejected one (the whole part is made safe).
QString dosTextCopyFileName(const QString& numSerie, const QString& namePart, const QDateTime& localTime);

// Writes a text copy into folder (created with its parents when missing).
// The file's path, or the error (Portuguese) when it cannot be written.
Result<QString> writeDosTextCopy(const QString& folder, const QString& numSerie, const QString& namePart,
                                 const QStringList& lines, const QDateTime& localTime);

// True when the text is exactly ten characters, all decimal digits.
bool isValidDosSerial(const QString& serial);
inline constexpr const char* kDosSerialInvalid = "O número de série deve conter exatamente 10 dígitos numéricos.";
inline constexpr const char* kDosFileNotFound = "Arquivo nao encontrado.";

struct DosTextCopy {
    QStringList lines;         // the file's lines (CR/LF removed), empty lines included
    DosFormat format = DosFormat::Mini;
    QString kind;              // "ANTIGO" (classic) or "ACUMINI" (Mini)
    QString modelo;            // "Acudose" or "Acudose Mini"
};

// Reads a text copy; the error "Arquivo nao encontrado." or the read error
// when it cannot be read.
Result<DosTextCopy> readDosTextCopy(const QString& path);

struct DosTextImportResult {
    Result<DosStored> store = Status::error(QString());  // what was stored, or why nothing was
    QString kind;              // "ANTIGO" / "ACUMINI" (empty when the file was not read)
    QString modelo;
    int lineCount = 0;         // lines of the file
    QString calibrationWarning;  // the Mini's, from the parse: shown once whatever the storage did
    bool ok() const { return store.isOk(); }
};

// Loads a text copy back ("Carregar TXT", "dos import-txt"): checks the
// serial (kDosSerialInvalid), reads the file, chooses the format from its
// content, parses it with model "Acudose"/"Acudose Mini", the given serial and
// firmware text and no requested number (classic NumArquivo "00"), logs the
// parser lines, and stores it in one transaction. The number check of a
// download is not run. today: see DosParseOptions.
DosTextImportResult importDosTextCopy(QSqlDatabase& db, const QString& path, const QString& numSerie,
                                      const QString& firmware, const DosLogFn& log = {},
                                      const QDate& today = QDate());

}  // namespace qhs::noise
