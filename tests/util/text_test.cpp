// Text helpers: numbers read from text, character sets, splitting, separators, TextPos and
// CutBracketed; and the masked byte extraction.
#include "util/text.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "test_support.h"
#include "util/bytes.h"

namespace velk {
namespace {

TEST(TextToWord, ValuesAndErrorPositions) {
  struct Case {
    const char* text;
    uint16_t value;
    size_t error_pos;
  };
  const Case cases[] = {
      {"0", 0, kNotFound},
      {"42", 42, kNotFound},
      {"00017", 17, kNotFound},
      {"65535", 65535, kNotFound},
      {"  7", 7, kNotFound},
      {"+12", 12, kNotFound},
      {"", 0, 0},
      {"   ", 0, 3},
      {"+", 0, 1},
      {"12a", 0, 2},
      {"a12", 0, 0},
      {"-1", 0, 0},
      {"1.5", 0, 1},
      {"12 ", 0, 2},
      {"65536", 0, 4},
      {"100000", 0, 5},
      {"999999", 0, 4},
  };
  for (const Case& c : cases) {
    const WordValue w = TextToWord(c.text);
    EXPECT_EQ(w.value, c.value) << "'" << c.text << "'";
    EXPECT_EQ(w.error_pos, c.error_pos) << "'" << c.text << "'";
    EXPECT_EQ(w.ok(), c.error_pos == kNotFound);
  }
}

TEST(TextToReal, NumbersAsTypedInDialogs) {
  EXPECT_EQ(TextToReal("18"), 18.0);
  EXPECT_EQ(TextToReal("5.00"), 5.0);
  EXPECT_EQ(TextToReal("-2.5"), -2.5);
  EXPECT_EQ(TextToReal("+.5"), 0.5);
  EXPECT_EQ(TextToReal(" 1e-2"), 0.01);
  for (const char* bad :
       {"", " ", "-", ".", "abc", "5%", "1,5", "inf", "nan", "-inf", "1e999", "2 ", "--1", "0x10"})
    EXPECT_FALSE(TextToReal(bad).has_value()) << "'" << bad << "'";
}

TEST(CharPos, ForwardBackwardAndCount) {
  EXPECT_EQ(CharPos('b', "abcabc"), 1u);
  EXPECT_EQ(CharPos('b', "abcabc", 2), 4u);
  EXPECT_EQ(CharPos('b', "abcabc", 5), kNotFound);
  EXPECT_EQ(CharPos('b', "abc", 10), kNotFound);  // start beyond the end
  EXPECT_EQ(CharPos('x', "abc"), kNotFound);
  EXPECT_EQ(CharPosBack('b', "abcabc", 5), 4u);
  EXPECT_EQ(CharPosBack('b', "abcabc", 3), 1u);
  EXPECT_EQ(CharPosBack('b', "abcabc", 0), kNotFound);
  EXPECT_EQ(CharPosBack('a', "abcabc", 0), 0u);
  EXPECT_EQ(CharPosBack('c', "abcabc", 6), kNotFound);  // from beyond the end
  EXPECT_EQ(CharCount('a', "banana"), 3u);
  EXPECT_EQ(CharCount('z', "banana"), 0u);
  EXPECT_EQ(CharCount('a', ""), 0u);
}

TEST(CharSets, RemoveKeepReplaceTrim) {
  EXPECT_EQ(RemoveChars("a b\tc ", " \t"), "abc");
  EXPECT_EQ(RemoveChars("abc", ""), "abc");
  EXPECT_EQ(KeepChars("1a0?b1", "01?"), "10?1");
  EXPECT_EQ(KeepChars("abc", ""), "");
  EXPECT_EQ(ReplaceChars("a;b c", '_', "; "), "a_b_c");
  EXPECT_EQ(TrimOnce("  x  ", " "), " x ");
  EXPECT_EQ(TrimOnce("x", "x"), "");
  EXPECT_EQ(TrimOnce("", " "), "");
  EXPECT_EQ(TrimSet("  x  ", " "), "x");
  EXPECT_EQ(TrimSet("{;a b;}", "{};"), "a b");
  EXPECT_EQ(TrimSet("   ", " "), "");
}

TEST(Split, AtCharacterAndSets) {
  EXPECT_EQ(SplitAt("G=a,b;", '='), (SplitText{"G", "a,b;"}));
  EXPECT_FALSE(SplitAt("abc", '=').has_value());
  EXPECT_EQ(SplitAt("=", '='), (SplitText{"", ""}));
  EXPECT_EQ(SplitAt("a=b=c", '='), (SplitText{"a", "b=c"}));
  EXPECT_EQ(SplitAtFirstOf("ab;c,d", ",;"), (SplitText{"ab", "c,d"}));
  EXPECT_FALSE(SplitAtFirstOf("abcd", ",;").has_value());
  EXPECT_EQ(SplitAtLastOf("a,b,c", ","), (SplitText{"a,b", "c"}));
  // The smallest of the last positions: the last ";" (3) comes before the last "," (5).
  EXPECT_EQ(SplitAtLastOf("a,b;c,d", ",;"), (SplitText{"a,b", "c,d"}));
  EXPECT_EQ(SplitAtLastOf("a,b,c", ",;"), (SplitText{"a,b", "c"}));  // ";" absent: ignored
  EXPECT_FALSE(SplitAtLastOf("abc", ",;").has_value());
}

TEST(Separators, CollapseAndNormalise) {
  struct Case {
    const char* text;
    const char* set;
    const char* collapsed;
    size_t fields;
    const char* normalised;
  };
  const Case cases[] = {
      {",a,,b,", ",", "a,b", 2, "a,b"},
      {"a; b", "; ", "a;b", 2, "a;b"},
      {"a  b\t\tc", " \t", "a b\tc", 3, "a b c"},
      {" \ta b", " \t", "a b", 2, "a b"},  // a run keeps its first character, then the lead goes
      {"abc", ",", "abc", 1, "abc"},
      {",,,", ",", "", 0, ""},
      {",", ",", "", 0, ""},
      {"a", ",", "a", 1, "a"},
      {",,a", ",", "a", 1, "a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("'") + c.text + "'");
    EXPECT_EQ(CollapseSeparators(c.text, c.set), (Fields{c.collapsed, c.fields}));
    EXPECT_EQ(NormaliseSeparators(c.text, c.set), (Fields{c.normalised, c.fields}));
  }
}

TEST(TextPos, RestartsBehindTheLastCharacterInPlace) {
  struct Case {
    const char* text;
    const char* pattern;
    size_t pos;
  };
  const Case cases[] = {
      {"AllData/Pop1/North", "AllData/Pop1", 0},
      {"AllData/Pop1/North", "Pop1", 8},
      {"AllData/Pop1/North", "/", 7},
      {"aaab", "aab", kNotFound},  // passed over
      {"abab", "ab", 0},
      {"xaxab", "ab", 3},
      {"abc", "abcd", kNotFound},
      {"abc", "x", kNotFound},
      {"abc", "", kNotFound},
      {"", "ab", kNotFound},
      {"a?b ab", "ab", 4},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TextPos(c.text, c.pattern), c.pos) << c.text << " / " << c.pattern;
}

// TextPos agrees with the plain search wherever the first character of the pattern does not
// repeat inside it, the case where its restart cannot skip a match.
TEST(TextPos, AgreesWithFindForPatternsWithoutRepeatedFirstCharacter) {
  const uint64_t seed = testing::TestSeed();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937_64 gen(seed);
  for (int round = 0; round < 5000; ++round) {
    std::string text, pattern;
    for (size_t k = gen() % 12; k > 0; --k) text += "abc"[gen() % 3];
    for (size_t k = 1 + gen() % 3; k > 0; --k) pattern += "abc"[gen() % 3];
    if (pattern.find(pattern[0], 1) != std::string::npos) continue;
    ASSERT_EQ(TextPos(text, pattern), text.find(pattern)) << text << " / " << pattern;
  }
}

TEST(CutBracketed, InnermostPairWithInsert) {
  const CutResult r = CutBracketed("(a,(b,c),d)", "(", ")", "", "", "X");
  EXPECT_TRUE(r.found);
  EXPECT_EQ(r.inside, "b,c");
  EXPECT_EQ(r.outside, "(a,X,d)");
}

TEST(CutBracketed, Options) {
  struct Case {
    const char* what;
    const char* text;
    const char* opening;
    const char* closing;
    const char* left_trim;
    const char* right_trim;
    const char* insert;
    CutOptions options;
    bool found;
    const char* inside;
    const char* outside;
  };
  const Case cases[] = {
      {"first pair",
       "(a,(b,c),d)",
       "(",
       ")",
       "",
       "",
       "",
       {.first_pair = true},
       true,
       "a,(b,c",
       ",d)"},
      {"keep brackets inside",
       "x[ab]y",
       "[",
       "]",
       "",
       "",
       "",
       {.keep_opening_inside = true, .keep_closing_inside = true},
       true,
       "[ab]",
       "xy"},
      {"keep brackets outside",
       "x[ab]y",
       "[",
       "]",
       "",
       "",
       "-",
       {.keep_opening_left = true, .keep_closing_right = true},
       true,
       "ab",
       "x[-]y"},
      {"trim sets", "key = [v] ;end", "[", "]", " =", " ;", "", {}, true, "v", "keyend"},
      {"trim keeps the first left and last right character",
       " [v] ",
       "[",
       "]",
       " ",
       " ",
       "",
       {},
       true,
       "v",
       "  "},
      {"trim keeps one character each", "==[v];;", "[", "]", "=", ";", "|", {}, true, "v", "=|;"},
      {"sets: the largest first closing, the last opening before it",
       "<a{b>c}",
       "<{",
       ">}",
       "",
       "",
       "",
       {},
       true,
       "b>c",
       "<a"},
      {"closing set: largest first position",
       "(a]b)c]",
       "(",
       ")]",
       "",
       "",
       "",
       {},
       true,
       "a]b",
       "c]"},
      {"first pair: largest first opening, smallest closing after it",
       "{a(b}c)",
       "({",
       ")}",
       "",
       "",
       "",
       {.first_pair = true},
       true,
       "b",
       "{ac)"},
      {"no closing bracket", "(abc", "(", ")", "", "", "X", {}, false, "", "(abc"},
      {"no opening bracket before the closing one",
       "ab)(c",
       "(",
       ")",
       "",
       "",
       "X",
       {},
       false,
       "",
       "ab)(c"},
      {"empty pair", "a()b", "(", ")", "", "", "", {}, true, "", "ab"},
      {"same character opens and closes",
       "a'b'c",
       "'",
       "'",
       "",
       "",
       "",
       {.first_pair = true},
       true,
       "",
       "ab'c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CutResult r =
        CutBracketed(c.text, c.opening, c.closing, c.left_trim, c.right_trim, c.insert, c.options);
    EXPECT_EQ(r.found, c.found);
    EXPECT_EQ(r.inside, c.inside);
    EXPECT_EQ(r.outside, c.outside);
  }
}

TEST(ExtractMasked, CopiesCellsOfMarkedRowsAndColumns) {
  // 3 rows x 4 columns, row by row.
  const std::vector<uint8_t> m = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const std::vector<uint8_t> rows = {1, 0, 1}, cols = {0, 1, 2, 1};  // only 1 marks
  std::vector<uint8_t> target(4, 0xEE);
  EXPECT_EQ(ExtractMasked(m, target, cols, 3, 4, rows), 4u);
  EXPECT_EQ(target, (std::vector<uint8_t>{2, 4, 10, 12}));

  const std::vector<uint8_t> none = {0, 0, 0};
  EXPECT_EQ(ExtractMasked(m, target, cols, 3, 4, none), 0u);
  std::vector<uint8_t> small(3);
  EXPECT_THROW(ExtractMasked(m, small, cols, 3, 4, rows), std::invalid_argument);
  EXPECT_THROW(ExtractMasked(m, target, cols, 4, 4, std::vector<uint8_t>{1, 1, 1, 1}),
               std::invalid_argument);
}

TEST(ExtractMasked, AgreesWithPlainLoopOnRandomBlocks) {
  const uint64_t seed = testing::TestSeed();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937_64 gen(seed);
  for (int round = 0; round < 300; ++round) {
    const size_t r = gen() % 9, c = gen() % 9;
    std::vector<uint8_t> m(r * c), rm(r), cm(c);
    for (auto& x : m) x = static_cast<uint8_t>(gen());
    for (auto& x : rm) x = static_cast<uint8_t>(gen() % 3);
    for (auto& x : cm) x = static_cast<uint8_t>(gen() % 3);
    std::vector<uint8_t> expected;
    for (size_t i = 0; i < r; ++i)
      for (size_t j = 0; j < c; ++j)
        if (rm[i] == 1 && cm[j] == 1) expected.push_back(m[i * c + j]);
    std::vector<uint8_t> got(expected.size());
    ASSERT_EQ(ExtractMasked(m, got, cm, r, c, rm), expected.size());
    ASSERT_EQ(got, expected);
  }
}

}  // namespace
}  // namespace velk
