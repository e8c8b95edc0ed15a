#include "exchange/screens/PlanilhaGps.h"

#include "exchange/db/DosPlanilhas.h"
#include "platform/Dialogs.h"
#include "platform/Shell.h"

#include <QDir>

namespace qhs::exchange {

void salvarPlanilhaGps(const QString& pastaInicial, const std::function<Result<QString>(const QString& arquivo)>& gravar)
{
    const QString arquivo =
        dialogs().saveFile(QStringLiteral("Coordenadas GPS (XLS)"), pastaInicial, QStringLiteral("Planilha (*.xlsx)"));
    if (arquivo.isEmpty())
        return;
    const Result<QString> planilha = gravar(arquivo);
    if (!planilha) {
        dialogs().show(planilha.status());
        return;
    }
    // Saved where the user chose; opening it is offered, not imposed.
    if (dialogs().askYesNo(QStringLiteral("Aviso"), planilha.message() + u'\n' + QDir::toNativeSeparators(*planilha)
                                                        + QStringLiteral("\n\n")
                                                        + QString::fromUtf8(kMsgAbrirPlanilha)))
        dialogs().show(shell::execFile(*planilha));
}

void exportarPlanilhaGpsDos(QSqlDatabase& db, qint64 idDos, const QString& pastaInicial)
{
    if (idDos <= 0)
        return;
    salvarPlanilhaGps(pastaInicial, [&](const QString& arquivo) { return exportarGpsDos(db, idDos, arquivo); });
}

}  // namespace qhs::exchange
