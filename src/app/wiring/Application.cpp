#include "app/wiring/Application.h"

#include "app/MainForm.h"

namespace qhs::app {

void registerScreens(Tfrmmenu&)
{
}

}  // namespace qhs::app
