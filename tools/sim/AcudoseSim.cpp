/*
 * Simulates an Acudose device on a pseudo-terminal for tests. A test builds a SimConfig (faults
 * parsed from text, evaluations generated or loaded from .txt files), constructs AcudoseSim and
 * calls start before using portPath. Received bytes pass through onBytes into the per-byte state
 * machine in onByte, which answers menu commands and collects evaluation numbers for a download or
 * a delete. Under the Classic rule a download sends one line per "OK" through ackNext; under the
 * other rules lines are streamed whenever the pty drains, through streamNext. A mutex guards the
 * receive log, the counters and the numbers list, which other threads read.
 */
#include "AcudoseSim.h"

#include "Pty.h"

#include <QFile>
#include <QMutexLocker>
#include <QTimer>

namespace qhs::sim {

// Reads a comma-separated list of "name" or "name=value" items, with names matched
// case-insensitively and empty items skipped. Only the fields named are set, so earlier values in
// out remain. "slow=20, lf" sets slowMs to 20 and lfOnly. A value that is not an integer for
// truncate, garble or slow, or an unknown name, returns false with the item in error, but items
// before it have already been applied to out.
bool parseFaults(const QString& list, SimFaults& out, QString* error)
{
    for (const QString& rawItem : list.split(u',', Qt::SkipEmptyParts)) {
        const QString item = rawItem.trimmed();
        const QString key = item.section(u'=', 0, 0).trimmed().toLower();
        const QString value = item.section(u'=', 1).trimmed();
        bool ok = true;
        if (key == u"silence")
            out.silence = true;
        else if (key == u"truncate")
            out.truncateAfter = value.toInt(&ok);
        else if (key == u"garble")
            out.garbleLine = value.toInt(&ok);
        else if (key == u"lf")
            out.lfOnly = true;
        else if (key == u"blank")
            out.blankLines = true;
        else if (key == u"slow")
            out.slowMs = value.toInt(&ok);
        else if (key == u"second-attempt")
            out.secondAttempt = true;
        else
            ok = false;
        if (!ok) {
            if (error)
                *error = QStringLiteral("Falha desconhecida ou mal escrita: ") + item;
            return false;
        }
    }
    return true;
}

// Numbering continues from the current list size, so generated evaluations follow any added
// earlier. The Mini rule uses generateMini, and every other rule, Fw4 included, uses
// generateClassic.
void generateEvaluations(SimConfig& cfg, int count, int readings)
{
    for (int i = 1; i <= count; ++i) {
        GenerateOptions o;
        o.index = cfg.evaluations.size() + 1;
        o.readings = readings;
        o.firmware = cfg.firmware;
        const GeneratedEvaluation g = cfg.rule == SimRule::Mini ? generateMini(o) : generateClassic(o);
        cfg.evaluations.push_back(SimEvaluation{g.numero, g.data, g.hora, g.lines});
    }
}

// Lines are read as Latin-1, split on LF, stripped of trailing CRs, and blank lines are dropped;
// an empty file still adds an evaluation with no lines. The number comes from the list position:
// the third evaluation becomes "QZR0003" under Mini and "03" otherwise. Date and time are fixed.
bool addEvaluationFromTxt(SimConfig& cfg, const QString& path, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Arquivo nao encontrado: ") + path;
        return false;
    }
    SimEvaluation ev;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        QString line = QString::fromLatin1(raw);
        while (line.endsWith(u'\r'))
            line.chop(1);
        if (!line.trimmed().isEmpty())
            ev.lines << line;
    }
    const int n = cfg.evaluations.size() + 1;
    ev.numero = cfg.rule == SimRule::Mini ? QStringLiteral("QZR%1").arg(n, 4, 10, QChar(u'0'))
                                          : QStringLiteral("%1").arg(n, 2, 10, QChar(u'0'));
    ev.data = QStringLiteral("01/01/24");
    ev.hora = QStringLiteral("08:00:00");
    cfg.evaluations.push_back(ev);
    return true;
}

AcudoseSim::AcudoseSim(SimConfig cfg, QObject* parent) : QObject(parent), m_cfg(std::move(cfg))
{
    if (m_cfg.model.isEmpty())
        m_cfg.model = m_cfg.rule == SimRule::Mini ? QStringLiteral("Acudose Mini") : QStringLiteral("Acudose");
    if (m_cfg.firmware.isEmpty())
        m_cfg.firmware = m_cfg.rule == SimRule::Mini  ? QStringLiteral("V1.20")
                         : m_cfg.rule == SimRule::Fw4 ? QStringLiteral("V4.10")
                                                      : QStringLiteral("V3.20");
    // m_requestsPer and m_numbersCache hold one entry per evaluation. Both delete paths remove the
    // same index from all three lists to keep them aligned.
    m_requestsPer.fill(0, m_cfg.evaluations.size());
    for (const SimEvaluation& e : m_cfg.evaluations)
        m_numbersCache << e.numero;
}

AcudoseSim::~AcudoseSim() = default;

// Returns false with error set when the pty cannot open; the timers are then not created. After a
// Classic line drains, its send time is stamped for the OK turnaround. In Streaming, a drain feeds
// the next line unless the slow timer is holding it back.
bool AcudoseSim::start(QString* error)
{
    m_pty = std::make_unique<Pty>();
    if (!m_pty->open(error))
        return false;
    m_pty->setPacing(m_cfg.baud, m_cfg.paced);
    connect(m_pty.get(), &Pty::received, this, &AcudoseSim::onBytes);
    m_mono.start();
    connect(m_pty.get(), &Pty::drained, this, [this] {
        if (m_state == State::AckSending)
            m_lineSentNs = m_mono.nsecsElapsed();
        if (m_state == State::Streaming && !m_slow->isActive())
            streamNext();
    });
    m_idle = new QTimer(this);
    m_idle->setSingleShot(true);
    // A typed number that is still the prefix of a longer one waits 50 ms for more characters
    // before it is decided.
    m_idle->setInterval(50);
    connect(m_idle, &QTimer::timeout, this, &AcudoseSim::onIdle);
    m_slow = new QTimer(this);
    m_slow->setSingleShot(true);
    connect(m_slow, &QTimer::timeout, this, &AcudoseSim::streamNext);
    return true;
}

QString AcudoseSim::portPath() const
{
    // Empty until start has created the pty.
    return m_pty ? m_pty->slavePath() : QString();
}

QByteArray AcudoseSim::rxLog() const
{
    QMutexLocker lock(&m_mutex);
    return m_rx;
}

void AcudoseSim::clearRxLog()
{
    QMutexLocker lock(&m_mutex);
    m_rx.clear();
}

QStringList AcudoseSim::evaluationNumbers() const
{
    QMutexLocker lock(&m_mutex);
    return m_numbersCache;
}

int AcudoseSim::downloadRequests() const
{
    QMutexLocker lock(&m_mutex);
    return m_downloads;
}

qint64 AcudoseSim::ackTurnaroundNs() const
{
    QMutexLocker lock(&m_mutex);
    return m_ackTurnNs;
}

qint64 AcudoseSim::lateWritesNs() const
{
    // Read on another thread for reports only; a torn read is harmless here.
    return m_pty ? m_pty->lateNs() : 0;
}

void AcudoseSim::setRxLogFile(const QString& path)
{
    QMutexLocker lock(&m_mutex);
    m_rxFile = path;
}

void AcudoseSim::setFaults(const SimFaults& f)
{
    m_cfg.faults = f;
}

void AcudoseSim::onBytes(const QByteArray& bytes)
{
    {
        // Bytes are logged, and appended to the file (opened again for each chunk), before the
        // silence check, so a silent simulator still records what it was sent.
        QMutexLocker lock(&m_mutex);
        m_rx += bytes;
        if (!m_rxFile.isEmpty()) {
            QFile f(m_rxFile);
            if (f.open(QIODevice::Append))
                f.write(bytes);
        }
    }
    if (m_cfg.faults.silence)
        return;
    for (char c : bytes)
        onByte(c);
}

// Returns the index of the exact match, or -1 if there is none; ambiguous is set when another
// number starts with text. Matching is case-sensitive and, with duplicates, the last exact match
// wins. In DeleteMini a stored "QZR0003" is matched by "0003".
int AcudoseSim::findNumber(const QString& text, bool* ambiguous) const
{
    // Mini deletes name the number without its "QZR".
    auto key = [this](const QString& n) {
        return m_state == State::DeleteMini && n.startsWith(QStringLiteral("QZR"), Qt::CaseInsensitive) ? n.mid(3) : n;
    };
    int exact = -1;
    bool longer = false;
    for (int i = 0; i < m_cfg.evaluations.size(); ++i) {
        const QString k = key(m_cfg.evaluations[i].numero);
        if (k == text)
            exact = i;
        else if (k.startsWith(text))
            longer = true;
    }
    if (ambiguous)
        *ambiguous = longer;
    return exact;
}

void AcudoseSim::onByte(char c)
{
    switch (m_state) {
    case State::Menu:
        switch (c) {
        case '7':
            Q_EMIT commandSeen(QStringLiteral("identify"));
            // The identify reply is serial;1;model;firmware.
            reply({m_cfg.serial + QStringLiteral(";1;") + m_cfg.model + u';' + m_cfg.firmware});
            break;
        case '5':
            if (m_cfg.rule == SimRule::Mini) {
                QStringList l;
                for (const SimEvaluation& e : m_cfg.evaluations)
                    l << e.numero + u';' + e.hora + u' ' + e.data;
                l << QStringLiteral("FIM");
                reply(l);
            }
            break;
        case '1':
            if (m_cfg.rule != SimRule::Mini) {
                QStringList l;
                for (const SimEvaluation& e : m_cfg.evaluations)
                    l << e.numero << e.data + u' ' + e.hora.left(5);
                reply(l);
            }
            break;
        case '4':
            m_collect.clear();
            // Classic waits for a two-character number and "++"; the Mini and Fw4 rules act as
            // soon as the number is recognised.
            m_state = m_cfg.rule == SimRule::Classic ? State::AckNumber : State::StreamNumber;
            break;
        case '3':
            if (m_cfg.rule != SimRule::Mini) {
                m_collect.clear();
                m_state = State::DeleteClassic;
            }
            break;
        case 'b':
            if (m_cfg.rule == SimRule::Mini) {
                m_collect.clear();
                m_state = State::DeleteMini;
            }
            break;
        default:
            break;  // "+" and anything else: stay in the menu
        }
        break;

    case State::StreamNumber:
    case State::DeleteMini: {
        if (c == '+') {
            toMenu();
            break;
        }
        // Decides at once on an exact match with no longer candidate, or when nothing matches or
        // could match; otherwise it restarts the idle timer. With numbers "1" and "12", typing "1"
        // waits 50 ms, while "12" is decided at once.
        m_collect += QLatin1Char(c);
        bool longer = false;
        const int i = findNumber(m_collect, &longer);
        if (i >= 0 && !longer) {
            m_idle->stop();
            onIdle();
        } else if (i < 0 && !longer) {
            m_idle->stop();
            onIdle();  // no such number
        } else {
            m_idle->start();
        }
        break;
    }

    case State::AckNumber:
        // A "+" after exactly two characters moves to AckPlus, and any earlier "+" returns to
        // Menu. A third non-"+" character aborts, so a request reads like "07++".
        if (c == '+') {
            m_state = m_collect.size() == 2 ? State::AckPlus : State::Menu;
        } else if (m_collect.size() < 2) {
            m_collect += QLatin1Char(c);
        } else {
            toMenu();
        }
        break;

    case State::AckPlus:
        if (c == '+') {
            bool longer = false;
            const int i = findNumber(m_collect, &longer);
            // Ambiguity is ignored here: only an exact match starts a download, and an unknown
            // number gets a lone "FIM".
            if (i >= 0)
                startDownload(i);
            else {
                m_state = State::Menu;
                reply({QStringLiteral("FIM")});
            }
        } else {
            toMenu();
        }
        break;

    case State::AckSending:
        if (c == '+') {
            toMenu();
            break;
        }
        // Bytes are gathered until they end in "OK", and each OK releases the next line.
        // Turnaround is added only while m_lineSentNs holds a stamp, and resetting it to -1 keeps
        // an extra OK for the same line from being counted twice.
        m_ackBuf += QLatin1Char(c);
        if (m_ackBuf.endsWith(QStringLiteral("OK"))) {
            m_ackBuf.clear();
            if (m_lineSentNs >= 0) {
                QMutexLocker lock(&m_mutex);
                m_ackTurnNs += m_mono.nsecsElapsed() - m_lineSentNs;
                m_lineSentNs = -1;
            }
            if (m_cfg.paced)
                m_pty->reserveWire(2);  // the "OK" had its time on the line too
            ackNext();
        }
        break;

    case State::Streaming:
        // While streaming, only "+" matters; every other byte is ignored.
        if (c == '+')
            toMenu();
        break;

    case State::DeleteClassic:
        m_collect += QLatin1Char(c);
        // Expects two digits and then two "+", as in "07++". A non-digit among the first two
        // characters, or anything other than "+" after them, aborts.
        if (m_collect.size() <= 2 ? !QChar(QLatin1Char(c)).isDigit() : c != '+') {
            toMenu();
        } else if (m_collect.size() == 4) {
            const QString n = m_collect.left(2);
            m_state = State::Menu;
            for (int i = 0; i < m_cfg.evaluations.size(); ++i) {
                if (m_cfg.evaluations[i].numero == n) {
                    QMutexLocker lock(&m_mutex);
                    m_cfg.evaluations.removeAt(i);
                    m_requestsPer.removeAt(i);
                    m_numbersCache.removeAt(i);
                    break;
                }
            }
            // Emitted after four characters whether or not a number matched.
            Q_EMIT commandSeen(QStringLiteral("delete ") + n);
        }
        break;
    }
}

// Runs from the idle timer or directly from onByte. StreamNumber starts the download or replies
// "FIM". DeleteMini removes a match if there is one and reports the collected text either way.
// m_collect is left for the next command to clear.
void AcudoseSim::onIdle()
{
    bool longer = false;
    const int i = findNumber(m_collect, &longer);
    if (m_state == State::StreamNumber) {
        if (i >= 0) {
            startDownload(i);
        } else {
            m_state = State::Menu;
            reply({QStringLiteral("FIM")});
        }
    } else if (m_state == State::DeleteMini) {
        m_state = State::Menu;
        if (i >= 0) {
            QMutexLocker lock(&m_mutex);
            m_cfg.evaluations.removeAt(i);
            m_requestsPer.removeAt(i);
            m_numbersCache.removeAt(i);
        }
        Q_EMIT commandSeen(QStringLiteral("delete ") + m_collect);
    }
}

void AcudoseSim::sendLine(const QString& line)
{
    QByteArray b = line.toLatin1();
    // The blank-lines fault adds an empty line, with the same terminator, after every line.
    b += m_cfg.faults.lfOnly ? "\n" : "\r\n";
    if (m_cfg.faults.blankLines)
        b += m_cfg.faults.lfOnly ? "\n" : "\r\n";
    m_pty->send(b);
}

void AcudoseSim::reply(const QStringList& lines)
{
    for (const QString& l : lines)
        sendLine(l);
}

QString AcudoseSim::downloadLine(int i) const
{
    QString line = m_dl[i];
    if (i + 1 == m_cfg.faults.garbleLine) {
        // Noise on the line: separators lost and characters changed.
        for (qsizetype k = 0; k < line.size(); ++k)
            if (line[k] == u';' || k % 3 == 1)
                line[k] = QChar(u'?');
    }
    return line;
}

void AcudoseSim::startDownload(int index)
{
    {
        QMutexLocker lock(&m_mutex);
        ++m_downloads;
    }
    ++m_requestsPer[index];
    m_dl = m_cfg.evaluations[index].lines;
    m_dlPos = 0;
    // A negative limit means no cut, as both senders test for a limit of 0 or more. The
    // second-attempt fault cuts only the first request for an evaluation to half its lines, at
    // least one: 9 lines give 4.
    m_dlLimit = m_cfg.faults.truncateAfter;
    if (m_cfg.faults.secondAttempt && m_requestsPer[index] == 1)
        m_dlLimit = qMax(1, int(m_dl.size() / 2));
    m_ackBuf.clear();
    Q_EMIT commandSeen(QStringLiteral("download ") + m_cfg.evaluations[index].numero);
    if (m_cfg.rule == SimRule::Classic) {
        m_state = State::AckSending;
        // Classic sends its first line at once and then waits for an OK; the other rules stream.
        ackNext();
    } else {
        m_state = State::Streaming;
        streamNext();
    }
}

void AcudoseSim::streamNext()
{
    // Feeds the line one record at a time, so a "+" stops the stream at once
    // and pacing and slowness apply per line.
    if (m_feeding)
        return;  // called back from inside send(): the loop below goes on
    m_feeding = true;
    // Sends only while the pty is idle and no slow delay is pending; a drain or the slow timer
    // calls back in to resume. Reaching the end or the limit just returns to Menu, with no line
    // added.
    while (m_state == State::Streaming && m_pty->idle() && !m_slow->isActive()) {
        const bool cut = m_dlLimit >= 0 && m_dlPos >= m_dlLimit;
        if (cut || m_dlPos >= m_dl.size()) {
            m_state = State::Menu;
            break;
        }
        sendLine(downloadLine(m_dlPos++));
        if (m_cfg.faults.slowMs > 0)
            m_slow->start(m_cfg.faults.slowMs);
    }
    m_feeding = false;
}

void AcudoseSim::ackNext()
{
    // Each call sends one line, and the call after the last OK returns to Menu. With slowMs, the
    // position is taken now and the line goes out after the delay only if the state is still
    // AckSending, so a "+" in between drops it.
    const bool cut = m_dlLimit >= 0 && m_dlPos >= m_dlLimit;
    if (cut || m_dlPos >= m_dl.size()) {
        m_state = State::Menu;
        return;
    }
    if (m_cfg.faults.slowMs > 0) {
        const int pos = m_dlPos++;
        QTimer::singleShot(m_cfg.faults.slowMs, this, [this, pos] {
            if (m_state == State::AckSending)
                sendLine(downloadLine(pos));
        });
        return;
    }
    sendLine(downloadLine(m_dlPos++));
}

void AcudoseSim::toMenu()
{
    m_state = State::Menu;
    m_idle->stop();
    m_slow->stop();
    // The pty is asked to drop queued output so a "+" ends transmission at once. m_ackBuf is not
    // cleared here; startDownload clears it.
    m_pty->discardPending();
    m_dl.clear();
    m_collect.clear();
}

}  // namespace qhs::sim
