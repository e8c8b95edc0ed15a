#include "vibration/VibCalc.h"

#include "platform/Numeric.h"
#include "vibration/VibText.h"

#include <algorithm>
#include <cmath>

namespace qhs::vibration {

namespace {

double orZero(double v) { return std::isnan(v) ? 0.0 : v; }
double pow4(double v) { return v * v * v * v; }

}  // namespace

double vibRound2(double x)
{
    const double r = std::round(std::abs(x) * 100.0 + 1e-9) / 100.0;
    return x < 0 ? -r : r;
}

double vibAxisFactor(const VibAxisSetup& setup, QChar axis)
{
    for (int i = 0; i < 3; ++i)
        if (setup.name[i].trimmed().compare(QString(axis), Qt::CaseInsensitive) == 0)
            return orZero(setup.factor[i]);
    return 0.0;
}

VibComponentAccumulator::VibComponentAccumulator(const double vdvBefore[3])
{
    setVdvBefore(vdvBefore);
}

void VibComponentAccumulator::setVdvBefore(const double vdvBefore[3])
{
    for (int a = 0; a < 3; ++a)
        m_before[a] = vdvBefore ? orZero(vdvBefore[a]) : 0.0;
}

void VibComponentAccumulator::add(const VibSample& x)
{
    const bool prevActive = m_havePrev && m_prev.ativo;
    if (prevActive && !x.ativo)  // a run of active samples ends with the previous one
        for (int a = 0; a < 3; ++a)
            m_vdv4[a] += pow4(orZero(m_prev.vdv[a]));
    if (x.ativo) {
        const bool first = m_s.activeSamples == 0;
        ++m_s.activeSamples;
        for (int a = 0; a < 3; ++a) {
            const double am = orZero(x.am[a]);
            m_sum2[a] += am * am;
            if (first) {
                m_s.vmax[a] = orZero(x.vmax[a]);
                m_s.vmin[a] = orZero(x.vmin[a]);
                m_s.vpico[a] = orZero(x.vpico[a]);
                m_s.vpp[a] = orZero(x.vpp[a]);
            } else {
                m_s.vmax[a] = std::max(m_s.vmax[a], orZero(x.vmax[a]));
                m_s.vmin[a] = std::min(m_s.vmin[a], orZero(x.vmin[a]));
                m_s.vpico[a] = std::max(m_s.vpico[a], orZero(x.vpico[a]));
                m_s.vpp[a] = std::max(m_s.vpp[a], orZero(x.vpp[a]));
            }
            // A run starts: the meter's value just before it (the previous
            // sample's; for the first sample, the value before the component,
            // taken at finish).
            if (!prevActive && m_havePrev)
                m_vdv4[a] -= pow4(orZero(m_prev.vdv[a]));
        }
    }
    if (!m_havePrev)
        m_firstActive = x.ativo;
    m_prev = x;
    m_havePrev = true;
}

Result<VibComponentStats> VibComponentAccumulator::finish(double dt, const VibAxisSetup& axes) const
{
    if (!(dt > 0))
        return Status::warning(QStringLiteral("O intervalo de registro da avaliação (InterDL) deve ser maior que "
                                              "zero; o componente não foi calculado."));
    if (m_s.activeSamples == 0)
        return Status::warning(QStringLiteral("O componente não tem amostras ativas; nada foi calculado."));
    VibComponentStats s = m_s;
    double vdv4[3] = {m_vdv4[0], m_vdv4[1], m_vdv4[2]};
    for (int a = 0; a < 3; ++a) {
        if (m_havePrev && m_prev.ativo)  // the last run ends with the last sample
            vdv4[a] += pow4(orZero(m_prev.vdv[a]));
        if (m_firstActive)  // the first run starts from the value before the component
            vdv4[a] -= pow4(m_before[a]);
    }
    s.tempoAmost = std::llround(s.activeSamples * dt);
    double fc = 0;
    for (int a = 0; a < 3; ++a) {
        s.am[a] = std::sqrt(m_sum2[a] / s.activeSamples);
        // A meter whose cumulative value drops (a reset) adds nothing negative.
        s.vdv[a] = std::pow(std::max(0.0, vdv4[a]), 0.25);
        s.fcAxis[a] = s.am[a] > 0 ? s.vpico[a] / s.am[a] : 0.0;
        fc = std::max(fc, s.fcAxis[a]);
    }
    s.fc = vibRound2(fc);
    const double kx = vibAxisFactor(axes, u'X') * s.am[0];
    const double ky = vibAxisFactor(axes, u'Y') * s.am[1];
    const double kz = vibAxisFactor(axes, u'Z') * s.am[2];
    s.arep = std::sqrt(kx * kx + ky * ky + kz * kz);
    return s;
}

Result<VibComponentStats> computeVibComponent(const std::vector<VibSample>& samples, double dt,
                                              const VibAxisSetup& axes, const double vdvBefore[3])
{
    VibComponentAccumulator acc(vdvBefore);
    for (const VibSample& s : samples)
        acc.add(s);
    return acc.finish(dt, axes);
}

std::vector<double> vibSpectrumMean(const std::vector<std::vector<double>>& rows, int bands)
{
    std::vector<double> out(size_t(bands), 0.0);
    if (rows.empty())
        return out;
    for (int b = 0; b < bands; ++b) {
        double sum = 0;
        for (const std::vector<double>& r : rows)
            if (size_t(b) < r.size() && !std::isnan(r[size_t(b)]))
                sum += r[size_t(b)] * r[size_t(b)];
        out[size_t(b)] = std::sqrt(sum / double(rows.size()));
    }
    return out;
}

Status checkVibComponent(VibComponentInput& in)
{
    if (in.tempoExp != 0 && in.tempoExp < in.tempoAmost) {
        in.tempoExp = 0;
        return Status::warning(QString::fromUtf8(kVibMsgTempoAmostragem));
    }
    if (!(in.nRep >= 1)) {
        in.nRep = 1;
        return Status::warning(QString::fromUtf8(kVibMsgNRep));
    }
    if (!(in.nCiclo >= 1)) {
        in.nCiclo = 1;
        return Status::warning(QString::fromUtf8(kVibMsgNCiclo));
    }
    return Status::ok();
}

VibComponentExposure extrapolateVibComponent(const VibComponentInput& in, const VibAxisSetup& axes)
{
    VibComponentExposure e;
    e.tempoTotalExp = std::llround(double(in.tempoExp) * in.nRep);
    e.tempoExpTotJornada = std::llround(double(e.tempoTotalExp) * in.nCiclo);
    if (in.tempoAmost > 0) {
        const double ratio = std::pow(double(e.tempoExpTotJornada) / double(in.tempoAmost), 0.25);
        const QChar names[3] = {u'X', u'Y', u'Z'};
        for (int a = 0; a < 3; ++a)
            e.vdvExp[a] = vibRound2(vibAxisFactor(axes, names[a]) * orZero(in.vdvji[a]) * ratio);
    }
    return e;
}

Result<VibChannelResult> computeVibChannel(const std::vector<VibComponentDaily>& components,
                                           std::optional<double> jornada)
{
    if (!jornada)
        return Status::warning(QString::fromUtf8(kVibMsgJornada));
    if (!(*jornada > 0))
        return Status::warning(QStringLiteral("A jornada de trabalho deve ser maior que zero."));
    if (*jornada > 24 * 60)
        return Status::warning(QStringLiteral("A jornada de trabalho (%1 min) não pode passar de 24 horas.")
                                   .arg(*jornada));
    VibChannelResult r;
    double sa = 0;
    double s4[3] = {0, 0, 0};
    for (const VibComponentDaily& c : components) {
        const double minutes = double(c.tempoExpTotJornada) / 60.0;
        sa += minutes * c.arep * c.arep;
        double own = 0;
        for (int a = 0; a < 3; ++a) {
            s4[a] += pow4(orZero(c.vdvExp[a]));
            own += pow4(orZero(c.vdvExp[a]));
        }
        r.vdvj.push_back(std::pow(own, 0.25));
        r.tempoTotExp += c.tempoExpTotJornada;
    }
    if (double(r.tempoTotExp) > *jornada * 60.0 + 1e-9)
        return Status::warning(QStringLiteral("O tempo total de exposição dos componentes (%1) supera a jornada de "
                                              "trabalho (%2).")
                                   .arg(durationText(r.tempoTotExp), durationText(std::llround(*jornada * 60.0))));
    r.are = num::round1(std::sqrt(sa / *jornada));
    r.aren = num::round1(std::sqrt(sa / 480.0));
    for (int a = 0; a < 3; ++a)
        r.vdvExp[a] = std::pow(s4[a], 0.25);
    r.vdvr = num::round1(std::pow(s4[0] + s4[1] + s4[2], 0.25));
    return r;
}

std::optional<double> parseVibJornada(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    if (t.contains(u':')) {
        const std::optional<qint64> s = parseVibDuration(t);
        if (!s)
            return std::nullopt;
        return double(*s) / 60.0;
    }
    if (filtrarNumero(t) != t)
        return std::nullopt;
    return parseVibNumber(t);
}

int classifyVib(double value, const std::vector<double>& limitesSup)
{
    if (limitesSup.empty())
        return -1;
    for (size_t i = 0; i < limitesSup.size(); ++i)
        if (limitesSup[i] >= value)
            return int(i);
    return int(limitesSup.size()) - 1;
}

}  // namespace qhs::vibration
