// Windows that show the data and the results (the data matrix, a tree file, principal
// coordinates, the analysis file), asked for through the Ui port, and what they share without Qt:
// the summary line of the data set and the colouring of individuals by group.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/groups.h"
#include "stats/pcoa.h"
#include "stats/popgen/mantel.h"
#include "util/labels.h"

namespace velk {

struct Program;

enum class ViewKind { DataMatrix, TreeFile, AnalysisFile, Pcoa, Mantel };

struct ViewRequest {
  ViewKind kind = ViewKind::DataMatrix;
  std::string path;  // the tree file or the analysis file
  // Principal coordinates: the result, the individuals' labels and the window's title.
  std::shared_ptr<const PcoaResult> pcoa;
  LabelList labels;
  std::string title;
  // The Mantel test: its pairs, r, p and the regression line.
  std::shared_ptr<const MantelPlotData> mantel;
};

// One line about the current data set: counts, the share of missing cells, the current group and
// locus set; "No data loaded" without one.
std::string DataSummary(const Program& p);

// Colours of individuals by group. The groups that colour are the top level below AllData
// ("AllData/North", not "AllData/North/Lake"); a label belongs to the first of them that lists
// it. Deeper groups colour a label that no top-level group holds.
struct GroupColouring {
  std::vector<std::string> groups;  // display names of the colouring groups, in list order
  std::vector<int> of_label;        // per label: index into groups, -1 for none
};
GroupColouring ColourByGroup(const TDynFilterArray& GroupList,
                             const std::vector<std::string>& labels);

}  // namespace velk
