#pragma once
// Evaluations for the simulated dosimeter, as the instrument writes them:
// the classic record lines (header, adjustment, "E*", "L*", "R#", "V*") and
// the Mini ones (header, "E", "H", "B", "G", "F", "FIM"), with plausible
// levels. Deterministic for a given seed.

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace qhs::sim {

struct GeneratedEvaluation {
    QString numero;  // as listed: "01".."98" (classic), "QZR0001".. (Mini)
    QString data;    // listing date "dd/mm/yy"
    QString hora;    // listing time "hh:mm:ss"
    QStringList lines;
};

struct GenerateOptions {
    int index = 1;            // evaluation number (1-based)
    int readings = 20;        // reading lines ("L*" or "H")
    int intervalSec = 60;     // reading interval
    QDateTime start;          // first event; a fixed date when invalid
    QString firmware;         // classic journey in minutes when it begins with "1"
    int analiseFreq = 1;      // Mini: 0 none, 1 octave bands, 2 third-octave bands
    QString nomeAvaliado = QStringLiteral("Jose da Silva");
    quint32 seed = 1;
};

GeneratedEvaluation generateClassic(const GenerateOptions& o);
GeneratedEvaluation generateMini(const GenerateOptions& o);

}  // namespace qhs::sim
