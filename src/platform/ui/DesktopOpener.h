#pragma once
// The desktop program's way of opening a document: hands the file to the
// desktop's default program. Installed once at start with
// qhs::shell::setOpener(qhs::shell::desktopOpener()).

#include "platform/Shell.h"

namespace qhs::shell {

Opener desktopOpener();

}  // namespace qhs::shell
