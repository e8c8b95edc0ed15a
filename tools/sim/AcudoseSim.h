#pragma once
// A simulated Acudose / Acudose Mini dosimeter on a pseudo-terminal: the
// instrument's side of the download protocol.
//
//   "7"                  identification "serial;1;model;firmware"
//   "5" (Mini)           one line "number;hh:mm:ss dd/mm/yy" per evaluation, then "FIM"
//   "1" (fw4, classic)   per evaluation a line "NN" and a line "dd/mm/yy hh:mm:ss"
//   "4" + number         (Mini, fw4) the evaluation's record lines as one stream
//   "4" d d "+" "+"      (classic) the record lines one at a time, each sent
//                        after the program's "OK" for the previous one
//   "b" + number         (Mini, number without its "QZR") delete
//   "3" d d "+" "+"      (fw4, classic) delete
//   "+"                  back to the main menu (stops a running download)
//
// Faults make it misbehave on purpose; every byte it receives is kept for
// assertions. Lives on one thread (the one that calls start()).

#include "DosGenerator.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>

class QTimer;

namespace qhs::sim {

class Pty;

enum class SimRule { Mini, Fw4, Classic };

struct SimFaults {
    bool silence = false;        // answers nothing at all
    int truncateAfter = -1;      // a download stops after this many lines (then silence)
    int garbleLine = -1;         // this line (1-based) of a download arrives garbled
    bool lfOnly = false;         // lines end with LF alone
    bool blankLines = false;     // a blank line after every line
    int slowMs = 0;              // pause between the lines of a download
    bool secondAttempt = false;  // the first request of each evaluation stops halfway
};

// "silence", "truncate=N", "garble=N", "lf", "blank", "slow=MS", "second-attempt",
// several joined by ",". False with a message for an unknown item.
bool parseFaults(const QString& list, SimFaults& out, QString* error);

struct SimEvaluation {
    QString numero;
    QString data;
    QString hora;
    QStringList lines;
};

struct SimConfig {
    SimRule rule = SimRule::Mini;
    QString serial = QStringLiteral("0012345678");
    QString model;     // empty: "Acudose Mini" (mini) or "Acudose"
    QString firmware;  // empty: "V1.20" (mini), "V4.10" (fw4), "V3.20" (classic)
    qint32 baud = 38400;
    bool paced = false;
    SimFaults faults;
    QVector<SimEvaluation> evaluations;
};

// Fills evaluations with n generated ones of the configured rule.
void generateEvaluations(SimConfig& cfg, int count, int readings);
// An evaluation replayed from a text copy (its non-blank lines); numbered
// after the ones already in cfg.
bool addEvaluationFromTxt(SimConfig& cfg, const QString& path, QString* error);

class AcudoseSim : public QObject {
    Q_OBJECT
public:
    explicit AcudoseSim(SimConfig cfg, QObject* parent = nullptr);
    ~AcudoseSim() override;

    // Opens the pseudo-terminal. False with a message on failure.
    bool start(QString* error);
    QString portPath() const;

    // Thread-safe views for assertions.
    QByteArray rxLog() const;
    void clearRxLog();
    QStringList evaluationNumbers() const;
    int downloadRequests() const;
    // Acknowledged downloads: total time from the end of a line on the line
    // to the program's "OK", and the simulator's own late writes (ns).
    qint64 ackTurnaroundNs() const;
    qint64 lateWritesNs() const;
    // Writes every received byte to this file as well (appending).
    void setRxLogFile(const QString& path);
    // Changes the faults (call on the simulator's thread or through a queued call).
    void setFaults(const SimFaults& f);

Q_SIGNALS:
    void commandSeen(const QString& what);

private:
    enum class State { Menu, StreamNumber, AckNumber, AckPlus, AckSending, Streaming, DeleteClassic, DeleteMini };

    void onBytes(const QByteArray& bytes);
    void onByte(char c);
    void onIdle();
    void reply(const QStringList& lines);
    void sendLine(const QString& line);
    void startDownload(int index);
    void streamNext();
    void ackNext();
    void toMenu();
    int findNumber(const QString& text, bool* ambiguous) const;
    QString downloadLine(int i) const;

    SimConfig m_cfg;
    std::unique_ptr<Pty> m_pty;
    QTimer* m_idle = nullptr;
    QTimer* m_slow = nullptr;
    State m_state = State::Menu;
    QString m_collect;

    // The download in progress.
    QStringList m_dl;
    int m_dlPos = 0;
    int m_dlLimit = -1;
    bool m_feeding = false;
    QString m_ackBuf;
    QVector<int> m_requestsPer;

    mutable QMutex m_mutex;
    QByteArray m_rx;
    QString m_rxFile;
    int m_downloads = 0;
    qint64 m_ackTurnNs = 0;
    qint64 m_lineSentNs = -1;
    QElapsedTimer m_mono;
    QStringList m_numbersCache;
};

}  // namespace qhs::sim
