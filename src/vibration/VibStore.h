#pragma once
// Storage of a parsed vibration download: the header row of tb_vib_cab and
// every detail row (tb_vib_eve, tb_vib_med, tb_vib_res_c, tb_vib_res_f,
// tb_vib_gps, tb_vib_freq, tb_vib_freq_f) linked by the new header's ID,
// written in ONE transaction with bound values. The header is written first
// and its ID checked before any detail row: a header that cannot be written
// stops the store, so no detail row can ever be attached to another
// evaluation. Any failure rolls the whole evaluation back.

#include "platform/Result.h"
#include "vibration/VibRecords.h"

#include <QSqlDatabase>

namespace qhs::vibration {

struct VibStoreSummary {
    qint64 headerId = 0;  // the new tb_vib_cab.ID
    int events = 0;
    int history = 0;
    int resultsC = 0;
    int resultsF = 0;
    int gpsPoints = 0;
    int bands = 0;        // tb_vib_freq + tb_vib_freq_f rows
    int skippedLines = 0; // lines the parser dropped (logged)
};

// Writes the staging. A staging without a usable header (headerOk false)
// writes nothing and fails with its headerError. Every failure is an Error
// status with the reason (Portuguese) and a BANCO log line; the database is
// then as before. Skipped lines make the result carry an Info note.
Result<VibStoreSummary> storeVibEvaluation(QSqlDatabase& db, const VibStaging& staging, const VibLogFn& log = {});

// Parses lines of the dialect, sends the parser's log to log, and stores.
Result<VibStoreSummary> importVibLines(QSqlDatabase& db, const QStringList& lines, VibDialect dialect,
                                       const VibLogFn& log = {});

}  // namespace qhs::vibration
