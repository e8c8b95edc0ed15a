#pragma once
// "Coordenadas GPS (XLS)" of the dosimetry screen's "Exportar" menu: asks
// where to save the workbook ("Planilha (*.xlsx)"), writes it there and
// offers to open it with the desktop's program (kMsgAbrirPlanilha, Yes/No).
// A cancelled dialog writes nothing and says nothing; a refusal (no GPS
// point) or a failure is shown.

#include "platform/Result.h"

#include <QSqlDatabase>
#include <QString>
#include <functional>

namespace qhs::exchange {

// The dialog and the offer around a GPS workbook writer: `gravar` writes the
// workbook into the file the user chose and gives its path (message: what it
// wrote). Nothing happens when the user cancels the save dialog.
void salvarPlanilhaGps(const QString& pastaInicial, const std::function<Result<QString>(const QString& arquivo)>& gravar);

void exportarPlanilhaGpsDos(QSqlDatabase& db, qint64 idDos, const QString& pastaInicial);

}  // namespace qhs::exchange
