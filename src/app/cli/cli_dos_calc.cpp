#include "app/cli/Command.h"

namespace qhs::cli {

void registerDosCalcCommands(Registry&)
{
}

}  // namespace qhs::cli
