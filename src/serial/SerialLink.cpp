/*
 * Implements the Qt side of the link. A QSerialPort's readyRead feeds bytes to the ExchangeRunner,
 * and its open-port errors end the running exchange. A single-shot QTimer turns the runner's
 * wakeAt requests into poll calls. SerialLink is the runner's LinkIo, so the writes, queue
 * clearing, reopen, clock and log requests that exchanges make all come back through it. runToEnd
 * nests a QEventLoop for top-level callers that must wait.
 */
#include "serial/SerialLink.h"

#include <QEventLoop>
#include <QSerialPortInfo>
#include <QTimer>
#include <algorithm>

namespace qhs::serial {

const QList<qint32>& rateTable()
{
    static const QList<qint32> rates{9600, 19200, 38400, 57600, 115200};
    return rates;
}

QStringList availablePorts()
{
    QStringList names;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        names << info.portName();
    // Duplicate names are dropped so each port appears once in the sorted list.
    names.removeDuplicates();
    std::sort(names.begin(), names.end());
    return names;
}

SerialLink::SerialLink(QObject* parent) : QObject(parent), m_clock(steadyClock())
{
    connect(&m_port, &QSerialPort::readyRead, this, &SerialLink::onReadyRead);
    connect(&m_port, &QSerialPort::errorOccurred, this, &SerialLink::onError);
    m_wake.setSingleShot(true);
    // PreciseTimer keeps the wake-ups close to the deadlines the runner asks for.
    m_wake.setTimerType(Qt::PreciseTimer);
    connect(&m_wake, &QTimer::timeout, this, [this] { m_runner.poll(); });
}

SerialLink::~SerialLink()
{
    close();
}

void SerialLink::setClock(std::shared_ptr<Clock> clock)
{
    // A null clock falls back to the steady clock, so m_clock is never null.
    m_clock = clock ? std::move(clock) : steadyClock();
}

void SerialLink::log(LogLevel level, const QString& text)
{
    if (m_logger)
        m_logger(level, text);
}

void SerialLink::setPortName(const QString& name)
{
    m_portName = name.trimmed();
    // An open port keeps its current name; the new one is applied by the next open.
    if (!m_port.isOpen())
        m_port.setPortName(m_portName);
}

bool SerialLink::setBaudRate(qint32 baud)
{
    if (baud <= 0)
        return false;
    // On a closed port the rate is only stored, and open applies it.
    if (m_port.isOpen() && !m_port.setBaudRate(baud)) {
        m_port.clearError();
        return false;
    }
    m_baud = baud;
    return true;
}

Status SerialLink::open()
{
    // open on an open port closes it first, so it reapplies the name and settings.
    if (m_port.isOpen())
        m_port.close();
    if (m_portName.isEmpty())
        return Status::error(QStringLiteral("Nenhuma porta serial selecionada."));
    m_port.setPortName(m_portName);
    m_port.setBaudRate(m_baud);
    m_port.setDataBits(QSerialPort::Data8);
    m_port.setParity(QSerialPort::NoParity);
    m_port.setStopBits(QSerialPort::OneStop);
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    if (!m_port.open(QIODevice::ReadWrite)) {
        const QString text = m_port.errorString();
        // The error text is read before clearError resets the port's error state.
        m_port.clearError();
        return Status::error(text);
    }
    // The instrument needs DTR and RTS low. A pseudo-terminal has no modem
    // lines and refuses both: that is not a failure of the link.
    m_port.setDataTerminalReady(false);
    m_port.setRequestToSend(false);
    m_port.clearError();
    return Status::ok();
}

void SerialLink::close()
{
    if (m_port.isOpen())
        m_port.close();
    m_port.clearError();
}

bool SerialLink::isOpen() const
{
    return m_port.isOpen();
}

Status SerialLink::reopen()
{
    close();
    return open();
}

void SerialLink::limparBuffer()
{
    m_runner.buffer().clear();
    clearDriverQueues();
}

void SerialLink::clearDriverQueues()
{
    if (m_port.isOpen()) {
        m_port.clear(QSerialPort::AllDirections);
        m_port.clearError();
    }
}

void SerialLink::appendReceived(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    m_runner.received(bytes);
    Q_EMIT bytesReceived();
}

void SerialLink::onReadyRead()
{
    appendReceived(m_port.readAll());
}

void SerialLink::onError(QSerialPort::SerialPortError error)
{
    switch (error) {
    case QSerialPort::ResourceError:
    case QSerialPort::ReadError:
    case QSerialPort::WriteError:
    case QSerialPort::PermissionError: {
        // Errors raised while the port is closed are ignored here.
        if (!m_port.isOpen())
            return;  // open() reports its own failure
        const QString text = m_port.errorString();
        log(LogLevel::Erro, QStringLiteral("Erro na porta serial: ") + text);
        if (error == QSerialPort::ResourceError)
            QTimer::singleShot(0, this, [this] { close(); });
        Q_EMIT portFailed(text);
        // This ends the running exchange with the error; the runner ignores it when no exchange
        // runs.
        m_runner.fail(Status::error(QStringLiteral("Erro na porta serial: ") + text));
        break;
    }
    default:
        break;
    }
}

Status SerialLink::enviarComando(const QString& text)
{
    Status s = write(toWire(text));
    if (s)
        log(LogLevel::Tx, text);
    return s;
}

Status SerialLink::write(const QByteArray& bytes)
{
    if (!m_port.isOpen())
        return Status::error(QStringLiteral("Porta serial nao esta aberta."));
    // A short write counts as a failure.
    if (m_port.write(bytes) != bytes.size()) {
        const QString text = m_port.errorString();
        m_port.clearError();
        return Status::error(text);
    }
    m_port.flush();
    return Status::ok();
}

void SerialLink::wakeAt(qint64 clockMs)
{
    if (clockMs < 0) {
        m_wake.stop();
        return;
    }
    // The delay is measured on the injectable clock and converted to real time. For example, a
    // deadline of 1250 at clock 1000 asks for 250 clock ms. The result is clamped to between zero
    // and one day, so a deadline already passed fires at once.
    const qint64 real = m_clock->realMsFor(clockMs - nowMs());
    m_wake.start(int(std::clamp<qint64>(real, 0, 24 * 3600 * 1000)));
}

Status SerialLink::run(Exchange& exchange, ExchangeRunner::Done done)
{
    return m_runner.run(exchange, std::move(done));
}

Status SerialLink::runToEnd(Exchange& exchange)
{
    QEventLoop loop;
    Status outcome;
    bool ended = false;
    // done can run inside run when the exchange ends during start. In that case ended skips exec,
    // which would otherwise block because quit came before the loop started.
    const Status started = m_runner.run(exchange, [&](const Status& s) {
        outcome = s;
        ended = true;
        loop.quit();
    });
    if (!started)
        return started;
    if (!ended)
        loop.exec();
    return outcome;
}

}  // namespace qhs::serial
