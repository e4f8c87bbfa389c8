// The batch-script reader running scripts against a small data set, in a scratch folder of its
// own. Scripts that name paths outside it (anything with "/") are skipped: the harness must not
// write where it was not asked to.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "app/batch/batch.h"
#include "app/batch/scripted_ui.h"
#include "app/program.h"
#include "app/startup.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kData =
    "{a small data set with groups}\n"
    "A B C D E\n"
    "1 0 ? 1 1\n"
    "0 1 1 ? 0\n"
    "1 1 0 0 1\n"
    "*\n"
    "[Groups]\n"
    "G1= A, B;\n"
    "G2= C, D, E;\n"
    "*\n";

const fs::path& Folder() {
  static const fs::path folder = [] {
    const char* tmp = std::getenv("TMPDIR");
    fs::path f = fs::path(tmp ? tmp : "/tmp") / ("velk-fuzz-script-" + std::to_string(getpid()));
    fs::create_directories(f);
    fs::current_path(f);
    return f;
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace velk;
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (text.find('/') != std::string::npos || size > 4096) return 0;
  const fs::path& folder = Folder();
  // Every script starts in a folder holding only the data file.
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) fs::remove_all(e.path(), ec);
  if (std::FILE* f = std::fopen("d.txt", "wb")) {
    std::fputs(kData, f);
    std::fclose(f);
  }
  Program p;
  ScriptedUi ui;
  Startup(p, ui);
  p.rng.Seed(1);
  // Long series stop early: a script may ask for millions of replicates.
  ui.CancelProgressAt(50);
  std::istringstream in(text);
  std::ostringstream err;
  const int status = RunScript(p, ui, in, err);
  if (status != 0 && status != 1 && status != 2 && status != 130) std::abort();
  if (p.data.DataLoaded && !p.data.Consistent()) std::abort();
  return 0;
}
