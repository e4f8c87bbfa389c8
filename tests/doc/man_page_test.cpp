// The man page converter: each Markdown construct of docs/ becomes the roff that man shows as
// meant, and nothing of the text is read as a roff request.
#include "doc/man_page.h"

#include <gtest/gtest.h>

namespace velk {
namespace {

// The header fields are name, section, title line, source and manual; head below shows how they
// render, with the name in upper case and its hyphen escaped in NAME.
const ManPageHeader kHeader{"velk-batch", "1", "run scripts", "VELK 1.03", "User Commands"};

TEST(ManPage, InlineText) {
  struct Case {
    const char* markdown;
    const char* roff;
  };
  // Backslashes become \e, hyphens in code become \-, and a leading dot or quote gets \& so roff
  // does not take the line as a request. Links keep only their text, while an unclosed backtick or
  // a bracket with no link stays literal.
  const Case cases[] = {
      {"plain words", "plain words"},
      {"a `--seed N` option", "a \\fB\\-\\-seed N\\fR option"},
      {"**bold** and `x`", "\\fBbold\\fR and \\fBx\\fR"},
      {"see [batch.md](batch.md) here", "see batch.md here"},
      {"a back\\slash", "a back\\eslash"},
      {".starts with a dot", "\\&.starts with a dot"},
      {"'starts with a quote", "\\&'starts with a quote"},
      {"unclosed `code", "unclosed `code"},
      {"[not a link]", "[not a link]"},
  };
  for (const auto& c : cases) EXPECT_EQ(RoffText(c.markdown), c.roff) << c.markdown;
}

TEST(ManPage, Blocks) {
  struct Case {
    const char* markdown;
    const char* roff;  // the body after the header, NAME and DESCRIPTION lines
  };
  // A level-one title produces no roff. Fenced code has no .RS indent, whereas indented code does.
  // The table's header and rule rows are dropped, a pipe inside code does not split a cell, and
  // the cells after the first are joined by \(em.
  const Case cases[] = {
      {"# Title\n\nFirst line\nsecond line.\n\nNext.\n",
       ".PP\nFirst line\nsecond line.\n.PP\nNext.\n"},
      {"## Exit status\n\n### Detail\n", ".SH EXIT STATUS\n.SS Detail\n"},
      {"    run A > B\n    .dot\n\n    after gap\ntext\n",
       ".PP\n.nf\n.RS 4\nrun A > B\n\\&.dot\n\nafter gap\n.RE\n.fi\n.PP\ntext\n"},
      {"```\nx -y\n```\n", ".PP\n.nf\nx \\-y\n.fi\n"},
      {"- one\n  more\n- two\n", ".IP \\(bu 2\none\nmore\n.IP \\(bu 2\ntwo\n"},
      {"1. first\n2. second\n", ".IP 1. 4\nfirst\n.IP 2. 4\nsecond\n"},
      {"| name | meaning |\n|---|:--|\n| `a|b` | c | d |\n| e | f |\n",
       ".TP\n\\fBa|b\\fR\nc \\(em d\n.TP\ne\nf\n"},
  };
  const std::string head =
      ".TH VELK-BATCH 1 \"\" \"VELK 1.03\" \"User Commands\"\n.SH NAME\nvelk\\-batch \\- run "
      "scripts\n.SH DESCRIPTION\n";
  for (const auto& c : cases)
    EXPECT_EQ(ManPageFromMarkdown(c.markdown, kHeader), head + c.roff) << c.markdown;
}

// Carriage returns before line ends must not reach the output, so CRLF input gives exactly the LF
// result.
TEST(ManPage, CrLfLinesReadAsLf) {
  EXPECT_EQ(ManPageFromMarkdown("## A\r\nb\r\n", kHeader),
            ManPageFromMarkdown("## A\nb\n", kHeader));
}

}  // namespace
}  // namespace velk
