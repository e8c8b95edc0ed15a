#pragma once
// A simulated heat-stress instrument on a pseudo-terminal: the Calorva
// monitor (by cable, or behind the radio modem with several nodes) or the
// Calsento sensor (by cable).
//
//   Monitor:  "7"    identification "number;1;Calorva;V1.00"
//             "4"    the first memory line; each "OK" brings the next one,
//                    until "FLP" (temperatures, "FLT", tag reads, "FLP")
//             "SFOO" format the memory (no reply)
//   Sensor:   "7"    identification "number;1;Calsento;2.0"
//             "@"    one entry "NNNNN;dd/mm/yy;hh:nn:ss" per stored file
//             "4" + five digits   the file in one stream, ending "E;0;..."
//                    (a repeated command starts the stream again)
//             "3"    format the memory (no reply)
//   Modem:    "+++"  command mode, answers "OK" (no guard time is enforced:
//                    the program's own pauses are scaled in tests)
//             "atnd" CR LF   one line per node (its 13-character number), then a blank line
//             "atdn" + number + CR   "OK" and the data goes to that node from
//                    then on, or "ERROR" when no such node answers
//             "atcn" CR   back to data mode
//
// The received byte stream is parsed as it comes, never by write boundaries.
// Every received byte is kept, with the time it came, for assertions. Lives
// on the thread that calls start().

#include "SimThread.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QVector>
#include <memory>

class QTimer;

namespace qhs::sim {

class Pty;

struct CalorvaFaults {
    bool silence = false;      // the instrument answers nothing (the modem still does)
    int truncateAfter = -1;    // a download stops after this many lines, then silence
    int garbleLine = -1;       // this line (1-based) of a download arrives garbled
    bool split = false;        // every reply line leaves in two writes, 20 ms apart
    int lostAck = -1;          // the acknowledgement of this line (1-based) is lost once
    QStringList deafNodes;     // nodes the modem lists but cannot reach
};

// "silence", "truncate=N", "garble=N", "split", "lost-ack=N", "deaf-node=ID",
// several joined by ",". False with a message for an unknown item.
bool parseCalorvaFaults(const QString& list, CalorvaFaults& out, QString* error);

struct CalorvaSensorFile {
    QString entry;  // "NNNNN;dd/mm/yy;hh:nn:ss"
    QStringList lines;
};

struct CalorvaConfig {
    enum class Link { Cable, Modem } link = Link::Cable;
    bool sensor = false;                       // a Calsento sensor (cable only)
    QString serial = QStringLiteral("0000000009");  // without "IBU"
    QStringList nodes;                         // modem: the nodes' numbers ("IBU" + ten digits)
    QStringList memory;                        // monitor memory lines, "FLP" last
    QVector<CalorvaSensorFile> sensorFiles;
    qint32 baud = 38400;
    bool paced = false;
    CalorvaFaults faults;
};

// A plausible monitor memory: readings one minute apart from 08:00:00 on
// 05/07/17 (the days following when it runs past midnight), "FLT", tag
// reads, "FLP".
QStringList generateCalorvaMemory(int readings, int tags);
// A plausible sensor file numbered n: header, start event, readings ten
// seconds apart, one position, end event "E;0;...".
CalorvaSensorFile generateSensorFile(int n, int readings);
// A memory or a sensor file from a text copy (its non-blank lines; "FLP"
// added to a memory that lacks it).
bool loadCalorvaMemory(const QString& path, QStringList& out, QString* error);
bool loadSensorFile(const QString& path, int n, CalorvaSensorFile& out, QString* error);

class CalorvaSim : public QObject {
    Q_OBJECT
public:
    explicit CalorvaSim(CalorvaConfig cfg, QObject* parent = nullptr);
    ~CalorvaSim() override;

    bool start(QString* error);
    QString portPath() const;

    // Thread-safe views for assertions.
    struct Chunk {
        qint64 ns;  // monotonic, since the simulator was made
        QByteArray bytes;
    };
    QByteArray rxLog() const;
    QVector<Chunk> rxChunks() const;
    void clearRxLog();
    // Memory lines sent (first sends and repeats).
    int linesSent() const;
    QString selectedNode() const;

private:
    void onBytes(const QByteArray& bytes);
    void modemByte(char c);
    void modemCommand(const QString& line);
    void instrumentByte(char c);
    void monitorByte(char c);
    void sensorByte(char c);
    void sendLine(const QString& line);
    void sendMemoryLine();
    void modemReply(const QString& line);

    CalorvaConfig m_cfg;
    std::unique_ptr<Pty> m_pty;

    // Modem.
    bool m_command = false;
    int m_plus = 0;
    QString m_atLine;
    QString m_selected;
    QTimer* m_commandTimeout = nullptr;

    // Instrument.
    QByteArray m_collect;  // a command being read ("SFOO", "4NNNNN")
    bool m_sending = false;
    int m_pos = 0;         // next memory line
    int m_linesThisDownload = 0;
    bool m_ackLostDone = false;

    mutable QMutex m_mutex;
    QVector<Chunk> m_rx;
    int m_linesSent = 0;
    QElapsedTimer m_mono;
};

// Runs a simulator on its own thread, so a test can drive the program's link
// on the calling thread while the instrument answers in parallel.
using CalorvaSimHost = SimThread<CalorvaSim, CalorvaConfig>;

}  // namespace qhs::sim
