/*
 * Writes Nexus files. ExportNexus writes a TAXA block, then a CHARACTERS or DATA matrix chosen by
 * the user's answer, then an optional DISTANCES block made from a similarity matrix. ExportHickory
 * writes a TAXA block and an ALLELES block with the individuals listed under the populations of
 * group level 2. Both writers put out "#NEXUS" first, then stop with Stopped when there are no
 * individual names or when names are equal apart from letter case. Every name goes through
 * NexusName, so the TAXA and MATRIX lines spell it alike. The questions are asked through the
 * reporter while the file is being written.
 */
#include "export/nexus.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "util/format.h"

namespace velk {

namespace {

// This message is shared by both writers.
constexpr const char* kNoNames = "No individual names. Could not export to .nex";

// Nexus names ignore letter case: individuals whose names differ only in it (or not at all)
// would be read as one. Refuses the export, naming them, when there are such names.
bool RefuseCaseTwins(const DataSet& d, Reporter& reporter) {
  // Names are counted after folding to lower case: "Ab" and "aB" both count under "ab", and both
  // are reported.
  std::unordered_map<std::string, int> seen;
  auto folded = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  for (const auto& name : d.IndivLabels) ++seen[folded(name)];
  std::vector<std::string> twins;
  for (const auto& name : d.IndivLabels)
    if (seen[folded(name)] > 1 && std::find(twins.begin(), twins.end(), name) == twins.end())
      twins.push_back(name);
  if (twins.empty()) return false;
  reporter.Error(
      "A Nexus file does not tell names apart by letter case, and these individuals share a "
      "name so read: " +
      JoinNames(twins) + ". Could not export to .nex");
  return true;
}

void WriteTaxaBlock(std::ostream& out, const DataSet& d) {
  PutLine(out, "BEGIN TAXA;");
  PutLine(out, "DIMENSIONS NTAX= " + std::to_string(d.IndivCount) + ";");
  PutLine(out, "TAXLABELS");
  for (const auto& name : d.IndivLabels) PutLine(out, NexusName(name));
  PutLine(out, ";");
  PutLine(out, "END;");
  PutLine(out);
}

// An entry that is not a number has no distance; "?" is the DISTANCES block's own missing mark.
std::string DistanceText(long double d) {
  // NaN or infinity becomes "?", padded to the same width as the number entries.
  if (!std::isfinite(d)) return PadLeft("?", 11);
  return RealToTextWD(d, 11, 10);
}

}  // namespace

std::string NexusName(const std::string& name) {
  // A word of the format ends at a blank or at one of its punctuation marks, and an underscore
  // in a bare word reads as a blank; any of them, or an empty name, needs the quotes.
  constexpr std::string_view kPunctuation = "()[]{}/\\,;:=*'\"`+-<>_";
  // An empty name starts as not bare, so it comes out as ''.
  bool bare = !name.empty();
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    // Blanks, control characters, DEL and the punctuation listed above all force the quotes.
    if (u <= ' ' || u == 0x7f || kPunctuation.find(c) != std::string_view::npos) bare = false;
  }
  if (bare) return name;
  std::string quoted = "'";
  for (const char c : name) {
    quoted += c;
    // A quote inside the name is doubled: O'Hara is written as 'O''Hara'.
    if (c == '\'') quoted += '\'';
  }
  return quoted + "'";
}

ExportEnd ExportNexus(std::ostream& out, const DataSet& d, const NexusSymbols& symbols,
                      const SimilarityMatrix* similarity, Reporter& reporter) {
  PutLine(out, "#NEXUS");
  // This check comes after the "#NEXUS" line, so a refusal leaves that line in the file.
  if (d.IndivLabelCount() == 0) {
    reporter.Error(kNoNames);
    return ExportEnd::Stopped;
  }
  if (RefuseCaseTwins(d, reporter)) return ExportEnd::Stopped;
  WriteTaxaBlock(out, d);

  const std::string loci = std::to_string(d.LocusCount);
  // Yes writes CHARACTERS with NCHAR only. No writes DATA, which also states NTAX.
  if (reporter.Ask("Export data as CHARACTERS block? The alternative is a DATA block?",
                   "Data export", Buttons::YesNo) == Answer::Yes) {
    PutLine(out, "BEGIN CHARACTERS;");
    PutLine(out, "DIMENSIONS NCHAR= " + loci + ";");
  } else {
    PutLine(out, "BEGIN DATA;");
    PutLine(out, "DIMENSIONS NTAX= " + std::to_string(d.IndivCount) + " NCHAR= " + loci + ";");
  }
  // The answer changes only the DATATYPE word; the cells are written the same way either way.
  const bool standard =
      reporter.Ask(
          "Set nexus datatype to STANDARD? The alternative is RESTRICTION (not recognised "
          "by PAUP*)?",
          "DataType", Buttons::YesNo) == Answer::Yes;
  PutLine(out, std::string("FORMAT DATATYPE= ") + (standard ? "STANDARD" : "RESTRICTION") +
                   " MISSING= " + symbols.ambiguity + " INTERLEAVE;");
  PutLine(out, "MATRIX");
  // Each word is the symbol character plus a blank, for example '1' becomes "1 ".
  const CellWords words{{symbols.presence, ' '}, {symbols.absence, ' '}, {symbols.ambiguity, ' '}};
  for (unsigned i = 1; i <= d.IndivCount; ++i) {
    auto cells = IndivCells(d, i, words);
    if (!cells) {
      reporter.Error("Data Error. Could not complete saving of data file(2)");
      return ExportEnd::Stopped;
    }
    PutLine(out, NexusName(d.IndivLabels[i - 1]) + " " + *cells);
  }
  PutLine(out, ";");
  PutLine(out, "END;");
  PutLine(out);

  // Without a similarity matrix, the file ends after the matrix block.
  if (similarity == nullptr) return ExportEnd::Complete;
  if (reporter.Ask("You have a an active (dis)similarity matrix.\r\nDo you wish to export the "
                   "distance matrix?",
                   "Nexus Data Export", Buttons::YesNo) != Answer::Yes)
    return ExportEnd::Complete;
  // Yes gives d = 1 - s, and No gives sqrt(1 - s). For s = 0.75 these are 0.25 or 0.5.
  const bool linear = reporter.Ask("Calculate distances as d=1-s rather than d=SQRT (1-s)?",
                                   "Distance transformation", Buttons::YesNo) == Answer::Yes;
  std::vector<long double> dist(similarity->v.size());
  for (size_t k = 0; k < dist.size(); ++k) {
    const long double s = similarity->v[k];
    // For s above 1, the square root of a negative number is NaN, which DistanceText writes as
    // "?".
    dist[k] = linear ? 1.0L - s : std::sqrt(1.0L - s);
  }
  PutLine(out, "BEGIN DISTANCES;");
  PutLine(out, "DIMENSIONS NTAX=" + std::to_string(d.IndivCount) + ";");
  PutLine(out, "FORMAT TRIANGLE=LOWER DIAGONAL NOLABELS;");
  PutLine(out, "MATRIX");
  // Row i holds i entries, j = 1 to i, so the diagonal is included, as the LOWER DIAGONAL format
  // line states.
  for (size_t i = 1; i <= similarity->n; ++i) {
    std::string row;
    for (size_t j = 1; j <= i; ++j) row += DistanceText(dist[TriangleIndex(i, j)]) + " ";
    PutLine(out, row);
  }
  PutLine(out, ";");
  PutLine(out, "END;");
  PutLine(out);
  return ExportEnd::Complete;
}

ExportEnd ExportHickory(std::ostream& out, const DataSet& d, const TDynFilterArray& GroupList,
                        char ambiguity, Reporter& reporter) {
  const unsigned levels = LevelCount(GroupList);
  // A level count of 1 or less is taken to mean that no groups are defined.
  if (levels <= 1) {
    reporter.Error("You need to have groups (i.e., populations) defined.");
    return ExportEnd::NoFile;
  }
  // This only informs the user; the export goes on with level 2.
  if (levels > 2) {
    reporter.Ask(
        "You have more than one level of groups defined.\r\nOnly the first (highest) level of "
        "hierarchy will be exported.",
        "Export to Nexus for Hickory", Buttons::OK);
  }
  std::vector<const dsfilterrec*> pops;
  // The populations are the groups that GroupLevel puts at level 2, in list order.
  for (size_t g = 0; g < GroupList.size(); ++g)
    if (GroupLevel(GroupList, g) == 2) pops.push_back(&GroupList[g]);

  // The individual of every member, found before writing so that a stop leaves no half file.
  std::vector<std::vector<unsigned>> rows(pops.size());
  for (size_t k = 0; k < pops.size(); ++k) {
    for (const auto& member : pops[k]->Members) {
      const unsigned i = d.FindIndiv(member);
      // FindIndiv gives 0 for a name it cannot find, since individuals are numbered from 1.
      if (i == 0) {
        reporter.Error("The population " + ShortName(pops[k]->Name) + " lists " + member +
                       ", who is not among the individuals of the current data set. Could not "
                       "export to .nex");
        return ExportEnd::NoFile;
      }
      rows[k].push_back(i);
    }
  }

  // Writing starts only after every member has been resolved.
  PutLine(out, "#NEXUS");
  PutLine(out, "[VELK exported data]");
  if (d.IndivLabelCount() == 0) {
    reporter.Error(kNoNames);
    return ExportEnd::Stopped;
  }
  if (RefuseCaseTwins(d, reporter)) return ExportEnd::Stopped;
  WriteTaxaBlock(out, d);
  PutLine(out, "BEGIN ALLELES;");
  PutLine(out, "DIMENSIONS NEWPOPS NLOCI= " + std::to_string(d.LocusCount) +
                   " NPOPS= " + std::to_string(pops.size()) + ";");
  PutLine(out, "DOMINANT;");
  PutLine(out, std::string("FORMAT LABELS MISSING=") + ambiguity + ";");
  PutLine(out, "MATRIX");
  const CellWords words{"1 ", "0 ", {ambiguity, ' '}};
  for (size_t k = 0; k < pops.size(); ++k) {
    PutLine(out, NexusName(ShortName(pops[k]->Name)) + ":");
    // The last member of the last population ends the matrix with ";", and the last member of each
    // other population ends with ",".
    const char* end = k + 1 == pops.size() ? ";" : ",";
    for (size_t m = 0; m < rows[k].size(); ++m) {
      auto cells = IndivCells(d, rows[k][m], words);
      if (!cells) {
        reporter.Error("Data Error. Could not complete saving of nex data file");
        return ExportEnd::Stopped;
      }
      // The name comes from the group's member list, and the cells come from the individual found
      // for it.
      out << NexusName(pops[k]->Members[m]) << ' ' << *cells;
      if (m + 1 == rows[k].size()) out << end;
      PutLine(out);
    }
    // A population without members still closes its list.
    if (rows[k].empty()) PutLine(out, end);
  }
  PutLine(out, "END;");
  return ExportEnd::Complete;
}

}  // namespace velk
