/*
 * Computes the figures of a dosimetry evaluation from its readings. Free functions turn levels,
 * doses and times into one another, and CalculoDosimetria collects the readings one by one and
 * works out the result. adicionar keeps a compact copy of every reading; for active readings only,
 * it also sums band energies and tracks peak, max and min. concluir then walks the stored copies
 * in numbered steps: interval, effective time, dose, Lavg, Leq and the derived figures. Time gaps
 * come from a running clock that adds a day whenever a reading's time goes back.
 */
#include "noise/DosCalc.h"

#include "platform/Numeric.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace qhs::noise {

// A null value, or one that does not convert to a number, gives NaN, the empty value of the
// calculation.
double lerNumero(const QVariant& v)
{
    if (v.isNull())
        return qQNaN();
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : qQNaN();
}

// The reverse of lerNumero: NaN is stored as a null double, and an infinity is written as 0.
QVariant gravarNumero(double v)
{
    if (std::isnan(v))
        return QVariant(QMetaType::fromType<double>());
    return std::isfinite(v) ? v : 0.0;
}

namespace {

constexpr int kDia = 86400;
constexpr double kJornadaPadrao = 480.0;  // 8 h, minutes
// Used as k = q / log10(2), so an exchange rate q of 3 gives k of about 9.97 and q of 5 about
// 16.61.
const double kLog2 = std::log10(2.0);

double finito(double v)
{
    return std::isfinite(v) ? v : 0.0;
}

// Seconds of one reading counted from the first reading's day: each reading
// that comes earlier than the one before it is taken to be on the next day.
struct Relogio {
    qint64 anterior = 0;
    qint64 deslocamento = 0;
    bool tem = false;
    // A time below the previous one is pushed forward a whole day at a time until it is not: 86390
    // (23:59:50) then 10 gives 86410. An equal time is not moved, and the offset stays added to
    // every later reading.
    qint64 avancar(int segundoDoDia)
    {
        qint64 t = segundoDoDia + deslocamento;
        if (tem) {
            while (t < anterior) {
                deslocamento += kDia;
                t += kDia;
            }
        }
        anterior = t;
        tem = true;
        return t;
    }
};

template <typename L>
int intervaloDe(const std::vector<L>& leituras)
{
    // Takes the mode of the positive gaps between consecutive active, timed readings on the
    // running clock. Inactive readings are skipped, so the gap across a cut counts as one gap.
    // Gaps 60, 60, 120, 120 give 60; no gap gives 0, and so does a mode beyond int range.
    std::map<qint64, int> freq;
    Relogio rel;
    bool primeira = true;
    qint64 ant = 0;
    for (const L& l : leituras) {
        if (!l.ativa || l.segundo < 0)
            continue;
        const qint64 t = rel.avancar(l.segundo);
        if (!primeira) {
            const qint64 d = t - ant;
            if (d > 0)
                ++freq[d];
        }
        primeira = false;
        ant = t;
    }
    qint64 melhor = 0;
    int n = 0;
    for (const auto& [d, f] : freq) {  // ascending: the smaller wins a tie
        if (f > n) {
            melhor = d;
            n = f;
        }
    }
    return melhor > INT32_MAX ? 0 : int(melhor);
}

template <typename L>
qint64 efetivoDe(const std::vector<L>& leituras, int I)
{
    qint64 e = 0;
    Relogio rel;
    bool temAnterior = false;
    qint64 ant = 0;
    for (const L& l : leituras) {
        if (l.segundo < 0)
            continue;
        const qint64 t = rel.avancar(l.segundo);
        if (l.ativa) {
            qint64 d = I;
            if (temAnterior) {
                d = t - ant;
                if (d < 1 || d > 2LL * I)
                    d = I;
            }
            e += d;
        }
        temAnterior = true;
        ant = t;
    }
    return e;
}

// 10^(L/10), the energy of a level. Stored levels are nearly always whole
// tenths of a dB; their energies come from a table computed once with the
// same expression, so the result is the same to the last bit.
double energia(double nivel)
{
    // 3001 entries, one per tenth from -100.0 to 200.0 dB.
    constexpr int kMin = -1000, kMax = 2000;  // -100.0 dB to 200.0 dB
    static const std::vector<double> tabela = [] {
        std::vector<double> t(size_t(kMax - kMin + 1));
        for (int i = kMin; i <= kMax; ++i)
            t[size_t(i - kMin)] = std::pow(10.0, (i / 10.0) / 10.0);
        return t;
    }();
    const double d = nivel * 10.0;
    if (d >= kMin && d <= kMax) {
        const int i = int(std::lround(d));
        // The table is used only when the level equals the tenth exactly: 85.3 gives i = 853, and
        // 853 / 10.0 == 85.3. Any other level, and NaN, which fails the range test, goes to pow.
        if (i / 10.0 == nivel)
            return tabela[size_t(i - kMin)];
    }
    return std::pow(10.0, nivel / 10.0);
}

qint64 absoluto(int dia, int segundo)
{
    // Day and second folded into one count of seconds, so events on different days sort and
    // subtract directly.
    return qint64(dia) * kDia + segundo;
}

}  // namespace

double lavgDaDose(double tMin, double q, double criterio, double dose)
{
    // Lavg = k·log10(dose·480 / (100·T)) + criterion, with T in minutes. With q = 5 and criterion
    // 85, a dose of 200 over 480 min gives k·log10(2) = 5, so Lavg 90. No time, no dose or q = 0
    // gives 0, as does a negative or non-finite result.
    if (tMin <= 0 || dose <= 0 || q == 0)
        return 0;
    const double k = q / kLog2;
    const double v = k * std::log10(dose * 480.0 / (tMin * 100.0)) + criterio;
    if (!std::isfinite(v) || v < 0)
        return 0;
    return v;
}

double doseNoTempo(double tMin, double q, double criterio, double nivel)
{
    // The inverse of lavgDaDose: dose = T·(100/480)·10^((L − criterion)/k); at T = 480 and L equal
    // to the criterion it is 100. A non-finite result becomes 0.
    if (q == 0 || tMin <= 0)
        return 0;
    const double k = q / kLog2;
    return finito(tMin * 0.20833333333333333333 * std::pow(10.0, (nivel - criterio) / k));
}

double nivelNoTempo(double tMin, double q, double nivel)
{
    if (q == 0 || tMin <= 0)
        return 0;
    // The level over T minutes re-expressed for 480: with q = 3 and T = 240, k·log10(0.5) = −3,
    // giving L − 3. Negative or non-finite results give 0.
    const double k = q / kLog2;
    const double v = k * std::log10(tMin / 480.0) + nivel;
    if (!std::isfinite(v) || v < 0)
        return 0;
    return v;
}

double leqEnergia(double peso, double soma)
{
    // 10·log10 of the mean energy; a zero weight or sum, as when no reading carried the level,
    // gives 0 rather than minus infinity.
    if (peso <= 0 || soma <= 0)
        return 0;
    return finito(10.0 * std::log10(soma / peso));
}

double trunca1(double x)
{
    if (!std::isfinite(x))
        return x;
    // Truncates toward zero to one decimal, keeping the sign: −85.37 gives −85.3, and
    // 852.9999999999 tenths is lifted by the tolerance to 853. Non-finite values pass through
    // unchanged.
    const double y = std::fabs(x) * 10.0;
    // A value that stands for a whole tenth may reach us a few ulps below it.
    const double w = std::floor(y + 1e-9 * std::max(1.0, y));
    const double r = w / 10.0;
    return x < 0 ? -r : r;
}

double jornadaMinutos(const QString& jornada)
{
    // Text without a colon is whole seconds, so "28800" gives 480 minutes. With colons the first
    // two parts are hours and minutes and any further part is ignored, so "8:30:00" gives 510.
    // Empty, unreadable or negative parts give 0.
    const QString t = jornada.trimmed();
    if (t.isEmpty())
        return 0;
    if (!t.contains(u':')) {
        bool ok = false;
        const qlonglong s = t.toLongLong(&ok);
        return ok ? double(s) / 60.0 : 0.0;
    }
    const QStringList partes = t.split(u':');
    bool okH = false, okM = false;
    const int h = partes.value(0).trimmed().toInt(&okH);
    const int m = partes.value(1).trimmed().toInt(&okM);
    if (!okH || !okM || h < 0 || m < 0)
        return 0;
    return h * 60.0 + m;
}

QString textoDuracao(qint64 segundos)
{
    // Hours do not wrap at a day: 90061 s gives "25:01:01". A negative duration shows as zero.
    if (segundos < 0)
        segundos = 0;
    return QStringLiteral("%1:%2:%3")
        .arg(segundos / 3600, 2, 10, QLatin1Char('0'))
        .arg((segundos % 3600) / 60, 2, 10, QLatin1Char('0'))
        .arg(segundos % 60, 2, 10, QLatin1Char('0'));
}

int intervaloLeitura(const std::vector<LeituraDos>& leituras)
{
    return intervaloDe(leituras);
}

qint64 tempoEfetivo(const std::vector<LeituraDos>& leituras, int intervalo)
{
    return efetivoDe(leituras, intervalo);
}

qint64 tempoPausado(std::vector<EventoDos> eventos, qint64 inicioAbs, qint64 fimAbs, bool haLeituras)
{
    // The copy is sorted by day, then second; the sort is stable, so events at the same instant
    // keep their given order, which decides whether a pause opens or closes first there.
    std::stable_sort(eventos.begin(), eventos.end(), [](const EventoDos& a, const EventoDos& b) {
        if (a.dia != b.dia)
            return a.dia < b.dia;
        return a.segundo < b.segundo;
    });
    qint64 total = 0;
    bool aberta = false;
    qint64 inicioPausa = 0;
    // Status 2 opens a pause and status 1 closes it. A second 2 while open and a 1 with none open
    // are ignored, and a pause still open at the end adds nothing. A pause at 10:00 closed at
    // 10:15 adds 900 s.
    for (const EventoDos& e : eventos) {
        if (e.dia == 0 || e.segundo < 0)
            continue;  // an event without date and time cannot be placed
        const qint64 t = absoluto(e.dia, e.segundo);
        // With readings, events outside [inicioAbs, fimAbs] are skipped, so a close event past the
        // last reading leaves its pause uncounted.
        if (haLeituras && (t < inicioAbs || t > fimAbs))
            continue;
        if (e.status == 2 && !aberta) {
            aberta = true;
            inicioPausa = t;
        } else if (e.status == 1 && aberta) {
            aberta = false;
            total += t - inicioPausa;
        }
    }
    return total;
}

CalculoDosimetria::CalculoDosimetria(ParametrosDos p) : m_p(std::move(p)) {}

void CalculoDosimetria::adicionar(const LeituraDos& l)
{
    // Every reading is kept, active or not, because the effective time and the non-Mini dose need
    // the inactive readings' times and values; bands and extremes use active readings only.
    m_leituras.push_back({l.id, l.ativa, l.dia, l.segundo, l.dose, l.leq, l.lavg});
    if (!l.ativa)
        return;
    for (int b = 0; b < kNumBandas; ++b) {
        // Band levels are summed as energies, each band with its own count and NaN skipped, so
        // each band's Leq is the mean over the readings that carried it.
        const double v1 = l.banda1[b];
        if (!std::isnan(v1)) {
            m_somaB1[b] += energia(v1);
            ++m_nB1[b];
        }
        const double v2 = l.banda2[b];
        if (!std::isnan(v2)) {
            m_somaB2[b] += energia(v2);
            ++m_nB2[b];
        }
    }
    for (int c = 0; c < kCanais; ++c) {
        // A NaN held value counts as none yet; a NaN reading never replaces it.
        if (!std::isnan(l.pico[c]) && (std::isnan(m_pico[c]) || l.pico[c] > m_pico[c]))
            m_pico[c] = l.pico[c];
        if (!std::isnan(l.max[c]) && (std::isnan(m_max[c]) || l.max[c] > m_max[c]))
            m_max[c] = l.max[c];
        if (!std::isnan(l.min[c]) && (std::isnan(m_min[c]) || l.min[c] < m_min[c]))
            m_min[c] = l.min[c];
    }
}

Result<ResultadoDos> CalculoDosimetria::concluir() const
{
    auto falhar = [](const char* msg) { return Status::warning(QString::fromUtf8(msg)); };
    ResultadoDos r;
    const bool mini = m_p.mini;
    const int canais = mini ? 3 : 2;
    r.canais = canais;

    // Steps 1 to 3: enough active readings, some with a time, an interval.
    int ativas = 0;
    const Compacta* primeira = nullptr;
    const Compacta* ultima = nullptr;
    for (const Compacta& l : m_leituras) {
        if (!l.ativa)
            continue;
        ++ativas;
        if (l.segundo >= 0) {
            if (!primeira)
                primeira = &l;
            ultima = &l;
        }
    }
    // One active reading or none is refused before anything else; these checks return warnings,
    // not errors.
    if (ativas <= 1)
        return falhar(kMsgRegistrosInsuficientes);
    if (!primeira)
        return falhar(kMsgSemHorarios);
    const int I = intervaloDe(m_leituras);
    if (I <= 0)
        return falhar(kMsgSemIntervalo);
    r.intervalo = I;
    r.leiturasAtivas = ativas;
    r.idPrimeira = primeira->id;
    r.idUltima = ultima->id;
    // A reading without a day (0) takes the header's day.
    r.diaPrimeira = primeira->dia ? primeira->dia : m_p.diaCabecalho;
    r.segundoPrimeira = primeira->segundo;
    r.diaUltima = ultima->dia ? ultima->dia : m_p.diaCabecalho;
    r.segundoUltima = ultima->segundo;

    // Second of each reading on a running clock (a day added across
    // midnight), -1 without a time; used for the Mini's per-reading
    // intervals and energy weights.
    const qsizetype n = qsizetype(m_leituras.size());

    // Step 4, Mini: per-reading Lavg over the reading's own interval, the
    // time to the reading stored next (a cut beside it does not widen it).
    if (mini) {
        for (qsizetype i = 0; i < n; ++i) {
            const Compacta& l = m_leituras[i];
            if (!l.ativa)
                continue;
            double delta = I;
            if (l.segundo >= 0 && i + 1 < n && m_leituras[i + 1].segundo >= 0) {
                double d = double(m_leituras[i + 1].segundo) - double(l.segundo);
                if (d < 0)
                    d += kDia;
                delta = d;
            }
            if (delta <= 0 || delta > 2.0 * I)
                delta = I;
            LavgLeitura ll;
            ll.id = l.id;
            bool mudou = false;
            for (int c = 0; c < 3; ++c) {
                const double dose = std::isnan(l.dose[c]) ? 0.0 : l.dose[c];
                ll.lavg[c] = lavgDaDose(delta / 60.0, m_p.q[c], m_p.criterio[c], dose);
                // A stored NaN never compares equal, so it always counts as changed; only readings
                // whose Lavg differs on some channel are reported.
                mudou = mudou || !(l.lavg[c] == ll.lavg[c]);
            }
            if (mudou)
                r.lavgLeituras.push_back(ll);
        }
    }

    // Step 5: effective time.
    r.segundosEfetivos = efetivoDe(m_leituras, I);
    r.tempoMin = double(r.segundosEfetivos) / 60.0;
    const double T = r.tempoMin;

    // Step 6: doses.
    PorCanal dose{0, 0, 0};
    if (!mini) {
        // The reading dose is accumulated since the start: a reading adds its
        // increase over the reading before it; the increase during a cut is
        // dropped, a fall (instrument restarted) adds nothing.
        PorCanal anterior{0, 0, 0};
        // Inactive readings still update anterior, which drops the increase over a cut. Doses 0.5,
        // 1.2, excluded 1.8, then 2.5 add 0.5 + 0.7 + 0.7 = 1.9; a later fall to 0.3 adds nothing,
        // and further increases count from 0.3.
        for (const Compacta& l : m_leituras) {
            for (int c = 0; c < 2; ++c) {
                const double v = l.dose[c];
                if (std::isnan(v))
                    continue;
                if (l.ativa && v >= anterior[c])
                    dose[c] += v - anterior[c];
                anterior[c] = v;
            }
        }
    } else {
        // The Mini stores each reading's own dose, so the total is their sum over active readings;
        // a NaN adds nothing.
        for (const Compacta& l : m_leituras) {
            if (!l.ativa)
                continue;
            for (int c = 0; c < 3; ++c)
                if (!std::isnan(l.dose[c]))
                    dose[c] += l.dose[c];
        }
    }

    // Step 7: Lavg from the dose.
    PorCanal lavg{0, 0, 0};
    for (int c = 0; c < canais; ++c)
        lavg[c] = lavgDaDose(T, m_p.q[c], m_p.criterio[c], dose[c]);

    // Step 8: Leq over the active readings that carry it (the Mini weighs each
    // reading by its own interval).
    PorCanal soma{0, 0, 0}, peso{0, 0, 0};
    {
        bool temAnterior = false;
        int segAnterior = -1;
        for (const Compacta& l : m_leituras) {
            if (l.ativa) {
                // Non-Mini readings weigh 1. For the Mini the weight is the gap to the previous
                // stored reading, with no midnight correction: a gap crossing midnight comes out
                // negative and weighs I, as do a gap above 2I and the first reading.
                double w = 1.0;
                if (mini) {
                    w = I;
                    if (temAnterior && l.segundo >= 0 && segAnterior >= 0) {
                        const double d = double(l.segundo - segAnterior);
                        w = (d <= 0 || d > 2.0 * I) ? double(I) : d;
                    }
                }
                for (int c = 0; c < canais; ++c) {
                    if (std::isnan(l.leq[c]))
                        continue;
                    soma[c] += w * energia(l.leq[c]);
                    peso[c] += w;
                }
            }
            temAnterior = true;
            segAnterior = l.segundo;
        }
    }
    PorCanal leq{0, 0, 0};
    for (int c = 0; c < canais; ++c)
        leq[c] = leqEnergia(peso[c], soma[c]);
    for (int b = 0; b < kNumBandas; ++b) {
        // A band that no active reading carried is NaN, unlike a channel Leq, which is 0.
        r.banda1[b] = m_nB1[b] > 0 ? leqEnergia(m_nB1[b], m_somaB1[b]) : qQNaN();
        r.banda2[b] = m_nB2[b] > 0 ? leqEnergia(m_nB2[b], m_somaB2[b]) : qQNaN();
    }

    // Step 9: rounding.
    for (int c = 0; c < canais; ++c) {
        // Dose is rounded the same way for both kinds; Lavg and Leq are rounded for the Mini and
        // truncated for the others.
        dose[c] = num::round1(dose[c]);
        if (mini) {
            lavg[c] = num::round1(lavg[c]);
            leq[c] = num::round1(leq[c]);
        } else {
            lavg[c] = trunca1(lavg[c]);
            leq[c] = trunca1(leq[c]);
        }
    }

    // Step 10: Lavg kept from the result row.
    for (int c = 0; c < canais; ++c) {
        // NaN in lavgMantido means nothing is kept; a kept value replaces the computed Lavg after
        // rounding and feeds every derived figure below.
        if (!std::isnan(m_p.lavgMantido[c])) {
            lavg[c] = m_p.lavgMantido[c];
            r.lavgMantido[c] = true;
        }
    }

    // Step 11: derived figures.
    const double J = m_p.jornadaMin;
    for (int c = 0; c < canais; ++c) {
        const double q = m_p.q[c];
        const double C = m_p.criterio[c];
        r.dose[c] = dose[c];
        r.lavg[c] = lavg[c];
        r.leq[c] = leq[c];
        // D8h is the dose at 480 min, Dosep the dose at the journey J, and TWA the level over the
        // effective time T; NEN is the Lavg itself for an 8 h journey and otherwise is
        // re-expressed over J.
        r.d8h[c] = doseNoTempo(kJornadaPadrao, q, C, lavg[c]);
        r.dosep[c] = doseNoTempo(J, q, C, lavg[c]);
        r.twa[c] = nivelNoTempo(T, q, lavg[c]);
        r.nen[c] = std::fabs(J - kJornadaPadrao) > 1e-9 ? nivelNoTempo(J, q, lavg[c]) : lavg[c];
    }

    // Step 12: peak, max and min of the active readings.
    for (int c = 0; c < canais; ++c) {
        // With no value seen, peak and max are 0; min is also 0 but with temMin false, so a true 0
        // and no value can be told apart.
        r.pico[c] = std::isnan(m_pico[c]) ? 0.0 : m_pico[c];
        r.max[c] = std::isnan(m_max[c]) ? 0.0 : m_max[c];
        r.temMin[c] = !std::isnan(m_min[c]);
        r.min[c] = r.temMin[c] ? m_min[c] : 0.0;
    }

    // Step 13: paused time between the first and the last active reading.
    r.segundosPausa = tempoPausado(m_p.eventos, absoluto(r.diaPrimeira, r.segundoPrimeira),
                                   absoluto(r.diaUltima, r.segundoUltima), true);
    return r;
}

Result<ResultadoDos> calcularDosimetria(const ParametrosDos& p, const std::vector<LeituraDos>& leituras)
{
    // Sends the whole vector through the class's own add-then-conclude path, reserving room first.
    CalculoDosimetria c(p);
    c.reservar(qsizetype(leituras.size()));
    for (const LeituraDos& l : leituras)
        c.adicionar(l);
    return c.concluir();
}

}  // namespace qhs::noise
