// Formats whose readers are still being written: a read says so instead of guessing.
#include "core/import/import_common.h"

namespace velk::import_detail {

#define VELK_PENDING(Name)                                                          \
  ImportedData Read##Name(const std::string& path, const ResolvedImportOptions&) {  \
    Fail(path, 0, 0, "", "this format cannot be read yet");                         \
  }                                                                                 \
  ResolvedImportOptions Resolve##Name(const std::string&, const ImportOptions& o) { \
    return CommonOptions(o);                                                        \
  }
VELK_PENDING(GenAlEx)
VELK_PENDING(Structure)
VELK_PENDING(Fstat)

}  // namespace velk::import_detail
