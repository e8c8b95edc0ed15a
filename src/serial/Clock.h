#pragma once
// Time as the serial waits see it. Every time-out and pause of the link reads
// this clock, so tests can run an 8 s or 180 s limit in a few milliseconds
// with a scaled clock while the code under test stays unchanged.

#include <QElapsedTimer>
#include <QtGlobal>
#include <memory>

namespace qhs::serial {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds on this clock since an arbitrary origin; never goes back.
    virtual qint64 nowMs() const = 0;
    // Real milliseconds to wait so that at least ms pass on this clock.
    virtual qint64 realMsFor(qint64 ms) const = 0;
};

// Real monotonic time.
class SteadyClock final : public Clock {
public:
    SteadyClock() { m_timer.start(); }
    qint64 nowMs() const override { return m_timer.elapsed(); }
    qint64 realMsFor(qint64 ms) const override { return ms; }

private:
    QElapsedTimer m_timer;
};

// Real time multiplied by factor: with factor 1000 a 180 s limit passes in
// 180 ms of real time.
class ScaledClock final : public Clock {
public:
    explicit ScaledClock(double factor) : m_factor(factor > 0 ? factor : 1.0) { m_timer.start(); }
    qint64 nowMs() const override { return qint64(double(m_timer.nsecsElapsed()) * m_factor / 1e6); }
    qint64 realMsFor(qint64 ms) const override;
    double factor() const { return m_factor; }

private:
    QElapsedTimer m_timer;
    double m_factor;
};

// A process-wide real clock.
std::shared_ptr<Clock> steadyClock();

}  // namespace qhs::serial
