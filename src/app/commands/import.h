// "&File" > "&Import": one item per importer.
#pragma once

#include "core/import/import.h"

namespace velk {

// The item of `format` under "&File" > "&Import", with its "&".
const char* ImportMenuCaption(ImportFormat format);

}  // namespace velk
