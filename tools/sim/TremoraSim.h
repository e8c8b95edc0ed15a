#pragma once
// A simulated Tremora vibration meter on a pseudo-terminal, in either of its
// command dialects (firmware up to 2.x: legacy; from 3.0: "V3").
//
//   both    "7"            identification "serial;TREMORA;model;firmware"
//   legacy  "1"            one line per evaluation: number (3 characters), date
//                          padded to 12 characters, time (8), then "FIM"
//           "4" number ".txt++"   the evaluation's lines, each sent after the
//                          program's "OK" for the previous one (a blank line
//                          travels with the line before it), "FIM" last; the
//                          program's "+" "+" closes the stream
//           "3" number "." "T" "X" "T"   delete (no answer)
//   V3      "("            one line "number;date;time" per evaluation
//           ")"            "ARQUIVO", then the number (no terminator: a short
//                          silence ends it), then the evaluation's lines in one
//                          stream ended by silence
//           "3"            "ARQUIVO", then the number; "SUCESSO" once deleted,
//                          "ERRO" when there is no such evaluation
//   "+" and stray bytes in the menu are ignored.
//
// The received bytes are parsed as they come, never by write boundaries, and
// every one is kept for assertions. Lives on the thread that calls start().

#include "SimThread.h"

#include <QByteArray>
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

struct TremoraFaults {
    bool silence = false;    // answers nothing at all
    bool noArquivo = false;  // V3: answers "COMANDO INVALIDO" instead of "ARQUIVO"
    bool noFim = false;      // a download ends without its "FIM" (then silence)
    int truncateAfter = -1;  // a download stops after this many lines (then silence)
    int garbleLine = -1;     // this line (1-based) of a download arrives garbled
    int slowMs = 0;          // pause before each line of a download
    int longSeconds = 0;     // a download is spread over this many seconds
};

// "silence", "no-arquivo", "no-fim", "truncate=N", "garble=N", "slow=MS",
// "long=SECONDS", several joined by ",". False with a message for an unknown item.
bool parseTremoraFaults(const QString& list, TremoraFaults& out, QString* error);

struct TremoraEvaluation {
    QString numero;  // as listed ("007" legacy, "7" V3)
    QString data;    // dd/mm/yy
    QString hora;    // hh:mm:ss
    QStringList lines;  // the download, "FIM" last in the legacy dialect
};

struct TremoraConfig {
    bool v3 = false;
    QString serial = QStringLiteral("TR-0042");
    QString model = QStringLiteral("VM-3");
    QString firmware;  // empty: "2.10" (legacy) or "3.02" (V3)
    qint32 baud = 38400;
    bool paced = false;
    TremoraFaults faults;
    QVector<TremoraEvaluation> evaluations;
};

// n evaluations of the configured dialect, each with samples readings of
// plausible accelerations (whole-body and hand-arm components).
void generateTremoraEvaluations(TremoraConfig& cfg, int count, int samples);
// An evaluation replayed from a text copy (its lines; "FIM" added to a legacy
// copy that lacks it), numbered after the ones already in cfg.
bool addTremoraEvaluationFromTxt(TremoraConfig& cfg, const QString& path, QString* error);

class TremoraSim : public QObject {
    Q_OBJECT
public:
    explicit TremoraSim(TremoraConfig cfg, QObject* parent = nullptr);
    ~TremoraSim() override;

    bool start(QString* error);
    QString portPath() const;

    // Thread-safe views for assertions.
    QByteArray rxLog() const;
    void clearRxLog();
    QStringList evaluationNumbers() const;
    int linesSent() const;

private:
    enum class State { Menu, LegacyDownloadNumber, LegacyAck, LegacyDeleteNumber, LegacyDeleteTail,
                       V3Number };
    enum class V3Op { Download, Delete };

    void onBytes(const QByteArray& bytes);
    void onByte(char c);
    void sendLine(const QString& line);
    void identify();
    void list();
    int find(const QString& number) const;
    void startLegacyDownload(const QString& number);
    void sendNextLegacyLine();
    void v3NumberDone();
    void v3Stream(int index);
    void sendNextV3Line(int gen);
    void remove(int index);
    QString downloadLine(int n, const QString& line) const;
    int pauseMs(int lineCount) const;

    TremoraConfig m_cfg;
    std::unique_ptr<Pty> m_pty;
    QTimer* m_numberIdle = nullptr;
    State m_state = State::Menu;
    V3Op m_v3Op = V3Op::Download;
    QByteArray m_collect;

    // The download in progress.
    QStringList m_dl;
    int m_dlPos = 0;
    int m_dlSent = 0;
    int m_generation = 0;  // a new command cancels pending timed lines

    mutable QMutex m_mutex;
    QByteArray m_rx;
    QStringList m_numbers;
    int m_linesSent = 0;
};

// Runs the simulator on its own thread, so a test can drive the program's
// link on the calling thread while the meter answers in parallel.
using TremoraSimHost = SimThread<TremoraSim, TremoraConfig>;

}  // namespace qhs::sim
