#pragma once
// Storage of a parsed dosimeter download: the header in tb_dos_cab and every
// detail row (tb_dos_eve, tb_dos_lei, tb_dos_res, tb_dos_vfi, tb_dos_gps)
// linked by ID_DOS, written in ONE transaction with bound values, then the
// stored header checked inside the same transaction. Any failure rolls the
// whole evaluation back: nothing of it stays in the database.

#include "noise/DosRecords.h"
#include "platform/Result.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace qhs::noise {

// Failure texts of the store-and-verify step (the download logs them as
// "Avaliacao N: " + text).
inline constexpr const char* kDosErrHeaderNotConfirmed = "o cabecalho nao foi confirmado no banco de dados";
inline constexpr const char* kDosErrNoHeaderId = "o banco nao gerou o ID do cabecalho";
inline constexpr const char* kDosErrBadHeaderId = "ID invalido para o cabecalho gravado";
inline constexpr const char* kDosErrNumberDiffers = "o numero do arquivo gravado difere do solicitado";

struct DosStoreOptions {
    // Compare the stored, trimmed NumArquivo with the trimmed requestedNumber
    // after storing (classic downloads). Off for the Mini and for text copies.
    bool verifyNumber = false;
    QString requestedNumber;
};

// What one stored download became.
struct DosStored {
    qint64 headerId = 0;      // the new tb_dos_cab.ID
    QString numArquivo;       // NumArquivo as stored
    int events = 0;           // rows written per table
    int readings = 0;
    int results = 0;
    int checks = 0;
    int gpsPoints = 0;
};

// How a download is checked once stored: classic downloads compare the stored
// number with the one asked for; the Mini and text copies do not.
DosStoreOptions downloadStoreOptions(DosFormat format, const QString& requestedNumber);

// Writes the staging in one transaction: header, events, readings (with their
// bands), results, checks, GPS points; then reads the header back and checks
// it (row present, ID not null and >= 1, and with verifyNumber the number).
// A staging whose header is not usable (headerOk false) writes nothing and
// fails with kDosErrHeaderNotConfirmed (plus its headerError). On any failure
// the transaction is rolled back, a BANCO line is logged and the failure
// says why. Uses one prepared statement per table for all its rows.
// The database must have the dosimetry tables (qhs::data::ensureSchema).
// Does not emit the staging's own log entries (see importDosDownload).
Result<DosStored> storeDosEvaluation(QSqlDatabase& db, const DosStaging& staging, const DosStoreOptions& options,
                                     const DosLogFn& log = {});

// The store-and-verify step of a download: parses the received lines
// (options.requestedNumber = the evaluation number asked for), sends the
// parser's PARSER/BANCO lines to log, stores, and for the classic format
// checks the stored number against the requested one. (The download screen
// parses and stores in two steps, to show the Mini's calibration warning of
// the staging whatever the storage does.)
Result<DosStored> importDosDownload(QSqlDatabase& db, const QStringList& lines, DosFormat format,
                                    const DosParseOptions& options, const DosLogFn& log = {});

}  // namespace qhs::noise
