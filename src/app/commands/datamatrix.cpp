#include "app/menu.h"

namespace velk {

void RegisterDataMatrixCommands(Registry& /*r*/) {}

}  // namespace velk
