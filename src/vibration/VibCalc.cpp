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

Result<VibComponentStats> computeVibComponent(const std::vector<VibSample>& samples, double dt,
                                              const VibAxisSetup& axes, const double vdvBefore[3])
{
    if (!(dt > 0))
        return Status::warning(QStringLiteral("O intervalo de registro da avaliação (InterDL) deve ser maior que "
                                              "zero; o componente não foi calculado."));
    VibComponentStats s;
    double sum2[3] = {0, 0, 0};
    double vdv4[3] = {0, 0, 0};
    bool first = true;
    for (size_t i = 0; i < samples.size(); ++i) {
        const VibSample& x = samples[i];
        if (!x.ativo)
            continue;
        ++s.activeSamples;
        const bool runStarts = i == 0 || !samples[i - 1].ativo;
        const bool runEnds = i + 1 == samples.size() || !samples[i + 1].ativo;
        for (int a = 0; a < 3; ++a) {
            const double am = orZero(x.am[a]);
            sum2[a] += am * am;
            if (first) {
                s.vmax[a] = orZero(x.vmax[a]);
                s.vmin[a] = orZero(x.vmin[a]);
                s.vpico[a] = orZero(x.vpico[a]);
                s.vpp[a] = orZero(x.vpp[a]);
            } else {
                s.vmax[a] = std::max(s.vmax[a], orZero(x.vmax[a]));
                s.vmin[a] = std::min(s.vmin[a], orZero(x.vmin[a]));
                s.vpico[a] = std::max(s.vpico[a], orZero(x.vpico[a]));
                s.vpp[a] = std::max(s.vpp[a], orZero(x.vpp[a]));
            }
            if (runStarts) {
                const double before = i == 0 ? (vdvBefore ? orZero(vdvBefore[a]) : 0.0) : orZero(samples[i - 1].vdv[a]);
                vdv4[a] -= pow4(before);
            }
            if (runEnds)
                vdv4[a] += pow4(orZero(x.vdv[a]));
        }
        first = false;
    }
    if (s.activeSamples == 0)
        return Status::warning(QStringLiteral("O componente não tem amostras ativas; nada foi calculado."));
    s.tempoAmost = std::llround(s.activeSamples * dt);
    double fc = 0;
    for (int a = 0; a < 3; ++a) {
        s.am[a] = std::sqrt(sum2[a] / s.activeSamples);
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
