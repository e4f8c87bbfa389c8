// Helpers shared by the tests: a scratch folder per test, whole-file reads, a program with a
// data set built from text.
#pragma once

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/batch/batch.h"
#include "app/batch/scripted_ui.h"
#include "app/program.h"
#include "app/ui.h"
#include "util/reporter.h"
#include "util/threads.h"

namespace velk::testing {

// A Reporter that records what computation code told the user; questions get `reply`.
class RecordingReporter : public Reporter {
 public:
  void Error(const std::string& text) override { errors.push_back(text); }
  Answer Ask(const std::string& text, const std::string&, Buttons) override {
    asks.push_back(text);
    return reply;
  }
  std::vector<std::string> errors;
  std::vector<std::string> asks;
  Answer reply = Answer::OK;
};

// A fresh empty folder that becomes the working folder for the life of the object.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  const std::filesystem::path& path() const { return path_; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
  std::filesystem::path old_cwd_;
};

// The seed of the randomized tests, one for the whole run: VELK_TEST_SEED when set, else a fresh
// one. A test that asked for it and failed prints it with the line that repeats the run.
uint64_t TestSeed();

// Keeps the process's default thread count and puts it back when the test ends, however it ends
// (a failed assertion returns early).
class DefaultThreadsGuard {
 public:
  DefaultThreadsGuard() : before_(DefaultThreads()) {}
  explicit DefaultThreadsGuard(unsigned threads) : DefaultThreadsGuard() {
    SetDefaultThreads(threads);
  }
  ~DefaultThreadsGuard() { SetDefaultThreads(before_); }
  DefaultThreadsGuard(const DefaultThreadsGuard&) = delete;
  DefaultThreadsGuard& operator=(const DefaultThreadsGuard&) = delete;

 private:
  unsigned before_;
};

// The whole file as bytes; fails the test when it cannot be read.
std::string ReadFile(const std::string& path);
// The lines of a text, split at LF; a CR before it stays with its line.
std::vector<std::string> SplitLines(const std::string& text);
void WriteFile(const std::string& path, const std::string& bytes);

// Lets `starts` more helper threads start (LimitThreadStartsForTesting) and lifts the limit
// when the test ends, however it ends.
class ThreadStartLimit {
 public:
  explicit ThreadStartLimit(int starts) { LimitThreadStartsForTesting(starts); }
  ~ThreadStartLimit() { LimitThreadStartsForTesting(-1); }
  void Set(int starts) { LimitThreadStartsForTesting(starts); }
  ThreadStartLimit(const ThreadStartLimit&) = delete;
  ThreadStartLimit& operator=(const ThreadStartLimit&) = delete;
};

// Installs a data set given as rows of individuals ("10?1" with 1, 0 and ? for missing) with
// default labels, as a successful load would.
void SetData(Program& p, const std::vector<std::string>& rows_of_individuals);

// Runs a command by its caption path (accelerator marks optional), as a menu click would.
// Fails the test when the path names no command or the command has no handler.
void RunMenu(Program& p, Ui& ui, const std::vector<std::string>& captions);

// A velk-batch script given as text: its exit status and what it wrote to the error stream.
struct ScriptRun {
  int status;
  std::string err;
};
inline ScriptRun RunScriptText(Program& p, ScriptedUi& ui, const std::string& text) {
  std::istringstream in(text);
  std::ostringstream err;
  const int status = RunScript(p, ui, in, err);
  return {status, err.str()};
}

// A group (kind 1: ticked for the t-tests, as a made group is) or locus-set entry of the lists.
inline dsfilterrec GroupEntry(const std::string& name, AStr20 members, uint8_t kind = 1) {
  const auto count = static_cast<uint32_t>(members.size());
  return dsfilterrec{name, std::move(members), kind, count};
}

}  // namespace velk::testing
