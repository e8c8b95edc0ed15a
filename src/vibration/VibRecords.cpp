#include "vibration/VibRecords.h"

#include <QHash>

namespace qhs::vibration {

QString vibDialectName(VibDialect d)
{
    return d == VibDialect::V3 ? QStringLiteral("V3") : QStringLiteral("LEGADO");
}

const QStringList& vibAxisCodes()
{
    static const QStringList codes{QStringLiteral("AX"), QStringLiteral("AY"), QStringLiteral("AZ"),
                                   QStringLiteral("BX"), QStringLiteral("BY"), QStringLiteral("BZ")};
    return codes;
}

int vibDesignatorIndex(QStringView field)
{
    const QStringView t = field.trimmed();
    if (t.size() != 2)
        return -1;
    const char16_t c = QChar(t[0]).toUpper().unicode();
    const char16_t a = QChar(t[1]).toUpper().unicode();
    const int ch = c == u'A' ? 0 : c == u'B' ? 1 : -1;
    const int ax = a == u'X' ? 0 : a == u'Y' ? 1 : a == u'Z' ? 2 : -1;
    if (ch < 0 || ax < 0)
        return -1;
    return ch * 3 + ax;
}

const QStringList& vibBandColumns()
{
    static const QStringList cols = [] {
        QStringList f;
        for (const char* s : {"0_50",  "0_63",   "0_80",   "1_00",   "1_25",   "1_60",   "2_00",
                              "2_50",  "3_15",   "4_00",   "5_00",   "6_30",   "8_00",   "10_00",
                              "12_50", "16_00",  "20_00",  "25_00",  "31_50",  "40_00",  "50_00",
                              "63_00", "80_00",  "100_00", "125_00", "160_00", "200_00", "250_00",
                              "315_00", "400_00", "500_00", "630_00", "800_00", "1000_00"})
            f << QStringLiteral("F_") + QString::fromLatin1(s);
        return f;
    }();
    return cols;
}

namespace {

using Fields = QList<QStringView>;

// Fields of a line; one trailing empty field (a line ended by ";") is dropped.
Fields splitFields(QStringView line)
{
    Fields f = line.split(u';');
    if (f.size() > 1 && f.last().trimmed().isEmpty())
        f.removeLast();
    return f;
}

class Reader {
public:
    explicit Reader(VibStaging& s) : m_s(s) {}

    void log(const char* level, const QString& text) { m_s.log.append({QString::fromLatin1(level), text, m_line}); }
    void parser(const QString& text) { log(kVibLogParser, text); }
    void setLine(int line) { m_line = line; }

    // Skips the line (logged) when its field count is not one of the expected.
    bool checkCount(const Fields& f, std::initializer_list<int> expected, const QString& what)
    {
        for (int n : expected)
            if (f.size() == n)
                return true;
        QStringList e;
        for (int n : expected)
            e << QString::number(n);
        parser(QStringLiteral("%1: linha ignorada: %2 campos, esperados %3").arg(what).arg(f.size()).arg(e.join(u'/')));
        ++m_s.skippedLines;
        return false;
    }

    double number(QStringView field)
    {
        const std::optional<double> v = parseVibNumber(field);
        if (v)
            return *v;
        if (!field.trimmed().isEmpty())
            parser(QStringLiteral("Float invalido: \"%1\" -> 0").arg(field.toString()));
        return kVibNull;
    }

    QDate date(QStringView field)
    {
        // A download repeats one date over thousands of lines.
        if (field == m_lastDateText)
            return m_lastDate;
        QDate result;
        const QString t = filtrarDataHora(field);
        if (t.count(u'/') >= 2) {
            const std::optional<QDate> d = parseVibDate(t);
            if (d)
                result = *d;
            else
                parser(QStringLiteral("Data invalida: ") + field.toString());
        }
        if (result.isValid() || t.count(u'/') < 2) {
            m_lastDateText = field.toString();
            m_lastDate = result;
        }
        return result;
    }

    QTime time(QStringView field) { return parseVibTime(field).value_or(QTime()); }

    void channelLine(const Fields& f, VibChannel& c, QChar letter)
    {
        c.tipo = limparTexto(f.value(0));
        if (!c.connected())
            return;
        if (f.size() != 7) {
            parser(QStringLiteral("Canal %1: %2 campos, esperados 7; so o tipo foi lido").arg(letter).arg(f.size()));
            return;
        }
        c.range = filtrarNumero(f[1]);
        c.numCertCalib = limparTexto(f[2]);
        c.dataCalib = date(f[3]);
        for (int i = 0; i < 3; ++i) {
            const double v = number(f[4 + i]);
            c.sns[i] = vibIsNull(v) ? v : v * 1000.0;
        }
    }

    void axesLine(const Fields& f, VibChannel& c, QChar letter)
    {
        if (f.size() != 11) {
            parser(QStringLiteral("Eixos do canal %1: %2 campos, esperados 11; linha ignorada").arg(letter).arg(f.size()));
            return;
        }
        c.axesRead = true;
        c.acTrxl = limparTexto(f[0]);
        c.tipoPond = limparTexto(f[1]);
        for (int i = 0; i < 3; ++i) {
            c.eixo[i] = limparTexto(f[2 + 3 * i]);
            c.eixoP[i] = limparTexto(f[3 + 3 * i]);
            c.eixoF[i] = number(f[4 + 3 * i]);
        }
    }

    void header(QStringView numserie, QStringView datacalib, QStringView hora, QStringView data,
                QStringView interDL, QStringView bateria, QStringView firmware)
    {
        VibHeader& h = m_s.header;
        h.numSerie = filtrarIdentificador(numserie);
        h.dataCalibEquip = date(datacalib);
        h.versaoFirmware = limparTexto(firmware);
        h.nivelBat = number(bateria);
        h.interDL = number(interDL);
        if (!vibIsNull(h.interDL) && h.interDL <= 0)
            parser(QStringLiteral("Intervalo de registro invalido: %1").arg(interDL.toString()));
        h.data = date(data);
        if (!hora.trimmed().isEmpty())
            h.hora = time(hora);
    }

    void event(const Fields& f)
    {
        if (!checkCount(f, {6}, QStringLiteral("Evento")))
            return;
        VibEvent e;
        e.line = m_line;
        e.data = date(f[1]);
        e.hora = time(f[2]);
        e.status = limparTexto(f[3]);
        e.origem = limparTexto(f[4]);
        e.nivelBat = number(f[5]);
        m_s.events << e;
    }

    void gps(const Fields& f, const QString& prefix)
    {
        if (!checkCount(f, {4}, prefix))
            return;
        // Position: lat (ddmm.mmmm), N/S, lon (dddmm.mmmm), E/W, separated by
        // ","; a meter writing "," as decimal mark gives six parts.
        const QList<QStringView> p = f[3].split(u',');
        QString lat, latH, lon, lonH;
        if (p.size() == 4) {
            lat = p[0].toString(), latH = p[1].toString(), lon = p[2].toString(), lonH = p[3].toString();
        } else if (p.size() == 6) {
            lat = p[0].toString() + u'.' + p[1].toString(), latH = p[2].toString(), lon = p[3].toString() + u'.' + p[4].toString(), lonH = p[5].toString();
        } else {
            parser(prefix + QStringLiteral(": posicao ignorada: ") + f[3].toString());
            ++m_s.skippedLines;
            return;
        }
        QString error;
        const std::optional<QString> la = converterCoordenadaGps(lat, latH, 2, &error);
        const std::optional<QString> lo = la ? converterCoordenadaGps(lon, lonH, 3, &error) : std::nullopt;
        if (!la || !lo) {
            parser(prefix + QStringLiteral(": posicao ignorada: ") + error);
            ++m_s.skippedLines;
            return;
        }
        VibGpsPoint g;
        g.line = m_line;
        g.data = date(f[1]);
        g.hora = time(f[2]);
        g.latitude = *la;
        g.longitude = *lo;
        m_s.gps << g;
    }

    void axisValues(VibAxisValues& a, const Fields& f, int first)
    {
        a.set = true;
        for (int i = 0; i < 6; ++i)
            a.v[i] = number(f[first + i]);
    }

    // LEGADO "L#", "C#", "F#": data; hora; block A; block B; [tempo]; bateria.
    void legacyRow(const Fields& f, std::vector<VibRow>& rows, bool withTime, const QString& what)
    {
        const bool a = m_s.header.canal[0].connected();
        const bool b = m_s.header.canal[1].connected();
        const int n = 3 + 21 * (int(a) + int(b)) + (withTime ? 1 : 0) + 1;
        if (!checkCount(f, {n}, what))
            return;
        VibRow r;
        r.line = m_line;
        r.data = date(f[1]);
        r.hora = time(f[2]);
        int pos = 3;
        for (int ch = 0; ch < 2; ++ch) {
            if (!m_s.header.canal[ch].connected())
                continue;
            for (int ax = 0; ax < 3; ++ax) {
                VibAxisValues& v = r.axis[ch * 3 + ax];
                v.label = filtrarNumero(f[pos]);
                axisValues(v, f, pos + 1);
                pos += 7;
            }
        }
        if (withTime) {
            const QStringView t = f[pos++];
            if (!t.trimmed().isEmpty()) {
                r.tempoAmostrado = parseVibDuration(t);
                if (!r.tempoAmostrado)
                    parser(QStringLiteral("%1: tempo amostrado invalido: %2").arg(what, t.toString()));
            }
        }
        r.nivelBat = number(f[pos]);
        rows.push_back(std::move(r));
    }

    // V3 "L#": data; hora; designator; 6 values; -; 6 values; -; 6 values;
    // bateria. One line fills one channel; the other channel's line of the
    // same instant fills the same row.
    void v3History(const Fields& f)
    {
        if (!checkCount(f, {25}, QStringLiteral("HistV3")))
            return;
        const int d = vibDesignatorIndex(f[3]);
        if (d < 0) {
            parser(QStringLiteral("HistV3: designador de eixo invalido: ") + f[3].toString());
            ++m_s.skippedLines;
            return;
        }
        const int ch = d / 3;
        const QDate data = date(f[1]);
        const QTime hora = time(f[2]);
        VibRow* row = nullptr;
        const qint64 key = historyKey(data, hora);
        if (key >= 0) {
            auto it = m_historyByTime.constFind(key);
            if (it != m_historyByTime.constEnd() && !m_s.med[*it].axis[ch * 3].set) {
                row = &m_s.med[*it];
                ++m_s.mergedHistory;
            }
        }
        if (!row) {
            VibRow r;
            r.line = m_line;
            r.data = data;
            r.hora = hora;
            m_s.med.push_back(std::move(r));
            row = &m_s.med.back();
            if (key >= 0)
                m_historyByTime.insert(key, int(m_s.med.size()) - 1);
        }
        for (int ax = 0; ax < 3; ++ax) {
            VibAxisValues& v = row->axis[ch * 3 + ax];
            v.label = vibAxisCodes()[ch * 3 + ax];
            axisValues(v, f, 4 + 7 * ax);
        }
        const double bat = number(f[24]);
        if (!vibIsNull(bat))
            row->nivelBat = bat;
        m_lastHistory = int(row - m_s.med.data());
    }

    // V3 "C#"/"F#": data; hora; groups (designator + 6 values); T; [bateria].
    // Lines of the two channels with the same date and time fill one row.
    void v3Result(const Fields& f, std::vector<VibRow>& rows, QHash<qint64, int>& byTime, bool final,
                  const QString& what)
    {
        if (f.size() < 4) {
            checkCount(f, {11, 12}, what);
            return;
        }
        int pos = 3;
        std::vector<int> groups;
        // A group is a designator and six values; T must follow the last one.
        while (pos + 7 < f.size() && vibDesignatorIndex(f[pos]) >= 0) {
            groups.push_back(pos);
            pos += 7;
        }
        const int rest = int(f.size()) - pos;
        if (groups.empty() || (rest != 1 && rest != 2) || vibDesignatorIndex(f[pos]) >= 0) {
            parser(QStringLiteral("%1: linha ignorada: %2 campos, %3 grupos de eixo")
                       .arg(what).arg(f.size()).arg(groups.size()));
            ++m_s.skippedLines;
            return;
        }
        const QDate data = date(f[1]);
        const QTime hora = time(f[2]);
        const qint64 key = historyKey(data, hora);
        VibRow* row = nullptr;
        if (key >= 0) {
            auto it = byTime.constFind(key);
            if (it != byTime.constEnd())
                row = &rows[*it];
        }
        if (!row) {
            VibRow r;
            r.line = m_line;
            r.data = data;
            r.hora = hora;
            rows.push_back(std::move(r));
            row = &rows.back();
            if (key >= 0)
                byTime.insert(key, int(rows.size()) - 1);
        }
        for (int g : groups) {
            const int d = vibDesignatorIndex(f[g]);
            VibAxisValues& v = row->axis[d];
            v.label = f[g].trimmed().toString().toUpper();
            axisValues(v, f, g + 1);
        }
        const QStringView t = f[pos];
        const QStringView bat = rest == 2 ? f[pos + 1] : QStringView();
        if (final && !t.trimmed().isEmpty()) {
            row->tempoAmostrado = parseVibDuration(t);
            if (!row->tempoAmostrado)
                parser(QStringLiteral("%1: tempo amostrado invalido: %2").arg(what, t.toString()));
        }
        const double b = number(bat.trimmed().isEmpty() ? t : bat);
        if (!vibIsNull(b))
            row->nivelBat = b;
    }

    void v3Bands(QStringView line, bool final)
    {
        const qsizetype hash = line.indexOf(u'#');
        const QStringView tag = hash < 0 ? line : line.left(hash);
        const QString what = final ? QStringLiteral("BandasFV3") : QStringLiteral("BandasV3");
        const QStringView canal = final ? tag.mid(2, 2) : tag.mid(1, 2);
        if (hash < 0 || vibDesignatorIndex(canal) < 0 || tag.size() != (final ? 4 : 3)) {
            parser(what + QStringLiteral(": canal invalido: ") + tag.toString());
            ++m_s.skippedLines;
            return;
        }
        QStringView rest = line.mid(hash + 1);
        if (rest.startsWith(u';'))
            rest = rest.mid(1);
        const Fields f = splitFields(rest);
        if (!checkCount(f, {kVibBands}, what))
            return;
        VibBandRow b;
        b.line = m_line;
        b.canal = canal.toString().toUpper();
        for (int i = 0; i < kVibBands; ++i)
            b.values[i] = number(f[i]);
        if (final) {
            m_s.bandsF.push_back(b);
        } else {
            if (m_lastHistory < 0) {
                parser(what + QStringLiteral(": linha sem historico anterior; ignorada"));
                ++m_s.skippedLines;
                return;
            }
            b.medIndex = m_lastHistory;
            m_s.bands.push_back(b);
        }
    }

    QHash<qint64, int> resCByTime, resFByTime;

private:
    static qint64 historyKey(const QDate& d, const QTime& t)
    {
        if (!d.isValid() || !t.isValid())
            return -1;
        return d.toJulianDay() * 86400 + t.msecsSinceStartOfDay() / 1000;
    }

    VibStaging& m_s;
    QString m_lastDateText;
    QDate m_lastDate;
    int m_line = -1;
    int m_lastHistory = -1;
    QHash<qint64, int> m_historyByTime;
};

QString firstTwo(QStringView line) { return line.left(2).toString(); }

}  // namespace

VibStaging parseVibLegado(const QStringList& lines)
{
    VibStaging s;
    s.dialect = VibDialect::Legado;
    s.lineCount = int(lines.size());
    Reader r(s);
    if (lines.size() < 5) {
        s.headerError = QStringLiteral("Texto LEGADO incompleto: %1 linha(s), sao necessarias ao menos 5. "
                                       "Nada foi gravado.")
                            .arg(lines.size());
        return s;
    }
    r.setLine(1);
    const Fields h = splitFields(lines[1]);
    if (h.size() != 7) {
        s.headerError = QStringLiteral("Cabecalho LEGADO com %1 campos, esperados 7. Nada foi gravado.").arg(h.size());
        return s;
    }
    r.header(h[2], h[3], h[1], h[0], h[6], h[5], h[4]);
    s.headerOk = true;

    s.med.reserve(size_t(lines.size()));
    int next = 2;
    for (int ch = 0; ch < 2 && next < lines.size(); ++ch) {
        const QChar letter = ch == 0 ? u'A' : u'B';
        r.setLine(next);
        VibChannel& c = s.header.canal[ch];
        r.channelLine(splitFields(lines[next]), c, letter);
        ++next;
        if (c.connected() && next < lines.size()) {
            r.setLine(next);
            r.axesLine(splitFields(lines[next]), c, letter);
            ++next;
        }
    }

    for (int i = next; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.size() <= 1)
            continue;
        r.setLine(i);
        const QString tag = firstTwo(line);
        const Fields f = splitFields(line);
        if (tag == u"E#")
            r.event(f);
        else if (tag == u"L#")
            r.legacyRow(f, s.med, false, QStringLiteral("Hist legado"));
        else if (tag == u"C#")
            r.legacyRow(f, s.resC, true, QStringLiteral("ResC legado"));
        else if (tag == u"F#")
            r.legacyRow(f, s.resF, true, QStringLiteral("ResF legado"));
        else if (tag == u"G#")
            r.gps(f, QStringLiteral("GPS legado"));
        else if (line.trimmed() != u"FIM")
            r.parser(QStringLiteral("Legado: linha ignorada: ") + line);
    }
    return s;
}

VibStaging parseVibV3(const QStringList& input)
{
    QStringList lines;
    QList<int> origin;
    for (int i = 0; i < input.size(); ++i)
        if (!input[i].trimmed().isEmpty()) {
            lines << input[i];
            origin << i;
        }
    VibStaging s;
    s.dialect = VibDialect::V3;
    s.lineCount = int(lines.size());
    Reader r(s);
    if (lines.isEmpty()) {
        s.headerError = QStringLiteral("Texto V3 vazio. Nada foi gravado.");
        return s;
    }
    r.setLine(origin[0]);
    const Fields h = splitFields(lines[0]);
    if (h.size() != 8) {
        s.headerError = QStringLiteral("Cabecalho V3 com %1 campos, esperados 8. Nada foi gravado.").arg(h.size());
        return s;
    }
    s.header.arq = h[0].trimmed().toString();
    r.header(h[3], h[4], h[2], h[1], h[7], h[6], h[5]);
    r.parser(QStringLiteral("V3 cabec arq=") + s.header.arq);
    s.headerOk = true;

    // Channel A, then B: a channel line followed by its axes line, or "NC".
    static const QStringList dataTags{QStringLiteral("E#"), QStringLiteral("G#"), QStringLiteral("L#"),
                                      QStringLiteral("OA"), QStringLiteral("C#"), QStringLiteral("FO"),
                                      QStringLiteral("F#")};
    s.med.reserve(size_t(lines.size()));
    int next = 1;
    for (int ch = 0; ch < 2 && next < lines.size(); ++ch) {
        if (dataTags.contains(firstTwo(lines[next])))
            break;
        const QChar letter = ch == 0 ? u'A' : u'B';
        VibChannel& c = s.header.canal[ch];
        r.setLine(origin[next]);
        r.channelLine(splitFields(lines[next]), c, letter);
        ++next;
        if (c.connected() && next < lines.size()) {
            r.setLine(origin[next]);
            QString axes = lines[next];
            axes.replace(u':', u';');
            r.axesLine(splitFields(axes), c, letter);
            ++next;
        }
    }

    for (int i = next; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.size() <= 1)
            continue;
        r.setLine(origin[i]);
        const QString tag = firstTwo(line);
        if (tag == u"OA" || tag == u"FO") {
            r.v3Bands(line, tag == u"FO");
            continue;
        }
        const Fields f = splitFields(line);
        if (tag == u"E#")
            r.event(f);
        else if (tag == u"G#")
            r.gps(f, QStringLiteral("GpsV3"));
        else if (tag == u"L#")
            r.v3History(f);
        else if (tag == u"C#")
            r.v3Result(f, s.resC, r.resCByTime, false, QStringLiteral("ResCV3"));
        else if (tag == u"F#")
            r.v3Result(f, s.resF, r.resFByTime, true, QStringLiteral("ResFV3"));
        else
            r.parser(QStringLiteral("V3: linha nao interpretada: ") + line);
    }
    return s;
}

VibStaging parseVibRecords(const QStringList& lines, VibDialect dialect)
{
    return dialect == VibDialect::V3 ? parseVibV3(lines) : parseVibLegado(lines);
}

VibDialect vibDialectOfLines(const QStringList& lines)
{
    for (const QString& l : lines) {
        if (l.trimmed().isEmpty())
            continue;
        const QStringView first = QStringView(l).left(l.indexOf(u';') < 0 ? l.size() : l.indexOf(u';')).trimmed();
        for (QChar c : first) {
            const char16_t u = c.unicode();
            const bool numeric = (u >= u'0' && u <= u'9') || u == u'+' || u == u',' || u == u'-' || u == u'.' ||
                                 u == u'E' || u == u'e';
            if (!numeric)
                return VibDialect::V3;
        }
        return VibDialect::Legado;
    }
    return VibDialect::Legado;
}

void emitVibLog(const VibStaging& staging, const VibLogFn& log)
{
    if (!log)
        return;
    for (const VibLogEntry& e : staging.log)
        log(e.level, e.text);
}

}  // namespace qhs::vibration
