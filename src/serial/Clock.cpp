/*
 * Converts scaled clock waits to real time and shares one process-wide steady clock.
 */
#include "serial/Clock.h"

#include <cmath>

namespace qhs::serial {

qint64 ScaledClock::realMsFor(qint64 ms) const
{
    if (ms <= 0)
        return 0;
    // Rounds up: with factor 1000, 1500 becomes 2.
    return qMax<qint64>(1, qint64(std::ceil(double(ms) / m_factor)));
}

std::shared_ptr<Clock> steadyClock()
{
    static const std::shared_ptr<Clock> clock = std::make_shared<SteadyClock>();
    return clock;
}

}  // namespace qhs::serial
