/*
 * Writes input files for Arlequin, GenePop and Structure. ExportArlequin checks for groups and
 * names, asks how many levels to use, and picks the sample groups before it writes. It then writes
 * the profile, a haplotype list with one entry per individual, the samples with their members, and
 * a structure section. ExportGenePop and ExportStructure first refuse names that hold the format's
 * separator, returning NoFile before anything is written. After that they write one line per
 * individual through IndivCells. Each writer encodes presence, absence and missing cells with its
 * own CellWords.
 */
#include "export/popgen.h"

#include <string>
#include <string_view>
#include <vector>

namespace velk {

namespace {

// Any double quote inside `s` is not escaped.
std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// The groups are returned in list order, which sets the order of the samples and groups in the
// Arlequin file.
std::vector<const dsfilterrec*> GroupsAtLevel(const TDynFilterArray& GroupList, unsigned level) {
  std::vector<const dsfilterrec*> groups;
  for (size_t g = 0; g < GroupList.size(); ++g)
    if (GroupLevel(GroupList, g) == level) groups.push_back(&GroupList[g]);
  return groups;
}

// True when `group` lies below `parent` in the hierarchy. A plain substring test would also put
// the sub-groups of "AllData/A1" below "AllData/A".
bool Below(const dsfilterrec& group, const dsfilterrec& parent) {
  // For parent "AllData/A" the prefix is "AllData/A/", so "AllData/A1/x" does not match.
  const std::string prefix = parent.Name + "/";
  return group.Name.compare(0, prefix.size(), prefix) == 0;
}

// Refuses the export, naming them, when individual or locus names hold a character the format
// takes for a separator: its reader would cut them apart.
bool RefuseSeparators(const DataSet& d, std::string_view separators, const std::string& format,
                      const std::string& separator_words, Reporter& reporter) {
  // Individual names come first, then locus names. A name found in both lists is named twice.
  std::vector<std::string> names = LabelsHolding(d.IndivLabels, separators);
  for (const auto& name : LabelsHolding(d.LocusLabels, separators)) names.push_back(name);
  if (names.empty()) return false;
  reporter.Error("A " + format + " file ends a name at " + separator_words +
                 ", which these names hold: " + JoinNames(names) + ". Could not export.");
  return true;
}

}  // namespace

ExportEnd ExportArlequin(std::ostream& out, const DataSet& d, const TDynFilterArray& GroupList,
                         char ambiguity, Reporter& reporter) {
  unsigned levels = LevelCount(GroupList);
  if (levels <= 1) {
    reporter.Ask("To export an Arlequin Project, you need to have groups defined!", "Error",
                 Buttons::OK);
    return ExportEnd::NoFile;
  }
  // This is only a warning; deeper levels are simply left out, because samples are taken from
  // level 3 at most.
  if (levels > 3) {
    reporter.Ask("Only first 3 levels of your grouping hierarchy can be exported", "Warning",
                 Buttons::OK);
  }
  // Yes makes the top groups the samples. No keeps the level-3 groups as samples, grouped under
  // their level-2 parents.
  if (levels > 2 &&
      reporter.Ask("Do you wish to the the first level of hierarchical structure only?\r\n"
                   "Alternatively, [clicking no], the first two levels will be used.",
                   "Export to Arlequin", Buttons::YesNo) == Answer::Yes)
    levels = 2;
  // Checked before writing, so this refusal leaves the file empty and returns NoFile.
  if (d.IndivLabelCount() == 0) {
    reporter.Ask("Cannot write Arlequin Project file: No individual names defined", "Error",
                 Buttons::OK);
    return ExportEnd::NoFile;
  }
  const auto top = GroupsAtLevel(GroupList, 2);
  // With two levels, the samples and the structure groups are the same level-2 groups.
  const auto samples = levels == 2 ? top : GroupsAtLevel(GroupList, 3);

  PutLine(out, "[Profile]");
  PutLine(out, " Title=\"VELK Data\"");
  PutLine(out, " NbSamples=" + std::to_string(samples.size()));
  PutLine(out, " GenotypicData=0");
  PutLine(out, " DataType=RFLP");
  PutLine(out, " LocusSeparator=NONE");
  PutLine(out, std::string(" MissingData=\"") + ambiguity + "\"");
  PutLine(out, " CompDistMatrix=1");
  PutLine(out);
  PutLine(out, "[Data]");
  PutLine(out, " [[HaplotypeDefinition]]");
  PutLine(out, "  HaplListName=\"List of fingerprint phenotypes\"");
  PutLine(out, "  HaplList={");
  const CellWords words{"1 ", "0 ", {ambiguity, ' '}};
  for (unsigned i = 1; i <= d.IndivCount; ++i) {
    auto cells = IndivCells(d, i, words);
    if (!cells) {
      reporter.Error("Data Error. Could not complete saving of data file (ARP)");
      return ExportEnd::Stopped;
    }
    // The name is written unquoted, followed by the individual's cells.
    PutLine(out, "  " + d.IndivLabels[i - 1] + " " + *cells);
  }
  PutLine(out, "  }");
  PutLine(out);
  PutLine(out, " [[Samples]]");
  PutLine(out);
  for (const dsfilterrec* s : samples) {
    PutLine(out, "  SampleName=" + Quoted(ShortName(s->Name)));
    PutLine(out, "  SampleSize=" + std::to_string(s->MemberCount));
    PutLine(out, "  SampleData={");
    // Each member is written by name with the count 1.
    for (const auto& member : s->Members) PutLine(out, "  " + member + " 1");
    PutLine(out, "  }");
    PutLine(out);
  }
  PutLine(out, " [[Structure]]");
  PutLine(out, "  StructureName=\"AllData\"");
  // With two levels there is a single group that lists every sample. Otherwise each top group
  // lists the samples that Below places under it.
  if (levels == 2) {
    PutLine(out, "  NbGroups=1");
    PutLine(out, "  Group={");
    for (const dsfilterrec* g : top) PutLine(out, "  " + Quoted(ShortName(g->Name)));
    PutLine(out, "  }");
    PutLine(out);
  } else {
    PutLine(out, "  NbGroups=" + std::to_string(top.size()));
    for (const dsfilterrec* g : top) {
      PutLine(out, "  Group={");
      for (const dsfilterrec* s : samples)
        if (Below(*s, *g)) PutLine(out, "  " + Quoted(ShortName(s->Name)));
      PutLine(out, "  }");
      PutLine(out);
    }
  }
  return ExportEnd::Complete;
}

ExportEnd ExportGenePop(std::ostream& out, const DataSet& d, bool absence_00, Reporter& reporter) {
  if (RefuseSeparators(d, ",", "GenePop", "a comma", reporter)) return ExportEnd::NoFile;
  PutLine(out, "VELK exported data");
  std::string loci;
  // Locus names are joined with ", ", with no trailing separator.
  for (size_t l = 0; l < d.LocusLabels.size(); ++l) loci += (l ? ", " : "") + d.LocusLabels[l];
  PutLine(out, loci);
  PutLine(out, "POP");
  // Presence is "0100", missing is "0000", and absence is "0202" or "0200" depending on
  // absence_00.
  const CellWords words{"0100 ", absence_00 ? "0202 " : "0200 ", "0000 "};
  for (unsigned i = 1; i <= d.IndivCount; ++i) {
    auto cells = IndivCells(d, i, words);
    if (!cells) {
      reporter.Error("Data Error. Could not complete genepop export of data file");
      return ExportEnd::Stopped;
    }
    // An individual without a label is written with an empty name before the ", ".
    PutLine(out, (i <= d.IndivLabels.size() ? d.IndivLabels[i - 1] : "") + ", " + *cells);
  }
  return ExportEnd::Complete;
}

ExportEnd ExportStructure(std::ostream& out, const DataSet& d, const TDynFilterArray& GroupList,
                          uint8_t ploidy, bool absence_00, Reporter& reporter) {
  if (RefuseSeparators(d, " \t", "Structure", "a blank", reporter)) return ExportEnd::NoFile;
  // The question is asked only when there is more than one group level, so a data set without
  // groups never gets a population column.
  const bool populations =
      LevelCount(GroupList) > 1 &&
      reporter.Ask(
          "You have groups defined. Should they be encoded as population information "
          "for use in structure?",
          "Export to Structure", Buttons::YesNo) == Answer::Yes;
  std::string header;
  for (const auto& name : d.LocusLabels) header += name + " ";
  PutLine(out, header);

  std::string rest_missing;  // the p - 1 further codes of a diploid-style presence
  // For ploidy p this builds p - 1 "-9 " words, which fill out each presence and missing cell, and
  // each absence unless absence_00 is set.
  for (unsigned k = 1; k < ploidy; ++k) rest_missing += "-9 ";
  CellWords words;
  // Ploidy 0 or 1 gives a single code per locus: 1, 2 or -9.
  if (ploidy <= 1) {
    words = {"1 ", "2 ", "-9 "};
  } else {
    std::string absent_00;
    for (unsigned k = 0; k < ploidy; ++k) absent_00 += "2 ";
    // For ploidy 2, presence is "1 -9 " and missing is "-9 -9 ". Absence is "2 2 " with
    // absence_00, and "2 -9 " without it.
    words = {"1 " + rest_missing, absence_00 ? absent_00 : "2 " + rest_missing,
             "-9 " + rest_missing};
  }
  for (unsigned i = 1; i <= d.IndivCount; ++i) {
    auto cells = IndivCells(d, i, words);
    if (!cells) {
      reporter.Error("Data Error. Could not complete structure export of data file");
      return ExportEnd::Stopped;
    }
    const std::string name = i <= d.IndivLabels.size() ? d.IndivLabels[i - 1] : "";
    std::string line = name + " ";
    // The population column holds whatever FindGroupOf returns for the name.
    if (populations) line += std::to_string(FindGroupOf(GroupList, name)) + " ";
    PutLine(out, line + *cells);
  }
  return ExportEnd::Complete;
}

}  // namespace velk
