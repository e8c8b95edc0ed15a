#include "Pty.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace qhs::sim {

namespace {

QString sysError(const char* what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

}  // namespace

Pty::Pty(QObject* parent) : QObject(parent)
{
    m_paceTimer = new QTimer(this);
    m_paceTimer->setTimerType(Qt::PreciseTimer);
    m_paceTimer->setSingleShot(true);
    m_mono.start();
    connect(m_paceTimer, &QTimer::timeout, this, &Pty::pump);
}

Pty::~Pty()
{
    close();
}

bool Pty::open(QString* error)
{
    close();
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0) {
        if (error)
            *error = sysError("posix_openpt");
        return false;
    }
    if (::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) {
        if (error)
            *error = sysError("grantpt/unlockpt");
        close();
        return false;
    }
    const char* name = ::ptsname(m_master);
    if (!name) {
        if (error)
            *error = sysError("ptsname");
        close();
        return false;
    }
    m_slavePath = QString::fromLocal8Bit(name);
    m_slave = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_slave < 0) {
        if (error)
            *error = sysError("open slave");
        close();
        return false;
    }
    // Raw: no echo, no line editing, no CR/LF translation either way, 8 bits.
    termios tio{};
    if (::tcgetattr(m_slave, &tio) == 0) {
        ::cfmakeraw(&tio);
        tio.c_cflag |= CLOCAL | CREAD;
        ::cfsetispeed(&tio, B38400);
        ::cfsetospeed(&tio, B38400);
        ::tcsetattr(m_slave, TCSANOW, &tio);
    }
    const int flags = ::fcntl(m_master, F_GETFL);
    ::fcntl(m_master, F_SETFL, flags | O_NONBLOCK);

    m_readNotifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &Pty::onReadable);
    m_writeNotifier = new QSocketNotifier(m_master, QSocketNotifier::Write, this);
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &Pty::pump);
    m_sent = 0;
    return true;
}

void Pty::close()
{
    m_paceTimer->stop();
    delete m_readNotifier;
    m_readNotifier = nullptr;
    delete m_writeNotifier;
    m_writeNotifier = nullptr;
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
    m_slave = m_master = -1;
    m_pending.clear();
    m_pendingPos = 0;
}

void Pty::setPacing(qint32 baud, bool paced)
{
    m_baud = baud > 0 ? baud : 38400;
    m_paced = paced;
}

void Pty::startRunIfIdleLine()
{
    // A run of bytes starts when the line is free: at once when the last
    // byte has had its time, else right after it. The next line of a stream
    // (queued from inside drained) follows the previous one without a gap.
    if (m_inDrained)
        return;
    const qint64 now = m_mono.nsecsElapsed();
    if (now >= busyUntilNs()) {
        m_originNs = now;
        m_paceSent = 0;
    }
}

void Pty::reserveWire(qint64 n)
{
    if (idle())
        startRunIfIdleLine();
    m_paceSent += n;
}

void Pty::send(const QByteArray& bytes)
{
    if (m_master < 0 || bytes.isEmpty())
        return;
    if (idle()) {
        m_pending.clear();
        m_pendingPos = 0;
        if (m_paced)
            startRunIfIdleLine();
    }
    m_pending += bytes;
    pump();
}

void Pty::discardPending()
{
    m_pending.clear();
    m_pendingPos = 0;
    m_paceTimer->stop();
    if (m_writeNotifier)
        m_writeNotifier->setEnabled(false);
}

void Pty::pump()
{
    if (m_master < 0)
        return;
    while (!idle()) {
        qsizetype len = m_pending.size() - m_pendingPos;
        if (m_paced) {
            // Each piece (a line, or 64 bytes) leaves when its last byte has
            // had its time on the wire; the program only acts on whole lines.
            const qsizetype nl = m_pending.indexOf('\n', m_pendingPos);
            if (nl >= 0)
                len = qMin(len, nl + 1 - m_pendingPos);
            len = qMin<qsizetype>(len, 64);
            const qint64 dueNs = m_originNs + (m_paceSent + len) * 10'000'000'000LL / m_baud;
            const qint64 waitNs = dueNs - m_mono.nsecsElapsed();
            // Sleep on a timer until shortly before the due time (timers can
            // be late by a few ms on a busy machine), then sleep precisely.
            if (waitNs > 4'000'000) {
                m_paceTimer->start(int((waitNs - 3'000'000) / 1'000'000));
                return;
            }
            if (waitNs > 0) {
                timespec ts{0, long(waitNs)};
                while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) {
                }
            }
            m_lateNs += qMax<qint64>(0, m_mono.nsecsElapsed() - dueNs);
        }
        const ssize_t n = ::write(m_master, m_pending.constData() + m_pendingPos, size_t(len));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                m_writeNotifier->setEnabled(true);
                return;
            }
            m_pending.clear();  // the line is gone: nothing to do but drop it
            m_pendingPos = 0;
            break;
        }
        m_pendingPos += n;
        m_sent += n;
        m_paceSent += n;
    }
    m_pending.clear();
    m_pendingPos = 0;
    m_writeNotifier->setEnabled(false);
    m_paceTimer->stop();
    const bool outer = m_inDrained;
    m_inDrained = true;
    Q_EMIT drained();
    m_inDrained = outer;
}

void Pty::onReadable()
{
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n > 0) {
            Q_EMIT received(QByteArray(buf, int(n)));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;  // EAGAIN: all read; EIO cannot happen while the slave is held open
    }
}

}  // namespace qhs::sim
