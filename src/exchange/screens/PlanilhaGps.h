#pragma once
// "Coordenadas GPS (XLS)" of the dosimetry screen's "Exportar" menu: asks
// where to save the workbook ("Planilha (*.xlsx)"), writes it there and
// offers to open it with the desktop's program (kMsgAbrirPlanilha, Yes/No).
// A cancelled dialog writes nothing and says nothing; a refusal (no GPS
// point) or a failure is shown.

#include <QSqlDatabase>
#include <QString>

namespace qhs::exchange {

void exportarPlanilhaGpsDos(QSqlDatabase& db, qint64 idDos, const QString& pastaInicial);

}  // namespace qhs::exchange
