#pragma once
// Dosimeter record lines -> staged rows of the dosimetry tables.
//
// A download (or a text copy loaded back) is a list of text lines in one of
// two record formats: the classic Acudose format (every firmware) and the
// Acudose Mini format. parseDosRecords() turns such a list into a DosStaging:
// the header row of tb_dos_cab and the detail rows of tb_dos_eve, tb_dos_lei
// (with the band levels of the Mini "B" lines folded into their reading),
// tb_dos_res, tb_dos_vfi and tb_dos_gps, plus the PARSER/BANCO log lines of
// every field or line that could not be used. Nothing here touches the
// database; DosStore.h writes a staging in one transaction.
//
// Conversions (the same for both formats):
//  - fields are separated by ";" and taken left to right; a field beyond the
//    end of the line is empty; CR and LF are removed from every line first;
//  - numeric fields are read with "." as decimal separator, locale-free
//    (fmt::parseDouble); an empty numeric field is stored as NULL;
//  - text fields (names, department, group, ...) are kept exactly as received;
//  - dates "dd/mm/yy" mean 20yy; times "hh:nn:ss"; a combined instrument
//    text is "hh:nn:ss dd/mm/yy" (time in characters 1-8, date in 10-17).
//
// Thread-safe and deterministic: each call starts from fresh state (the Mini
// reading-time counters included) and depends only on its arguments.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QTime>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

namespace qhs::noise {

// The record format of a download. Classic: the Acudose (rules "ACUDOSE
// ANTIGO" and "ACUDOSE FW>=4"); Mini: the Acudose Mini (rule "ACUMINI").
enum class DosFormat { Classic, Mini };

// How the instrument sends a download: streamed (Mini and FW>=4) or
// acknowledged line by line with "OK" (older Acudose).
enum class DosTransfer { Streamed, Acknowledged };

// Technical-log levels written by the record parsers and the storage.
inline constexpr const char* kDosLogParser = "PARSER";  // a field ignored
inline constexpr const char* kDosLogBanco = "BANCO";    // a record not stored / a storage error

// Log sink: level is "PARSER" or "BANCO" (the technical log's second bracket),
// text the message without time stamp. The download screen forwards it to
// its technical log.
using DosLogFn = std::function<void(const QString& level, const QString& text)>;

struct DosLogEntry {
    QString level;  // kDosLogParser or kDosLogBanco
    QString text;
    int line = 0;   // 1-based line of the download the entry is about (0: none)
};

// A staged numeric column is NULL when its value is NaN (qQNaN()).
inline bool dosIsNull(double v) { return std::isnan(v); }

// ---------------------------------------------------------------------------
// Download framing (used by the download protocol)

// True when `line` (as received, CR LF already removed) ends a download. The
// end line stays in the download as its last line.
//  - Either transfer: the trimmed text is "FIM" or begins with "V*".
//  - Streamed transfer only: a line containing "Total" ends the stream too, but
//    only when it is not a record line of the format (isDosRecordLine) and not
//    one of the leading lines that carry free text typed into the instrument:
//    line 1 (the header) in both formats and line 2 (the classic adjustment
//    line). A worker or department named "... Total ..." therefore never cuts
//    a download short.
// lineNumber counts the non-blank lines received so far, from 1 (the line
// itself included).
bool isDosEndLine(QStringView line, int lineNumber, DosFormat format, DosTransfer transfer);

// True when the line is a record line of the format after the header:
// Classic: begins with "E*", "L*", "R#", "R*" or "V*";
// Mini: begins with "E", "H", "B", "G", or "F" but not "FIM".
bool isDosRecordLine(QStringView line, DosFormat format);

// Format of a text copy from its whole text: Classic when it contains "L*",
// "R#", "V*" or "E*" anywhere, else Mini.
DosFormat dosFormatOfText(QStringView text);

// Reduces a serial number or evaluation number to characters safe in a file
// name: ASCII letters, digits and "-" are kept, every other character becomes
// "_"; at most 40 characters are kept. Empty stays empty.
// "0012345678" -> "0012345678"; "../07" -> "___07"; "QZR 01" -> "QZR_01".
QString safeFileNamePart(QStringView text);

// Numeric firmware version from the instrument's firmware text: the first run
// of digits and "."/"," read as major.minor (further groups are ignored):
// "V4.10" -> 4.1, "3,5b" -> 3.5, "4.1.2" -> 4.1, "4" -> 4, no digits -> 0.
double dosFirmwareVersion(QStringView firmwareText);

// Clock texts of the record formats: seconds -> "hh:nn:ss" (hours grow past
// 99: 360000 -> "100:00:00"); minutes -> "hh:nn:00" (480 -> "08:00:00").
QString dosSecondsToClock(qint64 seconds);
QString dosMinutesToClock(qint64 minutes);

// ---------------------------------------------------------------------------
// Staged rows

// The columns of tb_dos_cab filled from a download.
struct DosHeader {
    QString modelo;          // "Acudose Mini" for every Mini download (the model the
                             // rest of the program recognises), else the identified model
    QString numSerie;
    QString versaoFirmware;
    QString numArquivo;      // classic: first two characters of the requested number, "00" without one
    QDate data;              // invalid = NULL
    QTime hora;
    QString nomeAvaliado;    // null QString = NULL; texts exactly as received
    QString matricula;
    QString departamento;
    QString grpHomogeneo;
    QString jornada;         // clock text "hh:nn:ss" (or as received when not a whole number)
    QString nivelSeg;
    double nc[3] = {qQNaN(), qQNaN(), qQNaN()};  // NCDos1..3 criterion level
    double fd[3] = {qQNaN(), qQNaN(), qQNaN()};  // FDDos1..3 exchange rate
    double th[3] = {qQNaN(), qQNaN(), qQNaN()};  // THDos1..3 threshold
    QString pt[3];           // PTDos1..3 response, translated ("Slow", "Fast", "Impulse")
    QString pf[3];           // PFDos1..3 weighting, translated ("A", "C", "Z")
    double ajValorUltimoAjuste = qQNaN();
    QDate ajData;
    QTime ajHora;
    QString ajAjustado;
    QDate dataCalibracao;
    std::optional<int> interDL;
    double nivelBat = qQNaN();
    std::optional<int> analiseFreq;
};

// One row of tb_dos_eve.
struct DosEvent {
    int line = 0;
    std::optional<int> status;
    QDate data;
    QTime hora;
};

// The numeric columns of a tb_dos_lei row, in storage order. A reading's
// values[i] belongs to dosReadingColumns()[i].
const QStringList& dosReadingColumns();
// The numeric columns of a tb_dos_res row, in storage order.
const QStringList& dosResultColumns();
// Index of a column in dosReadingColumns()/dosResultColumns(), -1 when absent
// (case-sensitive, names as in the tables).
int dosReadingColumnIndex(QStringView column);
int dosResultColumnIndex(QStringView column);

// One row of tb_dos_lei (ATIVO is stored 0).
struct DosReading {
    int line = 0;
    QDate data;
    QTime hora;
    std::optional<int> bandas;       // 1 when a Mini band line was applied
    std::vector<double> values;      // dosReadingColumns().size() entries, qQNaN() = NULL
    double value(QStringView column) const;  // qQNaN() for an unknown column
};

// One row of tb_dos_res.
struct DosResult {
    int line = 0;
    QDate data;
    QTime hora;
    QString tempoDecorrido;   // clock texts
    QString tempoPausa;
    QString tempoDecorridox;
    std::vector<double> values;  // dosResultColumns().size() entries
    double value(QStringView column) const;
};

// One row of tb_dos_vfi (final calibration check). ValorDB and DesvioDB are
// text columns shown with a decimal comma: "94,2", "0,2".
struct DosCalibrationCheck {
    int line = 0;
    QString valorDB;
    QString desvioDB;
    QDate data;
    QTime hora;
};

// One row of tb_dos_gps: "23.500000", "-046.050000", elapsed time as received.
struct DosGpsPoint {
    int line = 0;
    QString latitude;
    QString longitude;
    QString tempoDecorrido;
};

struct DosParseOptions {
    QString modelo;           // model from the identification (or "Acudose" for a classic text copy)
    QString numSerie;         // serial number (identification, or typed for a text copy)
    QString firmware;         // firmware text as the instrument reports it
    QString requestedNumber;  // evaluation number asked for; empty for a text copy
    QDate today;              // "today" for the Mini calibration-date fallback; invalid = the current date
};

// Everything one download turns into.
struct DosStaging {
    DosFormat format = DosFormat::Classic;
    int lineCount = 0;          // lines handed in
    bool headerOk = false;      // a header row can be stored
    QString headerError;        // why not (Portuguese), when !headerOk

    DosHeader header;
    QList<DosEvent> events;
    std::vector<DosReading> readings;
    QList<DosResult> results;
    QList<DosCalibrationCheck> checks;
    QList<DosGpsPoint> gps;

    QList<DosLogEntry> log;     // in line order
    int skippedLines = 0;       // record lines dropped whole (logged)

    // Mini: set when the calibration date could not be read and was replaced
    // by today - 365 days. The screen shows it once in a warning box with the
    // caption kDosCalibrationWarningCaption.
    QString calibrationWarning;
};

inline constexpr const char* kDosCalibrationWarningCaption = "Data de calibração";

// Parses the lines of one download or text copy (the first line is the
// header). Never throws. A header that cannot be made (empty list, a classic
// download without its adjustment line or whose first line is a record line,
// a Mini header field that cannot be read) gives headerOk = false with the
// reason in headerError; nothing of such a staging may be stored.
// Record-level problems never stop the parse: a field that does not convert
// is stored NULL (PARSER/BANCO log), a reading/event/GPS line that fails is
// skipped whole (BANCO log), a Mini band line is applied only to the reading
// parsed from the "H" line just before it and is skipped (logged) when that
// reading failed or there is none.
DosStaging parseDosRecords(const QStringList& lines, DosFormat format, const DosParseOptions& options);

// Sends every log entry of the staging to log (no-op without a sink).
void emitDosLog(const DosStaging& staging, const DosLogFn& log);

}  // namespace qhs::noise
