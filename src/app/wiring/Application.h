#pragma once
// Wiring of the desktop program: the screens each menu item opens.

namespace qhs::app {

class Tfrmmenu;

// Registers every screen of this build with the main form.
void registerScreens(Tfrmmenu& menu);

}  // namespace qhs::app
