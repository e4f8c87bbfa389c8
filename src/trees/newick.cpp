#include "trees/newick.h"

#include <algorithm>
#include <cerrno>
#include <fstream>

#include "core/reader.h"
#include "util/errors.h"
#include "util/format.h"
#include "util/safe_file.h"

namespace velk {

namespace {

bool Writable(const std::string& text) {
  return text.find_first_of(kNewickReserved) == std::string::npos;
}

std::string LengthText(long double length) { return RealToTextWD(length, 0, 9); }

// The line goes in whole or not at all (a rewrite replaces the file only when complete).
void WriteTreeText(const std::string& text, const std::string& file_name, bool rewrite,
                   bool with_nul) {
  SafeFile file(file_name, rewrite ? FileWrite::Rewrite : FileWrite::Append);
  std::ofstream& out = file.stream();
  const size_t end = std::min(text.find('\0'), text.size());
  out.write(text.data(), static_cast<std::streamsize>(end));
  if (with_nul) out.put('\0');
  out << "\r\n";
  file.Commit();
}

std::string WithoutBlanks(std::string_view text) {
  std::string s;
  s.reserve(text.size());
  for (const char c : text)
    if (c != ' ' && c != '\0') s += c;
  return s;
}

bool IsCloser(char c) { return c == ')' || c == ',' || c == ';'; }

// Deletes each ":" with the text up to the next ")", "," or ";" (which stays), left to right.
// Stops, leaving the rest as it is, at a ":" followed directly by such a character or by none.
std::string WithoutLengths(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] != ':') {
      out += s[i++];
      continue;
    }
    size_t q = i + 1;
    while (q < s.size() && !IsCloser(s[q])) ++q;
    if (q == s.size() || q == i + 1) {
      out.append(s, i, std::string::npos);
      break;
    }
    i = q;
  }
  return out;
}

// Deletes each "<...>": the first ">" with the last "<" before it, and all between, until no
// ">" is left, none has a "<" before it, or a "<" is directly followed by its ">".
std::string WithoutSupportLabels(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  std::vector<size_t> opens;  // positions in `out` of the "<" still there
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '>') {
      if (opens.empty() || opens.back() + 1 == out.size()) {
        out.append(s, i, std::string::npos);
        break;
      }
      out.resize(opens.back());
      opens.pop_back();
      continue;
    }
    if (c == '<') opens.push_back(out.size());
    out += c;
  }
  return out;
}

bool IsNewickDelimiter(char c) { return c == ',' || c == ';' || c == '(' || c == ')'; }

}  // namespace

std::optional<std::string> NewickText(const NodeTable& nodes, const std::string& tree_name,
                                      Reporter& reporter) {
  // The root is the first node without a parent; its number is taken as the node count.
  unsigned r = 0;
  for (unsigned k = 1; k <= nodes.Count(); ++k) {
    if (nodes[k].parent == 0) {
      r = k;
      break;
    }
  }
  if (r == 0) {
    reporter.Error("NewickText: the tree has no root.");
    return std::nullopt;
  }
  if (!Writable(tree_name)) {
    reporter.Error("The tree name \"" + tree_name +
                   "\" cannot be written in a Newick tree: it holds one of ( ) , : ; < > or a "
                   "line break.");
    return std::nullopt;
  }
  auto leaf_text = [&](unsigned k) -> std::optional<std::string> {
    const std::string& label = nodes[k].label;
    if (label.empty()) {
      reporter.Error("Leaf " + std::to_string(k) +
                     " has an empty label, which cannot be written in a Newick tree.");
      return std::nullopt;
    }
    if (!Writable(label)) {
      reporter.Error("The label \"" + label +
                     "\" cannot be written in a Newick tree: it holds one of ( ) , : ; < > or "
                     "a line break. Rename it and run the analysis again.");
      return std::nullopt;
    }
    return label;
  };

  // Children lists in decreasing node number: linking in increasing order puts each in front.
  std::vector<uint32_t> head(r + 1, 0), next(r + 1, 0);
  for (unsigned j = 1; j <= r; ++j) {
    const unsigned p = nodes[j].parent;
    if (p >= 1 && p <= r && p != j) {
      next[j] = head[p];
      head[p] = j;
    }
  }

  std::string out;
  if (nodes[r].children == 0) {
    auto leaf = leaf_text(r);
    if (!leaf) return std::nullopt;
    out = *leaf;
  } else {
    // Depth first without recursion, so a deep ladder of joins cannot exhaust the stack.
    struct Frame {
      unsigned node;
      uint32_t next_child;
    };
    std::vector<Frame> stack;
    out += '(';
    stack.push_back({r, head[r]});
    while (!stack.empty()) {
      const unsigned k = stack.back().node;
      const uint32_t child = stack.back().next_child;
      if (child == 0) {
        out += ')';
        stack.pop_back();
        if (!stack.empty()) out += ':' + LengthText(nodes[k].length);
        continue;
      }
      stack.back().next_child = next[child];
      if (child != head[k]) out += ", ";
      if (nodes[child].children == 0) {
        auto leaf = leaf_text(child);
        if (!leaf) return std::nullopt;
        out += *leaf;
        out += ':' + LengthText(nodes[child].length);
      } else {
        out += '(';
        stack.push_back({child, head[child]});
      }
    }
  }
  out += tree_name;
  out += ';';
  return out;
}

void AppendTreeLine(const std::string& text, const std::string& file_name, bool rewrite,
                    bool with_nul) {
  WriteTreeText(text, file_name, rewrite, with_nul);
}

void WriteLineToFile(const std::string& text, const std::string& file_name, bool rewrite) {
  WriteTreeText(text, file_name, rewrite, false);
}

std::vector<std::string> ReadTreeFile(const std::string& file_name) {
  LineReader in;
  errno = 0;
  if (!in.Open(file_name)) {
    if (in.not_regular()) throw IoError("Cannot open " + file_name + ": not a regular file");
    throw IoErrorFromErrno("Cannot open " + file_name);
  }
  std::vector<std::string> trees;
  std::string_view view;
  auto trimmable = [](char c) { return c == ' ' || c == '\0'; };
  while (in.Next(view)) {
    if (!view.empty() && trimmable(view.front())) view.remove_prefix(1);
    if (!view.empty() && trimmable(view.back())) view.remove_suffix(1);
    if (view.empty()) continue;
    if (view == "*") break;
    trees.emplace_back(view);
  }
  if (in.failed()) throw IoErrorFromErrno("Cannot read " + file_name);
  return trees;
}

std::vector<str20> LeafLabels(std::string_view tree, TreeForm form) {
  std::string s = WithoutBlanks(tree);
  // The root's name: between the last ")" before the first ";" and that ";".
  const size_t semicolon = s.find(';');
  if (semicolon != std::string::npos && semicolon > 0) {
    const size_t close = s.rfind(')', semicolon - 1);
    if (close != std::string::npos) s.erase(close + 1, semicolon - close - 1);
  }
  s = form == TreeForm::Plain ? WithoutLengths(s) : WithoutSupportLabels(s);

  std::vector<str20> labels;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && IsNewickDelimiter(s[i])) ++i;
    const size_t start = i;
    while (i < s.size() && !IsNewickDelimiter(s[i])) ++i;
    if (i > start) labels.push_back(Str20(std::string_view(s).substr(start, i - start)));
  }
  return labels;
}

void ForEachTreeCluster(std::string_view tree, const std::function<void(std::string_view)>& take) {
  std::string s = WithoutLengths(WithoutBlanks(tree));
  if (!s.empty() && s.back() == ';') s.pop_back();
  if (!s.empty() && s.front() == ';') s.erase(0, 1);

  // Replacing an innermost group by its bare list, one group after the other, is the same as
  // dropping every "(" and remembering where it stood: the list of the group a ")" closes is
  // then everything written since its "(".
  std::string out;
  out.reserve(s.size());
  std::vector<size_t> opens;
  for (const char c : s) {
    if (c == ')') {
      if (opens.empty() || opens.back() == out.size()) return;
      take(std::string_view(out).substr(opens.back()));
      opens.pop_back();
      continue;
    }
    if (c == '(') {
      opens.push_back(out.size());
      continue;
    }
    out += c;
  }
}

std::vector<std::string> TreeClusters(std::string_view tree) {
  std::vector<std::string> clusters;
  ForEachTreeCluster(tree, [&](std::string_view list) { clusters.emplace_back(list); });
  return clusters;
}

}  // namespace velk
