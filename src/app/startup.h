// Start-up and exit of the program, and the processor check.
#pragma once

#include <cstdint>
#include <string>

#include "app/program.h"
#include "app/ui.h"

namespace velk {

struct CpuInfo {
  std::string vendor;  // 12 characters
  uint32_t max_level = 0;
  bool extended_differs = false;
  bool fpu = false, mmx = false, sse = false, sse2 = false, sse3 = false, cmov = false;
};

bool CpuidAvailable();
CpuInfo ReadCpuInfo();

// A write past the file-size limit fails with EFBIG instead of ending the program.
void IgnoreFileSizeSignal();

// Start-up steps after the window exists: ignores the file-size signal, seeds the generator from
// the clock, checks the processor and writes the development-snapshot notice.
void Startup(Program& p, Ui& ui);

// "E&xit": the status text, releasing the data set, closing the log. Sets exit_requested.
void ExitProgram(Program& p, Ui& ui);

}  // namespace velk
