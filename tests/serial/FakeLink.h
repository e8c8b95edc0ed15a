#pragma once
// A transport for ExchangeRunner without a port or an event loop: writes are
// recorded, the clock is a number the test moves, and the wake-up the runner
// asks for is kept so advanceTo() can deliver it exactly when it is due.

#include "serial/ExchangeRunner.h"

#include <QList>
#include <algorithm>
#include <QPair>

namespace qhs::test {

struct FakeLink final : serial::LinkIo {
    qint64 now = 0;
    qint64 wake = -1;
    QByteArray written;
    QList<QPair<serial::LogLevel, QString>> entries;
    int reopens = 0;
    bool failWrites = false;
    serial::ExchangeRunner runner{*this};

    Status write(const QByteArray& bytes) override
    {
        if (failWrites)
            return Status::error(QStringLiteral("falha de escrita"));
        written += bytes;
        return Status::ok();
    }
    void clearDriverQueues() override {}
    Status reopen() override
    {
        ++reopens;
        return Status::ok();
    }
    qint64 nowMs() const override { return now; }
    void wakeAt(qint64 clockMs) override { wake = clockMs; }
    void log(serial::LogLevel l, const QString& t) override { entries << qMakePair(l, t); }

    // Moves the clock to t, delivering each wake-up on the way at its moment.
    void advanceTo(qint64 t)
    {
        for (int guard = 0; wake >= 0 && wake <= t && guard < 100000; ++guard) {
            now = std::max(now, wake);
            runner.poll();
        }
        now = std::max(now, t);
    }
    void advanceBy(qint64 ms) { advanceTo(now + ms); }
    // What the instrument sends (the runner sees it at the current time).
    void reply(const QByteArray& bytes) { runner.received(bytes); }

    int count(serial::LogLevel l) const
    {
        int n = 0;
        for (const auto& e : entries)
            n += e.first == l;
        return n;
    }
    bool logged(const QString& text) const
    {
        for (const auto& e : entries)
            if (e.second == text)
                return true;
        return false;
    }
};

}  // namespace qhs::test
