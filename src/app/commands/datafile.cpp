#include "app/menu.h"

namespace velk {

void RegisterDataFileCommands(Registry& /*r*/) {}

}  // namespace velk
