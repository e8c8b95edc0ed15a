/*
 * Turns the result of loading a text copy into the status, the summary and the calibration warning
 * shown to the user; on failure only the status and the warning are set, the status holding the
 * store's reason after a fixed first line.
 */
#include "noise/DosTextCopyMessages.h"

namespace qhs::noise {

Status dosTxtImportFailure(const QString& reason)
{
    return Status::error(QString::fromUtf8(kDosTxtImportFailed) + QStringLiteral("\r\n") + reason);
}

DosTxtImportMessages dosTxtImportMessages(const DosTextImportResult& r)
{
    DosTxtImportMessages m;
    m.calibrationWarning = r.calibrationWarning;
    if (!r.ok()) {
        m.status = dosTxtImportFailure(r.store.message());
        return m;
    }
    m.status = Status::info(QString::fromUtf8(kDosTxtImported));
    m.summary = QStringLiteral("Resumo: ") + QString::number(r.lineCount) + QStringLiteral(" linhas importadas do arquivo (") +
                r.kind + QStringLiteral(").");
    return m;
}

}  // namespace qhs::noise
