#pragma once
// Wiring of the desktop program: the screens each menu item opens.

namespace qhs::noise {
class TFRelDosimetria;
}

namespace qhs::app {

class Tfrmmenu;

// Registers every screen of this build with the main form.
void registerScreens(Tfrmmenu& menu);

// One function per area, each in its own file (HeatScreens.cpp, ...), called by registerScreens.
void registerHeatScreens(Tfrmmenu& menu);
void registerVibrationScreens(Tfrmmenu& menu);
void registerMonitorScreens(Tfrmmenu& menu);
void registerExchangeScreens(Tfrmmenu& menu);
void registerESocialScreens(Tfrmmenu& menu);

// The dosimetry screen's export and import commands (ExchangeScreens.cpp).
void ligarTrocaDosimetria(Tfrmmenu& menu, noise::TFRelDosimetria& tela);

}  // namespace qhs::app
