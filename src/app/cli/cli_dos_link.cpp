#include "app/cli/Command.h"

namespace qhs::cli {

void registerDosLinkCommands(Registry&)
{
}

}  // namespace qhs::cli
