// Strict and majority-rule consensus of a list of tree texts: clusters of leaves counted over
// the trees, the consensus tree of the clusters that reach a threshold, and the cluster listing.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "util/labels.h"
#include "util/reporter.h"

namespace velk {

inline constexpr const char* kInconsistentOtus = "Consensus error: Inconsistent array of OTUs";
inline constexpr const char* kClusterTableFull =
    "Maximal number of clusters that can be evaluated has been reached.";
inline constexpr size_t kMaxClusters = 65535;

// A tree text taken apart by leaves alone: its leaf labels in order of appearance (each cut to
// 20 characters) and its groups, each the range [first, last) of those leaves it holds with the
// label written after its ")" (a support such as "100" or "<100>", or a tree name; empty when
// none). Blanks, NULs and branch lengths are ignored, so plain, consensus and annotated trees
// read alike. Groups come innermost and leftmost first, the whole tree last; an empty "()"
// is no group.
struct LeafGroup {
  uint32_t first = 0;
  uint32_t last = 0;
  std::string label;
};
struct LeafTree {
  std::vector<str20> leaves;
  std::vector<LeafGroup> groups;
};
LeafTree ParseLeafTree(std::string_view tree);

// The leaves of the first tree fix the numbering of the leaves for a whole analysis.
std::vector<str20> ConsensusLeafLabels(std::string_view first_tree);

// Clusters as bitsets over the leaves, each with the number of trees it was met in, in the
// order first met. Counting looks clusters up by hash, so a tree costs O(clusters x leaves / 64)
// whatever the size of the table, and a cluster takes one bit a leaf.
class ClusterTable {
 public:
  struct Entry {
    uint32_t count = 0;
  };

  ClusterTable() = default;
  explicit ClusterTable(const std::vector<str20>& labels);

  const std::vector<str20>& labels() const { return labels_; }
  size_t LeafCount() const { return labels_.size(); }
  const std::vector<Entry>& entries() const { return entries_; }
  // Entry k's bitset: WordCount() words, leaf i is bit i % 64 of word i / 64.
  const uint64_t* Bits(size_t k) const { return keys_.data() + k * words_; }
  bool Member(size_t k, size_t leaf) const { return (Bits(k)[leaf / 64] >> (leaf % 64)) & 1; }
  // Entry k as n bytes of 0 and 1, and its number of leaves.
  std::string Bytes(size_t k) const;
  uint32_t Size(size_t k) const;
  // Leaf number (from 0) of a label, or -1 when the table has no such label.
  int LeafIndex(std::string_view label) const;

  // Counts a cluster given as bytes; a new one is added with count 1. False (after the "table
  // full" message) when the table has no room left for a new cluster.
  bool Count(const std::string& bytes, Reporter& reporter);
  // The same for a cluster given as a bitset of WordCount() words (leaf i is bit i % 64 of
  // word i / 64; bits beyond the leaves 0).
  bool CountBits(const uint64_t* bits, Reporter& reporter);
  size_t WordCount() const { return words_; }

 private:
  uint64_t Hash(const uint64_t* bits) const;
  void Grow();

  std::vector<str20> labels_;
  std::unordered_map<std::string, int> leaf_index_;
  std::vector<Entry> entries_;
  // Open addressing over the entries' bitsets: slot 0 empty, else entry number + 1.
  size_t words_ = 0;
  std::vector<uint64_t> keys_;  // entry k's bitset at k * words_
  std::vector<uint32_t> slots_;
};

// Why the trees cannot be counted within the limits, before anything is allocated for them: a
// tree with more clusters than the table holds, or bitsets beyond the machine's memory.
// Nothing when they can.
std::optional<std::string> ConsensusInputRefusal(const std::vector<std::string>& trees);

// Turns a comma-separated list of leaf labels into a cluster and counts it. A label missing
// from the table: "Consensus error: Inconsistent array of OTUs" and the cluster is dropped.
void RegisterCluster(ClusterTable& table, std::string_view member_list, Reporter& reporter);

// Counts every group of one tree text (the whole tree included) into the table.
void CountTreeClusters(ClusterTable& table, std::string_view tree, Reporter& reporter);
// A table over the leaves of the first tree with every group of every tree counted into it.
// `trees` must not be empty.
ClusterTable CountAllTreeClusters(const std::vector<std::string>& trees, Reporter& reporter);

struct TTrees {
  uint8_t AngleBrackets = 0;  // 1: support labels as "<" + percent + ">"
  uint8_t ShowSupport = 0;    // 1: support labels as a bare percent
  double Threshold = 1.0;     // fraction of the trees a cluster must reach
};

// The consensus of the clusters of `table` counted over `trees` trees, as a tree text ending
// with ";" (no blanks, lengths or name). A cluster is accepted when its count reaches the
// threshold (raised to 0.5; the number of trees when it is 1, else trees x threshold rounded
// half to even) and is above half of the trees, so accepted clusters never conflict. Before the
// text is built a box captioned "TEST" shows the step at which each leaf was first placed.
// The text follows the placement steps of the cluster builder where they give a well-formed
// tree of exactly the accepted clusters; otherwise the same clusters are written as a nested
// tree directly. Nothing (after a message) when no cluster is accepted.
std::optional<std::string> ConsensusTree(const TTrees& options, const ClusterTable& table,
                                         uint32_t trees, Reporter& reporter);
// The same, finding the smallest container of each accepted cluster by comparing every pair of
// them (O(v^2 n)) instead of by one pass over them in order of size: the plain form the tests
// hold the other to.
std::optional<std::string> ConsensusTreeByPairs(const TTrees& options, const ClusterTable& table,
                                                uint32_t trees, Reporter& reporter);

// The listing of every cluster of the table: the title, an empty line, the digit rows of the
// leaf numbers, one line per cluster ("1100 2x= 66.67 %"), an empty line, "...where...", one
// "OTU #i= label" line per leaf and an empty line. Lines end with CR LF.
std::string ClusterListing(const ClusterTable& table, uint32_t trees, const std::string& title);
// The same text handed over piece by piece (a line or a few at a time), for listings too long to
// be held whole.
void WriteClusterListing(const ClusterTable& table, uint32_t trees, const std::string& title,
                         const std::function<void(const std::string&)>& put);

inline constexpr const char* kStrictListingTitle =
    "Clusters found during Strict Consensus Construction";
inline constexpr const char* kMajorityListingTitle =
    "Clusters found during Majority Rule Consensus construction";

struct ConsensusResult {
  std::optional<std::string> text;  // the consensus tree, when one was built
  std::string listing;              // ClusterListing of the counted clusters, when asked for
  ClusterTable table;               // the counted clusters
  bool refused = false;             // the trees were refused (ConsensusInputRefusal, shown)
};

// Counts the trees (labels from the first) and builds the strict consensus (threshold 1, no
// labels) or the majority-rule consensus (threshold percent / 100, bare percent labels).
// `trees` must not be empty. Without `with_listing` the listing is left to the caller
// (WriteClusterListing of the result's table).
ConsensusResult StrictConsensus(const std::vector<std::string>& trees, Reporter& reporter,
                                bool with_listing = true);
ConsensusResult MajorityRuleConsensus(const std::vector<std::string>& trees, uint8_t percent,
                                      Reporter& reporter, bool with_listing = true);

}  // namespace velk
