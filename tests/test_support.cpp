/*
 * Implements the helpers the tests share: one random seed per run, read from VELK_TEST_SEED or
 * drawn from random_device, and a gtest listener that prints it after any failed test that asked
 * for it; a scratch folder that is the working directory while it lives; byte-exact file reads and
 * writes; a data set built from text rows; and running a command by its caption path. TestSeed
 * sets a per-test flag, the listener clears that flag when each test starts and reads it when the
 * test ends.
 */
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>

#include "app/menu.h"

namespace velk::testing {

namespace fs = std::filesystem;

namespace {

// Cleared by the listener at each test start and set by TestSeed, so it tells whether the test now
// ending drew from the seed.
bool g_seed_used = false;  // by the test running now

// The static lambda runs once per process, so every test in the run sees the same seed; an empty
// variable counts as unset, and otherwise two random_device draws fill the high and low halves.
uint64_t RunSeed() {
  static const uint64_t seed = [] {
    const char* text = std::getenv("VELK_TEST_SEED");
    if (text && *text) return static_cast<uint64_t>(std::strtoull(text, nullptr, 10));
    std::random_device device;
    return (uint64_t{device()} << 32) | device();
  }();
  return seed;
}

// Prints the seed after a failed test that drew from it, so that the run can be repeated.
class SeedPrinter : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { g_seed_used = false; }
  void OnTestEnd(const ::testing::TestInfo& test) override {
    // A test that never called TestSeed stays quiet even when it fails, since its outcome cannot
    // depend on the seed.
    if (!g_seed_used || !test.result()->Failed()) return;
    std::cout << test.test_suite_name() << "." << test.name() << " failed with the random seed "
              << RunSeed() << "; VELK_TEST_SEED=" << RunSeed() << " repeats it." << std::endl;
  }
};

// Every test executable links this file: the printer is in place before the first test.
[[maybe_unused]] const bool kSeedPrinterAdded = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new SeedPrinter);
  return true;
}();

}  // namespace

uint64_t TestSeed() {
  g_seed_used = true;
  return RunSeed();
}

// Folder names come from their own generator seeded by random_device, not from the run seed, so
// repeating a run with VELK_TEST_SEED does not reuse a name; the old working folder is saved
// before switching to the new one.
ScratchDir::ScratchDir() {
  static std::mt19937_64 names(std::random_device{}());
  path_ = fs::temp_directory_path() / ("velk-test-" + std::to_string(names()));
  fs::create_directories(path_);
  old_cwd_ = fs::current_path();
  fs::current_path(path_);
}

// The error_code overloads keep the destructor from throwing; the working folder is put back first
// so that the scratch folder is no longer in use when it is removed.
ScratchDir::~ScratchDir() {
  std::error_code ec;
  fs::current_path(old_cwd_, ec);
  fs::remove_all(path_, ec);
}

// Binary mode keeps CR LF pairs and NUL bytes exactly as they are in the file.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << "cannot read " << path;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Binary and truncating, so the file holds exactly the given bytes, embedded NULs included, and
// nothing left from an earlier write.
void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  ASSERT_TRUE(out.good()) << "cannot write " << path;
  out << bytes;
}

// The first row fixes the locus count, so every row must be at least that long; cells are set with
// 1-based indexes, and any character other than 1 or 0 becomes missing. The original copy is taken
// last, once matrix and labels are in place.
void SetData(Program& p, const std::vector<std::string>& rows) {
  DataSet& d = p.data;
  d.IndivCount = static_cast<uint16_t>(rows.size());
  d.LocusCount = rows.empty() ? 0 : static_cast<uint32_t>(rows[0].size());
  d.DataMatrix.assign(static_cast<size_t>(d.IndivCount) * d.LocusCount, 0);
  for (unsigned i = 1; i <= d.IndivCount; ++i) {
    for (unsigned l = 1; l <= d.LocusCount; ++l) {
      const char c = rows[i - 1][l - 1];
      d.SetCell(i, l, c == '1' ? kPresent : c == '0' ? kAbsent : kMissing);
    }
  }
  d.MatrixSize = static_cast<int64_t>(d.DataMatrix.size());
  d.MakeDefaultIndivLabels();
  d.MakeDefaultLocusLabels();
  d.DataLoaded = true;
  d.TakeOriginalCopy();
}

// A failed ASSERT returns from this function only; the calling test goes on unless it checks
// HasFatalFailure.
void RunMenu(Program& p, Ui& ui, const std::vector<std::string>& captions) {
  const MenuEntry* e = FindCommand(captions);
  ASSERT_NE(e, nullptr) << "no menu item " << captions.back();
  ASSERT_TRUE(RunCommand(p, ui, *e)) << captions.back() << " has no handler";
}

}  // namespace velk::testing
