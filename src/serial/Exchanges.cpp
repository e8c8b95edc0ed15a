/*
 * Implements the exchange building blocks. Script records its steps in order, and resume replays
 * them from m_next, stopping after arming the timer for each positive pause. ScriptExchange calls
 * resume at start and again on each expiry. CommandReply uses the single timer first as a total
 * limit and then, after each non-blank line, as a silence limit. CompositeExchange forwards events
 * to its current child and hands a finished child to childDone, which Chain implements by calling
 * the continuation stored by next.
 */
#include "serial/Exchanges.h"

namespace qhs::serial {

Script& Script::clearInput()
{
    m_steps.append({Kind::Clear, {}, {}, 0});
    return *this;
}

Script& Script::send(const QString& text)
{
    m_steps.append({Kind::Send, {}, text, 0});
    return *this;
}

Script& Script::raw(const QByteArray& bytes)
{
    m_steps.append({Kind::Raw, bytes, {}, 0});
    return *this;
}

Script& Script::pause(qint64 ms)
{
    m_steps.append({Kind::Pause, {}, {}, ms});
    return *this;
}

Script& Script::reopen()
{
    m_steps.append({Kind::Reopen, {}, {}, 0});
    return *this;
}

Script::State Script::resume(ExchangePort& port)
{
    while (m_next < m_steps.size()) {
        // The index advances before the step runs, so the resume that follows a pause continues
        // with the next step.
        const Step& s = m_steps[m_next++];
        Status st;
        switch (s.kind) {
        case Kind::Clear: port.clearInput(); break;
        case Kind::Send: st = port.sendText(s.text); break;
        case Kind::Raw: st = port.send(s.bytes); break;
        case Kind::Reopen: st = port.reopen(); break;
        case Kind::Pause:
            // A pause of zero or less arms nothing and falls through to the next step at once.
            if (s.ms > 0) {
                port.armTimer(s.ms);
                return State::Running;
            }
            break;
        }
        if (!st) {
            m_failure = st;
            // After a failure the index jumps to the end, so a later resume returns Done without
            // running any step again.
            m_next = m_steps.size();
            return State::Failed;
        }
    }
    return State::Done;
}

void ScriptExchange::start(ExchangePort& port)
{
    Exchange::start(port);
    step();
}

void ScriptExchange::onTimeout()
{
    step();
}

void ScriptExchange::step()
{
    switch (m_script.resume(port())) {
    case Script::State::Running: break;
    case Script::State::Done: finish(Status::ok()); break;
    case Script::State::Failed: finish(m_script.failure()); break;
    }
}

void CommandReply::start(ExchangePort& port)
{
    Exchange::start(port);
    port.clearInput();
    if (Status s = port.sendText(m_command); !s)
        return finish(s);
    // The +1 makes the reply end only once more than totalMs has passed, because poll fires when
    // the clock reaches the deadline. For example, totalMs 4000 armed at clock 0 expires at 4001.
    port.armTimer(m_totalMs + 1);
}

void CommandReply::onLine(const QString& line)
{
    if (trimCtl(line).isEmpty())
        return;  // blank: no effect on the timers
    m_lines << line;
    port().log(LogLevel::Rx, line);
    // Each non-blank line re-arms the timer, which replaces the total limit with the silence limit
    // measured from this line.
    port().armTimer(m_silenceMs + 1);
}

void CommandReply::onTimeout()
{
    if (m_lines.isEmpty()) {
        port().log(LogLevel::Timeout, QStringLiteral("LerMultiplasLinhas: sem dados."));
        return finish(Status::warning(QStringLiteral("sem resposta do equipamento")));
    }
    finish(Status::ok());
}

void CompositeExchange::startChild(std::unique_ptr<Exchange> child)
{
    // The old timer is stopped so it cannot expire into the new child.
    port().stopTimer();
    m_child = std::move(child);
    m_child->start(port());
    checkChild();
}

void CompositeExchange::checkChild()
{
    // A childDone that starts the next child re-enters here through
    // startChild; each level handles the child it started.
    if (!m_child || !m_child->finished())
        return;
    // The finished child is moved out before childDone runs. This keeps it alive for the reference
    // while letting childDone call startChild, which fills m_child again.
    std::unique_ptr<Exchange> ended = std::move(m_child);
    childDone(*ended, ended->outcome());
}

void CompositeExchange::onLine(const QString& line)
{
    if (m_child) {
        m_child->onLine(line);
        checkChild();
    }
}

void CompositeExchange::onBytes(const QByteArray& bytes)
{
    if (m_child) {
        m_child->onBytes(bytes);
        checkChild();
    }
}

void CompositeExchange::onTimeout()
{
    if (m_child) {
        m_child->onTimeout();
        checkChild();
    }
}

void CompositeExchange::abort()
{
    if (!m_child)
        return Exchange::abort();
    m_child->abort();
    if (!m_child->finished())
        Exchange::abort();  // a child that ignores the request still ends the whole
    else
        checkChild();
}

void Chain::start(ExchangePort& port)
{
    Exchange::start(port);
    // Moving the first step out guarantees it runs only once.
    auto first = std::move(m_first);
    if (first)
        first(*this);
    // If the first step neither started a child nor ended the chain, the chain ends ok.
    if (!child() && !finished())
        finish(Status::ok());
}

void Chain::next(std::unique_ptr<Exchange> child, Then then)
{
    m_then = std::move(then);
    startChild(std::move(child));
}

void Chain::childDone(Exchange& child, const Status& outcome)
{
    // The continuation is moved out before it runs, because a call to next inside it stores a new
    // m_then.
    Then then = std::move(m_then);
    m_then = nullptr;
    if (then)
        then(*this, child, outcome);
    if (!this->child() && !finished())
        finish(Status::ok());
}

}  // namespace qhs::serial
