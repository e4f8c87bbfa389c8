#include "app/menu.h"

namespace velk {

void RegisterShannonCommands(Registry& /*r*/) {}

}  // namespace velk
