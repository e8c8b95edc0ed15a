#pragma once
// Runs one Exchange at a time over a transport, without waiting: received
// bytes go into the line buffer and are handed to the running machine as
// lines or bytes, the machine's one timer is a deadline on the clock, and a
// wake-up request tells the transport when to call poll(). The runner itself
// never spins an event loop, so a test can drive a machine with scripted
// bytes and a clock moved by hand:
//
//   FakeIo io;                       // records writes, holds a clock value
//   ExchangeRunner r(io);
//   Identificacao ex;                // a state machine
//   r.run(ex, [&](const Status& s) { outcome = s; });
//   r.received("0012345678;1;Acu");  // a reply split across reads
//   r.received("dose;V4.10\r\n");
//   io.now = 900; r.poll();          // silence: the timer expires
//
// SerialLink is the transport of the program (QSerialPort, a QTimer for the
// wake-ups, the injectable serial::Clock).

#include "serial/Exchange.h"
#include "serial/LineBuffer.h"

#include <functional>
#include <optional>

namespace qhs::serial {

// What the runner needs from the link below it.
class LinkIo {
public:
    virtual ~LinkIo() = default;
    virtual Status write(const QByteArray& bytes) = 0;
    // Empties the driver's input and output queues (the runner empties its own buffer).
    virtual void clearDriverQueues() = 0;
    virtual Status reopen() = 0;
    virtual qint64 nowMs() const = 0;
    // Call ExchangeRunner::poll() once the clock reads clockMs or later;
    // a negative value cancels the request.
    virtual void wakeAt(qint64 clockMs) = 0;
    virtual void log(LogLevel level, const QString& text) = 0;
};

class ExchangeRunner final : private ExchangePort {
public:
    using Done = std::function<void(const Status& outcome)>;

    explicit ExchangeRunner(LinkIo& io) : m_io(io) {}
    ExchangeRunner(const ExchangeRunner&) = delete;
    ExchangeRunner& operator=(const ExchangeRunner&) = delete;

    // Starts the exchange (the exchange must outlive its run). Refused with a
    // warning, and the exchange left untouched, while another one runs. done
    // is called exactly once when an accepted exchange ends; it may start the
    // next exchange.
    Status run(Exchange& exchange, Done done);
    bool busy() const { return m_current != nullptr; }

    // Bytes from the port.
    void received(const QByteArray& bytes);
    // A wake-up: delivers the time-out when its deadline has passed.
    void poll();
    // Asks the running exchange to stop (nothing when none runs).
    void abort();
    // The port failed while open: the running exchange ends with this error.
    void fail(const Status& error);

    // The buffer of bytes not yet delivered.
    LineBuffer& buffer() { return m_buffer; }
    const LineBuffer& buffer() const { return m_buffer; }
    // The armed deadline on the clock, or -1.
    qint64 deadline() const { return m_deadline; }

private:
    // ExchangePort
    Status send(const QByteArray& bytes) override;
    Status sendText(const QString& text) override;
    void armTimer(qint64 ms) override;
    void stopTimer() override;
    qint64 nowMs() const override { return m_io.nowMs(); }
    void log(LogLevel level, const QString& text) override { m_io.log(level, text); }
    void clearInput() override;
    Status reopen() override { return m_io.reopen(); }

    // Hands buffered input to the machine and ends finished exchanges,
    // looping while the machine's wishes change. Not re-entered: events that
    // come while it runs are picked up by the running pass.
    void pump();

    LinkIo& m_io;
    LineBuffer m_buffer;
    Exchange* m_current = nullptr;
    Done m_done;
    qint64 m_deadline = -1;
    bool m_pumping = false;
    bool m_timeoutDue = false;
    bool m_abortDue = false;
    std::optional<Status> m_failDue;
};

}  // namespace qhs::serial
