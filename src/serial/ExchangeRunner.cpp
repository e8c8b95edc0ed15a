/*
 * Drives one Exchange at a time through the ExchangePort calls it implements. run installs the
 * exchange, and received, poll, abort and fail only append bytes or record an event before calling
 * pump. pump delivers the pending events to the machine in a fixed priority: port failure, then
 * abort, then time-out, then buffered input. When the machine has finished, pump resets the runner
 * and calls done. The m_pumping flag keeps pump from nesting, so an event raised from inside a
 * machine callback is picked up by the loop that is already running.
 */
#include "serial/ExchangeRunner.h"

#include <algorithm>

namespace qhs::serial {

Status ExchangeRunner::run(Exchange& exchange, Done done)
{
    if (m_current)
        return Status::warning(QStringLiteral("Comando recusado: ha uma operacao com o equipamento em andamento."));
    m_current = &exchange;
    m_done = std::move(done);
    m_deadline = -1;
    m_timeoutDue = m_abortDue = false;
    m_failDue.reset();
    // When run is called from inside pump (from a done callback), the loop already running
    // delivers the new exchange's input. Only a top-level run pumps, and it does so after start,
    // so calls made while start runs cannot reach the machine early.
    const bool outer = !m_pumping;
    m_pumping = true;
    exchange.start(*this);
    if (outer) {
        m_pumping = false;
        pump();
    }
    return Status::ok();
}

void ExchangeRunner::received(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    m_buffer.append(bytes);
    pump();
}

void ExchangeRunner::poll()
{
    if (!m_current || m_deadline < 0)
        return;
    if (m_io.nowMs() < m_deadline) {
        m_io.wakeAt(m_deadline);  // woken early: ask again
        return;
    }
    m_deadline = -1;
    m_io.wakeAt(-1);  // this wake-up is spent; the machine may arm another
    m_timeoutDue = true;
    pump();
}

void ExchangeRunner::abort()
{
    if (!m_current)
        return;
    m_abortDue = true;
    pump();
}

void ExchangeRunner::fail(const Status& error)
{
    if (!m_current)
        return;
    m_failDue = error;
    pump();
}

Status ExchangeRunner::send(const QByteArray& bytes)
{
    return m_io.write(bytes);
}

Status ExchangeRunner::sendText(const QString& text)
{
    Status s = m_io.write(toWire(text));
    if (s)
        m_io.log(LogLevel::Tx, text);
    return s;
}

void ExchangeRunner::armTimer(qint64 ms)
{
    // A negative ms is clamped to 0, so the deadline is now and the next poll delivers the
    // time-out. For example, armTimer(250) at clock 1000 sets the deadline to 1250.
    m_deadline = m_io.nowMs() + std::max<qint64>(ms, 0);
    // A newly armed timer replaces any time-out that is flagged but not yet delivered.
    m_timeoutDue = false;
    m_io.wakeAt(m_deadline);
}

void ExchangeRunner::stopTimer()
{
    m_deadline = -1;
    m_timeoutDue = false;
    m_io.wakeAt(-1);
}

void ExchangeRunner::clearInput()
{
    m_buffer.clear();
    m_io.clearDriverQueues();
}

void ExchangeRunner::pump()
{
    if (m_pumping)
        return;
    m_pumping = true;
    while (m_current) {
        Exchange* ex = m_current;
        if (!ex->finished()) {
            // Only one event is handled per pass, and the order decides which one wins. A port
            // failure beats an abort, and an abort beats a time-out, which beats input.
            if (m_failDue) {
                // The port is gone: the error is the outcome, whatever state the machine was in.
                const Status error = *m_failDue;
                m_failDue.reset();
                ex->finish(error);
            } else if (m_abortDue) {
                m_abortDue = false;
                ex->abort();
                // If the machine's own abort leaves it running, the runner ends it with a
                // cancellation warning, so an abort always finishes the exchange.
                if (!ex->finished())
                    ex->finish(Status::warning(QStringLiteral("cancelado pelo usuario")));
            } else if (m_timeoutDue) {
                m_timeoutDue = false;
                ex->onTimeout();
            } else {
                const Exchange::Input mode = ex->input();
                if (mode == Exchange::Input::Lines) {
                    std::optional<QByteArray> line = m_buffer.takeLine();
                    // With no complete line, the loop stops until received appends more bytes and
                    // pumps again.
                    if (!line)
                        break;
                    ex->onLine(fromWire(*line));
                } else if (mode == Exchange::Input::Bytes) {
                    if (m_buffer.size() == 0)
                        break;
                    const QByteArray bytes = m_buffer.contents();
                    m_buffer.clear();
                    ex->onBytes(bytes);
                } else {
                    // In Hold mode the bytes stay buffered until the machine asks for lines or
                    // bytes.
                    break;
                }
            }
        }
        // The runner state is cleared before done runs, so a run from inside done is accepted
        // rather than refused as busy.
        if (ex->finished()) {
            m_current = nullptr;
            m_deadline = -1;
            m_timeoutDue = m_abortDue = false;
            m_io.wakeAt(-1);
            // done is moved out first, so a run started inside it can install its own m_done
            // without it being overwritten here.
            Done done = std::move(m_done);
            m_done = nullptr;
            const Status outcome = ex->outcome();
            if (done)
                done(outcome);  // may start the next exchange: the loop goes on with it
        }
    }
    m_pumping = false;
}

}  // namespace qhs::serial
