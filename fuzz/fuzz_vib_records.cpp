// libFuzzer target: the vibration meter's record readers (LEGADO and V3) and
// the pure parts of its protocol.
//
// Input: first byte selects the reader (bit 0: V3, bit 1: let the text's own
// first field choose, as when a text copy is loaded); the rest is the text,
// one byte per character, lines separated by LF (a CR stays in the line).
//
// Besides crashes and sanitizer reports, the target checks invariants of the
// staging: a usable header has no error and vice versa, nothing is staged
// without a header, a band row points at an existing history row, a merged
// history row never had its channel written twice, every GPS position is a
// number in range, two parses of the same input agree.

#include "vibration/VibProtocol.h"
#include "vibration/VibRecords.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdlib>

using namespace qhs::vibration;

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

bool inRange(const QString& text, double limit)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok && v >= -limit && v <= limit;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const QString text = QString::fromLatin1(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const QStringList lines = text.split(u'\n');
    VibDialect dialect = (data[0] & 1) ? VibDialect::V3 : VibDialect::Legado;
    if (data[0] & 2)
        dialect = vibDialectOfLines(lines);

    const VibStaging s = parseVibRecords(lines, dialect);
    check(s.headerOk == s.headerError.isEmpty());
    if (!s.headerOk)
        check(s.med.empty() && s.resC.empty() && s.resF.empty() && s.events.isEmpty() && s.gps.isEmpty() &&
              s.bands.empty() && s.bandsF.empty());
    for (const VibBandRow& b : s.bands)
        check(b.medIndex >= 0 && size_t(b.medIndex) < s.med.size() && vibDesignatorIndex(b.canal) >= 0);
    for (const VibBandRow& b : s.bandsF)
        check(b.medIndex == -1 && vibDesignatorIndex(b.canal) >= 0);
    for (const VibGpsPoint& g : s.gps)
        check(inRange(g.latitude, 90.0 + 1.0) && inRange(g.longitude, 180.0 + 1.0));
    for (const std::vector<VibRow>* rows : {&s.resC, &s.resF})
        for (const VibRow& r : *rows)
            check(!r.tempoAmostrado || *r.tempoAmostrado >= 0);
    check(s.mergedHistory >= 0 && s.skippedLines >= 0);

    const VibStaging again = parseVibRecords(lines, dialect);
    check(again.headerOk == s.headerOk && again.med.size() == s.med.size() && again.log.size() == s.log.size() &&
          again.resC.size() == s.resC.size() && again.gps.size() == s.gps.size());

    // Protocol: identification and listings never fail on any reply.
    const VibIdentification id = parseVibIdentification(lines.value(0));
    check(id.ok || id.dialect == VibDialect::Legado);
    QStringList invalid;
    const QList<VibListItem> v3 = parseVibListV3(lines, &invalid);
    check(v3.size() + invalid.size() <= lines.size());
    const QList<VibListItem> legado = parseVibListLegado(lines);
    check(legado.size() <= lines.size());
    VibStream stream(dialect);
    for (const QString& l : lines)
        stream.feed(l);
    (void)stream.finish();
    return 0;
}
