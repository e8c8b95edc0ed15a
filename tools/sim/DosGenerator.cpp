#include "DosGenerator.h"

#include <QRandomGenerator>
#include <cmath>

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

// Dose in % for a minute-long interval at level L (criterion 85 dB, exchange 5 dB, 8 h).
double doseFor(double level, int seconds, double q = 5.0)
{
    return 100.0 * (seconds / 28800.0) * std::pow(2.0, (level - 85.0) / q);
}

QStringList bands(Levels& lv, double level, int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << num(level - 6.0 + 0.5 * i + lv.jitter(1.0));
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

    double dose1 = 0, dose2 = 0, sum1 = 0, max1 = 0, pico1 = 0;
    for (int i = 1; i <= o.readings; ++i) {
        const QDateTime t = start.addSecs(qint64(i) * o.intervalSec);
        const double l1 = lv.next();
        const double l2 = l1 + lv.jitter(1.0) - 0.5;
        const double d1 = doseFor(l1, o.intervalSec), d2 = doseFor(l2, o.intervalSec, 3.0);
        dose1 += d1;
        dose2 += d2;
        sum1 += std::pow(10.0, l1 / 10.0);
        max1 = std::max(max1, l1 + 3.0);
        pico1 = std::max(pico1, l1 + 25.0);
        QStringList f{QStringLiteral("L*"), dmy(t), hms(t)};
        for (auto [l, d] : {std::pair{l1, d1}, std::pair{l2, d2}}) {
            f << num(d, 3) << num(l + 25.0 + lv.jitter(4.0)) << num(l + 3.0) << num(l) << num(l + 0.3);
            f << bands(lv, l, 9);
        }
        ev.lines << f.join(u';');
    }
    const int elapsed = o.readings * o.intervalSec;
    const double leq1 = o.readings ? 10.0 * std::log10(sum1 / o.readings) : 0.0;
    QStringList r{QStringLiteral("R#"), dmy(end), hms(end), QString::number(elapsed), QStringLiteral("0")};
    for (double dose : {dose1, dose2}) {
        const double dose8 = elapsed ? dose * 28800.0 / elapsed : 0.0;
        r << num(dose, 2) << num(dose8, 2) << num(dose8, 2) << num(leq1) << num(leq1 - 0.4) << num(pico1)
          << num(max1) << num(leq1 - 0.6) << num(leq1 - 0.2) << num(70.0);
        r << bands(lv, leq1, 9);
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

    double dose[3] = {0, 0, 0};
    double maxL = 0, minL = 200, pico = 0, sum = 0;
    for (int i = 1; i <= o.readings; ++i) {
        const double l = lv.next();
        QStringList f{QStringLiteral("H")};
        for (int c = 0; c < 3; ++c) {
            const double lc = l - 0.5 * c;
            const double d = doseFor(lc, o.intervalSec, c == 1 ? 3.0 : 5.0);
            dose[c] += d;
            f << num(d, 3) << num(lc + 25.0 + lv.jitter(4.0)) << num(lc + 3.0) << num(lc - 4.0) << num(lc);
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
        maxL = std::max(maxL, l + 3.0);
        minL = std::min(minL, l - 4.0);
        pico = std::max(pico, l + 25.0);
        sum += std::pow(10.0, l / 10.0);
    }
    const double leq = o.readings ? 10.0 * std::log10(sum / o.readings) : 0.0;
    QStringList r{QStringLiteral("F")};
    for (int c = 0; c < 3; ++c)
        r << num(dose[c], 2) << num(pico) << num(maxL) << num(minL) << num(leq - 0.5 * c) << num(leq - 0.5 * c - 0.4);
    r << QString::number(o.readings * o.intervalSec);
    ev.lines << QStringLiteral("E;0;%1").arg(timeDate(end));
    ev.lines << r.join(u';');
    ev.lines << QStringLiteral("FIM");
    return ev;
}

}  // namespace qhs::sim
