#include "app/menu.h"

namespace velk {

void RegisterSimilarityCommands(Registry& /*r*/) {}

}  // namespace velk
