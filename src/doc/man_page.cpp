/*
 * Turns a Markdown page into a roff man page. ManPageFromMarkdown splits the text into lines,
 * writes the .TH and NAME header, then walks the lines once, turning headings, fenced and indented
 * code, tables, list items and paragraphs into man macros. Each line of running text goes through
 * RoffText, which renders code spans, bold and links and escapes the rest with Escape.
 * GuardLineStart is applied last to every emitted text line. A small block state (none, paragraph,
 * list) decides whether a line opens a new paragraph or continues the current one.
 */
#include "doc/man_page.h"

#include <cctype>
#include <sstream>
#include <vector>

#include "util/text.h"

namespace velk {

namespace {

// Escapes what roff would read as its own: the escape character, and '-' inside code, where it
// must stay a minus sign (options like --seed).
std::string Escape(const std::string& s, bool code) {
  std::string out;
  for (char c : s) {
    if (c == '\\')
      out += "\\e";
    else if (c == '-' && code)
      out += "\\-";
    else
      out += c;
  }
  return out;
}

// A line that starts with '.' or '\'' would be a request; "\&" makes it text.
std::string GuardLineStart(std::string s) {
  if (!s.empty() && (s[0] == '.' || s[0] == '\'')) s.insert(0, "\\&");
  return s;
}

// Strips blanks and every control whitespace, so a row read from a CRLF file or indented with tabs
// still trims.
std::string Trim(const std::string& s) { return TrimSet(s, " \t\n\v\f\r"); }

// The cells of a table row "| a | b |"; a '|' inside inline code belongs to the cell.
std::vector<std::string> Cells(const std::string& row) {
  std::vector<std::string> cells;
  std::string cell;
  bool code = false;
  std::string t = Trim(row);
  // With the outer pipes removed, "| a | b |" splits into the two cells "a" and "b" rather than
  // having empty cells at both ends.
  if (!t.empty() && t.front() == '|') t.erase(0, 1);
  if (!t.empty() && t.back() == '|') t.pop_back();
  for (char c : t) {
    // An unmatched backtick keeps code mode on to the end of the row, so every later '|' stays
    // inside the last cell.
    if (c == '`') code = !code;
    if (c == '|' && !code) {
      cells.push_back(Trim(cell));
      cell.clear();
    } else {
      cell += c;
    }
  }
  cells.push_back(Trim(cell));
  return cells;
}

// Accepts alignment rows such as "|---|:--:|"; a line that does not start with '|' is never a
// separator.
bool IsTableSeparator(const std::string& line) {
  const std::string t = Trim(line);
  if (t.empty() || t[0] != '|') return false;
  for (char c : t)
    if (c != '|' && c != '-' && c != ':' && c != ' ') return false;
  return true;
}

std::string Upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

std::string RoffText(const std::string& line) {
  std::string out;
  for (size_t i = 0; i < line.size();) {
    if (line[i] == '`') {
      // A backtick with no closing partner falls through and is written as a plain character.
      const size_t end = line.find('`', i + 1);
      if (end != std::string::npos) {
        out += "\\fB" + Escape(line.substr(i + 1, end - i - 1), true) + "\\fR";
        i = end + 1;
        continue;
      }
    }
    if (line.compare(i, 2, "**") == 0) {
      const size_t end = line.find("**", i + 2);
      if (end != std::string::npos) {
        out += "\\fB" + Escape(line.substr(i + 2, end - i - 2), false) + "\\fR";
        i = end + 2;
        continue;
      }
    }
    // "[text](url)" keeps only "text". If "](" is found but no ')' follows it, the '[' is written
    // as an ordinary character.
    if (line[i] == '[') {
      const size_t close = line.find("](", i + 1);
      const size_t end = close == std::string::npos ? close : line.find(')', close + 2);
      if (end != std::string::npos) {
        out += Escape(line.substr(i + 1, close - i - 1), false);
        i = end + 1;
        continue;
      }
    }
    // Plain characters are escaped outside code mode, so a '-' in ordinary text is left as it is.
    out += Escape(std::string(1, line[i]), false);
    ++i;
  }
  // The guard checks the finished line, so a line opening with bold starts with "\fB", not '.',
  // and is left alone.
  return GuardLineStart(out);
}

std::string ManPageFromMarkdown(const std::string& markdown, const ManPageHeader& h) {
  std::vector<std::string> lines;
  {
    std::istringstream in(markdown);
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
  }
  std::ostringstream out;
  // The date field is written as an empty string.
  out << ".TH " << Upper(h.name) << " " << h.section << " \"\" \"" << h.source << "\" \""
      << h.manual << "\"\n";
  // The name is escaped as code, so "velk-batch" becomes "velk\-batch" and keeps its minus sign.
  out << ".SH NAME\n" << Escape(h.name, true) << " \\- " << RoffText(h.summary) << "\n";
  out << ".SH DESCRIPTION\n";

  enum class Block { None, Paragraph, List };
  Block block = Block::None;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const std::string t = Trim(line);
    if (t.empty()) {
      block = Block::None;
      continue;
    }
    // Every line starting with "# " is dropped, not only the first.
    if (line.starts_with("# ")) continue;  // the page title: the header names the page
    if (line.starts_with("## ")) {
      out << ".SH " << RoffText(Upper(Trim(line.substr(3)))) << "\n";
      block = Block::None;
      continue;
    }
    if (line.starts_with("### ")) {
      out << ".SS " << RoffText(Trim(line.substr(4))) << "\n";
      block = Block::None;
      continue;
    }
    // The loop stops on the closing fence, and the outer ++i then steps past it. Without a closing
    // fence, everything to the end of the page becomes code.
    if (t.starts_with("```")) {
      out << ".PP\n.nf\n";
      for (++i; i < lines.size() && !Trim(lines[i]).starts_with("```"); ++i)
        out << GuardLineStart(Escape(lines[i], true)) << "\n";
      out << ".fi\n";
      block = Block::None;
      continue;
    }
    // Inside a list, indented lines are continuation text of the item, not code.
    if (line.starts_with("    ") && block != Block::List) {
      // An indented code block runs to the first line that is neither indented nor blank.
      out << ".PP\n.nf\n.RS 4\n";
      size_t j = i;
      for (; j < lines.size(); ++j) {
        // Blank lines are kept only when another indented line follows them. For "    a", "", "
        // b" one empty line is written between a and b. Blank lines after the last indented line
        // end the block.
        if (Trim(lines[j]).empty()) {
          size_t k = j;
          while (k < lines.size() && Trim(lines[k]).empty()) ++k;
          if (k == lines.size() || !lines[k].starts_with("    ")) break;
          out << "\n";
          continue;
        }
        if (!lines[j].starts_with("    ")) break;
        out << GuardLineStart(Escape(lines[j].substr(4), true)) << "\n";
      }
      out << ".RE\n.fi\n";
      // Set one line back because the outer loop's ++i moves on to line j, the first line outside
      // the block.
      i = j - 1;
      block = Block::None;
      continue;
    }
    // Only a pipe line followed by a separator line counts as a table. i += 2 skips both, so the
    // header row is never written.
    if (t[0] == '|' && i + 1 < lines.size() && IsTableSeparator(lines[i + 1])) {
      // A table becomes tagged paragraphs: the first cell the tag, the others the text. The
      // header row names the columns only.
      for (i += 2; i < lines.size() && Trim(lines[i]).size() && Trim(lines[i])[0] == '|'; ++i) {
        const auto cells = Cells(lines[i]);
        out << ".TP\n" << RoffText(cells[0]) << "\n";
        std::string rest;
        for (size_t c = 1; c < cells.size(); ++c)
          rest += (c > 1 ? " \\(em " : "") + RoffText(cells[c]);
        out << rest << "\n";
      }
      // Undoes the outer ++i so that the first non-table line is not skipped.
      --i;
      block = Block::None;
      continue;
    }
    const bool bullet = t.starts_with("- ") || t.starts_with("* ");
    size_t digits = 0;
    while (digits < t.size() && std::isdigit(static_cast<unsigned char>(t[digits]))) ++digits;
    const bool numbered = digits > 0 && t.compare(digits, 2, ". ") == 0;
    // Only unindented items start an entry. Indented ones fall through as text and, because the
    // state stays List, continue the item above them.
    if (bullet && !line.starts_with(" ")) {
      out << ".IP \\(bu 2\n" << RoffText(Trim(t.substr(2))) << "\n";
      block = Block::List;
      continue;
    }
    if (numbered && !line.starts_with(" ")) {
      // "12. Run" becomes ".IP 12. 4" followed by "Run".
      out << ".IP " << t.substr(0, digits + 1) << " 4\n"
          << RoffText(Trim(t.substr(digits + 2))) << "\n";
      block = Block::List;
      continue;
    }
    // .PP opens only the first line of a block. Later lines, and lines after a list item, run on
    // in the same paragraph.
    if (block == Block::None) out << ".PP\n";
    if (block != Block::List) block = Block::Paragraph;
    out << RoffText(t) << "\n";
  }
  return out.str();
}

}  // namespace velk
