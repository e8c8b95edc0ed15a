/*
 * Turns the text lines downloaded from the dosimeter into a DosStaging: header, adjustment,
 * events, readings, results, calibration checks, GPS points and a log of every value that could
 * not be read. Two layouts are handled: Classic, with a header line, an adjustment line and then
 * records tagged "E*", "L*", "R#"/"R*" and "V*"; and Mini, with one long header line and then
 * lines chosen by their first letter. Readings and results keep their numbers in vectors laid out
 * by the static column tables, with NaN for NULL. parseDosRecords makes one Parser per call, and
 * the Parser carries state from line to line, so line order matters: Mini readings are timed from
 * the latest event, and band lines fill the reading built before them.
 */
#include "noise/DosRecords.h"

#include "platform/Formats.h"
#include "platform/Numeric.h"

#include <QDateTime>
#include <QHash>
#include <climits>
#include <array>

namespace qhs::noise {

namespace {

// ---------------------------------------------------------------------------
// Column tables

const char* const kOctaves[9] = {"LEQ31_5", "LEQ62_5", "LEQ125", "LEQ250", "LEQ500",
                                 "LEQ1K",   "LEQ2K",   "LEQ4K",  "LEQ8K"};
// Third-octave centres that are not in kOctaves; the reading columns add them for channel 1 only.
const char* const kThirdOnly[14] = {"LEQ80",   "LEQ100",  "LEQ160",  "LEQ200",  "LEQ315",  "LEQ400",  "LEQ630",
                                    "LEQ800",  "LEQ1250", "LEQ1600", "LEQ2500", "LEQ3150", "LEQ5000", "LEQ6300"};
// Mini band lines: the eight octave levels and the twenty-two third-octave
// levels of channel 1, in the order the instrument sends them.
const char* const kMiniOctaveBands[8] = {"dos1_LEQ62_5", "dos1_LEQ125", "dos1_LEQ250", "dos1_LEQ500",
                                         "dos1_LEQ1K",   "dos1_LEQ2K",  "dos1_LEQ4K",  "dos1_LEQ8K"};
// Order matters: entry i is filled from field i+2 of a "B" line. Every name is also a reading
// column, so ri finds it.
const char* const kMiniThirdBands[22] = {
    "dos1_LEQ62_5", "dos1_LEQ80",   "dos1_LEQ100",  "dos1_LEQ125",  "dos1_LEQ160",  "dos1_LEQ200",
    "dos1_LEQ250",  "dos1_LEQ315",  "dos1_LEQ400",  "dos1_LEQ500",  "dos1_LEQ630",  "dos1_LEQ800",
    "dos1_LEQ1K",   "dos1_LEQ1250", "dos1_LEQ1600", "dos1_LEQ2K",   "dos1_LEQ2500", "dos1_LEQ3150",
    "dos1_LEQ4K",   "dos1_LEQ5000", "dos1_LEQ6300", "dos1_LEQ8K"};

// Builds a column name such as chan(2, "Leq") → "dos2_Leq"; chanX gives the "x" form "dos2x_Leq".
QString chan(int n, const char* suffix)
{
    return QStringLiteral("dos%1_%2").arg(n).arg(QLatin1String(suffix));
}
QString chanX(int n, const char* suffix)
{
    return QStringLiteral("dos%1x_%2").arg(n).arg(QLatin1String(suffix));
}

// Fixes the layout of DosReading::values: 3 channels × 6 = 18 names, then 2 channels × 9 octaves =
// 18, then 14 channel-1 thirds, 50 in all. The parsers look up positions by name, so reordering
// here is safe as long as the names stay the same.
QStringList buildReadingColumns()
{
    QStringList c;
    for (int n = 1; n <= 3; ++n)
        for (const char* s : {"Dose", "Pico_min", "Max_min", "Lavg_min", "Leq_min", "Min_min"})
            c << chan(n, s);
    for (int n = 1; n <= 2; ++n)
        for (const char* s : kOctaves)
            c << chan(n, s);
    for (const char* s : kThirdOnly)
        c << chan(1, s);
    return c;
}

// Layout of DosResult::values: 3 × 10 plain names, 3 × 9 "x" names, then for channels 1 and 2 the
// 9 octaves plain and in "x" form, 93 in all.
QStringList buildResultColumns()
{
    QStringList c;
    for (int n = 1; n <= 3; ++n)
        for (const char* s : {"Dose", "Dosep", "D8h", "Leq", "Lavg", "Pico", "Max", "Twa", "NEN", "Min"})
            c << chan(n, s);
    for (int n = 1; n <= 3; ++n)
        for (const char* s : {"Dose", "Dosep", "D8h", "Leq", "Lavg", "Pico", "Max", "Twa", "NEN"})
            c << chanX(n, s);
    for (int n = 1; n <= 2; ++n) {
        for (const char* s : kOctaves)
            c << chan(n, s);
        for (const char* s : kOctaves)
            c << chanX(n, s);
    }
    return c;
}

// Maps each column name to its position. Names built by chan/chanX are all distinct, so every name
// maps to its single position.
QHash<QString, int> indexOf(const QStringList& cols)
{
    QHash<QString, int> h;
    for (int i = 0; i < cols.size(); ++i)
        h.insert(cols[i], i);
    return h;
}

// Built on the first call from the same static list that dosReadingColumns returns. The language
// initialises function-local statics once.
const QHash<QString, int>& readingIndex()
{
    static const QHash<QString, int> h = indexOf(dosReadingColumns());
    return h;
}
const QHash<QString, int>& resultIndex()
{
    static const QHash<QString, int> h = indexOf(dosResultColumns());
    return h;
}

// -1 for a name that is not in the table. The parser only passes names built from the suffix lists
// above, and each of those is in the table.
int ri(const QString& c)
{
    return readingIndex().value(c, -1);
}
int si(const QString& c)
{
    return resultIndex().value(c, -1);
}

// ---------------------------------------------------------------------------
// Field splitting and conversions

// Takes ";"-separated fields left to right; a field beyond the end is empty.
class Fields {
public:
    // Holds a view into the line, so the line must outlive the Fields object. Each parser method
    // keeps its QString alive for the whole call.
    explicit Fields(QStringView line) : m_rest(line) {}
    // Example: "a;;b" yields "a", "", "b" and then "" for every later call. A trailing ";" gives
    // one last empty field before the end.
    QStringView next()
    {
        if (m_end)
            return {};
        // No ";" left means this is the last field. After it m_end makes every later call return
        // an empty view.
        const qsizetype i = m_rest.indexOf(u';');
        if (i < 0) {
            m_end = true;
            QStringView f = m_rest;
            m_rest = {};
            return f;
        }
        QStringView f = m_rest.left(i);
        m_rest = m_rest.mid(i + 1);
        return f;
    }
    // Discards n fields, usually the record tag in field 1.
    void skip(int n)
    {
        for (int i = 0; i < n; ++i)
            next();
    }
    // What is left of the line after the fields taken so far.
    QStringView rest() const { return m_end ? QStringView() : m_rest; }

private:
    // The unread part of the line. m_end tells an exhausted line apart from an empty last field.
    QStringView m_rest;
    bool m_end = false;
};

// Three states let callers treat an empty field as NULL without a log entry, and log only a field
// that holds something unreadable.
enum class Conv { Empty, Ok, Bad };

// Empty and Bad both carry NaN, the value stored for NULL.
struct Num {
    Conv state = Conv::Empty;
    double value = qQNaN();
};

// Trims before parsing, so a field of blanks counts as Empty. The accepted number format is
// whatever fmt::parseDouble accepts.
Num readNumber(QStringView field)
{
    const QStringView t = field.trimmed();
    if (t.isEmpty())
        return {};
    if (auto v = fmt::parseDouble(t))
        return {Conv::Ok, *v};
    return {Conv::Bad, qQNaN()};
}

struct Whole {
    Conv state = Conv::Empty;
    qint64 value = 0;
};

// Uses base-10 toLongLong, so a value past the qint64 range also makes ok false and comes back
// Bad.
Whole readWhole(QStringView field)
{
    const QStringView t = field.trimmed();
    if (t.isEmpty())
        return {};
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    // Plain decimal digits with an optional sign only (no blanks inside, no hex).
    if (!ok)
        return {Conv::Bad, 0};
    return {Conv::Ok, v};
}

// Always writes *state, so callers can test it right after the call. Date syntax is decided by
// fmt::parseDate.
QDate readDate(QStringView field, Conv* state)
{
    const QStringView t = field.trimmed();
    if (t.isEmpty()) {
        *state = Conv::Empty;
        return {};
    }
    if (auto d = fmt::parseDate(t)) {
        *state = Conv::Ok;
        return *d;
    }
    *state = Conv::Bad;
    return {};
}

// Same contract as readDate, using fmt::parseTime.
QTime readTime(QStringView field, Conv* state)
{
    const QStringView t = field.trimmed();
    if (t.isEmpty()) {
        *state = Conv::Empty;
        return {};
    }
    if (auto v = fmt::parseTime(t)) {
        *state = Conv::Ok;
        return *v;
    }
    *state = Conv::Bad;
    return {};
}

// A combined instrument text "hh:nn:ss dd/mm/yy": the time in characters 1-8,
// the date in characters 10-17.
struct Combined {
    QStringView timeText;
    QStringView dateText;
};
// "12:34:56 01/02/23" → time "12:34:56", date "01/02/23". When the text is 9 characters or shorter
// the date view is empty, which reads as Empty, not Bad.
Combined splitCombined(QStringView field)
{
    const QStringView t = field.trimmed();
    return {t.left(8), t.size() > 9 ? t.mid(9, 8) : QStringView()};
}

// Text field as received; an empty field is NULL.
QString text(QStringView field)
{
    // The field is not trimmed, so a field holding only blanks is stored as those blanks.
    return field.isEmpty() ? QString() : field.toString();
}

// Wraps a value in double quotes so log messages show empty or blank values clearly.
QString quoted(QStringView v)
{
    return u'"' + v.toString() + u'"';
}

// Numeric value held in a text column (ValorDB): the received digits with a
// decimal comma, as the screens show it.
QString commaText(QStringView trimmedNumber)
{
    // "94.0" → "94,0". The text is kept as received apart from the separator.
    QString s = trimmedNumber.toString();
    s.replace(u'.', u',');
    return s;
}

// Empty when either side is NULL. For example, valor 94.3 and ajuste 94.0 give round1(0.3),
// formatted with one decimal by fmt::number.
QString deviationText(double valor, double ajuste)
{
    if (dosIsNull(valor) || dosIsNull(ajuste))
        return {};
    return fmt::number(num::round1(valor - ajuste), 1);
}

// Weighting/response code translation; a code outside the table stays as
// received.
QString translateWeighting(const QString& code, DosFormat f)
{
    // Classic uses the codes 1–3 and Mini the three-digit codes 000–002. The comparison is made on
    // the trimmed code, but an unknown code is returned untrimmed.
    const QString c = code.trimmed();
    if (f == DosFormat::Classic) {
        if (c == u"1") return QStringLiteral("A");
        if (c == u"2") return QStringLiteral("C");
        if (c == u"3") return QStringLiteral("Z");
    } else {
        if (c == u"000") return QStringLiteral("A");
        if (c == u"001") return QStringLiteral("C");
        if (c == u"002") return QStringLiteral("Z");
    }
    return code;
}
QString translateResponse(const QString& code, DosFormat f)
{
    // Same scheme as translateWeighting, for the time response.
    const QString c = code.trimmed();
    if (f == DosFormat::Classic) {
        if (c == u"1") return QStringLiteral("Slow");
        if (c == u"2") return QStringLiteral("Fast");
        if (c == u"3") return QStringLiteral("Impulse");
    } else {
        if (c == u"000") return QStringLiteral("Slow");
        if (c == u"001") return QStringLiteral("Fast");
        if (c == u"002") return QStringLiteral("Impulse");
    }
    return code;
}

// Removes every CR and LF anywhere in the line, not only at its end. A line without them is
// returned unchanged.
QString prepareLine(const QString& raw)
{
    if (!raw.contains(u'\r') && !raw.contains(u'\n'))
        return raw;
    QString s = raw;
    s.remove(u'\r');
    s.remove(u'\n');
    return s;
}

// True when s begins with any of the prefixes. The test is case-sensitive and has no trimming.
bool startsWithAny(QStringView s, std::initializer_list<const char16_t*> prefixes)
{
    for (const char16_t* p : prefixes)
        if (s.startsWith(QStringView(p)))
            return true;
    return false;
}

// The Classic record tags. A header line starting with one of them is rejected, and "V*" is also
// an end line in isDosEndLine.
bool isClassicRecord(QStringView s)
{
    return startsWithAny(s, {u"E*", u"L*", u"R#", u"R*", u"V*"});
}

// ---------------------------------------------------------------------------
// Parser state (one per call)

class Parser {
public:
    // m_opt is a reference, so the options must outlive the Parser. parseDosRecords keeps both
    // inside one call.
    Parser(DosFormat format, const DosParseOptions& o) : m_opt(o)
    {
        m_s.format = format;
        // An explicit today in the options makes the Mini calibration fallback repeatable.
        // Otherwise the system date is used.
        m_today = o.today.isValid() ? o.today : QDate::currentDate();
    }

    // lineCount counts every line passed in, blank ones included. An empty list marks the header
    // as failed and returns no records.
    DosStaging run(const QStringList& lines)
    {
        m_s.lineCount = int(lines.size());
        if (lines.isEmpty()) {
            failHeader(QStringLiteral("nenhuma linha recebida"));
            // m_s is moved out, so each Parser can run only once.
            return std::move(m_s);
        }
        if (m_s.format == DosFormat::Classic)
            runClassic(lines);
        else
            runMini(lines);
        return std::move(m_s);
    }

private:
    // Every entry keeps its level, its text and the 1-based line number of the downloaded line it
    // concerns.
    void log(const char* level, int line, const QString& t)
    {
        m_s.log.append(DosLogEntry{QString::fromLatin1(level), t, line});
    }
    void failHeader(const QString& why)
    {
        m_s.headerOk = false;
        m_s.headerError = QString::fromLatin1("o cabecalho nao foi confirmado no banco de dados") + QStringLiteral(" (") + why + u')';
        log(kDosLogBanco, 1, QStringLiteral("Cabecalho: ") + why);
    }

    // ---------------- classic ----------------

    void runClassic(const QStringList& lines)
    {
        // Rejects a blank first line, or one that already looks like a record, before any header
        // field is read. Such a download has no header to attach records to.
        const QString header = prepareLine(lines[0]);
        if (header.trimmed().isEmpty() || isClassicRecord(header.trimmed())) {
            failHeader(QStringLiteral("primeira linha nao corresponde ao cabecalho da avaliacao"));
            return;
        }
        classicHeader(header);
        // A one-line download fails here with the header fields already filled but headerOk false.
        if (lines.size() < 2) {
            failHeader(QStringLiteral("linha de ajuste ausente"));
            return;
        }
        classicAdjustment(prepareLine(lines[1]));
        // headerOk is set before the records so it reflects only the header and adjustment lines.
        // Bad records are counted or logged separately.
        m_s.headerOk = true;
        // n is the 1-based line number used in log messages. The prefix test uses the untrimmed
        // line, so a record with leading blanks is not recognised.
        for (int i = 2; i < lines.size(); ++i) {
            const QString line = prepareLine(lines[i]);
            const int n = i + 1;
            const QStringView p = QStringView(line).left(2);
            if (p == u"E*")
                classicEvent(line, n);
            else if (p == u"L*")
                classicReading(line, n);
            else if (p == u"R#" || p == u"R*")
                classicResult(line, n);
            else if (p == u"V*")
                classicCheck(line, n);
            // anything else ("FIM", the end line of a stream, noise) is not a record
        }
    }

    // Numeric header column: a bad value is logged and stored NULL; the
    // remaining fields are still read.
    double headerNumber(QStringView f, int fieldNo, const char* column)
    {
        // Empty and Bad both return NaN. Only Bad is logged, naming the field number and column.
        const Num v = readNumber(f);
        if (v.state == Conv::Bad)
            log(kDosLogBanco, 1,
                QStringLiteral("Cabecalho: campo %1 (%2) com valor invalido (%3) ignorado.")
                    .arg(fieldNo)
                    .arg(QLatin1String(column), quoted(f.trimmed())));
        return v.value;
    }

    // Model, serial number and firmware come from the identification, not from the line. Field
    // layout: 1 date, 2 time, 3–6 texts, 7 working day, 8 nivelSeg, 9–13 channel 1, 14–18 channel
    // 2, 19 calibration date.
    void classicHeader(const QString& line)
    {
        DosHeader& h = m_s.header;
        h.modelo = m_opt.modelo;
        h.numSerie = m_opt.numSerie;
        h.versaoFirmware = m_opt.firmware;
        h.analiseFreq = 1;
        // Only the first two characters of the requested number are used, for example "07" from
        // "07x". With no request the number is "00".
        h.numArquivo = m_opt.requestedNumber.isEmpty() ? QStringLiteral("00") : m_opt.requestedNumber.left(2);

        Fields f(line);
        Conv c;
        const QStringView fData = f.next();
        h.data = readDate(fData, &c);
        if (c == Conv::Bad)
            log(kDosLogParser, 1, QStringLiteral("Cabecalho: data invalida (%1) ignorada.").arg(quoted(fData.trimmed())));
        const QStringView fHora = f.next();
        h.hora = readTime(fHora, &c);
        if (c == Conv::Bad)
            log(kDosLogParser, 1, QStringLiteral("Cabecalho: hora invalida (%1) ignorada.").arg(quoted(fHora.trimmed())));
        h.nomeAvaliado = text(f.next());
        h.matricula = text(f.next());
        h.departamento = text(f.next());
        h.grpHomogeneo = text(f.next());
        // The working day is only held here. It is converted after the calibration date because
        // its unit depends on the firmware.
        const QStringView jornada = f.next();
        h.nivelSeg = text(f.next());
        int fieldNo = 9;
        for (int ch = 0; ch < 2; ++ch) {
            const QByteArray n = QByteArray::number(ch + 1);
            h.nc[ch] = headerNumber(f.next(), fieldNo++, QByteArray("NCDos" + n).constData());
            h.fd[ch] = headerNumber(f.next(), fieldNo++, QByteArray("FDDos" + n).constData());
            h.th[ch] = headerNumber(f.next(), fieldNo++, QByteArray("THDos" + n).constData());
            h.pt[ch] = translateResponse(text(f.next()), DosFormat::Classic);
            h.pf[ch] = translateWeighting(text(f.next()), DosFormat::Classic);
            // Skips the numbers of the two text fields (pt, pf), so channel 2 starts at field 14:
            // 9, 10, 11, then 14.
            fieldNo += 2;
        }
        // Calibration date: the text up to the first blank.
        QStringView cal = f.next().trimmed();
        // "12/03/23 10:00" → "12/03/23". A value without a blank is read whole.
        const qsizetype blank = cal.indexOf(u' ');
        if (blank >= 0)
            cal = cal.left(blank);
        h.dataCalibracao = readDate(cal, &c);
        if (c == Conv::Bad)
            log(kDosLogParser, 1, QStringLiteral("Cabecalho: data de calibracao invalida (%1) ignorada.").arg(quoted(cal)));

        // Working day: minutes on firmware 1.x, seconds on the others.
        const Whole j = readWhole(jornada);
        // Firmware "1.5" gives floor 1, so 480 is read as minutes → "08:00:00". Firmware "4.02"
        // reads 28800 as seconds → "08:00:00". A negative or non-numeric value is stored as
        // received without a log entry.
        if (j.state == Conv::Ok && j.value >= 0)
            h.jornada = std::floor(dosFirmwareVersion(m_opt.firmware)) == 1.0 ? dosMinutesToClock(j.value)
                                                                               : dosSecondsToClock(j.value);
        else
            h.jornada = text(jornada);
    }

    void classicAdjustment(const QString& line)
    {
        DosHeader& h = m_s.header;
        Fields f(line);
        const QStringView v = f.next().trimmed();
        const Num n = readNumber(v);
        h.ajValorUltimoAjuste = n.value;
        if (n.state == Conv::Bad)
            log(kDosLogParser, 2, QStringLiteral("Ajuste: valor invalido (%1) ignorado.").arg(quoted(v)));
        Conv c;
        const QStringView d = f.next().trimmed();
        h.ajData = readDate(d, &c);
        if (c == Conv::Bad)
            log(kDosLogParser, 2, QStringLiteral("Ajuste: data invalida (%1) ignorada.").arg(quoted(d)));
        const QStringView t = f.next().trimmed();
        h.ajHora = readTime(t, &c);
        if (c == Conv::Bad)
            log(kDosLogParser, 2, QStringLiteral("Ajuste: hora invalida (%1) ignorada.").arg(quoted(t)));
        h.ajAjustado = text(f.next());
    }

    // The status field of an event line (both formats); false, logged and
    // counted as skipped, when it is not a whole number.
    bool readEventStatus(Fields& f, int n, DosEvent& e)
    {
        const QStringView st = f.next();
        const Whole w = readWhole(st);
        // A whole number outside the int range is treated like text that is not a number. The
        // whole event is dropped and counted in skippedLines.
        if (w.state == Conv::Bad || w.value < INT_MIN || w.value > INT_MAX) {
            log(kDosLogBanco, n, QStringLiteral("Evento: linha %1: status invalido (%2); evento ignorado.")
                                     .arg(n)
                                     .arg(quoted(st.trimmed())));
            ++m_s.skippedLines;
            return false;
        }
        // An empty status leaves e.status at its default and keeps the event.
        if (w.state == Conv::Ok)
            e.status = int(w.value);
        return true;
    }

    // Layout "E*;status;date;time...". The time is the first 8 characters of what remains, so
    // "10:20:30;x" still gives "10:20:30".
    void classicEvent(const QString& line, int n)
    {
        Fields f(line);
        f.skip(1);
        DosEvent e;
        e.line = n;
        if (!readEventStatus(f, n, e))
            return;
        Conv c;
        const QStringView d = f.next();
        e.data = readDate(d, &c);
        if (c == Conv::Bad)
            log(kDosLogParser, n, QStringLiteral("Evento: linha %1: data invalida (%2) ignorada.").arg(n).arg(quoted(d.trimmed())));
        const QStringView t = f.rest().left(8);
        e.hora = readTime(t, &c);
        if (c == Conv::Bad)
            log(kDosLogParser, n, QStringLiteral("Evento: linha %1: hora invalida (%2) ignorada.").arg(n).arg(quoted(t.trimmed())));
        m_s.events.append(e);
    }

    // Every one of the 50 columns starts as NaN, so a column this format does not send stays NULL.
    DosReading newReading(int n) const
    {
        DosReading r;
        r.line = n;
        r.values.assign(size_t(dosReadingColumns().size()), qQNaN());
        return r;
    }

    // Reads the numeric fields of a reading into r; false (logged) on the first
    // value that is not a number.
    bool readingNumbers(Fields& f, DosReading& r, const int* columns, int count, int firstField, int n)
    {
        // columns[i] is the target position in r.values. firstField + i is the field number shown
        // in the log. An empty field stores NaN and does not stop the loop.
        for (int i = 0; i < count; ++i) {
            const QStringView v = f.next();
            const Num x = readNumber(v);
            if (x.state == Conv::Bad) {
                log(kDosLogBanco, n,
                    QStringLiteral("Leitura: linha %1: campo %2 (%3) com valor invalido (%4); leitura ignorada.")
                        .arg(n)
                        .arg(firstField + i)
                        .arg(dosReadingColumns()[columns[i]], quoted(v.trimmed())));
                ++m_s.skippedLines;
                // Values already written stay in r, but the caller drops r, so a partly read
                // reading is never stored.
                return false;
            }
            r.values[size_t(columns[i])] = x.value;
        }
        return true;
    }

    void classicReading(const QString& line, int n)
    {
        // 28 = 2 channels × (5 levels + 9 octaves), in the order the fields arrive after tag, date
        // and time. Min_min, channel 3 and the thirds are never filled from Classic readings.
        static const std::array<int, 28> cols = [] {
            std::array<int, 28> a{};
            int k = 0;
            for (int ch = 1; ch <= 2; ++ch) {
                for (const char* s : {"Dose", "Pico_min", "Max_min", "Lavg_min", "Leq_min"})
                    a[size_t(k++)] = ri(chan(ch, s));
                for (const char* s : kOctaves)
                    a[size_t(k++)] = ri(chan(ch, s));
            }
            return a;
        }();
        Fields f(line);
        f.skip(1);
        DosReading r = newReading(n);
        Conv c;
        const QStringView d = f.next();
        r.data = readDate(d, &c);
        if (c == Conv::Bad)
            log(kDosLogParser, n, QStringLiteral("Leitura: linha %1: data invalida (%2) ignorada.").arg(n).arg(quoted(d.trimmed())));
        const QStringView t = f.next();
        r.hora = readTime(t, &c);
        if (c == Conv::Bad)
            log(kDosLogParser, n, QStringLiteral("Leitura: linha %1: hora invalida (%2) ignorada.").arg(n).arg(quoted(t.trimmed())));
        // firstField 4 because fields 1–3 are the tag, date and time.
        if (!readingNumbers(f, r, cols.data(), int(cols.size()), 4, n))
            return;
        m_s.readings.push_back(std::move(r));
    }

    // All 93 result columns start as NaN.
    DosResult newResult(int n) const
    {
        DosResult r;
        r.line = n;
        r.values.assign(size_t(dosResultColumns().size()), qQNaN());
        return r;
    }

    // One result value; a bad value is logged and stays NULL.
    void resultValue(DosResult& r, QStringView v, int fieldNo, const QString& column, int n)
    {
        // Unlike a reading, one bad result value does not drop the line. Only that column stays
        // NULL.
        const Num x = readNumber(v);
        if (x.state == Conv::Bad) {
            log(kDosLogBanco, n, QStringLiteral("Resultado: linha %1: campo %2 (%3) com valor invalido (%4) ignorado.")
                                     .arg(n)
                                     .arg(fieldNo)
                                     .arg(column, quoted(v.trimmed())));
            return;
        }
        r.values[size_t(si(column))] = x.value;
    }

    // Seconds field rewritten as a clock text; kept as received (logged) when
    // it is not a whole number.
    QString clockField(QStringView v, int n, const char* what, const char* level)
    {
        // "3725" → "01:02:05". An empty field is NULL with no log. A negative or non-numeric field
        // is logged at the given level and kept as text.
        const Whole w = readWhole(v);
        if (w.state == Conv::Ok && w.value >= 0)
            return dosSecondsToClock(w.value);
        if (w.state != Conv::Empty)
            log(level, n, QStringLiteral("%1: linha %2: tempo invalido (%3) mantido como recebido.")
                              .arg(QLatin1String(what))
                              .arg(n)
                              .arg(quoted(v.trimmed())));
        return text(v);
    }

    // Fields: 1 tag, 2 date, 3 time, 4 elapsed, 5 pause, then channel 1 values 6–15 and octaves
    // 16–24, channel 2 values 25–34 and octaves 35–43. Channel 3 stays NULL.
    void classicResult(const QString& line, int n)
    {
        Fields f(line);
        f.skip(1);
        DosResult r = newResult(n);
        Conv c;
        const QStringView d = f.next();
        r.data = readDate(d, &c);
        if (c == Conv::Bad)
            log(kDosLogParser, n, QStringLiteral("Resultado: linha %1: data invalida (%2) ignorada.").arg(n).arg(quoted(d.trimmed())));
        const QStringView t = f.next();
        r.hora = readTime(t, &c);
        if (c == Conv::Bad)
            log(kDosLogParser, n, QStringLiteral("Resultado: linha %1: hora invalida (%2) ignorada.").arg(n).arg(quoted(t.trimmed())));
        r.tempoDecorrido = clockField(f.next(), n, "Resultado(tempo)", kDosLogBanco);
        // The "x" elapsed time starts equal to the downloaded elapsed time.
        r.tempoDecorridox = r.tempoDecorrido;
        r.tempoPausa = clockField(f.next(), n, "Resultado(pausa)", kDosLogParser);
        // fieldNo keeps counting across both channels, so log messages give the real field
        // position.
        int fieldNo = 6;
        for (int ch = 1; ch <= 2; ++ch) {
            for (const char* s : {"Dose", "Dosep", "D8h", "Leq", "Lavg", "Pico", "Max", "Twa", "NEN", "Min"})
                resultValue(r, f.next(), fieldNo++, chan(ch, s), n);
            for (const char* s : kOctaves)
                resultValue(r, f.next(), fieldNo++, chan(ch, s), n);
            // The "x" columns keep the values as downloaded (restored after cuts).
            for (const char* s : {"Dose", "Dosep", "D8h", "Leq", "Lavg", "Pico", "Max", "Twa", "NEN"})
                r.values[size_t(si(chanX(ch, s)))] = r.values[size_t(si(chan(ch, s)))];
            for (const char* s : kOctaves)
                r.values[size_t(si(chanX(ch, s)))] = r.values[size_t(si(chan(ch, s)))];
        }
        m_s.results.append(r);
    }

    // Calibration value into ValorDB; NULL (logged when not empty) when it is
    // not a number.
    void checkValue(DosCalibrationCheck& v, QStringView field, int n, double* number)
    {
        // "94.0" sets valorDB "94,0" and *number 94.0. A number longer than 12 characters is
        // treated like a bad value: *number becomes NaN and valorDB is left unset. An empty field
        // gives NaN without a log entry.
        const QStringView t = field.trimmed();
        const Num x = readNumber(t);
        *number = x.value;
        if (x.state == Conv::Ok && t.size() <= 12) {
            v.valorDB = commaText(t);
        } else if (x.state != Conv::Empty) {
            *number = qQNaN();
            log(kDosLogParser, n, QStringLiteral("Verificacao final: valor invalido (%1) ignorado.").arg(quoted(t)));
        }
    }

    // Layout "V*;value;date;time...". The deviation uses the adjustment value from the second
    // line, which runClassic always parses before any record.
    void classicCheck(const QString& line, int n)
    {
        Fields f(line);
        f.skip(1);
        DosCalibrationCheck v;
        v.line = n;
        double value = qQNaN();
        checkValue(v, f.next(), n, &value);
        Conv c;
        const QStringView d = f.next();
        v.data = readDate(d, &c);
        if (c == Conv::Bad)
            log(kDosLogParser, n, QStringLiteral("Verificacao final: data invalida (%1) ignorada.").arg(quoted(d.trimmed())));
        const QStringView t = f.rest().left(8);
        v.hora = readTime(t, &c);
        if (c == Conv::Bad)
            log(kDosLogParser, n, QStringLiteral("Verificacao final: hora invalida (%1) ignorada.").arg(quoted(t.trimmed())));
        v.desvioDB = deviationText(value, m_s.header.ajValorUltimoAjuste);
        m_s.checks.append(v);
    }

    // ---------------- Mini ----------------

    // A Mini header field that cannot be read stops the whole download.
    bool miniBad(int fieldNo, const char* column, QStringView v)
    {
        // Records the failure through failHeader and returns false, so each caller can end the
        // header in one return.
        failHeader(QStringLiteral("campo %1 (%2) com valor invalido (%3)")
                       .arg(fieldNo)
                       .arg(QLatin1String(column), quoted(v.trimmed())));
        return false;
    }

    bool miniNumber(Fields& f, int fieldNo, const char* column, double* out)
    {
        // An empty field stores NaN (NULL) and succeeds. Only a non-numeric field fails the
        // header.
        const QStringView v = f.next();
        const Num x = readNumber(v);
        if (x.state == Conv::Bad)
            return miniBad(fieldNo, column, v);
        *out = x.value;
        return true;
    }

    bool miniInt(Fields& f, int fieldNo, const char* column, std::optional<int>* out)
    {
        // An empty field leaves *out as it was and succeeds. A value outside the int range fails
        // like a non-number.
        const QStringView v = f.next();
        const Whole w = readWhole(v);
        if (w.state == Conv::Bad || w.value < INT_MIN || w.value > INT_MAX)
            return miniBad(fieldNo, column, v);
        if (w.state == Conv::Ok)
            *out = int(w.value);
        return true;
    }

    bool miniCombined(Fields& f, int fieldNo, const char* timeColumn, const char* dateColumn, QTime* t, QDate* d)
    {
        // The time is checked first, so a line with both parts bad reports the time column.
        const QStringView v = f.next();
        const Combined cmb = splitCombined(v);
        Conv c;
        *t = readTime(cmb.timeText, &c);
        if (c == Conv::Bad)
            return miniBad(fieldNo, timeColumn, cmb.timeText);
        *d = readDate(cmb.dateText, &c);
        if (c == Conv::Bad)
            return miniBad(fieldNo, dateColumn, cmb.dateText);
        return true;
    }

    bool miniHeader(const QString& line)
    {
        // Fields: 1 file number, 2 InterDL, 3 working day, 4 nivelSeg, 5–19 three channels × 5, 20
        // battery, 21 adjustment time and date, 22 adjustment value, 23–24 check time and value,
        // 25 start time and date, 26 calibration, 27 AnaliseFreq.
        DosHeader& h = m_s.header;
        // Every Mini download is stored under the one model text the rest of
        // the program recognises as the three-channel instrument.
        h.modelo = QStringLiteral("Acudose Mini");
        h.numSerie = m_opt.numSerie;
        h.versaoFirmware = m_opt.firmware;

        Fields f(line);
        // The Mini file number comes from the line. Classic takes it from the requested number
        // instead.
        h.numArquivo = text(f.next().trimmed());
        if (!miniInt(f, 2, "InterDL", &h.interDL))
            return false;
        const QStringView jornada = f.next();
        const Whole j = readWhole(jornada);
        if (j.state == Conv::Ok && j.value >= 0) {
            // Mini always sends seconds, whatever the firmware: 28800 → "08:00:00".
            h.jornada = dosSecondsToClock(j.value);
        } else {
            h.jornada = text(jornada);
            if (j.state != Conv::Empty)
                log(kDosLogParser, 1, QStringLiteral("Cabecalho: jornada invalida (%1) mantida como recebida.")
                                          .arg(quoted(jornada.trimmed())));
        }
        h.nivelSeg = text(f.next());
        int fieldNo = 5;
        // Channel 1 uses fields 5–9, channel 2 fields 10–14 and channel 3 fields 15–19. The +2
        // skips the two text fields.
        for (int ch = 0; ch < 3; ++ch) {
            const QByteArray n = QByteArray::number(ch + 1);
            if (!miniNumber(f, fieldNo++, QByteArray("NCDos" + n).constData(), &h.nc[ch])
                || !miniNumber(f, fieldNo++, QByteArray("FDDos" + n).constData(), &h.fd[ch])
                || !miniNumber(f, fieldNo++, QByteArray("THDos" + n).constData(), &h.th[ch]))
                return false;
            h.pt[ch] = translateResponse(text(f.next()), DosFormat::Mini);
            h.pf[ch] = translateWeighting(text(f.next()), DosFormat::Mini);
            fieldNo += 2;
        }
        if (!miniNumber(f, 20, "NivelBat", &h.nivelBat))
            return false;
        if (!miniCombined(f, 21, "AJHora", "AJData", &h.ajHora, &h.ajData))
            return false;
        if (!miniNumber(f, 22, "AJValorUltimoAjuste", &h.ajValorUltimoAjuste))
            return false;
        // Fields 23 and 24 are only kept as views here. The check is built after every later field
        // has passed, so a failed header stores no check.
        const QStringView checkWhen = f.next();   // field 23
        const QStringView checkValueText = f.next();  // field 24
        if (!miniCombined(f, 25, "Hora", "Data", &h.hora, &h.data))
            return false;
        // Calibration date: a date that cannot be read becomes one year
        // before today, with a warning shown once.
        QStringView cal = f.next().trimmed();
        Conv c;
        QDate calDate = readDate(cal, &c);
        if (c != Conv::Ok) {
            const qsizetype blank = cal.indexOf(u' ');
            if (blank > 0)
                calDate = readDate(cal.left(blank), &c);
        }
        if (c != Conv::Ok) {
            // The fallback date is 365 days before m_today. calibrationWarning is set once per
            // parse, because there is one header.
            calDate = m_today.addDays(-365);
            m_s.calibrationWarning = QStringLiteral("Data de calibração inválida\rAjustada para ") + fmt::date(calDate);
            log(kDosLogParser, 1, QStringLiteral("Cabecalho: data de calibracao invalida (%1) ajustada para %2.")
                                      .arg(quoted(cal), fmt::date(calDate)));
        }
        h.dataCalibracao = calDate;
        // AnaliseFreq later picks the band layout of "B" lines: 1 for 8 octave bands, 2 for 22
        // third-octave bands.
        if (!miniInt(f, 27, "AnaliseFreq", &h.analiseFreq))
            return false;

        // Final verification carried by the header.
        DosCalibrationCheck v;
        v.line = 1;
        double value = qQNaN();
        checkValue(v, checkValueText, 1, &value);
        const Combined when = splitCombined(checkWhen);
        v.data = readDate(when.dateText, &c);
        if (c == Conv::Bad)
            log(kDosLogParser, 1, QStringLiteral("Verificacao final: data invalida (%1) ignorada.").arg(quoted(when.dateText)));
        v.hora = readTime(when.timeText, &c);
        if (c == Conv::Bad)
            log(kDosLogParser, 1, QStringLiteral("Verificacao final: hora invalida (%1) ignorada.").arg(quoted(when.timeText)));
        // The deviation uses the adjustment value read from field 22 of the same line.
        v.desvioDB = deviationText(value, h.ajValorUltimoAjuste);
        m_s.checks.append(v);
        return true;
    }

    void runMini(const QStringList& lines)
    {
        // A header failure ends the parse, so none of the later lines are read.
        if (!miniHeader(prepareLine(lines[0])))
            return;
        m_s.headerOk = true;
        m_intervalo = 0;
        m_xDL = 0;
        m_ultimoSeg = 0;
        m_segBase = 0;
        m_lastReading = -1;
        // Readings before the first event are timed from the header start, at midnight when the
        // start time is unreadable. With no valid start date they get no time stamp.
        m_eventBase = QDateTime(m_s.header.data, m_s.header.hora.isValid() ? m_s.header.hora : QTime(0, 0));
        if (!m_s.header.data.isValid())
            m_eventBase = QDateTime();
        // Lines left empty after removing CR and LF are skipped. n stays the position in the
        // downloaded list, so log numbers match the received text.
        for (int i = 1; i < lines.size(); ++i) {
            const QString line = prepareLine(lines[i]);
            if (line.isEmpty())
                continue;
            const int n = i + 1;
            // Only the first character decides the record type. Lines with any other first
            // character are ignored without a log entry.
            switch (line.at(0).unicode()) {
            case u'E': miniEvent(line, n); break;
            case u'H': miniReading(line, n); break;
            case u'B': miniBands(line, n); break;
            case u'G': miniGps(line, n); break;
            case u'F':
                // "FIM" also begins with "F", but it ends the stream and is not a result.
                if (!line.startsWith(u"FIM"))
                    miniResult(line, n);
                break;
            default: break;
            }
        }
    }

    // Layout "E;status;hh:nn:ss dd/mm/yy". An event dropped for a bad status returns before the
    // reset below, so later readings keep counting from the previous event.
    void miniEvent(const QString& line, int n)
    {
        Fields f(line);
        f.skip(1);
        DosEvent e;
        e.line = n;
        if (!readEventStatus(f, n, e))
            return;
        const Combined cmb = splitCombined(f.next());
        Conv c;
        e.hora = readTime(cmb.timeText, &c);
        if (c == Conv::Bad)
            log(kDosLogParser, n, QStringLiteral("Evento: linha %1: hora invalida (%2) ignorada.").arg(n).arg(quoted(cmb.timeText)));
        e.data = readDate(cmb.dateText, &c);
        if (c == Conv::Bad)
            log(kDosLogParser, n, QStringLiteral("Evento: linha %1: data invalida (%2) ignorada.").arg(n).arg(quoted(cmb.dateText)));
        m_s.events.append(e);
        // Readings after this event are stamped from its time.
        m_eventBase = (e.data.isValid() && e.hora.isValid()) ? QDateTime(e.data, e.hora) : QDateTime();
        // Resetting the per-event count and moving the base to the last accumulated seconds makes
        // the next reading count from this event.
        m_xDL = 0;
        m_segBase = m_ultimoSeg;
    }

    void miniReading(const QString& line, int n)
    {
        // 15 = 3 channels × 5 levels, read from fields 2–16.
        static const std::array<int, 15> cols = [] {
            std::array<int, 15> a{};
            int k = 0;
            for (int ch = 1; ch <= 3; ++ch)
                for (const char* s : {"Dose", "Pico_min", "Max_min", "Min_min", "Leq_min"})
                    a[size_t(k++)] = ri(chan(ch, s));
            return a;
        }();
        Fields f(line);
        f.skip(1);
        DosReading r = newReading(n);
        // Cleared first, so a "B" line can only fill a reading that this "H" line actually stored.
        m_lastReading = -1;
        const bool numbersOk = readingNumbers(f, r, cols.data(), int(cols.size()), 2, n);

        // Time stamp: the latest event's time plus the seconds the instrument
        // counted since that event. The counters advance even for a reading
        // that is dropped, so the next readings keep their own times.
        const Whole acc = readWhole(f.next());
        qint64 x = acc.state == Conv::Ok ? acc.value : 0;
        // The interval is taken from InterDL on first use. Without InterDL it stays 0, and
        // readings with no accumulated seconds are stamped at the event time.
        if (m_intervalo == 0)
            m_intervalo = m_s.header.interDL.value_or(0);
        const qint64 k = m_xDL;
        ++m_xDL;
        // Missing accumulated seconds are worked out from the count. With interval 60, base 0 and
        // no value, the first two readings after an event get 60 and 120 s.
        if (x < 1)
            x = m_intervalo * (k + 1) + m_segBase;
        // Example: event base 120 s and accumulated 150 s give y = 30, so the reading is stamped
        // 30 s after the event. A counter below the base gives 0.
        const qint64 y = std::max<qint64>(0, x - m_segBase);
        m_ultimoSeg = x;
        if (!numbersOk)
            return;
        // Without a valid event time the reading keeps no date or time, but it is still stored.
        if (m_eventBase.isValid()) {
            const QDateTime at = m_eventBase.addSecs(y);
            r.data = at.date();
            r.hora = at.time();
        }
        m_s.readings.push_back(std::move(r));
        // The index of the stored reading. A following "B" line uses it to attach its bands.
        m_lastReading = int(m_s.readings.size()) - 1;
    }

    void miniBands(const QString& line, int n)
    {
        // Bands need the reading of the latest "H" line. When that line was dropped, or no "H"
        // came yet, the whole "B" line is skipped and counted.
        if (m_lastReading < 0) {
            log(kDosLogBanco, n, QStringLiteral("Bandas: linha %1 sem leitura valida imediatamente antes; bandas ignoradas.").arg(n));
            ++m_s.skippedLines;
            return;
        }
        DosReading& r = m_s.readings[size_t(m_lastReading)];
        Fields f(line);
        f.skip(1);
        // Any mode other than 1 or 2 reads no band, yet the reading is still marked with bands
        // below.
        const int mode = m_s.header.analiseFreq.value_or(0);
        const char* const* bands = nullptr;
        int count = 0;
        if (mode == 1) {
            bands = kMiniOctaveBands;
            count = 8;
        } else if (mode == 2) {
            bands = kMiniThirdBands;
            count = 22;
        }
        for (int i = 0; i < count; ++i) {
            const QStringView v = f.next();
            const Num x = readNumber(v);
            const QString col = QLatin1String(bands[i]);
            if (x.state == Conv::Bad) {
                log(kDosLogBanco, n, QStringLiteral("Bandas: linha %1: campo %2 (%3) com valor invalido (%4) ignorado.")
                                         .arg(n)
                                         .arg(i + 2)
                                         .arg(col, quoted(v.trimmed())));
                // A bad band value only leaves that band NULL. The other bands of the line are
                // still read.
                continue;
            }
            r.values[size_t(ri(col))] = x.value;
        }
        // A second "B" line after the same "H" writes into the same reading again.
        r.bandas = 1;
    }

    // "2330.00000,S,04603.00000,W": degrees in 1-2 / 14-16, minutes in 3-10 /
    // 17-24, hemisphere letters in 12 and 26 (positions from 1).
    static std::optional<QString> coordinate(QStringView degrees, QStringView minutes, bool negative)
    {
        // The degrees must be non-empty and all digits. The minutes must parse to a value from 0
        // up to, but not including, 60.
        for (QChar ch : degrees)
            if (ch < u'0' || ch > u'9')
                return std::nullopt;
        const auto m = fmt::parseDouble(minutes);
        if (degrees.isEmpty() || !m || *m < 0 || *m >= 60)
            return std::nullopt;
        // Degrees "046" and minutes "03.00000" give 46.05 → "46.050000". The width step below adds
        // the leading zero: "046.050000", or "-046.050000" for W.
        const double value = degrees.toInt() + *m / 60.0;
        QString s = QString::number(value, 'f', 6);
        const qsizetype dot = s.indexOf(u'.');
        if (dot < degrees.size())
            s.prepend(QString(degrees.size() - dot, u'0'));  // keep the received degree width ("046")
        if (negative)
            s.prepend(u'-');
        return s;
    }

    void miniGps(const QString& line, int n)
    {
        Fields f(line);
        f.skip(1);
        const QStringView pos = f.next();
        const QStringView elapsed = f.next();
        // Returns the character at a 1-based position, or a null QChar past the end. A missing
        // hemisphere letter therefore reads as N or E.
        const auto at = [&](int p) { return p <= pos.size() ? pos.at(p - 1) : QChar(); };
        std::optional<QString> lat, lon;
        // Positions shorter than 24 characters cannot hold both coordinates, so the point is
        // rejected and counted.
        if (pos.size() >= 24) {
            lat = coordinate(pos.mid(0, 2), pos.mid(2, 8), at(12) == u'S');
            lon = coordinate(pos.mid(13, 3), pos.mid(16, 8), at(26) == u'W');
        }
        if (!lat || !lon) {
            log(kDosLogBanco, n, QStringLiteral("GPS: linha %1: posicao invalida (%2); ponto ignorado.").arg(n).arg(quoted(pos)));
            ++m_s.skippedLines;
            return;
        }
        // The elapsed field is stored as received, without conversion.
        m_s.gps.append(DosGpsPoint{n, *lat, *lon, elapsed.toString()});
    }

    void miniResult(const QString& line, int n)
    {
        // Fields: 1 tag, then 6 values per channel (2–7, 8–13, 14–19), then field 20 with the
        // elapsed seconds.
        Fields f(line);
        f.skip(1);
        DosResult r = newResult(n);
        // The Mini result has no date field of its own, so the header start date is used. Its time
        // is left unset.
        r.data = m_s.header.data;
        r.tempoPausa = QStringLiteral("00:00:00");
        int fieldNo = 2;
        for (int ch = 1; ch <= 3; ++ch) {
            for (const char* s : {"Dose", "Pico", "Max", "Min", "Leq", "Lavg"})
                resultValue(r, f.next(), fieldNo++, chan(ch, s), n);
            // Only these five names get "x" copies. The other "x" columns stay NULL, and
            // tempoDecorridox is not set.
            for (const char* s : {"Dose", "Pico", "Max", "Leq", "Lavg"})
                r.values[size_t(si(chanX(ch, s)))] = r.values[size_t(si(chan(ch, s)))];
        }
        r.tempoDecorrido = clockField(f.next(), n, "Resultado(tempo)", kDosLogParser);
        m_s.results.append(r);
    }

    // The result being built. run moves it out, which makes the Parser single-use.
    DosStaging m_s;
    // A reference to the caller's options. It is valid only during parseDosRecords.
    const DosParseOptions& m_opt;
    // The date used for the Mini calibration fallback, fixed at construction.
    QDate m_today;
    // Mini reading-time state, fresh for every parse.
    qint64 m_intervalo = 0;   // reading interval, seconds
    qint64 m_xDL = 0;         // readings since the last event
    qint64 m_ultimoSeg = 0;   // accumulated seconds at the last reading
    qint64 m_segBase = 0;     // accumulated seconds at the last event
    QDateTime m_eventBase;    // time of the latest event (header start before any)
    int m_lastReading = -1;   // reading made from the latest "H" line, -1 when it failed
};

}  // namespace

// ---------------------------------------------------------------------------

const QStringList& dosReadingColumns()
{
    // Built once. readingIndex reads this same list, so positions and names always agree.
    static const QStringList c = buildReadingColumns();
    return c;
}

const QStringList& dosResultColumns()
{
    // Same scheme as dosReadingColumns, for results.
    static const QStringList c = buildResultColumns();
    return c;
}

int dosReadingColumnIndex(QStringView column)
{
    // -1 for a name that is not a reading column.
    return readingIndex().value(column.toString(), -1);
}

int dosResultColumnIndex(QStringView column)
{
    return resultIndex().value(column.toString(), -1);
}

double DosReading::value(QStringView column) const
{
    // NaN for an unknown column, or when values is shorter than the table, as in a reading made
    // without newReading.
    const int i = dosReadingColumnIndex(column);
    return i < 0 || size_t(i) >= values.size() ? qQNaN() : values[size_t(i)];
}

double DosResult::value(QStringView column) const
{
    const int i = dosResultColumnIndex(column);
    // Same checks as DosReading::value, against the result columns.
    return i < 0 || size_t(i) >= values.size() ? qQNaN() : values[size_t(i)];
}

bool isDosRecordLine(QStringView line, DosFormat format)
{
    if (format == DosFormat::Classic)
        return isClassicRecord(line);
    // Mini judges by the first character only, so any text starting with E, H, B, G or F counts,
    // except text starting with "FIM".
    if (line.isEmpty() || line.startsWith(u"FIM"))
        return false;
    const char16_t c = line.at(0).unicode();
    return c == u'E' || c == u'H' || c == u'B' || c == u'G' || c == u'F';
}

bool isDosEndLine(QStringView line, int lineNumber, DosFormat format, DosTransfer transfer)
{
    // "FIM" and "V*" are tested on the trimmed line. The "Total" test below uses the untrimmed
    // line.
    const QStringView t = line.trimmed();
    if (t == u"FIM" || t.startsWith(u"V*"))
        return true;
    // Acknowledged transfers end only on "FIM" or "V*".
    if (transfer != DosTransfer::Streamed)
        return false;
    const int freeTextLines = format == DosFormat::Classic ? 2 : 1;
    if (lineNumber <= freeTextLines)
        return false;
    return !isDosRecordLine(line, format) && line.contains(u"Total");
}

DosFormat dosFormatOfText(QStringView text)
{
    // Any of the Classic tags anywhere in the text selects Classic. Everything else, including
    // empty text, is treated as Mini.
    for (const char16_t* p : {u"L*", u"R#", u"V*", u"E*"})
        if (text.contains(QStringView(p)))
            return DosFormat::Classic;
    return DosFormat::Mini;
}

QString safeFileNamePart(QStringView text)
{
    QString out;
    // At most 40 characters. Anything other than ASCII letters, digits and "-" becomes "_", so
    // "Sala 3/B" → "Sala_3_B".
    out.reserve(std::min<qsizetype>(text.size(), 40));
    for (QChar c : text) {
        if (out.size() >= 40)
            break;
        const char16_t u = c.unicode();
        const bool keep = (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || u == u'-';
        out.append(keep ? c : QChar(u'_'));
    }
    return out;
}

double dosFirmwareVersion(QStringView firmwareText)
{
    // Takes the first run of digits, plus a "." or "," and more digits when they follow. "FW
    // 4,02b" → 4.02, "v1." → 1, and text with no digit → 0.
    qsizetype i = 0;
    const qsizetype n = firmwareText.size();
    auto digit = [&](qsizetype k) { return k < n && firmwareText[k] >= u'0' && firmwareText[k] <= u'9'; };
    auto sep = [&](qsizetype k) { return k < n && (firmwareText[k] == u'.' || firmwareText[k] == u','); };
    while (i < n && !digit(i))
        ++i;
    if (i >= n)
        return 0;
    QString run;
    while (digit(i))
        run.append(firmwareText[i++]);
    // A separator counts only when a digit follows it, so a trailing dot is dropped.
    if (sep(i) && digit(i + 1)) {
        run.append(u'.');
        ++i;
        while (digit(i))
            run.append(firmwareText[i++]);
    }
    return fmt::parseDouble(run).value_or(0);
}

QString dosSecondsToClock(qint64 seconds)
{
    // Negative input gives "00:00:00". Hours are not wrapped: 90000 → "25:00:00", and more than 99
    // hours simply widens the field.
    if (seconds < 0)
        seconds = 0;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg((seconds % 3600) / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString dosMinutesToClock(qint64 minutes)
{
    // 125 → "02:05:00". Negative input gives "00:00:00".
    if (minutes < 0)
        minutes = 0;
    return QStringLiteral("%1:%2:00")
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

DosStaging parseDosRecords(const QStringList& lines, DosFormat format, const DosParseOptions& options)
{
    // A fresh Parser per call keeps the Mini timing counters from one download out of the next.
    Parser p(format, options);
    return p.run(lines);
}

void emitDosLog(const DosStaging& staging, const DosLogFn& log)
{
    // With no log function nothing is sent. Otherwise each entry goes out in order with its level
    // and text, without its line number.
    if (!log)
        return;
    for (const DosLogEntry& e : staging.log)
        log(e.level, e.text);
}

}  // namespace qhs::noise
