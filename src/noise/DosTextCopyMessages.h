#pragma once
// What the user is told when a text copy is loaded back ("Carregar TXT" on the
// download screen, "qhs-cli dos import-txt"): the same words in both places.

#include "noise/DosTextCopy.h"
#include "platform/Result.h"

#include <QString>

namespace qhs::noise {

inline constexpr const char* kDosTxtImportFailed = "Falha ao importar o arquivo TXT.";
inline constexpr const char* kDosTxtImported = "Arquivo TXT importado com sucesso.";

// An error: kDosTxtImportFailed, CR LF, and the reason.
Status dosTxtImportFailure(const QString& reason);

struct DosTxtImportMessages {
    Status status;            // Info kDosTxtImported, or dosTxtImportFailure(the store's reason)
    QString summary;          // "Resumo: N linhas importadas do arquivo (ACUMINI)." when stored
    QString calibrationWarning;  // the Mini's calibration warning, shown once (empty when none)
};
DosTxtImportMessages dosTxtImportMessages(const DosTextImportResult& r);

}  // namespace qhs::noise
