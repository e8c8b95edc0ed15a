#pragma once
// What the download screen says to the dosimeter and how it reads the
// answers, as pure functions: identification and rule choice, the two
// listings, the end of a downloaded stream, the completeness check, the
// delete and download commands, the names of the text copies.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace qhs::noise {

// Communication rule chosen after identification.
enum class DosRule {
    None,     // not identified yet
    Mini,     // Acudose Mini: Mini listing, streamed download
    Fw4,      // Acudose firmware 4 or later: classic listing, streamed download
    Classic,  // older Acudose: classic listing, download acknowledged line by line
};

// "ACUMINI (lista e baixa em fluxo)", "ACUDOSE FW>=4 (lista antiga + baixa em
// fluxo)", "ACUDOSE ANTIGO (OK por pacote)"; empty for None.
QString ruleText(DosRule rule);
inline bool ehModeloMini(DosRule r) { return r == DosRule::Mini; }
inline bool usaBaixaEmFluxo(DosRule r) { return r == DosRule::Mini || r == DosRule::Fw4; }

// Milliseconds of the protocol.
namespace dos_timing {
inline constexpr int kIdentTotal = 4000, kIdentSilence = 800;
inline constexpr int kListTotal = 8000, kListSilence = 1500;
inline constexpr int kStreamPause = 300;       // after "4" + number
inline constexpr int kAckPause = 90;           // after each write of the acknowledged request
inline constexpr int kStreamSilence = 4000;    // streamed: silence that ends it (more than)
inline constexpr int kStreamTotal = 180000;    // streamed: total limit (more than)
inline constexpr int kAckSilence = 8000;       // acknowledged: silence that ends it (more than)
inline constexpr int kAckTotal = 300000;       // acknowledged: total limit (more than)
inline constexpr int kDeletePauseMini = 500, kDeletePause = 300;
inline constexpr int kConnectPause = 100;      // after opening the port
inline constexpr int kMenuPause1 = 90, kMenuPause2 = 400;  // between and after the two "+"
}  // namespace dos_timing

inline constexpr int kDownloadAttempts = 2;

// The numeric version in a firmware text: the first run of digits, "." and
// ","; 0 when there is none. "V4.10" gives 4.1, "3,5b" 3.5. A run with more
// than one separator ("4.10.2") is read up to its second separator (4.1).
// (The record layer's dosFirmwareVersion.)
double extrairVersaoFirmware(const QString& firmware);

// Rule from the model and the numeric firmware version.
DosRule definirRegra(const QString& modelo, double versao);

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

}  // namespace qhs::noise
