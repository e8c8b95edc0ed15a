// libFuzzer target: the dosimeter record parsers and the download framing.
//
// Input: first byte selects the format (bit 0: Mini) and the transfer
// (bit 1: acknowledged); the rest is the download, one byte per character
// (as the serial line delivers it), lines separated by LF (CR is kept in the
// line and must be removed by the parser).
//
// Besides crashes and sanitizer reports, the target checks invariants of the
// staging: a usable header has no error and vice versa, every row has the
// full set of columns, a band-marked reading stems from an "H" line, two
// parses of the same input agree, and the file-name reduction keeps only safe
// characters.

#include "noise/DosRecords.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdlib>

using namespace qhs::noise;

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

bool sameStaging(const DosStaging& a, const DosStaging& b)
{
    if (a.headerOk != b.headerOk || a.readings.size() != b.readings.size() || a.events.size() != b.events.size()
        || a.results.size() != b.results.size() || a.checks.size() != b.checks.size() || a.gps.size() != b.gps.size()
        || a.log.size() != b.log.size())
        return false;
    for (size_t i = 0; i < a.readings.size(); ++i)
        if (a.readings[i].data != b.readings[i].data || a.readings[i].hora != b.readings[i].hora)
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const DosFormat format = (data[0] & 1) ? DosFormat::Mini : DosFormat::Classic;
    const DosTransfer transfer = (data[0] & 2) ? DosTransfer::Acknowledged : DosTransfer::Streamed;
    const QString text = QString::fromLatin1(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const QStringList lines = text.split(u'\n');

    DosParseOptions o;
    o.modelo = QStringLiteral("Acudose");
    o.numSerie = QStringLiteral("0012345678");
    o.firmware = lines.value(0).left(6);
    o.requestedNumber = lines.value(0).mid(6, 3);
    o.today = QDate(2026, 12, 13);

    const DosStaging s = parseDosRecords(lines, format, o);
    check(s.format == format);
    check(s.lineCount == lines.size());
    check(s.headerOk == s.headerError.isEmpty());
    if (!s.headerOk)
        check(s.readings.empty() && s.events.isEmpty() && s.results.isEmpty() && s.gps.isEmpty());
    const size_t readingCols = size_t(dosReadingColumns().size());
    const size_t resultCols = size_t(dosResultColumns().size());
    for (const DosReading& r : s.readings) {
        check(r.values.size() == readingCols);
        check(r.line >= 2 && r.line <= lines.size());
        if (r.bandas)
            check(format == DosFormat::Mini && lines[r.line - 1].startsWith(u'H'));
    }
    for (const DosResult& r : s.results)
        check(r.values.size() == resultCols);
    for (const DosLogEntry& e : s.log)
        check(e.line >= 0 && e.line <= lines.size() && !e.text.isEmpty());
    if (format == DosFormat::Classic && s.headerOk)
        check(s.header.numArquivo.size() <= 2);
    if (format == DosFormat::Mini && s.headerOk)
        check(s.header.modelo == QStringLiteral("Acudose Mini"));

    check(sameStaging(s, parseDosRecords(lines, format, o)));

    for (int i = 0; i < lines.size(); ++i) {
        const bool end = isDosEndLine(lines[i], i + 1, format, transfer);
        if (i == 0 && end)
            check(lines[i].trimmed() == u"FIM" || lines[i].trimmed().startsWith(u"V*"));
        (void)isDosRecordLine(lines[i], format);
    }
    (void)dosFormatOfText(text);

    const QString safe = safeFileNamePart(text);
    check(safe.size() <= 40);
    for (QChar c : safe)
        check((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'-'
              || c == u'_');
    const double v = dosFirmwareVersion(text);
    check(v >= 0 && v == v);
    return 0;
}
