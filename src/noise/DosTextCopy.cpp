/*
 * Writes received dosimeter lines to a text copy and loads such a copy back into the database.
 * writeDosTextCopy names the file with dosTextCopyFileName and saves the non-blank lines one byte
 * per character, each ended by CR LF, through QSaveFile. readDosTextCopy decodes the bytes, splits
 * them into lines whatever the line ending and picks the format from the content.
 * importDosTextCopy checks the serial, reads the copy, drops blank lines, parses them, logs the
 * parser lines and stores the staging with default store options, so no number check runs.
 */
#include "noise/DosTextCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace qhs::noise {

QString dosTextCopyFileName(const QString& numSerie, const QString& namePart, const QDateTime& localTime)
{
    // For serial "0123456789" and namePart "12" this gives "acudose0123456789_12_" followed by the
    // timestamp and ".txt"; both parts pass through safeFileNamePart first.
    return QStringLiteral("acudose") + safeFileNamePart(numSerie) + u'_' + safeFileNamePart(namePart) + u'_'
           + localTime.toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral(".txt");
}

Result<QString> writeDosTextCopy(const QString& folder, const QString& numSerie, const QString& namePart,
                                 const QStringList& lines, const QDateTime& localTime)
{
    // Wraps Status::error so each early return converts to the Result<QString> of the function.
    auto failed = [](const QString& why) { return Status::error(why); };
    // mkpath also succeeds when the folder already exists, so only a real creation failure stops
    // here.
    if (!QDir().mkpath(folder))
        return failed(QStringLiteral("nao foi possivel criar a pasta ") + QDir::toNativeSeparators(folder));
    const QString path = QDir(folder).absoluteFilePath(dosTextCopyFileName(numSerie, namePart, localTime));
    QByteArray bytes;
    for (const QString& l : lines) {
        QString s = l;
        // Embedded CR and LF are removed so each item gives exactly one line, and the CR LF
        // appended below is its only line end.
        s.remove(u'\r');
        s.remove(u'\n');
        // Whitespace-only lines are dropped, which is why a copy holds only lines with content.
        if (s.trimmed().isEmpty())
            continue;
        bytes += s.toLatin1();
        bytes += "\r\n";
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any earlier file at that path as it was.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return failed(f.errorString());
    // A short write counts as a failure as well, and commit is then not reached.
    if (f.write(bytes) != bytes.size() || !f.commit())
        return failed(f.errorString());
    return path;
}

bool isValidDosSerial(const QString& serial)
{
    // Exactly ten characters, each compared against ASCII '0' to '9', so digits of other scripts
    // are rejected.
    if (serial.size() != 10)
        return false;
    for (QChar c : serial)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

Result<DosTextCopy> readDosTextCopy(const QString& path)
{
    // A missing path or a directory gives kDosFileNotFound instead of the open error.
    if (!QFileInfo(path).isFile())
        return Status::error(QString::fromUtf8(kDosFileNotFound));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return Status::error(f.errorString());
    const QByteArray bytes = f.readAll();
    // One byte per character as the instrument sent it; a copy re-saved as
    // UTF-8 by an editor is recognised and read as such.
    QString content;
    bool ascii = true;
    // UTF-8 only matters when some byte is 0x80 or above; pure ASCII reads the same either way.
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (!ascii) {
        // The whole buffer is decoded in one call; on any invalid sequence the bytes are read as
        // Latin-1 instead, so a lone instrument byte such as 0xE9 still becomes one character.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        content = utf8.decode(bytes);
        if (utf8.hasError())
            content = QString::fromLatin1(bytes);
    } else {
        content = QString::fromLatin1(bytes);
    }
    // An editor's byte order mark is dropped so the first line starts with its real text.
    if (content.startsWith(QChar(0xFEFF)))
        content.remove(0, 1);

    DosTextCopy copy;
    // Lines end with CR LF, LF or a lone CR.
    const QStringList raw = content.split(u'\n');
    copy.lines.reserve(raw.size());
    for (const QString& l : raw) {
        if (!l.contains(u'\r')) {
            copy.lines.append(l);
            continue;
        }
        // A piece like "a\rb\r" loses its final CR and is split on the rest into "a" and "b",
        // which covers files ended by lone CRs.
        QString line = l;
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.contains(u'\r'))
            copy.lines.append(line.split(u'\r'));
        else
            copy.lines.append(line);
    }
    // A final line end leaves one empty item after the split; only that one is removed.
    if (!copy.lines.isEmpty() && copy.lines.last().isEmpty())
        copy.lines.removeLast();
    copy.format = dosFormatOfText(content);
    // Any format other than Classic is reported as the Mini in kind and modelo.
    copy.kind = copy.format == DosFormat::Classic ? QStringLiteral("ANTIGO") : QStringLiteral("ACUMINI");
    copy.modelo = copy.format == DosFormat::Classic ? QStringLiteral("Acudose") : QStringLiteral("Acudose Mini");
    return copy;
}

DosTextImportResult importDosTextCopy(QSqlDatabase& db, const QString& path, const QString& numSerie,
                                      const QString& firmware, const DosLogFn& log, const QDate& today)
{
    DosTextImportResult r;
    // The serial is checked before the file is touched; kind and modelo then stay empty.
    if (!isValidDosSerial(numSerie)) {
        r.store = Status::error(QString::fromUtf8(kDosSerialInvalid));
        return r;
    }
    const Result<DosTextCopy> copy = readDosTextCopy(path);
    if (!copy) {
        r.store = copy.status();
        return r;
    }
    r.kind = copy->kind;
    r.modelo = copy->modelo;
    // lineCount counts the file's lines, blank ones included, before the filter below.
    r.lineCount = int(copy->lines.size());

    // The parsers expect the lines as received: blank lines carry nothing.
    QStringList lines;
    lines.reserve(copy->lines.size());
    for (const QString& l : copy->lines)
        if (!l.trimmed().isEmpty())
            lines.append(l);

    DosParseOptions o;
    o.modelo = copy->modelo;
    o.numSerie = numSerie;
    o.firmware = firmware;
    o.today = today;
    // No requested number is set in the options, so the classic parse uses its default number.
    const DosStaging staging = parseDosRecords(lines, copy->format, o);
    // The parser's lines are logged before storing, since storeDosEvaluation does not emit them,
    // so they appear even when storing fails.
    emitDosLog(staging, log);
    r.calibrationWarning = staging.calibrationWarning;
    // Default options leave verifyNumber false.
    r.store = storeDosEvaluation(db, staging, DosStoreOptions{}, log);
    return r;
}

}  // namespace qhs::noise
