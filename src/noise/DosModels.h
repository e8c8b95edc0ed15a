#pragma once
// The dosimeter models and their communication rules, described once. Every
// place that behaves differently for a Mini, a firmware-4 Acudose or an older
// Acudose reads the row of this table instead of testing the rule itself:
// the listing command and its parser, how a download ends and whether each
// line is acknowledged, the delete command's pause, the channels and bands,
// and which record parser reads the download.
//
// A new dosimeter generation is a new row (and, when it speaks differently, a
// new value of one of the enums below with its case in the one function that
// reads it).

#include "noise/DosRecords.h"

#include <QString>

namespace qhs::noise {

// Communication rule chosen after identification.
enum class DosRule {
    None,     // not identified yet
    Mini,     // Acudose Mini: Mini listing, streamed download
    Fw4,      // Acudose firmware 4 or later: classic listing, streamed download
    Classic,  // older Acudose: classic listing, download acknowledged line by line
};

// How the instrument lists its evaluations.
enum class DosListing {
    Mini,     // "number;time date" per line
    Classic,  // "NN" line followed by its date line
};

struct DosModel {
    DosRule rule;
    const char* ruleText;      // shown in the screen and the log; "" for None
    const char* storedModel;   // tb_dos_cab.Modelo written for this model
    DosFormat format;          // which record parser reads its downloads
    DosListing listing;
    const char* listCommand;   // "5" (Mini) or "1"
    DosTransfer transfer;      // streamed, or acknowledged with "OK" per line
    int silenceMs;             // a silence of more than this ends the download
    int totalMs;               // a download ends after more than this in all
    const char* receiver;      // name in the log ("StreamDownload: tempo total esgotado.")
    const char* unitText;      // progress label: "Recebendo dados... (12 linhas)"
    int deletePauseMs;         // after the delete command
    int channels;              // measuring channels (dos1.., dos2.., dos3..)
    bool thirdOctaves;         // third-octave bands besides the octaves
};

// The row of a rule (the None row has empty texts and classic defaults).
const DosModel& dosModel(DosRule rule);

// Rule from the identification: a model text containing "MINI" (any case)
// is the Mini whatever the firmware; otherwise firmware 4 or later streams.
DosRule definirRegra(const QString& modelo, double versao);

// Whether a stored evaluation (tb_dos_cab.Modelo) is a Mini: exactly the
// Mini row's stored model text, "Acudose Mini". Any other text, empty
// included, is the two-channel classic Acudose.
bool ehModeloMini(const QString& modeloArmazenado);

}  // namespace qhs::noise
