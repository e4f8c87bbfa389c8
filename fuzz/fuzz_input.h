// What the harnesses share: the fuzzer's bytes as a file (the readers take paths), and a Reporter
// that swallows messages.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "util/reporter.h"

namespace velk::fuzz {

// One scratch file per process, rewritten for every input.
inline const std::string& InputPath() {
  static const std::string path = [] {
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp ? tmp : "/tmp") + "/velk-fuzz-" + std::to_string(::getpid()) + ".txt";
  }();
  return path;
}

inline void WriteInput(const std::string& bytes) {
  std::FILE* f = std::fopen(InputPath().c_str(), "wb");
  if (f == nullptr) std::abort();
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) std::abort();
  std::fclose(f);
}

class QuietReporter : public Reporter {
 public:
  void Error(const std::string& text) override { last = text; }
  Answer Ask(const std::string&, const std::string&, Buttons) override { return Answer::OK; }
  std::string last;
};

}  // namespace velk::fuzz
