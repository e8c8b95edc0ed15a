#include "app/cli/Command.h"

namespace qhs::cli {

void registerSimCommands(Registry&)
{
}

}  // namespace qhs::cli
