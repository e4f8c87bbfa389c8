// A man page (roff, man macros) from a Markdown page of the kind docs/ holds: headings,
// paragraphs, lists, tables, indented and fenced code, inline code and links.
#pragma once

#include <string>

namespace velk {

struct ManPageHeader {
  std::string name;     // "velk-batch"
  std::string section;  // "1"
  std::string summary;  // the NAME line's text after the dash
  std::string source;   // "VELK 1.03"
  std::string manual;   // "User Commands"
};

// The whole page. The Markdown's first level-one heading is the page's title and is left out
// (the header names the page); text before the first level-two heading is the DESCRIPTION.
std::string ManPageFromMarkdown(const std::string& markdown, const ManPageHeader& header);

// One line of running text in roff: backslashes escaped, inline code and strong emphasis bold,
// links reduced to their text, a leading '.' or '\'' guarded.
std::string RoffText(const std::string& markdown_line);

}  // namespace velk
