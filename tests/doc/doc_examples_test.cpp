// Every example of README.md, docs/ and docs/guide/ runs: each script block (a block whose lines
// are all script instructions or remarks, in any of these files, so new documents are covered
// without a change here) runs in a copy of examples/ and must end with status 0; the examples of
// data files load as their text says; and where the text shows what comes out, that is checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/batch/batch.h"
#include "app/batch/scripted_ui.h"
#include "app/program.h"
#include "app/settings_table.h"
#include "test_support.h"

namespace velk {
namespace {

namespace fs = std::filesystem;

struct Block {
  std::string file;  // relative to the project
  size_t line;       // of its first line, from 1
  std::vector<std::string> lines;
  std::string Where() const { return file + ":" + std::to_string(line); }
  std::string Text(const std::string& eol) const {
    std::string t;
    for (const auto& l : lines) t += l + eol;
    return t;
  }
};

std::vector<std::string> Documents() {
  const fs::path root = VELK_PROJECT_DIR;
  std::vector<std::string> files = {"README.md"};
  for (const char* dir : {"docs", "docs/guide"}) {
    std::vector<std::string> here;
    for (const auto& e : fs::directory_iterator(root / dir))
      if (e.path().extension() == ".md") here.push_back(fs::relative(e.path(), root).string());
    std::sort(here.begin(), here.end());
    files.insert(files.end(), here.begin(), here.end());
  }
  return files;
}

// The fenced blocks and the blocks indented by four spaces after a blank line.
std::vector<Block> BlocksOf(const std::string& file) {
  const std::vector<std::string> lines =
      testing::SplitLines(testing::ReadFile((fs::path(VELK_PROJECT_DIR) / file).string()));
  std::vector<Block> blocks;
  for (size_t i = 0; i < lines.size();) {
    if (lines[i].starts_with("```")) {
      Block b{file, i + 2, {}};
      size_t j = i + 1;
      for (; j < lines.size() && !lines[j].starts_with("```"); ++j) b.lines.push_back(lines[j]);
      blocks.push_back(b);
      i = j + 1;
      continue;
    }
    if (lines[i].starts_with("    ") && (i == 0 || lines[i - 1].empty())) {
      Block b{file, i + 1, {}};
      size_t j = i;
      for (; j < lines.size() && (lines[j].starts_with("    ") || lines[j].empty()); ++j)
        b.lines.push_back(lines[j].empty() ? "" : lines[j].substr(4));
      while (!b.lines.empty() && b.lines.back().empty()) b.lines.pop_back();
      blocks.push_back(b);
      i = j;
      continue;
    }
    ++i;
  }
  return blocks;
}

std::vector<Block> AllBlocks() {
  std::vector<Block> all;
  for (const auto& f : Documents()) {
    const std::vector<Block> b = BlocksOf(f);
    all.insert(all.end(), b.begin(), b.end());
  }
  return all;
}

bool StartsWithWord(const std::string& line, const char* word) {
  const std::string w = word;
  return line.rfind(w, 0) == 0 && (line.size() == w.size() || line[w.size()] == ' ');
}

// A script: every line is blank, a remark, or begins with an instruction.
bool IsScript(const Block& b) {
  static const char* const kWords[] = {"set", "answer", "choose", "fields",
                                       "run", "load",   "import"};
  bool any = false;
  for (const auto& l : b.lines) {
    if (l.empty() || l[0] == '#') continue;
    if (std::none_of(std::begin(kWords), std::end(kWords),
                     [&](const char* w) { return StartsWithWord(l, w); }))
      return false;
    any = true;
  }
  return any;
}

bool ReadsData(const Block& b) {
  return std::any_of(b.lines.begin(), b.lines.end(), [](const std::string& l) {
    return StartsWithWord(l, "load") || StartsWithWord(l, "import");
  });
}

// Runs a script in a scratch folder holding a copy of examples/, with seed 1 as the documents
// suggest. A fragment that reads no data works on the example data set.
struct ExampleRun {
  testing::ScratchDir dir;
  Program p;
  std::ostringstream out, err;
  ScriptedUi ui{&out, &err};
  int status = -1;
  std::string script_err;

  explicit ExampleRun(const Block& b) {
    for (const auto& e : fs::directory_iterator(VELK_EXAMPLES))
      fs::copy(e.path(), dir.path() / e.path().filename(), fs::copy_options::recursive);
    p.rng.Seed(1);
    const std::string script = (ReadsData(b) ? "" : "load example.txt\n") + b.Text("\n");
    const testing::ScriptRun r = testing::RunScriptText(p, ui, script);
    status = r.status;
    script_err = r.err;
  }
};

TEST(DocumentExamples, EveryScriptBlockRuns) {
  size_t scripts = 0;
  for (const Block& b : AllBlocks()) {
    if (!IsScript(b)) continue;
    ++scripts;
    SCOPED_TRACE(b.Where());
    ExampleRun run(b);
    EXPECT_EQ(run.status, 0) << run.script_err << run.err.str();
  }
  // The script examples of docs/batch.md (2), docs/amova.md and the guide's chapter 8 at least.
  EXPECT_GE(scripts, 4u);
}

// The example of the guide's chapter 8 and of docs/batch.md: a Jaccard and a Dice tree, and the
// log between its two status lines.
TEST(DocumentExamples, TheDiceAndJaccardSessionWritesWhatItSays) {
  size_t found = 0;
  for (const Block& b : AllBlocks()) {
    if (!IsScript(b) || b.Text("\n").find("fields RadioGroup1=Dice\n") == std::string::npos)
      continue;
    ++found;
    SCOPED_TRACE(b.Where());
    ExampleRun run(b);
    ASSERT_EQ(run.status, 0) << run.script_err << run.err.str();
    const std::vector<std::string> trees = testing::SplitLines(testing::ReadFile("trees.ph"));
    ASSERT_EQ(trees.size(), 2u);
    EXPECT_NE(trees[0].find("StdJaccard"), std::string::npos) << trees[0];
    EXPECT_NE(trees[1].find("StdDice"), std::string::npos) << trees[1];
    const std::vector<std::string> log = testing::SplitLines(testing::ReadFile("run.log"));
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log.front().rfind("Started Logging on ", 0), 0u);
    EXPECT_EQ(log.back().rfind("Stopped Logging on ", 0), 0u);
    const std::string similarities = testing::ReadFile("similarities.txt");
    EXPECT_NE(similarities.find("Standard Jaccard coefficients"), std::string::npos);
    EXPECT_NE(similarities.find("Standard Dice coefficients"), std::string::npos);
  }
  EXPECT_EQ(found, 2u);
}

// The usage line shown in README.md, docs/batch.md and the guide is the one velk-batch prints.
TEST(DocumentExamples, TheUsageLineIsTheProgramsOwn) {
  std::istringstream in;
  std::ostringstream out, err;
  ASSERT_EQ(BatchMain({"--help"}, in, out, err), 0);
  const std::string usage = out.str();
  size_t found = 0;
  for (const Block& b : AllBlocks()) {
    if (b.lines.size() != 1 || b.lines[0].rfind("velk-batch [", 0) != 0) continue;
    ++found;
    std::string shown = b.lines[0];
    EXPECT_EQ(usage.rfind("usage: " + shown, 0), 0u)
        << b.Where() << ": " << shown << " / " << usage;
  }
  EXPECT_GE(found, 3u);
}

// Loads a data file example with the file parameters `fields` and returns what happened.
struct Loaded {
  testing::ScratchDir dir;
  Program p;
  ScriptedUi ui;
  int status = -1;
  Loaded(const std::string& text, const std::string& fields) {
    testing::WriteFile("example.txt", text);
    status = testing::RunScriptText(p, ui, fields + "load example.txt\n").status;
  }
};

// The data-file examples of docs/data-format.md and the guide's chapter 2: the default example
// is three individuals Ind1 to Ind3 and two loci, and the same data with individuals in rows
// (names first, "individuals" ticked, "loci" not) gives the same matrix and labels.
TEST(DocumentExamples, TheDataFileExamplesLoadAsTheTextSays) {
  const std::vector<uint8_t> cells = {1, 0, 9, 0, 1, 1};
  size_t columns = 0, rows = 0, groups = 0, messages = 0;
  for (const Block& b : AllBlocks()) {
    SCOPED_TRACE(b.Where());
    if (b.lines.empty()) continue;
    const std::string first = b.lines[0];
    if (first.rfind("{band scores", 0) == 0) {
      ++columns;
      Loaded l(b.Text("\n"), "");
      ASSERT_EQ(l.status, 0);
      EXPECT_EQ(l.p.data.IndivLabels, (LabelList{"Ind1", "Ind2", "Ind3"}));
      EXPECT_EQ(l.p.data.LocusLabels, (LabelList{"Locus1", "Locus2"}));
      EXPECT_EQ(l.p.data.DataMatrix, cells);
    } else if (first.rfind("Ind1 1 0", 0) == 0) {
      ++rows;
      Loaded l(b.Text("\n"), "fields RadioGroup1=rows CheckBox1=true CheckBox2=false\n");
      ASSERT_EQ(l.status, 0);
      EXPECT_EQ(l.p.data.IndivLabels, (LabelList{"Ind1", "Ind2", "Ind3"}));
      EXPECT_EQ(l.p.data.DataMatrix, cells);
    } else if (std::find(b.lines.begin(), b.lines.end(), "[Groups]") != b.lines.end()) {
      // The blocks behind a data block of the individuals and loci they name.
      ++groups;
      Loaded l("P1N01 P1N02 P1S01\nLocus1 1 0 1\nLocus2 0 1 1\n*\n" + b.Text("\n"),
               "fields CheckBox2=true\n");
      ASSERT_EQ(l.status, 0);
      ASSERT_EQ(l.p.GroupList.size(), 4u);
      EXPECT_EQ(l.p.GroupList[2].Name, "AllData/Pop1/North");
      EXPECT_EQ(l.p.GroupList[2].Members, (AStr20{"P1N01", "P1N02"}));
      ASSERT_EQ(l.p.LocusSetList.size(), 2u);
      EXPECT_EQ(l.p.LocusSetList[1].Members, (AStr20{"Locus1", "Locus2"}));
    } else if (first.rfind("Cannot interpret data block", 0) == 0 ||
               first.rfind("Error interpreting data block", 0) == 0) {
      // The message shown for the file the text names.
      ++messages;
      Loaded l("A B\n1 0 1\n", "");
      std::string shown = b.Text("\r\n");
      shown.resize(shown.size() - 2);
      EXPECT_EQ(l.ui.LastMessage("Error"), shown);
    }
  }
  EXPECT_EQ(columns, 2u);
  EXPECT_EQ(rows, 2u);
  EXPECT_EQ(groups, 2u);
  EXPECT_EQ(messages, 1u);
}

}  // namespace
}  // namespace velk
