#pragma once
// One protocol exchange with an instrument as a state machine fed by events:
// received lines (or raw bytes), and the expiry of its one timer. Nothing here
// waits: a machine sends, arms its timer and returns; the link calls it back
// when something arrives or the time is up. So no exchange ever runs inside
// another one, and "busy" is simply "an exchange is running on the link".
//
// How an instrument plugs in (the heat-stress monitor, say):
//
//   class LeituraTermo final : public serial::Exchange {
//       enum class St { Pausa, Resposta } m_st = St::Pausa;
//       QStringList m_lines;
//   public:
//       Input input() const override { return m_st == St::Pausa ? Input::Hold : Input::Lines; }
//       void start(serial::ExchangePort& p) override {
//           Exchange::start(p);
//           if (Status s = port().sendText("D"); !s) return finish(s);
//           port().armTimer(90);                        // pause the instrument needs
//       }
//       void onTimeout() override {
//           if (m_st == St::Pausa) { m_st = St::Resposta; port().armTimer(4001); return; }
//           finish(m_lines.isEmpty() ? Status::warning("sem resposta") : Status::ok());
//       }
//       void onLine(const QString& l) override {
//           if (l == "FIM") return finish(Status::ok());
//           m_lines << l;
//           port().armTimer(4001);                        // silence: more than 4 s
//       }
//   };
//
// and a driver runs it: link.run(exchange, [](const Status& s) { ... }).
// A protocol that needs bytes without CR LF (a modem's "OK\r") answers
// Input::Bytes from input() and receives onBytes; a guard time (1 s of
// silence around "+++") is a state whose timer expiry sends the next thing.
// Tests drive a machine with serial::ExchangeRunner on a hand-moved clock
// (serial/ExchangeRunner.h), without an event loop or a port.

#include "platform/Result.h"
#include "serial/TechLog.h"

#include <QByteArray>
#include <QString>

namespace qhs::serial {

// What a state machine may do with the link it runs on. Every call returns at
// once; none processes events.
class ExchangePort {
public:
    virtual ~ExchangePort() = default;
    // Writes the bytes as they are (no terminator added), not logged.
    virtual Status send(const QByteArray& bytes) = 0;
    // Writes the text in the instrument's code page and logs it as TX.
    virtual Status sendText(const QString& text) = 0;
    // (Re)arms the exchange's one timer: onTimeout comes once at least ms have
    // passed on the link's clock from now. Arming again replaces the previous
    // deadline.
    virtual void armTimer(qint64 ms) = 0;
    virtual void stopTimer() = 0;
    // Milliseconds on the link's clock (see serial/Clock.h).
    virtual qint64 nowMs() const = 0;
    virtual void log(LogLevel level, const QString& text) = 0;
    // Drops every received byte not yet delivered, and the driver's queues.
    virtual void clearInput() = 0;
    // Closes and reopens the port at the same name and rate (some instruments
    // need it after returning to their menu).
    virtual Status reopen() = 0;
};

class Exchange {
public:
    // How received data reaches the machine in its current state.
    enum class Input {
        Lines,  // each CR LF-ended line (without CR LF, blank ones included) through onLine
        Bytes,  // every received chunk as it comes through onBytes
        Hold,   // kept in the link's buffer, delivered once input() says Lines or Bytes
    };

    virtual ~Exchange() = default;

    // Called once by the link; the machine sends its first bytes and/or arms
    // its timer here (or finishes at once). Overrides call Exchange::start first.
    virtual void start(ExchangePort& port) { m_port = &port; }
    virtual Input input() const { return Input::Lines; }
    virtual void onLine(const QString& line) { (void)line; }
    virtual void onBytes(const QByteArray& bytes) { (void)bytes; }
    virtual void onTimeout() = 0;
    // The user asked to stop: the exchange ends at once; by default with a
    // warning "cancelado pelo usuario". Machines may log or tidy up first.
    virtual void abort() { finish(Status::warning(QStringLiteral("cancelado pelo usuario"))); }

    bool finished() const { return m_finished; }
    const Status& outcome() const { return m_outcome; }

protected:
    // Ends the exchange; the link stops its timer, stops delivering and
    // reports the outcome to whoever ran it. Later calls are ignored.
    void finish(Status outcome)
    {
        if (m_finished)
            return;
        m_finished = true;
        m_outcome = std::move(outcome);
    }
    ExchangePort& port() const { return *m_port; }

private:
    friend class ExchangeRunner;  // ends an exchange whose port failed
    ExchangePort* m_port = nullptr;
    bool m_finished = false;
    Status m_outcome;
};

}  // namespace qhs::serial
