#pragma once
// Vibration meter record lines -> staged rows of the vibration tables.
//
// A download (or a text copy loaded back) is a list of ";"-separated lines in
// one of two dialects: LEGADO (firmware up to 2.x) and V3 (firmware 3.0 and
// later). parseVibLegado() / parseVibV3() turn the lines into a VibStaging:
// the header row of tb_vib_cab (with both channels' set-up) and the detail
// rows of tb_vib_eve, tb_vib_med, tb_vib_res_c, tb_vib_res_f, tb_vib_gps,
// tb_vib_freq and tb_vib_freq_f, plus the PARSER log lines of everything that
// could not be used. Nothing here touches the database (VibStore.h does).
//
// Reading rules, the same in both dialects:
//  - numbers are read locale-free with either decimal mark ("0.35" = "0,35");
//    an empty number is NULL, an unreadable one is NULL with a PARSER line
//    "Float invalido: ...";
//  - every record kind has a fixed number of fields (a trailing ";" is
//    tolerated); a line with fewer or more fields is skipped whole with a
//    PARSER line naming the counts, so no field is ever taken from a
//    neighbouring position;
//  - a line that fails is logged and skipped, the others are still read.
//
// Pure and deterministic: the result depends only on the arguments.

#include "vibration/VibText.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace qhs::vibration {

enum class VibDialect { Legado, V3 };
// "LEGADO" / "V3".
QString vibDialectName(VibDialect d);

inline constexpr const char* kVibLogParser = "PARSER";
inline constexpr const char* kVibLogBanco = "BANCO";

// level "PARSER" or "BANCO", text without time stamp.
using VibLogFn = std::function<void(const QString& level, const QString& text)>;

struct VibLogEntry {
    QString level;
    QString text;
    int line = 0;  // 0-based index of the line in the text as handed in; -1: none
};

// Axis columns of the meter: "AX", "AY", "AZ" (channel A), "BX", "BY", "BZ".
inline constexpr int kVibAxes = 6;
const QStringList& vibAxisCodes();
// Index 0..5 of a designator ("ax", " BZ " ...), -1 when the text is none.
int vibDesignatorIndex(QStringView field);

// The 34 third-octave band columns F_0_50 ... F_1000_00.
inline constexpr int kVibBands = 34;
const QStringList& vibBandColumns();

// Channel set-up from the channel line and its axes line.
struct VibChannel {
    QString tipo;              // "00001".."00004" or "NC"; null when no channel line was read
    QString range;             // FiltrarNumero text
    QString numCertCalib;      // accelerometer serial
    QDate dataCalib;
    double sns[3] = {kVibNull, kVibNull, kVibNull};  // sensitivities x 1000
    bool axesRead = false;
    QString acTrxl;
    QString tipoPond;
    QString eixo[3];           // axis names ("X", "Y", "Z") of instrument axes 1..3
    QString eixoP[3];          // weighting codes
    double eixoF[3] = {kVibNull, kVibNull, kVibNull};  // multiplying factors
    bool connected() const { return !tipo.isNull() && tipo != u"NC"; }
};

struct VibHeader {
    QString modelo = QStringLiteral("Tremora");
    QString arq;               // V3: the file number the meter announces (logged only)
    QString numSerie;
    QDate dataCalibEquip;
    QString versaoFirmware;
    double nivelBat = kVibNull;
    double interDL = kVibNull; // seconds between history samples
    QDate data;
    QTime hora;
    VibChannel canal[2];       // A, B
};

// The six values of one axis, in column order VMedAMR, VMax, VMin, VPico,
// VPicoPico, VVDVj.
struct VibAxisValues {
    bool set = false;
    QString label;             // text of the axis column (AX ... BZ)
    double v[6] = {kVibNull, kVibNull, kVibNull, kVibNull, kVibNull, kVibNull};
};

// One row of tb_vib_med, tb_vib_res_c or tb_vib_res_f.
struct VibRow {
    int line = 0;
    QDate data;
    QTime hora;
    VibAxisValues axis[kVibAxes];
    double nivelBat = kVibNull;
    std::optional<qint64> tempoAmostrado;  // seconds (result rows)
};

struct VibEvent {
    int line = 0;
    QDate data;
    QTime hora;
    QString status;
    QString origem;
    double nivelBat = kVibNull;
};

struct VibGpsPoint {
    int line = 0;
    QDate data;
    QTime hora;
    QString latitude;          // "-23.502057"
    QString longitude;         // "-46.642797"
};

// One row of tb_vib_freq (history spectrum, medIndex = the tb_vib_med row it
// follows) or tb_vib_freq_f (final spectrum of the evaluation, medIndex -1).
struct VibBandRow {
    int line = 0;
    QString canal;             // "AX" ... "BZ"
    int medIndex = -1;
    double values[kVibBands];
};

struct VibStaging {
    VibDialect dialect = VibDialect::Legado;
    int lineCount = 0;         // lines handed in (LEGADO) / non-blank lines (V3)
    bool headerOk = false;     // a header row can be stored
    QString headerError;       // why not (Portuguese)

    VibHeader header;
    QList<VibEvent> events;
    std::vector<VibRow> med;
    std::vector<VibRow> resC;
    std::vector<VibRow> resF;
    QList<VibGpsPoint> gps;
    std::vector<VibBandRow> bands;   // tb_vib_freq
    std::vector<VibBandRow> bandsF;  // tb_vib_freq_f

    QList<VibLogEntry> log;
    int skippedLines = 0;      // data lines dropped whole (logged)
    int mergedHistory = 0;     // V3 "L#" lines that filled the other channel of an existing row
};

// A LEGADO text: line 0 not read, line 1 the header, then channel A's line
// (and its axes line unless "NC"), channel B's likewise, then data lines.
// Fewer than 5 lines, or a header line without its 7 fields, gives
// headerOk = false: nothing of it may be stored.
VibStaging parseVibLegado(const QStringList& lines);

// A V3 text (blank lines are dropped first): header (8 fields), channel A's
// line and axes line (or one "NC" line), channel B's likewise, data lines.
VibStaging parseVibV3(const QStringList& lines);

VibStaging parseVibRecords(const QStringList& lines, VibDialect dialect);

// Dialect of a text copy: the first non-blank line's text up to its first ";"
// (trimmed); V3 when that is not empty and holds a character other than
// digits, "+", ",", "-", ".", "E", "e"; otherwise LEGADO.
VibDialect vibDialectOfLines(const QStringList& lines);

// Sends the staging's log to log (no-op without a sink).
void emitVibLog(const VibStaging& staging, const VibLogFn& log);

}  // namespace qhs::vibration
