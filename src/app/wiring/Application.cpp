#include "app/wiring/Application.h"

#include "app/MainForm.h"
#include "data/DM.h"
#include "esocial/screens/ESocialS2240.h"
#include "noise/screens/RelDosimetria.h"
#include "registers/Avaliado.h"
#include "registers/Calibradores.h"
#include "registers/Empresa.h"
#include "registers/Epi.h"
#include "registers/LimiteVib.h"

namespace qhs::app {

void registerScreens(Tfrmmenu& f)
{
    using K = Tfrmmenu::ScreenKind;
    using namespace qhs::registers;
    f.registerScreen(QStringLiteral("Empresa1"), K::Modal, [](Tfrmmenu& m) { return new TFEmpresa(m.dm(), &m); });
    f.registerScreen(QStringLiteral("cnicos1"), K::Modal, [](Tfrmmenu& m) { return new TFAvaliado(m.dm(), &m); });
    f.registerScreen(QStringLiteral("N9EPI1"), K::Modal, [](Tfrmmenu& m) { return new TFEpi(m.dm(), &m); });
    f.registerScreen(QStringLiteral("N42Calibradores1"), K::Modal,
                     [](Tfrmmenu& m) { return new TFCadCalibradores(m.dm(), &m); });
    f.registerScreen(QStringLiteral("Calibradores1"), K::Modal,
                     [](Tfrmmenu& m) { return new TFCadCalibradoresVib(m.dm(), &m); });
    f.registerScreen(QStringLiteral("Mquinas1"), K::Modal, [](Tfrmmenu& m) { return new TFCadMaquinas(m.dm(), &m); });
    f.registerScreen(QStringLiteral("Equipamentos1"), K::Modal,
                     [](Tfrmmenu& m) { return new TFCadEquipamentos(m.dm(), &m); });
    f.registerScreen(QStringLiteral("N54Limitesdetole1"), K::Mdi,
                     [](Tfrmmenu& m) { return new TFLimiteTVib(m.dm(), nullptr); });
    f.registerScreen(QStringLiteral("Acudose1"), K::Mdi, [](Tfrmmenu& m) -> QWidget* {
        auto* s = new qhs::noise::TFRelDosimetria(m.dm(), m.FApplicationPath);
        s->abrirESocial = [&m](qhs::noise::TFRelDosimetria& tela) {
            esocial::screens::abrirS2240DaAvaliacao(m.dm()->Conexao, esocial::OrigemAvaliacao::Dosimetria,
                                                    tela.idAtual(), &tela);
        };
        ligarTrocaDosimetria(m, *s);
        return s;
    });
    registerHeatScreens(f);
    registerVibrationScreens(f);
    registerMonitorScreens(f);
    registerExchangeScreens(f);
    registerESocialScreens(f);
}

}  // namespace qhs::app
