#include "trees/tree_shape.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace velk {

namespace {

class ShapeReader {
 public:
  ShapeReader(std::string_view text, TreeShape& tree) : s_(text), tree_(tree) {}

  bool Read(std::string& error) {
    SkipBlanks();
    if (!Tree()) {
      error = error_ + " at character " + std::to_string(at_ + 1);
      return false;
    }
    SkipBlanks();
    if (at_ < s_.size() && s_[at_] == ';') ++at_;
    SkipBlanks();
    if (at_ != s_.size()) {
      error = "unexpected text after the tree at character " + std::to_string(at_ + 1);
      return false;
    }
    return true;
  }

 private:
  void SkipBlanks() {
    while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\t' || s_[at_] == '\0')) ++at_;
  }
  bool AtEnd() const { return at_ >= s_.size(); }

  // A label runs to the next delimiter; one in angle brackets runs to its ">".
  std::string Label() {
    SkipBlanks();
    std::string label;
    if (!AtEnd() && s_[at_] == '<') {
      const size_t close = s_.find('>', at_);
      if (close == std::string_view::npos) return label;
      label = std::string(s_.substr(at_ + 1, close - at_ - 1));
      at_ = close + 1;
      return label;
    }
    const size_t start = at_;
    while (!AtEnd() && std::string_view("(),:;").find(s_[at_]) == std::string_view::npos &&
           s_[at_] != '\0')
      ++at_;
    size_t end = at_;
    while (end > start && s_[end - 1] == ' ') --end;
    return std::string(s_.substr(start, end - start));
  }

  bool Length(ShapeNode& node) {
    SkipBlanks();
    if (AtEnd() || s_[at_] != ':') return true;
    ++at_;
    SkipBlanks();
    const size_t start = at_;
    while (!AtEnd() && std::string_view("0123456789+-.eE").find(s_[at_]) != std::string_view::npos)
      ++at_;
    const std::string number(s_.substr(start, at_ - start));
    char* end = nullptr;
    node.length = std::strtod(number.c_str(), &end);
    if (number.empty() || end != number.c_str() + number.size()) {
      error_ = "unreadable branch length";
      return false;
    }
    node.has_length = true;
    tree_.has_lengths = true;
    return true;
  }

  int NewNode(int parent) {
    const int index = static_cast<int>(tree_.nodes.size());
    tree_.nodes.emplace_back();
    tree_.nodes[index].parent = parent;
    if (parent >= 0) tree_.nodes[parent].children.push_back(index);
    return index;
  }

  // Without recursion: a caterpillar tree of thousands of leaves nests thousands deep.
  bool Tree() {
    std::vector<int> open;  // inner nodes whose ")" is still to come
    for (;;) {
      SkipBlanks();
      const int parent = open.empty() ? -1 : open.back();
      if (!AtEnd() && s_[at_] == '(') {
        ++at_;
        open.push_back(NewNode(parent));
        continue;
      }
      const int leaf = NewNode(parent);
      tree_.nodes[leaf].label = Label();
      if (tree_.nodes[leaf].label.empty()) {
        error_ = "missing leaf label";
        return false;
      }
      if (!Length(tree_.nodes[leaf])) return false;
      // Close every group that ends here, then expect the next member.
      for (;;) {
        SkipBlanks();
        if (open.empty()) return true;
        if (AtEnd()) {
          error_ = "missing \")\"";
          return false;
        }
        if (s_[at_] == ',') {
          ++at_;
          break;
        }
        if (s_[at_] != ')') {
          error_ = "expected \",\" or \")\"";
          return false;
        }
        ++at_;
        const int node = open.back();
        open.pop_back();
        std::string label = Label();
        if (node == 0)
          tree_.name = std::move(label);
        else
          tree_.nodes[node].label = std::move(label);
        if (!Length(tree_.nodes[node])) return false;
      }
    }
  }

  std::string_view s_;
  TreeShape& tree_;
  size_t at_ = 0;
  std::string error_;
};

}  // namespace

size_t TreeShape::LeafCount() const {
  size_t n = 0;
  for (const ShapeNode& node : nodes) n += node.children.empty();
  return n;
}

std::optional<TreeShape> ParseTreeShape(std::string_view text, std::string& error) {
  TreeShape tree;
  ShapeReader reader(text, tree);
  if (!reader.Read(error)) return std::nullopt;
  return tree;
}

ShapeLayout LayOutShape(const TreeShape& tree) {
  const size_t n = tree.nodes.size();
  ShapeLayout l;
  l.x.assign(n, 0.0);
  l.y.assign(n, 0.0);
  l.cladogram = !tree.has_lengths;
  // Nodes are stored in pre-order, so a backward sweep meets children before parents and a
  // forward sweep parents before children.
  std::vector<int> height(n, 0);  // steps to the deepest leaf below, for the cladogram
  double next_leaf = 0;
  for (size_t k = 0; k < n; ++k)
    if (tree.nodes[k].children.empty()) l.y[k] = next_leaf++;
  for (size_t k = n; k-- > 0;) {
    const auto& c = tree.nodes[k].children;
    if (c.empty()) continue;
    l.y[k] = (l.y[c.front()] + l.y[c.back()]) / 2;
    for (int child : c) height[k] = std::max(height[k], height[child] + 1);
  }
  for (size_t k = 1; k < n; ++k) {
    const ShapeNode& node = tree.nodes[k];
    // A cladogram puts every leaf at the same depth: each node one step before its parent's
    // deepest line, so leaves line up at the right.
    const double step = l.cladogram ? static_cast<double>(height[node.parent] - height[k])
                                    : std::max(node.length, 0.0);
    l.x[k] = l.x[node.parent] + step;
    l.depth = std::max(l.depth, l.x[k]);
  }
  return l;
}

}  // namespace velk
