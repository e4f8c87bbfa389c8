// Newick text: writing a NodeTable as one tree line, reading tree files back as lists of tree
// texts, and taking a tree text apart into its leaf labels and its clusters.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "trees/node_table.h"
#include "util/labels.h"
#include "util/reporter.h"

namespace velk {

// Characters a leaf label or a tree name cannot hold in a tree line: they would change the
// tree when the line is read back (NUL, CR and LF would also cut the line).
inline constexpr std::string_view kNewickReserved{"(),:;<>\0\r\n", 10};

// The Newick text of the tree in `nodes`, named `tree_name`:
//   (member, member, ...)name;   member = leaf-label:length | (group):length
// Children in decreasing node number, ", " between them, lengths with nine decimals, internal
// nodes unlabelled, no length on the root. No size limit. The terminating NUL of a tree line is
// added by AppendTreeLine, not stored here.
// A label or name holding a reserved character (or an empty label) is refused: the error box
// names it and the result is empty. A table without a root (no node with parent 0) likewise.
std::optional<std::string> NewickText(const NodeTable& nodes, const std::string& tree_name,
                                      Reporter& reporter);

// Writes the text (up to its first NUL, if any), one NUL unless with_nul is false, then CR LF.
// rewrite: empty the file first, else append. Throws IoError.
void AppendTreeLine(const std::string& text, const std::string& file_name, bool rewrite,
                    bool with_nul = true);
// As AppendTreeLine without the NUL.
void WriteLineToFile(const std::string& text, const std::string& file_name, bool rewrite);

// The tree texts of a tree file, in order. Each line (ended by CR LF, LF or a lone CR) loses one
// leading and one trailing blank or NUL; empty lines are skipped; a line "*" ends the list. Only
// a regular file is read. Throws IoError.
std::vector<std::string> ReadTreeFile(const std::string& file_name);

enum class TreeForm {
  Plain,      // branch lengths after ":"
  Annotated,  // support labels in angle brackets
};

// The leaf labels of a tree text, in order of appearance, each cut to 20 characters.
std::vector<str20> LeafLabels(std::string_view tree, TreeForm form);

// The clusters of a tree text, one per pair of parentheses, innermost and leftmost first, each
// as the comma-separated list of its leaf labels. The tree name never enters a cluster.
std::vector<std::string> TreeClusters(std::string_view tree);
// The same, handing each list to `take` as it is found (the view lives for the call only), so a
// caller that turns lists into cluster bytes need not hold them all.
void ForEachTreeCluster(std::string_view tree, const std::function<void(std::string_view)>& take);

}  // namespace velk
