#pragma once
// What the download screen says to the dosimeter and how it reads the
// answers: pure functions (identification, the two listings, the end of a
// downloaded stream, the completeness check, the delete and download
// commands, the names of the text copies) and the exchanges that talk to the
// instrument as state machines (serial/Exchange.h): one download attempt
// (with its return to the menu) and the deletion.

#include "noise/DosModels.h"
#include "serial/Exchanges.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <optional>

namespace qhs::noise {

// "ACUMINI (lista e baixa em fluxo)", "ACUDOSE FW>=4 (lista antiga + baixa em
// fluxo)", "ACUDOSE ANTIGO (OK por pacote)"; empty for None (the model table's text).
QString ruleText(DosRule rule);

// Milliseconds of the protocol common to every model (the per-model ones are
// in the model table, noise/DosModels.h).
namespace dos_timing {
inline constexpr int kIdentTotal = 4000, kIdentSilence = 800;
inline constexpr int kListTotal = 8000, kListSilence = 1500;
inline constexpr int kStreamPause = 300;       // after "4" + number
inline constexpr int kAckPause = 90;           // after each write of the acknowledged request
inline constexpr int kConnectPause = 100;      // after opening the port
inline constexpr int kMenuPause1 = 90, kMenuPause2 = 400;  // between and after the two "+"
}  // namespace dos_timing

inline constexpr int kDownloadAttempts = 2;

// Fields of the identification reply "serial;x;model;firmware[;...]".
struct DosIdentification {
    QString numSerie;
    QString modelo;
    QString firmware;
};
DosIdentification parseIdentification(const QString& firstLine);

// One evaluation stored in the instrument.
struct DosListEntry {
    QString numero;  // as the instrument lists it; used in every later command
    QString data;
    QString hora;
    bool operator==(const DosListEntry&) const = default;
};
// Mini listing (reply to "5"): "number;time date" per line, "FIM..." ignored.
QVector<DosListEntry> parseListingMini(const QStringList& lines);
// Classic listing (reply to "1"): a line "NN" (01 to 98) followed by its date line.
QVector<DosListEntry> parseListingClassic(const QStringList& lines);

// End of a downloaded stream (the record layer's isDosEndLine): the trimmed
// line is "FIM" or begins with "V*"; in a streamed download also a line with
// "Total" that is neither a record line nor one of the leading lines that
// carry text typed into the instrument. lineNumber counts the non-blank lines
// received, from 1, the line itself included.
bool isEndLine(DosRule rule, const QString& line, int lineNumber);

// Whether a received download may be stored: nullopt when accepted, else the
// reason. Classic and FW>=4 downloads go through validarArquivo; a Mini
// download must begin with a header line (with ";", not a record line) and
// have arrived up to its end line, so a stream cut short or a garbled header
// is never stored as if it were whole.
std::optional<QString> aceitarDownload(DosRule rule, const QStringList& lines);

// Completeness of a non-Mini download: nullopt when complete, else the reason.
std::optional<QString> validarArquivo(const QStringList& lines);

// The download request. Streamed: "4" + number in one write. Acknowledged:
// "4", the first and second characters of the number (when it has two or
// more) and "+", "+", each its own write.
QString streamRequest(const QString& numero);
QStringList ackRequestWrites(const QString& numero);

// The delete command for a listed number, or the message explaining why the
// number cannot be deleted.
struct DeleteCommand {
    QString command;  // empty when invalid
    QString error;    // message for the user when invalid
};
DeleteCommand deleteCommand(DosRule rule, const QString& numero);

// Name part of the text copy of a rejected attempt: number + "_incompleto_t" + attempt.
inline QString incompleteNamePart(const QString& numero, int attempt)
{
    return numero + QStringLiteral("_incompleto_t") + QString::number(attempt);
}

// The saved technical log: "log_acudose_" + yyyymmdd_hhnnss + ".txt" in the
// text-copy folder "TXT-Dos".
QString logFileName(const QDateTime& localTime);

// --- Exchanges ------------------------------------------------------------

// The return to the instrument's menu: empty the input, "+", 90 ms, "+",
// 400 ms, close and reopen the port, empty the input.
serial::Script menuScript();

// What a download attempt tells the screen while lines arrive.
struct DosReceiveEvents {
    std::function<void(const QString& line)> line;     // one received (non-blank) line
    std::function<void(int value, int maximum)> progress;
    std::function<void(const QString& text)> progressText;
};

// One download attempt: return to the menu (a failing step there is logged
// as AVISO "VoltarMenu: " + the reason, and the attempt goes on), empty the input, the request (streamed: "4" + number,
// 300 ms; acknowledged: each write of ackRequestWrites followed by 90 ms),
// then the lines. Blank lines are dropped without touching the timers; in
// an acknowledged download every other line is answered "OK" before it is
// shown. The download ends at its end line, after more than the model's
// silence since the last line (once one came), or after more than the
// model's total since the request (logging TIMEOUT receiver + ": tempo total
// esgotado."). Ends ok with the lines received (possibly none); a failed
// write logs ERRO receiver + ": " + reason and ends ok with no lines; an
// abort logs "Download cancelado pelo usuario." and ends with a warning.
class DosRecepcao final : public serial::Exchange {
public:
    DosRecepcao(DosRule rule, QString numero, DosReceiveEvents events = {});
    Input input() const override { return m_phase == Phase::Receive ? Input::Lines : Input::Hold; }
    void start(serial::ExchangePort& port) override;
    void onLine(const QString& line) override;
    void onTimeout() override;
    void abort() override;

    const QStringList& lines() const { return m_lines; }

private:
    enum class Phase { Menu, Request, Receive };
    void advance();
    void armReceive();
    void failed(const Status& s);

    const DosModel& m_model;
    DosRule m_rule;
    QString m_numero;
    DosReceiveEvents m_events;
    Phase m_phase = Phase::Menu;
    serial::Script m_menu = menuScript();
    serial::Script m_request;
    QStringList m_lines;
    qint64 m_start = 0, m_last = 0;
    int m_progress = 0;
};

// Deletion in the instrument: the return to the menu, empty the input, the
// command, then the model's pause. Ends ok, or with the error of a failed
// write (the menu's failures only logged).
class DosExclusao final : public serial::Exchange {
public:
    DosExclusao(DosRule rule, QString command);
    Input input() const override { return Input::Hold; }
    void start(serial::ExchangePort& port) override;
    void onTimeout() override;

private:
    void advance();
    bool m_inMenu = true;
    serial::Script m_menu = menuScript();
    serial::Script m_command;
};

}  // namespace qhs::noise
