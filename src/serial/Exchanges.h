#pragma once
// Building blocks for protocol state machines (serial/Exchange.h):
//
// - Script: a fixed run of steps (empty the input, send, send raw bytes,
//   pause, reopen the port) where each pause is the exchange's timer, not a
//   sleep. A machine keeps one and resumes it on every timer expiry.
// - ScriptExchange: an exchange that is just a script ("+" 90 ms "+" 400 ms).
// - CommandReply: empties the input, sends a command and collects the reply
//   lines until a silence after the last line, or a total limit when no line
//   comes at all (identification, listings).
// - CompositeExchange: an exchange made of child exchanges run one after the
//   other (a batch: return to menu, request, receive, store, next).

#include "serial/Exchange.h"

#include <QList>
#include <QStringList>
#include <functional>
#include <memory>
#include <variant>

namespace qhs::serial {

class Script {
public:
    Script& clearInput();
    Script& send(const QString& text);    // logged as TX
    Script& raw(const QByteArray& bytes);  // not logged
    Script& pause(qint64 ms);              // at least ms on the link's clock
    Script& reopen();

    enum class State { Running, Done, Failed };
    // Runs steps from where it stopped until a pause arms the port's timer
    // (Running: call again on the next timer expiry), the last step is done
    // (Done), or a step fails (Failed; failure() says why, the remaining
    // steps are dropped).
    State resume(ExchangePort& port);
    const Status& failure() const { return m_failure; }
    bool atEnd() const { return m_next >= m_steps.size(); }

private:
    enum class Kind { Clear, Send, Raw, Pause, Reopen };
    struct Step {
        Kind kind;
        QByteArray bytes;
        QString text;
        qint64 ms = 0;
    };
    QList<Step> m_steps;
    qsizetype m_next = 0;
    Status m_failure;
};

// Runs a script; received bytes wait in the link's buffer. Ends ok, or with
// the failing step's status.
class ScriptExchange : public Exchange {
public:
    explicit ScriptExchange(Script script) : m_script(std::move(script)) {}
    Input input() const override { return Input::Hold; }
    void start(ExchangePort& port) override;
    void onTimeout() override;

private:
    void step();
    Script m_script;
};

// Command and multi-line reply. Blank lines are dropped without touching the
// timers; the reply ends once more than silenceMs passed after the last line,
// or, with no line at all, once more than totalMs passed (logging TIMEOUT
// "LerMultiplasLinhas: sem dados." and ending with a warning). Each line is
// logged as RX.
class CommandReply : public Exchange {
public:
    CommandReply(QString command, qint64 totalMs, qint64 silenceMs)
        : m_command(std::move(command)), m_totalMs(totalMs), m_silenceMs(silenceMs)
    {
    }
    void start(ExchangePort& port) override;
    void onLine(const QString& line) override;
    void onTimeout() override;

    const QStringList& lines() const { return m_lines; }

private:
    QString m_command;
    qint64 m_totalMs, m_silenceMs;
    QStringList m_lines;
};

// Children run one after the other. The composite forwards every event to
// the running child; when the child ends, childDone decides what comes next
// (startChild with the next one, or finish). Aborting aborts the child, whose
// end reaches childDone as usual.
class CompositeExchange : public Exchange {
public:
    Input input() const override { return m_child ? m_child->input() : Input::Hold; }
    void onLine(const QString& line) override;
    void onBytes(const QByteArray& bytes) override;
    void onTimeout() override;
    void abort() override;

protected:
    // Starts a child with no timer armed (the previous one, if any, is dropped).
    void startChild(std::unique_ptr<Exchange> child);
    virtual void childDone(Exchange& child, const Status& outcome) = 0;
    Exchange* child() const { return m_child.get(); }

private:
    void checkChild();
    std::unique_ptr<Exchange> m_child;
};

// A composite written as continuations: the first step runs at start, and
// each child is started with what to do once it ends.
//
//   auto op = std::make_unique<Chain>([](Chain& c) {
//       c.next(std::make_unique<CommandReply>("7", 4000, 800), [](Chain& c, Exchange& e, const Status& s) {
//           if (!s) return c.end(s);
//           ... use static_cast<CommandReply&>(e).lines(), maybe c.next(...) again
//       });
//   });
//
// A continuation that neither starts a child nor ends the chain ends it ok.
class Chain : public CompositeExchange {
public:
    using Then = std::function<void(Chain&, Exchange& child, const Status& outcome)>;
    explicit Chain(std::function<void(Chain&)> first) : m_first(std::move(first)) {}

    void start(ExchangePort& port) override;
    void next(std::unique_ptr<Exchange> child, Then then);
    void end(const Status& outcome) { finish(outcome); }
    using Exchange::port;

protected:
    void childDone(Exchange& child, const Status& outcome) override;

private:
    std::function<void(Chain&)> m_first;
    Then m_then;
};

}  // namespace qhs::serial
