#include "app/menu.h"

namespace velk {

void RegisterStatisticsCommands(Registry& /*r*/) {}

}  // namespace velk
