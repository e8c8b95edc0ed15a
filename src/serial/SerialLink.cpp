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
    names.removeDuplicates();
    std::sort(names.begin(), names.end());
    return names;
}

SerialLink::SerialLink(QObject* parent) : QObject(parent), m_clock(steadyClock())
{
    connect(&m_port, &QSerialPort::readyRead, this, &SerialLink::onReadyRead);
    connect(&m_port, &QSerialPort::errorOccurred, this, &SerialLink::onError);
}

SerialLink::~SerialLink()
{
    close();
}

void SerialLink::setClock(std::shared_ptr<Clock> clock)
{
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
    if (!m_port.isOpen())
        m_port.setPortName(m_portName);
}

bool SerialLink::setBaudRate(qint32 baud)
{
    if (baud <= 0)
        return false;
    if (m_port.isOpen() && !m_port.setBaudRate(baud)) {
        m_port.clearError();
        return false;
    }
    m_baud = baud;
    return true;
}

void SerialLink::open()
{
    if (m_port.isOpen())
        m_port.close();
    if (m_portName.isEmpty())
        throw LinkError(QStringLiteral("Nenhuma porta serial selecionada."));
    m_port.setPortName(m_portName);
    m_port.setBaudRate(m_baud);
    m_port.setDataBits(QSerialPort::Data8);
    m_port.setParity(QSerialPort::NoParity);
    m_port.setStopBits(QSerialPort::OneStop);
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    if (!m_port.open(QIODevice::ReadWrite)) {
        const QString text = m_port.errorString();
        m_port.clearError();
        throw LinkError(text);
    }
    // The instrument needs DTR and RTS low. A pseudo-terminal has no modem
    // lines and refuses both: that is not a failure of the link.
    m_port.setDataTerminalReady(false);
    m_port.setRequestToSend(false);
    m_port.clearError();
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

void SerialLink::limparBuffer()
{
    m_buffer.clear();
    if (m_port.isOpen()) {
        m_port.clear(QSerialPort::AllDirections);
        m_port.clearError();
    }
}

void SerialLink::appendReceived(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    m_buffer.append(bytes);
    ++m_rxEvents;
    for (QEventLoop* loop : std::as_const(m_dataWaits))
        loop->quit();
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
        if (!m_port.isOpen())
            return;  // open() reports its own failure
        const QString text = m_port.errorString();
        log(LogLevel::Erro, QStringLiteral("Erro na porta serial: ") + text);
        if (error == QSerialPort::ResourceError)
            QTimer::singleShot(0, this, [this] { close(); });
        Q_EMIT portFailed(text);
        for (QEventLoop* loop : std::as_const(m_dataWaits))
            loop->quit();
        break;
    }
    default:
        break;
    }
}

std::optional<QString> SerialLink::takeLine()
{
    if (auto raw = m_buffer.takeLine())
        return fromWire(*raw);
    return std::nullopt;
}

void SerialLink::enviarComando(const QString& text)
{
    if (!m_port.isOpen())
        throw LinkError(QStringLiteral("Porta serial nao esta aberta."));
    escrever(toWire(text));
    log(LogLevel::Tx, text);
}

void SerialLink::escrever(const QByteArray& bytes)
{
    if (!m_port.isOpen())
        throw LinkError(QStringLiteral("Porta serial nao esta aberta."));
    if (m_port.write(bytes) != bytes.size()) {
        const QString text = m_port.errorString();
        m_port.clearError();
        throw LinkError(text);
    }
    m_port.flush();
}

QStringList SerialLink::lerMultiplasLinhas(qint64 totalMs, qint64 silenceMs)
{
    QStringList lines;
    const qint64 start = nowMs();
    qint64 last = start;
    for (;;) {
        while (auto line = takeLine()) {
            if (trimCtl(*line).isEmpty())
                continue;  // blank: no effect on the timers
            lines << *line;
            log(LogLevel::Rx, *line);
            last = nowMs();
        }
        const qint64 now = nowMs();
        if (now - last > silenceMs) {
            if (!lines.isEmpty())
                return lines;
            if (now - start > totalMs) {
                log(LogLevel::Timeout, QStringLiteral("LerMultiplasLinhas: sem dados."));
                return lines;
            }
        }
        const qint64 wakeAt = lines.isEmpty() ? std::max(start + silenceMs, start + totalMs) + 1
                                              : last + silenceMs + 1;
        aguardarDados(wakeAt - now);
    }
}

void SerialLink::esperar(qint64 ms)
{
    const qint64 end = nowMs() + ms;
    for (qint64 left = ms; left > 0; left = end - nowMs())
        runLoop(m_clock->realMsFor(left), false);
}

void SerialLink::aguardarDados(qint64 ms)
{
    if (ms <= 0)
        return;
    runLoop(m_clock->realMsFor(ms), true);
}

void SerialLink::interromperEspera()
{
    for (QEventLoop* loop : std::as_const(m_allWaits))
        loop->quit();
}

void SerialLink::runLoop(qint64 realMs, bool wakeOnData)
{
    if (realMs <= 0)
        return;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(int(std::min<qint64>(realMs, 24 * 3600 * 1000)));
    m_allWaits.append(&loop);
    if (wakeOnData)
        m_dataWaits.append(&loop);
    loop.exec();
    m_allWaits.removeOne(&loop);
    m_dataWaits.removeOne(&loop);
}

}  // namespace qhs::serial
