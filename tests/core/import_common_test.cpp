// What the importers share: the block line reader (line ends, byte-order mark, block edges,
// long lines, files that are no regular files) against a plain splitter, and the field splitter.
#include "core/import/import_common.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>

#include "import_test_util.h"

namespace velk {
namespace {

using import_detail::BlockLineReader;
using import_detail::FieldSplitter;
using import_detail::ImportError;

// The plain reading: lines end at LF, CR LF or CR; a last line without an end is a line.
std::vector<std::string> PlainLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string cur;
  // A UTF-8 byte-order mark is skipped only at the very start.
  size_t k = text.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
  bool open = false;
  for (; k < text.size(); ++k) {
    const char c = text[k];
    if (c == '\n' || c == '\r') {
      lines.push_back(cur);
      cur.clear();
      open = false;
      // CR LF counts as one line end; a CR on its own also ends a line.
      if (c == '\r' && k + 1 < text.size() && text[k + 1] == '\n') ++k;
    } else {
      cur += c;
      open = true;
    }
  }
  // A last line without an end still counts, but text that ends with a line end adds no empty
  // line.
  if (open) lines.push_back(cur);
  return lines;
}

std::vector<std::string> BlockLines(const std::string& path, size_t block) {
  BlockLineReader in(path, block);
  std::vector<std::string> lines;
  std::string_view line;
  while (in.Next(line)) {
    lines.emplace_back(line);
    // line_number() must equal the count of lines returned so far.
    EXPECT_EQ(in.line_number(), lines.size());
  }
  return lines;
}

TEST(ImportLineReader, AgreesWithThePlainSplitOnRandomTexts) {
  testing::ScratchDir dir;
  std::mt19937 rng(7);
  // CR and LF are both in the alphabet, so texts mix all three kinds of line end, including CR CR
  // LF runs.
  const char alphabet[] = {'a', 'b', ',', '\r', '\n', ' '};
  for (int round = 0; round < 300; ++round) {
    std::string text = round % 5 == 0 ? "\xEF\xBB\xBF" : "";
    const size_t len = rng() % 60;
    for (size_t k = 0; k < len; ++k) text += alphabet[rng() % sizeof(alphabet)];
    const std::string path = dir.File("lines.txt");
    testing::WriteFile(path, text);
    // Block sizes from 1 upward make a CR and its LF often fall in different blocks, and the
    // results must not depend on that.
    for (size_t block : {1, 2, 3, 5, 8, 64}) {
      SCOPED_TRACE("round " + std::to_string(round) + ", block " + std::to_string(block));
      EXPECT_EQ(BlockLines(path, block), PlainLines(text));
    }
  }
}

TEST(ImportLineReader, RefusesALineOverTheLimit) {
  testing::ScratchDir dir;
  const std::string path = dir.File("long.txt");
  testing::WriteFile(path, "short\n" + std::string(5000, 'x') + "\nafter\n");
  // The third argument caps line length at 1000, and the second line has 5000 characters.
  BlockLineReader in(path, 64, 1000);
  std::string_view line;
  ASSERT_TRUE(in.Next(line));
  try {
    in.Next(line);
    FAIL() << "a long line was read";
  } catch (const ImportError& e) {
    // The error names the long line, not the one read before it.
    EXPECT_EQ(e.problem.line, 2u);
    EXPECT_NE(e.problem.message.find("a line longer than"), std::string::npos);
  }
}

TEST(ImportLineReader, RefusesWhatIsNoRegularFile) {
  testing::ScratchDir dir;
  const std::string fifo = dir.File("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A pipe, a folder and a device each get the same refusal before any read.
  for (const std::string& path : {fifo, dir.path().string(), std::string("/dev/zero")}) {
    SCOPED_TRACE(path);
    ImportProblem problem;
    EXPECT_FALSE(ImportFile(ImportFormat::Table, path, {}, problem));
    EXPECT_EQ(problem.message,
              path + ": not a regular file (devices, pipes and folders are not read)");
  }
  ImportProblem problem;
  // A missing file gets a different message, with the system's error text appended.
  EXPECT_FALSE(ImportFile(ImportFormat::Table, dir.File("none.csv"), {}, problem));
  EXPECT_EQ(problem.message,
            dir.File("none.csv") + ": cannot open the file: No such file or directory");
}

TEST(ImportFieldSplitter, SplitsAsTheDelimiterSays) {
  struct Case {
    std::string line;
    char delimiter;
    std::vector<std::string> fields;
  };
  const std::vector<Case> cases = {
      {"a,b,,c,", ',', {"a", "b", "", "c", ""}},
      {" a , b ", ',', {"a", "b"}},
      {"\"a,b\",\"c\"\"d\",\"\"", ',', {"a,b", "c\"d", ""}},
      {"a;b,c", ';', {"a", "b,c"}},
      {"a\t\tb", '\t', {"a", "", "b"}},
      {"  a \t b  c ", ' ', {"a", "b", "c"}},
      {"\"a b\" c", ' ', {"a b", "c"}},
      {"x\"y,z", ',', {"x\"y", "z"}},
  };
  FieldSplitter s;
  std::vector<std::string_view> fields;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // From the cases: quotes are removed and doubled quotes become one, a comma delimiter trims
    // spaces, a space delimiter merges runs of blanks, a tab does not, and a quote inside an
    // unquoted field is kept.
    ASSERT_TRUE(s.Split(c.line, c.delimiter, fields));
    EXPECT_EQ(std::vector<std::string>(fields.begin(), fields.end()), c.fields);
  }
  // An unclosed quote fails, and open_column gives the 1-based column where it opened.
  EXPECT_FALSE(s.Split("a,\"b", ',', fields));
  EXPECT_EQ(s.open_column, 2u);
  // Text after a closing quote fails with bad_column set, and open_column is reset to 0.
  EXPECT_FALSE(s.Split("a,\"b\"c", ',', fields));
  EXPECT_EQ(s.bad_column, 2u);
  EXPECT_EQ(s.open_column, 0u);
}

TEST(ImportFormats, NamesGoBothWays) {
  for (ImportFormat f : {ImportFormat::Table, ImportFormat::Report, ImportFormat::GenAlEx,
                         ImportFormat::Structure, ImportFormat::Fstat})
    EXPECT_EQ(ImportFormatFromName(ImportFormatName(f)), f);
  EXPECT_STREQ(ImportFormatName(ImportFormat::Table), "csv");
  // An unknown name gives no format.
  EXPECT_FALSE(ImportFormatFromName("xlsx"));
}

}  // namespace
}  // namespace velk
