#include "app/startup.h"

#include <csignal>
#include <cstring>

#include "app/messages.h"
#include "util/private_folder.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define VELK_HAVE_CPUID 1
#endif

namespace velk {

bool CpuidAvailable() {
#ifdef VELK_HAVE_CPUID
  // Every x86-64 processor has CPUID; __get_cpuid_max does the flag-toggling test on 32-bit.
  return __get_cpuid_max(0, nullptr) != 0;
#else
  return false;
#endif
}

CpuInfo ReadCpuInfo() {
  CpuInfo info;
#ifdef VELK_HAVE_CPUID
  unsigned a = 0, b = 0, c = 0, d = 0;
  __cpuid(0, a, b, c, d);
  info.max_level = a;
  char vendor[13] = {};
  std::memcpy(vendor, &b, 4);
  std::memcpy(vendor + 4, &d, 4);
  std::memcpy(vendor + 8, &c, 4);
  info.vendor = vendor;
  __cpuid(1, a, b, c, d);
  info.fpu = d & (1u << 0);
  info.cmov = d & (1u << 15);
  info.mmx = d & (1u << 23);
  info.sse = d & (1u << 25);
  info.sse2 = d & (1u << 26);
  info.sse3 = c & (1u << 0);
  __cpuid(0x80000000u, a, b, c, d);
  info.extended_differs = a != info.max_level;
#endif
  return info;
}

void IgnoreFileSizeSignal() {
  // Past a file-size limit (ulimit -f) the signal would end the program at once, leaving a cut
  // append or a temporary file behind; ignored, the write fails with EFBIG and the output
  // file's own error path reports it and undoes the write.
  std::signal(SIGXFSZ, SIG_IGN);
}

void Startup(Program& p, Ui& ui) {
  IgnoreFileSizeSignal();
  RemovePrivateFolderOnTermination();
  p.data.DataLoaded = false;
  p.rng.SeedFromClock();
  if (CpuidAvailable()) {
    const CpuInfo cpu = ReadCpuInfo();
    if (!cpu.fpu) {
      AskMessage(ui,
                 "No FPU detected. This program uses FPU instructions for calculations. \r\n"
                 "Therefore, (unless there is FPU emulation) VELK may crash.",
                 "Warning", Buttons::OK);
    }
    // The MMX state needs no clearing here: the compiler never leaves MMX registers in use.
  }
  StatusMessage(p, ui, kSnapshotNotice);
}

void ExitProgram(Program& p, Ui& ui) {
  StatusMessage(p, ui, "Exiting program. Bye bye!");
  if (p.data.DataLoaded) {
    p.data.ReleaseDataSet();
    p.ClearSimilarity();
    p.GroupList.clear();
  }
  if (p.LoggingOn) {
    p.log.close();
    p.LoggingOn = false;
  }
  p.exit_requested = true;
}

}  // namespace velk
