#include "app/cli/Command.h"

namespace qhs::cli {

void registerDosReportCommands(Registry&)
{
}

}  // namespace qhs::cli
