// The Fstat importer (see fuzz_import.h for the options an input may carry and the properties).
#include "fuzz_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return velk::fuzz::FuzzImport(velk::ImportFormat::Fstat, data, size);
}
