#include "DosGenerator.h"

#include <QRandomGenerator>
#include <algorithm>
#include <cmath>
#include <vector>

namespace qhs::sim {

namespace {

QString num(double v, int decimals = 1)
{
    return QString::number(v, 'f', decimals);
}

QString dmy(const QDateTime& t) { return t.toString(QStringLiteral("dd/MM/yy")); }
QString hms(const QDateTime& t) { return t.toString(QStringLiteral("HH:mm:ss")); }
QString timeDate(const QDateTime& t) { return hms(t) + u' ' + dmy(t); }

QDateTime startOf(const GenerateOptions& o)
{
    if (o.start.isValid())
        return o.start;
    return QDateTime(QDate(2024, 12, 2).addDays(o.index - 1), QTime(8, 0, 0));
}

// A level wandering around 85 dB(A).
class Levels {
public:
    explicit Levels(quint32 seed) : m_rng(seed) {}
    double next()
    {
        m_level += (m_rng.generateDouble() - 0.5) * 2.0;
        m_level = std::clamp(m_level, 70.0, 100.0);
        return m_level;
    }
    double jitter(double span) { return (m_rng.generateDouble() - 0.5) * span; }

private:
    QRandomGenerator m_rng;
    double m_level = 84.0;
};

// What the instrument computes, written here on its own (not taken from the
// program's calculation) so that a test comparing the two means something.
// Criterion C in dB, exchange rate q in dB, journey 480 min.
constexpr double kCriterio = 85.0;
constexpr double kJornadaMin = 480.0;

// Dose in % of an interval of `seconds` at level L: (T / 480 min) 100 2^((L - C) / q).
double doseFor(double level, int seconds, double q)
{
    return 100.0 * (seconds / 60.0 / kJornadaMin) * std::pow(2.0, (level - kCriterio) / q);
}

// Lavg of a dose D (%) over T minutes: C + (q / log10 2) log10(D 480 / (T 100)).
double lavgOf(double dosePct, double tMin, double q)
{
    if (dosePct <= 0.0 || tMin <= 0.0)
        return 0.0;
    return kCriterio + q / std::log10(2.0) * std::log10(dosePct * kJornadaMin / (tMin * 100.0));
}

// Dose (%) of T minutes at level L.
double doseInMinutes(double tMin, double level, double q)
{
    return tMin * 100.0 / kJornadaMin * std::pow(2.0, (level - kCriterio) / q);
}

// Level normalised to T minutes: (q / log10 2) log10(T / 480) + L.
double levelOver(double tMin, double level, double q)
{
    return q / std::log10(2.0) * std::log10(tMin / kJornadaMin) + level;
}

// The instrument prints one decimal; it rounds halves away from zero.
double dec(double v, int decimals)
{
    const double f = std::pow(10.0, decimals);
    return std::round(v * f) / f;
}

// Energy mean of levels in dB (equal weights).
class EnergyMean {
public:
    void add(double level) { m_sum += std::pow(10.0, level / 10.0); ++m_n; }
    double value() const { return m_n ? 10.0 * std::log10(m_sum / m_n) : 0.0; }

private:
    double m_sum = 0.0;
    int m_n = 0;
};

// The extremes and energy means a channel's result line reports, built from the
// values exactly as printed on its reading lines.
struct ChannelTotals {
    double dose = 0.0;  // %
    double pico = 0.0, max = 0.0, min = 1000.0;
    EnergyMean leq;
    std::vector<EnergyMean> bands;

    void seen(double p, double mx, double mn)
    {
        pico = std::max(pico, p);
        max = std::max(max, mx);
        min = std::min(min, mn);
    }
};

QStringList bands(Levels& lv, double level, int count, std::vector<EnergyMean>* means = nullptr)
{
    QStringList out;
    if (means && means->size() < size_t(count))
        means->resize(count);
    for (int i = 0; i < count; ++i) {
        const double b = dec(level - 6.0 + 0.5 * i + lv.jitter(1.0), 1);
        if (means)
            (*means)[i].add(b);
        out << num(b);
    }
    return out;
}

QStringList bandMeans(const std::vector<EnergyMean>& means, int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << num(i < int(means.size()) ? means[size_t(i)].value() : 0.0);
    return out;
}

}  // namespace

GeneratedEvaluation generateClassic(const GenerateOptions& o)
{
    GeneratedEvaluation ev;
    const QDateTime start = startOf(o);
    const QDateTime end = start.addSecs(qint64(o.readings) * o.intervalSec);
    ev.numero = QStringLiteral("%1").arg(o.index, 2, 10, QChar(u'0'));
    ev.data = dmy(start);
    ev.hora = hms(start);
    Levels lv(o.seed * 7919u + quint32(o.index));
    const bool minutes = o.firmware.startsWith(u'1');
    const int jornada = minutes ? 480 : 28800;

    QStringList h{dmy(start), hms(start), o.nomeAvaliado, QString::number(1000 + o.index),
                  QStringLiteral("Producao"), QStringLiteral("GHE 01"), QString::number(jornada),
                  QStringLiteral("1"), QStringLiteral("85"), QStringLiteral("5"), QStringLiteral("80"),
                  QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("85"), QStringLiteral("3"),
                  QStringLiteral("80"), QStringLiteral("2"), QStringLiteral("2"),
                  dmy(start.addDays(-120)) + QStringLiteral(" CAL")};
    ev.lines << h.join(u';');
    ev.lines << QStringList{QStringLiteral("94.0"), dmy(start), hms(start.addSecs(-300)), QStringLiteral("1")}.join(u';');
    ev.lines << QStringLiteral("E*;1;%1;%2").arg(dmy(start), hms(start));

    // Channel 1 exchange rate 5 dB, channel 2 3 dB, as the header says. A classic
    // reading carries the dose accumulated since the start.
    const double q[2] = {5.0, 3.0};
    ChannelTotals tot[2];
    double cumulative[2] = {0.0, 0.0};
    for (int i = 1; i <= o.readings; ++i) {
        const QDateTime t = start.addSecs(qint64(i) * o.intervalSec);
        const double l1 = lv.next();
        const double levels[2] = {dec(l1, 1), dec(l1 + lv.jitter(1.0) - 0.5, 1)};
        QStringList f{QStringLiteral("L*"), dmy(t), hms(t)};
        for (int c = 0; c < 2; ++c) {
            const double l = levels[c];
            cumulative[c] += doseFor(l, o.intervalSec, q[c]);
            const double pico = dec(l + 25.0 + lv.jitter(4.0), 1), mx = dec(l + 3.0, 1);
            tot[c].dose = dec(cumulative[c], 3);
            tot[c].seen(pico, mx, l);
            tot[c].leq.add(l);
            f << num(tot[c].dose, 3) << num(pico) << num(mx) << num(l) << num(l);
            f << bands(lv, l, 9, &tot[c].bands);
        }
        ev.lines << f.join(u';');
    }
    const int elapsed = o.readings * o.intervalSec;
    const double tMin = elapsed / 60.0;
    QStringList r{QStringLiteral("R#"), dmy(end), hms(end), QString::number(elapsed), QStringLiteral("0")};
    for (int c = 0; c < 2; ++c) {
        const double lavg = dec(lavgOf(tot[c].dose, tMin, q[c]), 1);
        const double leq = dec(tot[c].leq.value(), 1);
        const double dose8 = doseInMinutes(kJornadaMin, lavg, q[c]);
        const double twa = tMin > 0 ? levelOver(tMin, lavg, q[c]) : 0.0;
        const bool any = o.readings > 0;
        r << num(tot[c].dose, 2) << num(dose8, 2) << num(dose8, 2) << num(leq) << num(lavg)
          << num(any ? tot[c].pico : 0.0) << num(any ? tot[c].max : 0.0) << num(dec(twa, 1)) << num(lavg)
          << num(any ? tot[c].min : 0.0);
        r << bandMeans(tot[c].bands, 9);
    }
    ev.lines << r.join(u';');
    ev.lines << QStringLiteral("E*;0;%1;%2").arg(dmy(end), hms(end));
    ev.lines << QStringLiteral("V*;94.1;%1;%2").arg(dmy(end), hms(end.addSecs(300)));
    return ev;
}

GeneratedEvaluation generateMini(const GenerateOptions& o)
{
    GeneratedEvaluation ev;
    const QDateTime start = startOf(o);
    const QDateTime end = start.addSecs(qint64(o.readings) * o.intervalSec);
    ev.numero = QStringLiteral("QZR%1").arg(o.index, 4, 10, QChar(u'0'));
    ev.data = dmy(start);
    ev.hora = hms(start);
    Levels lv(o.seed * 104729u + quint32(o.index));

    QStringList h{QStringLiteral("%1").arg(o.index, 4, 10, QChar(u'0')), QString::number(o.intervalSec),
                  QStringLiteral("28800"), QStringLiteral("80")};
    const char* codes[3][2] = {{"000", "000"}, {"001", "001"}, {"002", "002"}};
    const char* q[3] = {"5", "3", "5"};
    for (int c = 0; c < 3; ++c)
        h << QStringLiteral("85") << QLatin1String(q[c]) << QStringLiteral("80") << QLatin1String(codes[c][0])
          << QLatin1String(codes[c][1]);
    h << QStringLiteral("95") << timeDate(start.addSecs(-300)) << QStringLiteral("94.0")
      << timeDate(end.addSecs(300)) << QStringLiteral("94.1") << timeDate(start)
      << dmy(start.addDays(-120)) << QString::number(o.analiseFreq);
    ev.lines << h.join(u';');
    ev.lines << QStringLiteral("E;1;%1").arg(timeDate(start));

    // A Mini reading carries the dose of its own interval.
    ChannelTotals tot[3];
    const double qc[3] = {5.0, 3.0, 5.0};
    for (int i = 1; i <= o.readings; ++i) {
        const double l = lv.next();
        QStringList f{QStringLiteral("H")};
        for (int c = 0; c < 3; ++c) {
            const double lc = dec(l - 0.5 * c, 1);
            const double d = dec(doseFor(lc, o.intervalSec, qc[c]), 3);
            const double pico = dec(lc + 25.0 + lv.jitter(4.0), 1), mx = dec(lc + 3.0, 1), mn = dec(lc - 4.0, 1);
            tot[c].dose += d;
            tot[c].seen(pico, mx, mn);
            tot[c].leq.add(lc);
            f << num(d, 3) << num(pico) << num(mx) << num(mn) << num(lc);
        }
        f << QString::number(qint64(i) * o.intervalSec);
        ev.lines << f.join(u';');
        if (o.analiseFreq == 1)
            ev.lines << QStringLiteral("B;") + bands(lv, l, 8).join(u';');
        else if (o.analiseFreq == 2)
            ev.lines << QStringLiteral("B;") + bands(lv, l, 22).join(u';');
        if (i % 10 == 0) {
            const double minutes = 30.0 + 0.001 * i;
            ev.lines << QStringLiteral("G;23%1,S,046%2,W;%3")
                            .arg(num(minutes, 5).rightJustified(8, u'0'), num(3.0, 5).rightJustified(8, u'0'),
                                 QString::number(qint64(i) * o.intervalSec));
        }
    }
    const double tMin = o.readings * o.intervalSec / 60.0;
    QStringList r{QStringLiteral("F")};
    for (int c = 0; c < 3; ++c) {
        const bool any = o.readings > 0;
        const double lavg = dec(lavgOf(tot[c].dose, tMin, qc[c]), 1);
        r << num(tot[c].dose, 2) << num(any ? tot[c].pico : 0.0) << num(any ? tot[c].max : 0.0)
          << num(any ? tot[c].min : 0.0) << num(dec(tot[c].leq.value(), 1)) << num(lavg);
    }
    r << QString::number(o.readings * o.intervalSec);
    ev.lines << QStringLiteral("E;0;%1").arg(timeDate(end));
    ev.lines << r.join(u';');
    ev.lines << QStringLiteral("FIM");
    return ev;
}

}  // namespace qhs::sim
