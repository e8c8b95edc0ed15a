#pragma once
// The maintenance lists run on demand from the main menu ("Manutenção"), one
// per instrument family. Each brings the layout up to date (ensureSchema) and
// then runs its own data updates; the "Calorva" list also replaces the six
// heat reference tables by the rows of the reference database "Database/Up1.db".
// No dialogs: progress goes to the callback; the outcome is a Result, the
// report with the note kMaintenanceDone, or the error (then "Erro: " + the
// message was the last progress line).

#include "data/Schema.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

namespace qhs::data {

// Receives one line of progress at a time (Portuguese).
using ProgressFn = std::function<void(const QString&)>;

// What a list did, when it ran to the end.
struct MaintenanceReport {
    SchemaReport schema;  // what the layout step did
    QStringList log;      // every progress line, also sent to the callback
};

// The message shown when a list has run.
inline constexpr const char* kMaintenanceDone = "Processo executado.";

// Where the reference database is looked for, in this order:
// "Database/Up1.db" under the current folder, then "Database/Up1.db" beside
// the program (QCoreApplication::applicationDirPath()).
QStringList referenceDatabaseCandidates();
// The first candidate that exists; the first candidate when none does (so a
// message can name where it was looked for).
QString referenceDatabasePath();

// Heat-stress list: layout; replacement of tb_NHO06Q2, tb_NHO06tabelas,
// tb_norma, tb_normax, tb_normay and tb_tpatividade by the rows of the
// reference database at referencePath (referenceDatabasePath() when empty),
// the unit "ºC" of the norms "NR15" and "NHO06", and the working day
// "480:00" written as "08:00". The reference database is checked first (file,
// tables, columns) and the replacement is one transaction: on any failure the
// old rows stay and the result carries the error.
Result<MaintenanceReport> EstruturaCalorva(QSqlDatabase& db, const QString& referencePath = {},
                                   const ProgressFn& progress = {});

// Dosimetry list: layout; readings without a state (ATIVO null) count (0).
// The reference database is not used; the parameter keeps the three lists alike.
Result<MaintenanceReport> EstruturaAcudose(QSqlDatabase& db, const QString& referencePath = {},
                                   const ProgressFn& progress = {});

// Vibration list: layout; component readings without a state (ATIVO null)
// take part (1). The reference database is not used.
Result<MaintenanceReport> EstruturaTremora(QSqlDatabase& db, const QString& referencePath = {},
                                   const ProgressFn& progress = {});

}  // namespace qhs::data
