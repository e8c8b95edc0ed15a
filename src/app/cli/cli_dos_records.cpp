#include "app/cli/Command.h"

namespace qhs::cli {

void registerDosRecordCommands(Registry&)
{
}

}  // namespace qhs::cli
