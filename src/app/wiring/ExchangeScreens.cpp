#include "app/wiring/Application.h"

#include "app/MainForm.h"
#include "data/DM.h"
#include "exchange/db/DosPlanilhas.h"
#include "exchange/db/Exportacao.h"
#include "exchange/screens/ImportaXML.h"
#include "exchange/screens/PlanilhaGps.h"
#include "noise/screens/RelDosimetria.h"
#include "platform/Dialogs.h"

namespace qhs::app {

// Exchange files between installations: the import dialog "Importar
// Avaliação" under the import commands of the three evaluation screens
// (dosimetry and vibration "Importar", heat "Pasta de arquivos (XML)"), each
// with its own panel. The screens may also build TFImportaXML themselves to
// hear its importada signal.
void registerExchangeScreens(Tfrmmenu& f)
{
    using K = Tfrmmenu::ScreenKind;
    using P = exchange::TFImportaXML::Painel;
    const struct {
        const char* component;
        P painel;
    } itens[] = {{"ImportarXMLDos", P::Dos}, {"ImportarXMLVib", P::Vib}, {"PastadearquivosXML1", P::Ibu}};
    for (const auto& i : itens) {
        const P painel = i.painel;
        f.registerScreen(QString::fromLatin1(i.component), K::Modal, [painel](Tfrmmenu& m) -> QWidget* {
            auto* d = new exchange::TFImportaXML(m.dm()->Conexao, painel, &m);
            d->setWindowFlag(Qt::Dialog);
            d->setPastaInicial(m.FApplicationPath);
            return d;
        });
    }
}

// The dosimetry screen's exchange commands: "Exportar" > "Exportar avaliação
// (XML)" (the folder the user picks; cancel writes nothing) and "Coordenadas
// GPS (XLS)" (saved where the user chooses, then offered to open), the
// "Resumo" page's " Exportar" (the readings file, in the folder the user
// picks) and "Importar" (the import dialog's dosimetry page).
void ligarTrocaDosimetria(Tfrmmenu& m, noise::TFRelDosimetria& tela)
{
    tela.exportarXml = [&m](noise::TFRelDosimetria& t) {
        const qint64 id = t.idAtual();
        if (id <= 0)
            return;
        const QString pasta = dialogs().chooseFolder(QStringLiteral("Selecione uma pasta"), m.FApplicationPath);
        if (pasta.isEmpty())
            return;  // a cancelled dialog writes nothing
        dialogs().show(exchange::exportarAvaliacao(m.dm()->Conexao, exchange::TipoAvaliacao::Dosimetria, id, pasta).status());
    };
    tela.exportarGps = [&m](noise::TFRelDosimetria& t) {
        exchange::exportarPlanilhaGpsDos(m.dm()->Conexao, t.idAtual(), m.FApplicationPath);
    };
    tela.exportarLeituras = [&m](noise::TFRelDosimetria& t) {
        const qint64 id = t.idAtual();
        if (id <= 0)
            return;
        const QString pasta = dialogs().chooseFolder(QStringLiteral("Selecione uma pasta"), m.FApplicationPath);
        if (pasta.isEmpty())
            return;  // a cancelled dialog writes nothing
        dialogs().show(exchange::exportarLeiturasDos(m.dm()->Conexao, id, pasta).status());
    };
    tela.abrirImportacao = [&m](noise::TFRelDosimetria&) { m.click(QStringLiteral("ImportarXMLDos")); };
}

}  // namespace qhs::app
