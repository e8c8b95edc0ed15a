#pragma once
// The serial link of the download screens: the port (8N1, no flow control),
// the receive buffer, commands, and the running of protocol exchanges.
//
// Everything runs on the thread that owns the link (the UI thread in the
// program), and nothing here waits: received bytes and the expiry of the
// running exchange's timer reach the exchange (serial/Exchange.h) as events
// from the thread's own event loop. Time is read through an injectable Clock.
// Failures are reported as qhs::Status, never thrown.

#include "platform/Result.h"
#include "serial/Clock.h"
#include "serial/Exchange.h"
#include "serial/ExchangeRunner.h"
#include "serial/TechLog.h"

#include <QList>
#include <QObject>
#include <QSerialPort>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>

namespace qhs::serial {

// Rates offered to the user, in list order; 38400 is the default.
const QList<qint32>& rateTable();
inline constexpr qint32 kDefaultBaud = 38400;

// Serial ports the system knows, sorted by name. Pseudo-terminals are not
// listed; the screens also accept a typed path.
QStringList availablePorts();

class SerialLink : public QObject, private LinkIo {
    Q_OBJECT
public:
    explicit SerialLink(QObject* parent = nullptr);
    ~SerialLink() override;

    void setClock(std::shared_ptr<Clock> clock);
    Clock& clock() const { return *m_clock; }
    qint64 nowMs() const override { return m_clock->nowMs(); }

    // Receives every log entry of the link (TX, RX, TIMEOUT, ERRO).
    void setLogger(std::function<void(LogLevel, const QString&)> logger) { m_logger = std::move(logger); }

    // --- Port -------------------------------------------------------------
    // A name the system lists ("ttyS0", "COM3") or a device path ("/dev/pts/4").
    void setPortName(const QString& name);
    QString portName() const { return m_portName; }
    // False (and the previous rate kept) when the rate is refused.
    bool setBaudRate(qint32 baud);
    qint32 baudRate() const { return m_baud; }
    // Opens at the current name and rate, 8N1, no flow control, DTR and RTS
    // low. An error with the system's text when the port cannot be opened.
    // Line-control settings a pseudo-terminal refuses are not errors.
    Status open();
    void close();
    bool isOpen() const;

    // --- Buffer -----------------------------------------------------------
    // Empties the receive buffer and, when the port is open, the driver's
    // input and output queues.
    void limparBuffer();
    // What the receive event does with the bytes it gets (public for tests
    // that feed bytes without a port).
    void appendReceived(const QByteArray& bytes);
    qsizetype bufferedBytes() const { return m_runner.buffer().size(); }

    // --- Commands ---------------------------------------------------------
    // Writes the text unchanged (no terminator) and logs it as TX. An error
    // "Porta serial nao esta aberta." when the port is closed.
    Status enviarComando(const QString& text);

    // --- Exchanges ----------------------------------------------------------
    // Starts the exchange; done gets its outcome once it ends. Refused (a
    // warning) while another exchange runs.
    Status run(Exchange& exchange, ExchangeRunner::Done done);
    // An exchange is running.
    bool busy() const { return m_runner.busy(); }
    // Asks the running exchange to stop.
    void abort() { m_runner.abort(); }
    // For callers at the very top only (the command line, tests): runs the
    // exchange to its end in a local event loop and returns its outcome.
    // Never called from inside an exchange or from a callback of one.
    Status runToEnd(Exchange& exchange);

Q_SIGNALS:
    void bytesReceived();
    // The port failed while open (device removed, read or write error).
    void portFailed(const QString& text);

private:
    // LinkIo
    Status write(const QByteArray& bytes) override;
    void clearDriverQueues() override;
    Status reopen() override;
    void wakeAt(qint64 clockMs) override;
    void log(LogLevel level, const QString& text) override;

    void onReadyRead();
    void onError(QSerialPort::SerialPortError error);

    QSerialPort m_port;
    QString m_portName;
    qint32 m_baud = kDefaultBaud;
    std::shared_ptr<Clock> m_clock;
    std::function<void(LogLevel, const QString&)> m_logger;
    QTimer m_wake;
    ExchangeRunner m_runner{*this};
};

}  // namespace qhs::serial
