#include "trees/consensus.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <tuple>

#include "util/format.h"

namespace velk {

namespace {

bool Ignored(char c) { return c == ' ' || c == '\0'; }
bool Delimiter(char c) { return c == '(' || c == ')' || c == ',' || c == ';' || c == ':'; }

}  // namespace

LeafTree ParseLeafTree(std::string_view tree) {
  LeafTree t;
  std::vector<uint32_t> opens;
  size_t k = 0;
  // Reads a token up to the next delimiter, skipping blanks and NULs.
  auto token = [&]() {
    std::string s;
    while (k < tree.size() && !Delimiter(tree[k])) {
      if (!Ignored(tree[k])) s += tree[k];
      ++k;
    }
    return s;
  };
  auto skip_length = [&]() {
    if (k < tree.size() && tree[k] == ':') {
      ++k;
      token();
    }
  };
  while (k < tree.size()) {
    const char c = tree[k];
    if (Ignored(c) || c == ',' || c == ';') {
      ++k;
    } else if (c == '(') {
      opens.push_back(static_cast<uint32_t>(t.leaves.size()));
      ++k;
    } else if (c == ')') {
      ++k;
      std::string label = token();
      skip_length();
      if (opens.empty()) continue;
      const uint32_t first = opens.back();
      opens.pop_back();
      const uint32_t last = static_cast<uint32_t>(t.leaves.size());
      if (last > first) t.groups.push_back({first, last, std::move(label)});
    } else if (c == ':') {
      skip_length();
    } else {
      std::string label = token();
      skip_length();
      if (!label.empty()) t.leaves.push_back(Str20(label));
    }
  }
  return t;
}

std::vector<str20> ConsensusLeafLabels(std::string_view first_tree) {
  return ParseLeafTree(first_tree).leaves;
}

ClusterTable::ClusterTable(const std::vector<str20>& labels)
    : labels_(labels), words_((labels.size() + 63) / 64) {
  for (size_t i = 0; i < labels_.size(); ++i)
    leaf_index_.emplace(labels_[i], static_cast<int>(i));  // the first of equal labels wins
  slots_.assign(64, 0);
}

int ClusterTable::LeafIndex(std::string_view label) const {
  const auto it = leaf_index_.find(Str20(label));
  return it == leaf_index_.end() ? -1 : it->second;
}

uint64_t ClusterTable::Hash(const uint64_t* bits) const {
  uint64_t h = 0x9e3779b97f4a7c15ULL;
  for (size_t w = 0; w < words_; ++w) {
    h = (h ^ bits[w]) * 0xbf58476d1ce4e5b9ULL;
    h ^= h >> 29;
  }
  return h;
}

void ClusterTable::Grow() {
  slots_.assign(slots_.size() * 2, 0);
  const size_t mask = slots_.size() - 1;
  for (uint32_t k = 0; k < entries_.size(); ++k) {
    size_t at = Hash(keys_.data() + k * words_) & mask;
    while (slots_[at] != 0) at = (at + 1) & mask;
    slots_[at] = k + 1;
  }
}

bool ClusterTable::CountBits(const uint64_t* bits, Reporter& reporter) {
  const size_t mask = slots_.size() - 1;
  size_t at = Hash(bits) & mask;
  for (; slots_[at] != 0; at = (at + 1) & mask) {
    const uint32_t k = slots_[at] - 1;
    if (std::equal(bits, bits + words_, keys_.data() + k * words_)) {
      ++entries_[k].count;
      return true;
    }
  }
  if (entries_.size() >= kMaxClusters) {
    reporter.Error(kClusterTableFull);
    return false;
  }
  entries_.push_back(Entry{1});
  keys_.insert(keys_.end(), bits, bits + words_);
  slots_[at] = static_cast<uint32_t>(entries_.size());
  if (2 * entries_.size() > slots_.size()) Grow();
  return true;
}

std::string ClusterTable::Bytes(size_t k) const {
  std::string bytes(labels_.size(), '\0');
  for (size_t i = 0; i < labels_.size(); ++i) bytes[i] = Member(k, i) ? 1 : 0;
  return bytes;
}

uint32_t ClusterTable::Size(size_t k) const {
  uint32_t size = 0;
  for (size_t w = 0; w < words_; ++w) size += static_cast<uint32_t>(std::popcount(Bits(k)[w]));
  return size;
}

bool ClusterTable::Count(const std::string& bytes, Reporter& reporter) {
  std::vector<uint64_t> bits(words_ + 1);
  for (size_t i = 0; i < bytes.size() && i < labels_.size(); ++i)
    if (bytes[i]) bits[i / 64] |= uint64_t{1} << (i % 64);
  return CountBits(bits.data(), reporter);
}

void RegisterCluster(ClusterTable& table, std::string_view member_list, Reporter& reporter) {
  std::string bytes(table.LeafCount(), '\0');
  size_t start = 0;
  while (start <= member_list.size()) {
    size_t end = member_list.find(',', start);
    if (end == std::string_view::npos) end = member_list.size();
    const int leaf = table.LeafIndex(member_list.substr(start, end - start));
    if (leaf < 0) {
      reporter.Error(kInconsistentOtus);
      return;
    }
    bytes[leaf] = 1;
    start = end + 1;
  }
  table.Count(bytes, reporter);
}

void CountTreeClusters(ClusterTable& table, std::string_view tree, Reporter& reporter) {
  const LeafTree t = ParseLeafTree(tree);
  std::vector<int> index(t.leaves.size());
  for (size_t i = 0; i < t.leaves.size(); ++i) index[i] = table.LeafIndex(t.leaves[i]);
  std::vector<uint64_t> bits(table.WordCount() + 1);
  for (const LeafGroup& g : t.groups) {
    std::fill(bits.begin(), bits.end(), 0);
    bool known = true;
    for (uint32_t i = g.first; i < g.last && known; ++i) {
      known = index[i] >= 0;
      if (known) bits[index[i] / 64] |= uint64_t{1} << (index[i] % 64);
    }
    if (!known) {
      reporter.Error(kInconsistentOtus);
      continue;
    }
    table.CountBits(bits.data(), reporter);
  }
}

std::optional<std::string> ConsensusInputRefusal(const std::vector<std::string>& trees) {
  if (trees.empty()) return std::nullopt;
  // Only the groups are counted here (no cluster is formed), so a tree of any size costs
  // memory in proportion to its text.
  const size_t leaves = ConsensusLeafLabels(trees.front()).size();
  size_t most = 0;
  for (size_t k = 0; k < trees.size(); ++k) {
    const size_t groups = ParseLeafTree(trees[k]).groups.size();
    if (groups > kMaxClusters) {
      return "Consensus tree " + std::to_string(k + 1) + " holds " + std::to_string(groups) +
             " clusters; at most " + std::to_string(kMaxClusters) +
             " clusters can be evaluated. No consensus built.";
    }
    most = std::min(kMaxClusters, most + groups);
  }
  // The table keeps one bit a leaf for each cluster; the builder about as much again.
  const long double need = 2.0L * most * ((leaves + 63) / 64) * 8;
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long page_size = ::sysconf(_SC_PAGE_SIZE);
  if (pages > 0 && page_size > 0 && need > static_cast<long double>(pages) * page_size / 2) {
    return "Counting up to " + std::to_string(most) + " clusters of " + std::to_string(leaves) +
           " leaves needs about " + std::to_string(static_cast<long long>(need / 1048576)) +
           " MB, more than half of this machine's memory. No consensus built.";
  }
  return std::nullopt;
}

ClusterTable CountAllTreeClusters(const std::vector<std::string>& trees, Reporter& reporter) {
  ClusterTable table(ConsensusLeafLabels(trees.front()));
  for (const auto& tree : trees) CountTreeClusters(table, tree, reporter);
  return table;
}

namespace {

constexpr uint32_t kNever = std::numeric_limits<uint32_t>::max();

struct Accepted {
  uint32_t entry = 0;
  uint32_t size = 0;
  const uint64_t* bits = nullptr;  // the members, the table's bitset
  std::string label;
};

// Calls f(leaf) for each member, in ascending order.
template <typename F>
void ForEachMember(const uint64_t* bits, size_t words, F&& f) {
  for (size_t w = 0; w < words; ++w)
    for (uint64_t b = bits[w]; b != 0; b &= b - 1)
      f(static_cast<uint32_t>(w * 64 + std::countr_zero(b)));
}

uint32_t FirstMember(const uint64_t* bits, size_t words) {
  for (size_t w = 0; w < words; ++w)
    if (bits[w] != 0) return static_cast<uint32_t>(w * 64 + std::countr_zero(bits[w]));
  return 0;
}

// Half to even, as the threshold arithmetic reads.
double RoundHalfEven(double x) { return std::nearbyint(x); }

bool Contains(const uint64_t* outer, const uint64_t* inner, size_t words) {
  for (size_t w = 0; w < words; ++w)
    if (inner[w] & ~outer[w]) return false;
  return true;
}

// A group of a tree text as a comparable key: its size, two independent 64-bit sums of random
// words of its leaves, and its label. Keys of the groups of a text take memory in proportion to
// the groups, not to groups x leaves; two different sets of leaves share both sums with a
// chance of about 2^-128.
using GroupKey = std::tuple<uint32_t, uint64_t, uint64_t, std::string>;

uint64_t LeafWord(uint64_t leaf, uint64_t salt) {
  uint64_t z = leaf * 0x9e3779b97f4a7c15ULL + salt;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// The groups of a tree text as keys over the table's leaves, sorted; nothing when a leaf is
// unknown or written more than once.
std::optional<std::vector<GroupKey>> GroupsOf(const std::string& text, const ClusterTable& table) {
  const LeafTree t = ParseLeafTree(text);
  std::vector<bool> seen(table.LeafCount());
  // Prefix sums over the text's leaf order: a group is a range of it.
  std::vector<uint64_t> sum1(t.leaves.size() + 1), sum2(t.leaves.size() + 1);
  for (size_t i = 0; i < t.leaves.size(); ++i) {
    const int leaf = table.LeafIndex(t.leaves[i]);
    if (leaf < 0 || seen[leaf]) return std::nullopt;
    seen[leaf] = true;
    sum1[i + 1] = sum1[i] + LeafWord(leaf, 1);
    sum2[i + 1] = sum2[i] + LeafWord(leaf, 2);
  }
  std::vector<GroupKey> keys;
  for (const LeafGroup& g : t.groups)
    keys.emplace_back(g.last - g.first, sum1[g.last] - sum1[g.first], sum2[g.last] - sum2[g.first],
                      g.label);
  std::sort(keys.begin(), keys.end());
  return keys;
}

class Builder {
 public:
  Builder(const TTrees& o, const ClusterTable& t, uint32_t trees, Reporter& r, bool by_pairs)
      : by_pairs_(by_pairs),
        options_(o),
        table_(t),
        trees_(trees),
        reporter_(r),
        n_(static_cast<uint32_t>(t.LeafCount())),
        words_(t.WordCount()) {}

  std::optional<std::string> Run() {
    Accept();
    if (acc_.empty()) {
      reporter_.Error("No cluster reaches the consensus threshold; no consensus tree built.");
      return std::nullopt;
    }
    FindContainers();
    const bool ordered = Order();
    std::string line;
    for (uint32_t i = 0; i < n_; ++i) line += std::to_string(first_step_[i]) + " ";
    reporter_.Ask(line, "TEST", Buttons::OK);

    const std::string nested = Nested();
    if (ordered) {
      const std::optional<std::string> stepwise = Assemble();
      if (stepwise && GroupsOf(*stepwise, table_) == GroupsOf(nested, table_)) return stepwise;
    }
    return nested;
  }

 private:
  void Accept() {
    double threshold = options_.Threshold;
    if (threshold < 0.5) threshold = 0.5;
    const double required = threshold == 1.0 ? trees_ : RoundHalfEven(trees_ * threshold);
    remaining_.assign(n_, 1);
    smallest_size_.assign(n_, kNever);
    smallest_.assign(n_, -1);
    first_step_.assign(n_, kNever);
    const auto& entries = table_.entries();
    for (uint32_t e = 0; e < entries.size(); ++e) {
      const uint32_t count = entries[e].count;
      // Above half of the trees as well: two clusters met in half of the trees each could
      // conflict, and a tree cannot hold both.
      if (count < required || 2.0 * count <= trees_) continue;
      Accepted a;
      a.entry = e;
      a.bits = table_.Bits(e);
      a.size = table_.Size(e);
      const int index = static_cast<int>(acc_.size());
      ForEachMember(a.bits, words_, [&](uint32_t i) {
        ++remaining_[i];
        if (a.size < smallest_size_[i]) {
          smallest_size_[i] = a.size;
          smallest_[i] = index;
        }
      });
      if (options_.AngleBrackets == 1 || options_.ShowSupport == 1) {
        const double percent =
            RoundHalfEven(static_cast<double>(count) / static_cast<double>(trees_) * 100.0);
        const std::string digits = std::to_string(static_cast<long long>(percent));
        a.label = options_.AngleBrackets == 1 ? "<" + digits + ">" : digits;
      }
      acc_.push_back(std::move(a));
    }
  }

  // For each accepted cluster, the accepted cluster that contains it with the fewest extra
  // leaves (the first of those in accepted order); -1 when none.
  void FindContainers() {
    if (by_pairs_ || !FindNestedContainers()) FindContainersByPairs();
  }

  // Clusters that nest or are apart (as those of trees in more than half of the trees always
  // are) in O(members + v n / 64): visited by size, a cluster is the container of each smaller
  // one that last took one of its leaves. False, with nothing decided, when two clusters
  // overlap without nesting.
  bool FindNestedContainers() {
    container_.assign(acc_.size(), -1);
    std::vector<int> by_size(acc_.size());
    for (size_t a = 0; a < acc_.size(); ++a) by_size[a] = static_cast<int>(a);
    std::stable_sort(by_size.begin(), by_size.end(),
                     [&](int a, int b) { return acc_[a].size < acc_[b].size; });
    std::vector<int> last(n_, -1);
    bool nested = true;
    for (const int c : by_size) {
      ForEachMember(acc_[c].bits, words_, [&](uint32_t i) {
        const int d = last[i];
        last[i] = c;
        if (d < 0 || container_[d] == c || !nested) return;
        // d met no larger cluster yet (else that one would have taken its leaves).
        if (acc_[d].size < acc_[c].size && Contains(acc_[c].bits, acc_[d].bits, words_)) {
          container_[d] = c;
        } else {
          nested = false;
        }
      });
      if (!nested) return false;
    }
    return true;
  }

  // Any clusters: every pair compared, O(v^2 n / 64).
  void FindContainersByPairs() {
    container_.assign(acc_.size(), -1);
    for (size_t a = 0; a < acc_.size(); ++a)
      for (size_t b = 0; b < acc_.size(); ++b) {
        if (acc_[b].size <= acc_[a].size) continue;
        const int best = container_[a];
        if (best >= 0 && acc_[b].size >= acc_[best].size) continue;
        if (Contains(acc_[b].bits, acc_[a].bits, words_)) container_[a] = static_cast<int>(b);
      }
  }

  // The smallest cluster of the first leaf (of a, or of all leaves) with the highest remaining
  // count, and among those the smallest smallest cluster; -1 when none.
  int Pick(int a) const {
    int best_leaf = -1;
    auto consider = [&](uint32_t i) {
      if (best_leaf < 0 || remaining_[i] > remaining_[best_leaf] ||
          (remaining_[i] == remaining_[best_leaf] && smallest_size_[i] < smallest_size_[best_leaf]))
        best_leaf = static_cast<int>(i);
    };
    if (a < 0) {
      for (uint32_t i = 0; i < n_; ++i) consider(i);
    } else {
      ForEachMember(acc_[a].bits, words_, consider);
    }
    return best_leaf < 0 ? -1 : smallest_[best_leaf];
  }

  bool Even(int a) const {
    const uint32_t first = remaining_[FirstMember(acc_[a].bits, words_)];
    bool even = true;
    ForEachMember(acc_[a].bits, words_, [&](uint32_t i) { even = even && remaining_[i] == first; });
    return even;
  }

  void Mark(int a, uint32_t step) {
    ForEachMember(acc_[a].bits, words_, [&](uint32_t i) {
      --remaining_[i];
      if (first_step_[i] == kNever) first_step_[i] = step;
    });
  }

  // The order of placement; false when it cannot be completed (clusters that do not nest).
  bool Order() {
    int c = -1;
    for (uint32_t step = 0; step < acc_.size(); ++step) {
      c = c < 0 ? -1 : container_[c];
      if (c < 0) c = Pick(-1);
      if (c < 0) return false;
      if (!Even(c)) c = Pick(c);
      if (c < 0) return false;
      order_.push_back(c);
      Mark(c, step);
    }
    return true;
  }

  // The text by the placement steps; nothing when a step has no valid position.
  std::optional<std::string> Assemble() const {
    std::string t;
    std::vector<uint64_t> placed(words_ + 1);
    std::vector<size_t> position(acc_.size());  // from 1; 0 until placed
    int previous = -1;
    size_t g = 0;
    size_t p = 1;
    auto insert_at = [&](size_t at) {
      if (at < 1 || at > t.size() + 1) return false;
      t.insert(at - 1, 1, '(');
      return true;
    };
    for (uint32_t step = 0; step < order_.size(); ++step) {
      const Accepted& c = acc_[order_[step]];
      std::string fresh;
      uint32_t k = 0;
      ForEachMember(c.bits, words_, [&](uint32_t i) {
        if ((placed[i / 64] >> (i % 64)) & 1) return;
        fresh += table_.labels()[i] + ",";
        ++k;
      });
      if (!fresh.empty()) fresh.pop_back();
      uint32_t differ = 0;
      if (previous >= 0) {
        const uint64_t* b = acc_[previous].bits;
        for (size_t w = 0; w < words_; ++w)
          differ += static_cast<uint32_t>(std::popcount(c.bits[w] ^ b[w]));
      } else {
        differ = c.size;
      }
      bool all_placed_equal = true;
      for (size_t w = 0; w < words_; ++w)
        if (placed[w] != c.bits[w]) all_placed_equal = false;

      // The earliest step at which a member was first placed gives the position of the group
      // the new "(" goes in front of.
      auto shifted_position = [&]() -> std::optional<size_t> {
        uint32_t h = kNever;
        ForEachMember(c.bits, words_, [&](uint32_t i) { h = std::min(h, first_step_[i]); });
        if (h >= step) return std::nullopt;
        size_t at = position[order_[h]];
        if (at == 0) return std::nullopt;
        if (at == 1) {
          ++p;
        } else {
          at += p;
        }
        return at;
      };

      if (k > 0 && k == c.size) {
        t += step == 0 ? "(" : ",(";
        g = t.size();
        t += fresh + ")" + c.label;
      } else if (k > 0 && differ == k) {
        t += "," + fresh + ")" + c.label;
        if (!insert_at(g)) return std::nullopt;
      } else if (k > 0) {
        t += ",";
        const auto at = shifted_position();
        if (!at) return std::nullopt;
        g = *at;
        if (!insert_at(g)) return std::nullopt;
        t += fresh + ")" + c.label;
      } else if (all_placed_equal) {
        g = 1;
        t = "(" + t + ")" + c.label;
        ++p;
      } else {
        const auto at = shifted_position();
        if (!at) return std::nullopt;
        g = *at;
        if (!insert_at(g)) return std::nullopt;
        t += ")" + c.label;
      }
      position[order_[step]] = g;
      for (size_t w = 0; w < words_; ++w) placed[w] |= c.bits[w];
      previous = order_[step];
    }
    if (g != 1) t = "(" + t + ")";
    return t + ";";
  }

  // The accepted clusters written directly as nested groups: each cluster one pair of
  // brackets, children in the order their leaves were first placed.
  std::string Nested() const {
    const std::vector<int>& parent = container_;
    // A child is a leaf (>= 0) or a cluster (-1 - index); its key orders it among siblings.
    auto key = [&](uint32_t leaf) { return std::pair{first_step_[leaf], leaf}; };
    std::vector<std::vector<std::pair<std::pair<uint32_t, uint32_t>, int>>> children(acc_.size());
    std::vector<std::pair<std::pair<uint32_t, uint32_t>, int>> top;
    for (size_t a = 0; a < acc_.size(); ++a) {
      auto k = key(FirstMember(acc_[a].bits, words_));
      ForEachMember(acc_[a].bits, words_, [&](uint32_t i) { k = std::min(k, key(i)); });
      (parent[a] < 0 ? top : children[parent[a]]).push_back({k, -1 - static_cast<int>(a)});
    }
    for (uint32_t i = 0; i < n_; ++i)
      (smallest_[i] < 0 ? top : children[smallest_[i]]).push_back({key(i), static_cast<int>(i)});
    for (auto& list : children) std::sort(list.begin(), list.end());
    std::sort(top.begin(), top.end());

    std::string t;
    // Written with a stack of its own: a ladder of clusters nests as deep as it has leaves.
    std::vector<std::pair<int, size_t>> open;  // a cluster and its next child
    auto write = [&](int child) {
      if (child >= 0) {
        t += table_.labels()[child];
        return;
      }
      t += '(';
      open.emplace_back(-1 - child, 0);
      while (!open.empty()) {
        auto& [a, next] = open.back();
        if (next == children[a].size()) {
          t += ')' + acc_[a].label;
          open.pop_back();
          continue;
        }
        if (next > 0) t += ',';
        const int c = children[a][next++].second;
        if (c >= 0) {
          t += table_.labels()[c];
        } else {
          t += '(';
          open.emplace_back(-1 - c, 0);
        }
      }
    };
    const bool single = top.size() == 1 && top[0].second < 0;
    if (!single) t += '(';
    for (size_t k = 0; k < top.size(); ++k) {
      if (k) t += ',';
      write(top[k].second);
    }
    if (!single) t += ')';
    return t + ";";
  }

  const bool by_pairs_;
  const TTrees& options_;
  const ClusterTable& table_;
  const uint32_t trees_;
  Reporter& reporter_;
  const uint32_t n_;
  const size_t words_;
  std::vector<Accepted> acc_;
  std::vector<uint32_t> remaining_;
  std::vector<uint32_t> smallest_size_;
  std::vector<int> smallest_;
  std::vector<uint32_t> first_step_;
  std::vector<int> order_;
  std::vector<int> container_;
};

}  // namespace

std::optional<std::string> ConsensusTree(const TTrees& options, const ClusterTable& table,
                                         uint32_t trees, Reporter& reporter) {
  return Builder(options, table, trees, reporter, false).Run();
}

std::optional<std::string> ConsensusTreeByPairs(const TTrees& options, const ClusterTable& table,
                                                uint32_t trees, Reporter& reporter) {
  return Builder(options, table, trees, reporter, true).Run();
}

void WriteClusterListing(const ClusterTable& table, uint32_t trees, const std::string& title,
                         const std::function<void(const std::string&)>& put) {
  const uint32_t n = static_cast<uint32_t>(table.LeafCount());
  put(title + "\r\n\r\n");
  uint32_t top = 0;  // the highest digit place of n
  for (uint64_t w = 10; w <= n; w *= 10) ++top;
  std::string line;
  for (uint32_t d = top + 1; d-- > 0;) {
    uint32_t weight = 1;
    for (uint32_t k = 0; k < d; ++k) weight *= 10;
    line.clear();
    for (uint32_t i = 1; i <= n; ++i) line += static_cast<char>('0' + (i / weight) % 10);
    line += "\r\n";
    put(line);
  }
  const auto& entries = table.entries();
  for (size_t k = 0; k < entries.size(); ++k) {
    line.assign(n, '0');
    ForEachMember(table.Bits(k), table.WordCount(), [&](uint32_t i) { line[i] = '1'; });
    // Appended piece by piece: GCC 12 at -O3 warns falsely about " " + std::string.
    line += ' ';
    line += std::to_string(entries[k].count);
    line += "x= ";
    line += RealToTextWD(static_cast<long double>(entries[k].count) / trees * 100, 5, 2);
    line += " %\r\n";
    put(line);
  }
  line = "\r\n...where...\r\n";
  for (uint32_t i = 1; i <= n; ++i)
    line += "OTU #" + std::to_string(i) + "= " + table.labels()[i - 1] + "\r\n";
  line += "\r\n";
  put(line);
}

std::string ClusterListing(const ClusterTable& table, uint32_t trees, const std::string& title) {
  std::string out;
  WriteClusterListing(table, trees, title, [&](const std::string& piece) { out += piece; });
  return out;
}

namespace {

ConsensusResult Consensus(const std::vector<std::string>& trees, const TTrees& options,
                          const std::string& title, bool with_listing, Reporter& reporter) {
  ConsensusResult r;
  if (const auto refusal = ConsensusInputRefusal(trees)) {
    reporter.Error(*refusal);
    r.refused = true;
    return r;
  }
  r.table = CountAllTreeClusters(trees, reporter);
  const uint32_t count = static_cast<uint32_t>(trees.size());
  r.text = ConsensusTree(options, r.table, count, reporter);
  if (with_listing) r.listing = ClusterListing(r.table, count, title);
  return r;
}

}  // namespace

ConsensusResult StrictConsensus(const std::vector<std::string>& trees, Reporter& reporter,
                                bool with_listing) {
  return Consensus(trees, TTrees{0, 0, 1.0}, kStrictListingTitle, with_listing, reporter);
}

ConsensusResult MajorityRuleConsensus(const std::vector<std::string>& trees, uint8_t percent,
                                      Reporter& reporter, bool with_listing) {
  return Consensus(trees, TTrees{0, 1, percent / 100.0}, kMajorityListingTitle, with_listing,
                   reporter);
}

}  // namespace velk
