#pragma once
// The serial link of the download screens: the port (8N1, no flow control),
// the receive buffer, commands, and the reads of reply lines with a silence
// and a total time-out.
//
// Everything runs on the thread that owns the link (the UI thread in the
// program). Waiting never sleeps in fixed steps: a wait runs a local event
// loop that ends as soon as bytes arrive, the time is up, or the wait is
// interrupted, so a reply is handled the moment it arrives and the window
// keeps painting. Time is read through an injectable Clock.

#include "serial/Clock.h"
#include "serial/LineBuffer.h"
#include "serial/TechLog.h"

#include <QList>
#include <QObject>
#include <QSerialPort>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class QEventLoop;

namespace qhs::serial {

// A failure of the link, with the text shown to the user and written to the log.
class LinkError : public std::runtime_error {
public:
    explicit LinkError(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

// Rates offered to the user, in list order; 38400 is the default.
const QList<qint32>& rateTable();
inline constexpr qint32 kDefaultBaud = 38400;

// Serial ports the system knows, sorted by name. Pseudo-terminals are not
// listed; the screens also accept a typed path.
QStringList availablePorts();

class SerialLink : public QObject {
    Q_OBJECT
public:
    explicit SerialLink(QObject* parent = nullptr);
    ~SerialLink() override;

    void setClock(std::shared_ptr<Clock> clock);
    Clock& clock() const { return *m_clock; }
    qint64 nowMs() const { return m_clock->nowMs(); }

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
    // low. Throws LinkError with the system's text when the port cannot be
    // opened. Line-control settings a pseudo-terminal refuses are not errors.
    void open();
    void close();
    bool isOpen() const;

    // --- Buffer -----------------------------------------------------------
    // Empties the receive buffer and, when the port is open, the driver's
    // input and output queues.
    void limparBuffer();
    // What the receive event does with the bytes it gets (public for tests
    // that feed bytes without a port).
    void appendReceived(const QByteArray& bytes);
    // The next CR LF-ended line without its CR LF, blank ones included.
    std::optional<QString> takeLine();
    bool hasLine() const { return m_buffer.hasLine(); }
    qsizetype bufferedBytes() const { return m_buffer.size(); }
    // Count of receive events since the link was made (for waits that must
    // know whether anything at all arrived).
    quint64 receiveCount() const { return m_rxEvents; }

    // --- Commands ---------------------------------------------------------
    // Writes the text unchanged (no terminator) and logs it as TX. Throws
    // LinkError "Porta serial nao esta aberta." when the port is closed.
    void enviarComando(const QString& text);
    // Writes without logging (the per-line acknowledgements).
    void escrever(const QByteArray& bytes);

    // Reads reply lines: blank lines are dropped without touching the timers;
    // returns once more than silenceMs passed after the last line (and at
    // least one line came), or, with none, once more than totalMs passed
    // (logging TIMEOUT "LerMultiplasLinhas: sem dados.").
    QStringList lerMultiplasLinhas(qint64 totalMs, qint64 silenceMs);

    // --- Waiting ----------------------------------------------------------
    // Lets ms pass on the clock while events are processed (received bytes
    // keep arriving in the buffer).
    void esperar(qint64 ms);
    // Waits until bytes arrive, interromperEspera is called, or ms pass on
    // the clock, whichever comes first.
    void aguardarDados(qint64 ms);
    // Ends the wait in progress at once (a cancel request).
    void interromperEspera();

Q_SIGNALS:
    void bytesReceived();
    // The port failed while open (device removed, read or write error).
    void portFailed(const QString& text);

private:
    void onReadyRead();
    void onError(QSerialPort::SerialPortError error);
    void runLoop(qint64 realMs, bool wakeOnData);
    void log(LogLevel level, const QString& text);

    QSerialPort m_port;
    QString m_portName;
    qint32 m_baud = kDefaultBaud;
    LineBuffer m_buffer;
    quint64 m_rxEvents = 0;
    std::shared_ptr<Clock> m_clock;
    std::function<void(LogLevel, const QString&)> m_logger;
    QList<QEventLoop*> m_dataWaits;
    QList<QEventLoop*> m_allWaits;
};

}  // namespace qhs::serial
