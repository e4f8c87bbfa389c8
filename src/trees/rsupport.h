// R-support: the private consensus of a series of average trees at r draws, the table of
// clusters with the smallest r at which each entered such a consensus, the search of r on a
// logarithmic scale, and the Rx-consensus whose groups carry log10 of their R-support.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "util/labels.h"
#include "util/reporter.h"

namespace velk {

// The consensus of the trees at r as a private text: "((A,B)<100>,C)<TreeID~40>;". Clusters
// are kept when met in more than Round(T / 2) and at least Round(p / 100 x T) of the T trees,
// labelled with their percent, placed smallest first. Nothing (after a message) when no
// cluster is kept.
std::optional<std::string> PrivateConsensus(const std::vector<std::string>& trees, int32_t r,
                                            uint8_t percent, Reporter& reporter);

struct RCluster {
  std::string bytes;     // one byte per leaf: 1 member, 0 not
  uint16_t support = 0;  // percent; 0 marks an entry to be dropped
  int32_t r = 0;
};
using RClusterTable = std::vector<RCluster>;

// Adds the clusters of one private consensus text to the table, innermost first, the root with
// support 100. False when a leaf label is missing from `labels` (its entry is still added);
// the other messages stop reading that text without failing.
bool GetExtClusters(const std::string& text, const std::vector<str20>& labels, RClusterTable& table,
                    Reporter& reporter);

// After the two bounds: an entry whose cluster is already known at a smaller r is dropped; a
// cluster of a smaller r missing at a larger one is reported ("Trees are inconsistent ...")
// and stops the reconciliation, dropping nothing.
void ReconcileBounds(RClusterTable& table, Reporter& reporter);

// One evaluated r: the next larger r evaluated so far (0: none) and the mark (0; or the r whose
// clusters are the same; or 999: nothing lies beyond).
struct RValue {
  int32_t r = 0;
  int32_t next = 0;
  int32_t mark = 0;
};

// The evaluated r values in the order evaluated, linked in increasing r through next.
class RValueList {
 public:
  void Insert(int32_t r);
  RValue* Find(int32_t r);
  const std::vector<RValue>& records() const { return records_; }
  size_t Size() const { return records_.size(); }
  // The next interval (lo, hi) to refine, or nothing when every interval is settled or
  // narrower than 10^-digits on the log scale.
  std::optional<std::pair<int32_t, int32_t>> NextInterval(uint8_t digits) const;

 private:
  std::vector<RValue> records_;
};

// Evaluates r: the private consensus text of a series at r, or nothing when the series could
// not be made (cancelled or failed; the search then ends quietly).
using EvaluateR = std::function<std::optional<std::string>(int32_t r)>;

enum class SearchEnd { Finished, Failed, Stopped };

// Steps from the two bounds to the settled list: the table must hold the reconciled clusters
// of both bounds. Each midpoint is evaluated, its clusters merged into the table, and the
// widest unsettled interval refined next. "Inconsistent tree detected" and a failed reading of
// a midpoint's consensus end it (Failed, after their message).
SearchEnd SearchRValues(int32_t from, int32_t to, uint8_t digits, const std::vector<str20>& labels,
                        RClusterTable& table, RValueList& list, const EvaluateR& evaluate,
                        Reporter& reporter);

// The Rx-consensus of the entries with r <= limit: groups labelled "Rx~" + log10 r with
// `digits` decimals in four characters (digits 255: no labels), without angle brackets and
// without a root label. Shows the boxes "NF = ", "treeID" and "Cluster i" as it goes.
std::string RxConsensus(const RClusterTable& table, const std::vector<str20>& labels, int32_t limit,
                        uint8_t digits, Reporter& reporter);

}  // namespace velk
