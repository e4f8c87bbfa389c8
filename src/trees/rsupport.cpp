/*
 * Turns a series of trees into R-support results. PrivateConsensus counts the clusters of the
 * trees made at one r and writes the kept ones as bracketed text whose root label carries that r;
 * GetExtClusters reads such text back into RCluster entries. ReconcileBounds runs on the entries
 * of the two bounds, and then SearchRValues refines r on a log10 scale through the RValueList,
 * calling EvaluateR for each midpoint and merging its entries so each cluster stays once, at the
 * smallest r where it was met. RxConsensus writes the entries up to a limit as one tree. Both
 * consensus texts come from PlaceClusters, which is given the clusters smallest first.
 */
#include "trees/rsupport.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_map>

#include "trees/consensus.h"
#include "util/format.h"

namespace velk {

namespace {

// One cluster to write: the pointed-to bytes must outlive the PlaceClusters call.
struct Placed {
  // One byte per leaf, in label order; any nonzero byte makes that leaf a member.
  const std::string* bytes;
  std::string label;  // written as "<" + label + ">"
};

// Writes clusters, given smallest first, as nested groups "(members)<label>". The text is kept
// as its top-level groups: a cluster takes in the groups it shares leaves with and adds its new
// leaves (in leaf order) after them. Where those groups stand side by side this is the text
// of searching the old members in the text and bracketing the stretch between them; groups
// standing between them that the cluster does not hold are kept in front of it instead of
// being swallowed.
std::string PlaceClusters(const std::vector<Placed>& clusters, const std::vector<str20>& labels) {
  // A top-level group: its finished text and the leaf numbers it holds.
  struct Group {
    std::string text;
    std::vector<uint32_t> leaves;
  };
  // The groups of the text written so far, in text order.
  std::vector<Group> top;
  std::vector<int> group_of(labels.size(), -1);  // top-level group of each written leaf
  // Group numbers shift each time a cluster replaces groups, so the map is rebuilt after every
  // cluster.
  auto reindex = [&]() {
    std::fill(group_of.begin(), group_of.end(), -1);
    for (size_t g = 0; g < top.size(); ++g)
      for (const uint32_t i : top[g].leaves) group_of[i] = static_cast<int>(g);
  };
  for (const Placed& c : clusters) {
    // A group counts as held when any one of its leaves is a member, and then the made group takes
    // in all of its leaves.
    std::vector<bool> old(top.size());
    std::string fresh;
    std::vector<uint32_t> fresh_leaves;
    for (uint32_t i = 0; i < labels.size(); ++i) {
      if (!(*c.bytes)[i]) continue;
      if (group_of[i] >= 0) {
        old[group_of[i]] = true;
      } else {
        fresh += (fresh.empty() ? "" : ",") + labels[i];
        fresh_leaves.push_back(i);
      }
    }
    Group made;
    // The last held group: unheld groups before it move in front of the new group, and later ones
    // follow it. Example: top [(A,B)<x>, (C)<y>, (D,E)<z>] and cluster {A,B,D,E} give [(C)<y>,
    // ((A,B)<x>,(D,E)<z>)<l>].
    size_t last_old = top.size();  // stays top.size() when no member is written yet
    for (size_t g = 0; g < top.size(); ++g) {
      if (!old[g]) continue;
      made.text += (made.text.empty() ? "" : ",") + top[g].text;
      made.leaves.insert(made.leaves.end(), top[g].leaves.begin(), top[g].leaves.end());
      last_old = g;
    }
    if (!fresh.empty()) made.text += (made.text.empty() ? "" : ",") + fresh;
    made.text = "(" + made.text + ")<" + c.label + ">";
    made.leaves.insert(made.leaves.end(), fresh_leaves.begin(), fresh_leaves.end());
    std::vector<Group> next;
    // A cluster made only of unwritten leaves cannot nest anything, so it is appended as a new
    // top-level group.
    if (last_old == top.size()) {  // only new members: a group of its own at the end
      next = std::move(top);
      next.push_back(std::move(made));
    } else {
      for (size_t g = 0; g <= last_old; ++g)
        if (!old[g]) next.push_back(std::move(top[g]));
      next.push_back(std::move(made));
      for (size_t g = last_old + 1; g < top.size(); ++g) next.push_back(std::move(top[g]));
    }
    top = std::move(next);
    reindex();
  }
  std::string s;
  for (size_t g = 0; g < top.size(); ++g) s += (g ? "," : "") + top[g].text;
  // Leaves in no cluster at all (trees with other leaves): one group around everything.
  if (top.size() > 1) s = "(" + s + ")<>";
  return s;
}

// Rounds to the nearest whole number under the current rounding mode; 70.4 gives "70".
std::string Percent(double x) { return std::to_string(static_cast<long long>(std::nearbyint(x))); }

// Accepts only a non-empty string that parses in full, so "12a" and "" both give nothing.
template <class T>
std::optional<T> ParseNumber(const std::string& s) {
  T v{};
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

// Entries with support 0 are the ones other steps marked as dropped.
void RemoveDropped(RClusterTable& table) {
  table.erase(
      std::remove_if(table.begin(), table.end(), [](const RCluster& c) { return c.support == 0; }),
      table.end());
}

bool HasR(const RClusterTable& table, int32_t r) {
  return std::any_of(table.begin(), table.end(), [r](const RCluster& c) { return c.r == r; });
}

}  // namespace

std::optional<std::string> PrivateConsensus(const std::vector<std::string>& trees, int32_t r,
                                            uint8_t percent, Reporter& reporter) {
  // An empty list would make T zero and divide by it below.
  if (trees.empty()) {
    reporter.Error("No trees for the consensus at r= " + std::to_string(r) + ".");
    return std::nullopt;
  }
  const ClusterTable table = CountAllTreeClusters(trees, reporter);
  const double t = static_cast<double>(trees.size());
  // Example with T = 10 trees and percent 70: half is 5 and need is 7, so a cluster met 7 times is
  // kept with label "70", and one met 6 times is not.
  const double half = std::nearbyint(t / 2);
  const double need = std::nearbyint(percent / 100.0 * t);
  std::vector<size_t> kept;
  const auto& entries = table.entries();
  for (size_t k = 0; k < entries.size(); ++k)
    if (entries[k].count > half && entries[k].count >= need) kept.push_back(k);
  if (kept.empty()) {
    reporter.Error("No cluster reaches the R-support threshold at r= " + std::to_string(r) + ".");
    return std::nullopt;
  }
  // Stable, so clusters of equal size keep the table's order; smallest first lets each cluster
  // nest the ones it contains.
  std::stable_sort(kept.begin(), kept.end(),
                   [&](size_t a, size_t b) { return table.Size(a) < table.Size(b); });
  std::vector<std::string> bytes;
  // Placed holds pointers into this vector, so it must not reallocate while they are used.
  bytes.reserve(kept.size());
  for (const size_t k : kept) bytes.push_back(table.Bytes(k));
  std::vector<Placed> placed;
  for (size_t j = 0; j < kept.size(); ++j)
    placed.push_back({&bytes[j], Percent(entries[kept[j]].count / t * 100)});
  std::string s = PlaceClusters(placed, table.labels()) + ";";
  // The root's label names the tree.
  const size_t close = s.rfind('>');
  const size_t open = s.rfind('<', close);
  s.replace(open, close - open + 1, "<TreeID~" + std::to_string(r) + ">");
  return s;
}

bool GetExtClusters(const std::string& text, const std::vector<str20>& labels, RClusterTable& table,
                    Reporter& reporter) {
  // Spaces and NULs are dropped, so label lookups and the bracket searches below see only the bare
  // text.
  std::string s;
  for (const char c : text)
    if (c != ' ' && c != '\0') s += c;
  const size_t lt = s.rfind('<');
  const size_t gt = s.rfind('>');
  if (lt == std::string::npos || gt == std::string::npos || gt < lt) {
    reporter.Error("GetExtClusters cannot find TreeID");
    // These format errors end the reading after a message but still return true, so the caller
    // goes on.
    return true;
  }
  const std::string id = s.substr(lt + 1, gt - lt - 1);
  const size_t tilde = id.find('~');
  if (id.substr(0, tilde) != "TreeID") {
    reporter.Error("GetExtClusters cannot find TreeID");
    return true;
  }
  const auto r =
      tilde == std::string::npos ? std::nullopt : ParseNumber<int32_t>(id.substr(tilde + 1));
  if (!r) {
    reporter.Error("ERROR: Invalid TreeID");
    return true;
  }
  // The root is read like any other group, with support 100.
  s.replace(lt, gt - lt + 1, "<100>");
  if (!s.empty() && s.back() == ';') s.pop_back();

  std::unordered_map<std::string, uint32_t> index;
  for (uint32_t i = 0; i < labels.size(); ++i) index.emplace(labels[i], i);
  bool ok = true;
  // Each pass reads the innermost group that closes first, then replaces its whole "(…)<n>" with
  // its bare members. Example: "((A,B)<70>,C)<100>" gives {A,B} at 70, leaving "(A,B,C)<100>",
  // which gives {A,B,C} at 100. Every pass removes one '>', so the loop ends.
  for (;;) {
    const size_t close = s.find('>');
    if (close == std::string::npos) break;
    const size_t open = s.rfind('(', close);
    const size_t paren = open == std::string::npos ? std::string::npos : s.rfind(')', close);
    if (paren == std::string::npos || paren < open) {
      reporter.Error("Cannot parse private consensus");
      break;
    }
    std::string members = s.substr(open + 1, paren - open - 1);
    std::string support = s.substr(paren + 1, close - paren - 1);
    if (!support.empty() && support[0] == '<') support.erase(0, 1);
    // Supports are percents written by Percent, so a value outside uint16_t or non-numeric text
    // stops the reading.
    const auto value = ParseNumber<uint16_t>(support);
    if (!value) {
      reporter.Error("Converting cluster number failed");
      break;
    }
    for (size_t a = members.find('<'); a != std::string::npos; a = members.find('<')) {
      const size_t b = members.find('>', a);
      members.erase(a, b == std::string::npos ? std::string::npos : b - a + 1);
    }
    RCluster c;
    c.bytes.assign(labels.size(), '\0');
    c.support = *value;
    c.r = *r;
    size_t start = 0;
    while (start <= members.size()) {
      size_t end = members.find(',', start);
      if (end == std::string::npos) end = members.size();
      const auto it = index.find(Str20(std::string_view(members).substr(start, end - start)));
      // An unknown member is reported and fails the result, but the entry is still added without
      // it.
      if (it == index.end()) {
        reporter.Error(kInconsistentOtus);
        ok = false;
      } else {
        c.bytes[it->second] = 1;
      }
      start = end + 1;
    }
    table.push_back(std::move(c));
    s.replace(open, close - open + 1, members);
  }
  return ok;
}

void ReconcileBounds(RClusterTable& table, Reporter& reporter) {
  std::vector<int32_t> rs;
  for (const auto& c : table) rs.push_back(c.r);
  std::sort(rs.begin(), rs.end());
  rs.erase(std::unique(rs.begin(), rs.end()), rs.end());
  // The smallest r is skipped: each later r is checked against every live entry of a smaller r.
  for (size_t v = 1; v < rs.size(); ++v) {
    const int32_t d = rs[v];
    for (size_t k = 0; k < table.size(); ++k) {
      if (table[k].r >= d || table[k].support == 0) continue;
      auto same = std::find_if(table.begin(), table.end(), [&](const RCluster& c) {
        return c.r == d && c.support != 0 && c.bytes == table[k].bytes;
      });
      if (same == table.end()) {
        reporter.Error("Trees are inconsistent (cluster #" + std::to_string(k + 1) +
                       ") d= " + std::to_string(d) + " f= " + std::to_string(table[k].r) +
                       "\r\nstartcluster=  of " + std::to_string(table.size()));
        // The early return skips RemoveDropped, so entries already zeroed stay in the table with
        // support 0.
        return;
      }
      // The duplicate at the larger r is zeroed, so the cluster keeps its smallest r.
      same->support = 0;
    }
  }
  RemoveDropped(table);
}

// Links by value: the new record's next is the smallest larger r present, and the largest smaller
// r now points to it. Example: 10→100 plus Insert(32) gives 10→32→100.
void RValueList::Insert(int32_t r) {
  RValue v;
  v.r = r;
  for (auto& other : records_) {
    if (other.r > r && (v.next == 0 || other.r < v.next)) v.next = other.r;
  }
  RValue* before = nullptr;
  for (auto& other : records_)
    if (other.r < r && (before == nullptr || other.r > before->r)) before = &other;
  if (before != nullptr) before->next = r;
  records_.push_back(v);
}

RValue* RValueList::Find(int32_t r) {
  for (auto& v : records_)
    if (v.r == r) return &v;
  return nullptr;
}

std::optional<std::pair<int32_t, int32_t>> RValueList::NextInterval(uint8_t digits) const {
  const double precision = std::pow(10.0, -static_cast<double>(digits));
  int best = -1;
  double best_width = 0;
  for (size_t i = 0; i < records_.size(); ++i) {
    const RValue& x = records_[i];
    if (x.next == 0) continue;
    size_t j = 0;
    while (j < records_.size() && records_[j].r != x.next) ++j;
    if (j == records_.size()) continue;
    // a and b are the pair in insertion order, not in order of r.
    const RValue& a = records_[std::min(i, j)];
    const RValue& b = records_[std::max(i, j)];
    if (a.mark == b.mark && a.mark != 0) continue;
    if (a.mark == b.r) continue;
    if (b.next == b.mark && b.mark != 0) continue;
    // Example: with digits 2, the cutoff is 0.01, and 10..100 has width 1. Ties keep the earlier
    // record, since the test is strict.
    const double width =
        std::fabs(std::log10(static_cast<double>(x.r)) - std::log10(static_cast<double>(x.next)));
    if (width > precision && width > best_width) {
      best = static_cast<int>(i);
      best_width = width;
    }
  }
  if (best < 0) return std::nullopt;
  return std::pair{records_[best].r, records_[best].next};
}

SearchEnd SearchRValues(int32_t from, int32_t to, uint8_t digits, const std::vector<str20>& labels,
                        RClusterTable& table, RValueList& list, const EvaluateR& evaluate,
                        Reporter& reporter) {
  list.Insert(from);
  list.Insert(to);
  // With no entries at `to`, its clusters are all known at `from`, so the pair counts as the same.
  if (!HasR(table, to)) list.Find(to)->mark = from;
  int32_t lo = from, hi = to;
  std::pair<int32_t, int32_t> settled_last{0, 0};
  for (;;) {
    // Geometric midpoint: lo 10 and hi 100 give 10^1.5 ≈ 31.6, which rounds to 32.
    const int32_t m = static_cast<int32_t>(
        std::nearbyint(std::pow(10.0, (std::log10(double(lo)) + std::log10(double(hi))) / 2)));
    // No whole number lies strictly inside (for example lo 3 and hi 4 give 3.46, rounding to 3),
    // so the interval is settled rather than evaluated.
    if (m == lo || m == hi) {
      RValue* v = list.Find(m);
      if (v->next != 0) {
        v->mark = v->next;
      } else {
        v->mark = 999;
        v->next = 999;
      }
      // The same interval settled twice in a row would be chosen for ever.
      if (settled_last == std::pair{lo, hi}) break;
      settled_last = {lo, hi};
    } else {
      const std::optional<std::string> text = evaluate(m);
      if (!text) return SearchEnd::Stopped;
      const size_t old = table.size();
      if (!GetExtClusters(*text, labels, table, reporter)) {
        reporter.Error("R-support analysis failed (w/i loop)");
        return SearchEnd::Failed;
      }
      // For each older entry below m, the latest other entry with the same cluster must be one
      // just read at m; finding one from another r fails the search.
      for (size_t k = 0; k < old; ++k) {
        if (table[k].r >= m) continue;
        for (size_t j = table.size(); j-- > 0;) {
          if (j == k || table[j].bytes != table[k].bytes) continue;
          if (table[j].r != m) {
            reporter.Error("Inconsistent tree detected");
            return SearchEnd::Failed;
          }
          break;
        }
      }
      for (size_t j = old; j < table.size(); ++j)
        for (size_t k = 0; k < old; ++k) {
          if (table[k].support == 0 || table[k].bytes != table[j].bytes) continue;
          // Each cluster keeps its smallest r: the new entry is zeroed when it was already known
          // lower, otherwise the higher old entry is zeroed.
          if (table[k].r < m) {
            table[j].support = 0;
          } else {
            table[k].support = 0;
          }
        }
      RemoveDropped(table);
      list.Insert(m);
      // When every cluster at m was already known lower, m is marked as equal to lo.
      if (!HasR(table, m)) list.Find(m)->mark = lo;
    }
    const auto next = list.NextInterval(digits);
    if (!next) break;
    lo = next->first;
    hi = next->second;
  }
  return SearchEnd::Finished;
}

std::string RxConsensus(const RClusterTable& table, const std::vector<str20>& labels, int32_t limit,
                        uint8_t digits, Reporter& reporter) {
  std::vector<size_t> chosen;
  for (size_t k = 0; k < table.size(); ++k)
    if (table[k].r <= limit) chosen.push_back(k);
  reporter.Ask("NF = " + std::to_string(chosen.size()), "", Buttons::OK);
  // Cluster size is the number of member bytes equal to 1.
  auto size = [&](size_t k) { return std::count(table[k].bytes.begin(), table[k].bytes.end(), 1); };
  std::stable_sort(chosen.begin(), chosen.end(),
                   [&](size_t a, size_t b) { return size(a) < size(b); });
  std::vector<Placed> placed;
  for (const size_t k : chosen) {
    std::string label;
    // With digits 255 the labels stay empty, so groups are written bare.
    if (digits != 255) {
      const std::string log =
          RealToTextWD(std::log10(static_cast<long double>(table[k].r)), 4, digits);
      label = "Rx~" + log;
      reporter.Ask(std::to_string(table[k].r) + "\r\n" + log, "treeID", Buttons::OK);
    }
    reporter.Ask("Cluster " + std::to_string(k + 1) + "\r\n\r\n" + label, "", Buttons::OK);
    placed.push_back({&table[k].bytes, label});
  }
  std::string s = PlaceClusters(placed, labels) + ";";
  // Removing the brackets leaves labels standing right after their ')':
  // "((A,B)<Rx~1.50>,C)<Rx~2.00>;" becomes "((A,B)Rx~1.50,C)Rx~2.00;".
  s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return c == '<' || c == '>'; }), s.end());
  const size_t semicolon = s.find(';');
  const size_t close = semicolon == std::string::npos ? std::string::npos : s.rfind(')', semicolon);
  // Drops the root label between the last ')' and ';', giving "((A,B)Rx~1.50,C);".
  if (close != std::string::npos) s.erase(close + 1, semicolon - close - 1);
  return s;
}

}  // namespace velk
