#pragma once
// The instrument's end of a pseudo-terminal. The program opens the slave path
// as its serial port; the simulator reads and writes the master.
//
// The simulator also keeps one descriptor of the slave open for its whole
// life, so the master never sees a hang-up when the program closes the port
// and opens it again (it does so at every return to the menu).
//
// Writes are queued and leave either at once (unpaced) or at the line rate:
// 10 bits a byte (start, 8 data, stop) at the configured bit rate.

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>

class QSocketNotifier;
class QTimer;

namespace qhs::sim {

class Pty : public QObject {
    Q_OBJECT
public:
    explicit Pty(QObject* parent = nullptr);
    ~Pty() override;

    // Opens master and slave in raw mode. False with a message on failure.
    bool open(QString* error);
    void close();
    // The path the program opens ("/dev/pts/N").
    QString slavePath() const { return m_slavePath; }

    void setPacing(qint32 baud, bool paced);
    // Queues bytes for the program.
    void send(const QByteArray& bytes);
    // Drops what is queued and not yet written.
    void discardPending();
    bool idle() const { return m_pendingPos >= m_pending.size(); }
    // Paced: the line is taken for n more byte times (bytes the program sent
    // the other way, such as an acknowledgement).
    void reserveWire(qint64 n);
    // Paced: total time the writes left later than their due time (the
    // simulator's own lateness, for benchmarks).
    qint64 lateNs() const { return m_lateNs; }
    // Bytes written to the master since open.
    qint64 bytesSent() const { return m_sent; }

Q_SIGNALS:
    void received(const QByteArray& bytes);
    // Everything queued has been written.
    void drained();

private:
    void onReadable();
    void pump();

    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    QSocketNotifier* m_readNotifier = nullptr;
    QSocketNotifier* m_writeNotifier = nullptr;
    QTimer* m_paceTimer = nullptr;
    QByteArray m_pending;
    qsizetype m_pendingPos = 0;
    qint64 m_sent = 0;
    qint32 m_baud = 38400;
    bool m_paced = false;
    QElapsedTimer m_mono;      // started at construction
    qint64 m_originNs = 0;     // when the current run of bytes started on the line
    qint64 m_paceSent = 0;     // bytes of that run already on the line
    bool m_inDrained = false;
    qint64 m_lateNs = 0;  // inside the drained signal: the next line follows at once

    qint64 busyUntilNs() const { return m_originNs + m_paceSent * 10'000'000'000LL / m_baud; }
    void startRunIfIdleLine();
};

}  // namespace qhs::sim
