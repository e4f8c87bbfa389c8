#include "app/menu.h"

namespace velk {

void RegisterTreeCommands(Registry& /*r*/) {}

}  // namespace velk
