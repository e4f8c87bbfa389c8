// The program state: everything that lives from start-up to exit. One Program per running
// program (and one per test case). Settings are plain fields with their defaults here.
#pragma once

#include <array>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "app/replicate_state.h"
#include "app/run_record.h"
#include "core/dataset.h"
#include "core/groups.h"
#include "core/reader.h"
#include "stats/simmatrix.h"
#include "util/random.h"

namespace velk {

inline constexpr const char* kMainCaption = "VELK - Velkmark 1.03dev3L";
inline constexpr const char* kSnapshotNotice =
    "This is a DEVELOPMENT SNAPSHOT of VELK. Some functions may NOT work properly.";

// Which of the five similarity slots a matrix lives in.
enum class SimSlot { Standard = 0, Minimum, Maximum, Average, StdDev };

// The data file's layout (IndivInColumns, the symbols, ...) is the reader's FileFormat; the
// program keeps it among its settings.
struct Settings : FileFormat {
  bool IncludeGroups = true;

  // Missing-data replacement and data removal (fractions).
  double MDRPresenceFraction = 0.5;
  double IndivMissingThreshold = 0.18;
  double LocusMissingThreshold = 0.25;
  double LocusMinBandFreq = 0.05;
  double LocusMaxBandFreq = 0.95;
  double IndivMinBandFreq = 0.3;
  double IndivMaxBandFreq = 0.7;

  // Output files and log.
  std::string AnalysisFileName = "analysis.txt";
  std::string TreeFileName = "outtree.ph";
  std::string ConsensusInFileName = "intree.ph";
  std::string ConsensusOutFileName = "constree.ph";
  std::string LogFileName = "velklog1.txt";

  // Similarity: 0 Jaccard, 1 Dice, 2 SMC, 3 NeiLi.
  uint8_t SimilarityCoefficient = 0;
  double NeiLi_R = 6.0;
  bool DistanceOutput = false;
  bool SqrtDistanceOutput = false;

  // Shannon scaling: 0 relative to all presences, 1 divided by the number of individuals.
  uint8_t FrequenciesPerLocus = 0;
  uint8_t LogBase = 0;  // 0: 2, 1: e, 2: 10, 3: LogBaseA
  long double LogBaseA = 2.0L;

  // Replicate analyses.
  uint32_t SH = 300000;
  uint32_t BS = 1000;
  uint32_t JC = 100;
  uint32_t TR = 100;
  bool RMD = true;
  // Threads of a replicate tree series; 0: one per processor core.
  uint32_t ReplicateThreads = 0;

  // Consensus and R-support.
  uint8_t MRConsensusThreshold = 70;
  uint8_t RSupportMRThreshold = 100;
  int32_t RxThreshold = 1000000;
  int32_t RFrom = 1;
  int32_t RTo = 10000;
  uint8_t RPrecisionDigits = 2;
  bool OutputInconsistentTrees = true;
  bool OutputConsensusTrees = true;
  double StopInconsistentFraction = 0.5;

  // Shannon t-tests.
  bool TTestBowman = false;
  bool TTestBootstrap = false;
  uint8_t TTestPValue = 1;
  double TTestLevel = 0.05;
  bool TTestShowTdf = true;
  bool TTestShowShannon = true;

  // Group Manager.
  bool ShowFullDataPath = true;

  // Tree files: every tree line ends with a NUL byte (the classic format) unless switched off.
  bool TreeLineNul = true;
  // AMOVA.
  uint32_t AmovaPermutations = 999;
  uint8_t AmovaMissingData = 0;  // 0 pairwise over the loci both scored, 1 complete loci only
  uint8_t AmovaLevels = 1;       // 1 populations, 2 sub-populations within populations
  // Pairwise PhiPT: permutations per pair, missing data as AmovaMissingData, a tab-separated copy.
  uint32_t PhiptPermutations = 999;
  uint8_t PhiptMissingData = 0;
  bool PhiptTsv = false;
  // Mantel test: genetic distance (0 1 - similarity, 1 pairwise PhiPT), geographic distance
  // (0 great-circle, 1 Euclidean), log(1 + d), permutations, a tab-separated copy.
  uint8_t MantelGenetic = 0;
  uint8_t MantelGeographic = 0;
  bool MantelLog = false;
  uint32_t MantelPermutations = 999;
  bool MantelTsv = false;
  // A remark line after each block of the analysis output file: program, seed, data, filters.
  bool ReproducibilityRecord = false;
};

struct Program {
  Settings settings;
  DataSet data;

  TDynFilterArray GroupList;
  TDynFilterArray LocusSetList;
  // Indices into the lists, which may hold more than 65535 entries.
  uint32_t ManagerGroup = 0;
  uint32_t CurrentLocusSet = 0;

  // The five similarity slots and the current matrix (an index into them, or none).
  std::array<SimilarityMatrix, 5> sim_slots;
  int current_sim = -1;
  std::string MatrixLabel;
  // The individuals the current matrix was computed for, in its order: a matrix is only used
  // with the same individuals (a filter or a selection may leave the count but change them).
  LabelList sim_individuals;
  // The coefficient the current matrix was made with: Nei-Li entries are distances already,
  // whatever coefficient is selected now.
  uint8_t sim_coefficient = 0;
  // Counts every change of the group or locus-set selection; a matrix made under another count
  // describes individuals or loci that are no longer the data set.
  uint32_t selection_serial = 0;
  uint32_t sim_selection = 0;

  // The locus set last marked with "Select current" in the Group Manager, kept between openings.
  uint32_t MarkedLocusSet = 0;

  // Captions of the "Select Group &Only" items after "AllData": item n stands for group n.
  std::vector<std::string> GroupMenuItems;

  // Status area: six lines, top first. "LabelN" at position N counts as free.
  std::array<std::string, 6> status{"Label1", "Label2", "Label3", "Label4", "Label5", "Label6"};

  // Log.
  bool LoggingOn = false;
  std::ofstream log;
  std::string log_caption = "&Turn log on";

  Random rng;
  // The data file and the changes made to the data set since it was loaded.
  RunRecord record;
  // Replicate pairs and clone groups: dialog values and the pairs last found.
  ReplicateState replicates;

  // Set by "E&xit": the window closes, the batch runner stops.
  bool exit_requested = false;

  // The current similarity matrix, or nullptr when none is set.
  SimilarityMatrix* CurrentSimilarity() {
    return current_sim < 0 ? nullptr : &sim_slots[current_sim];
  }
  const SimilarityMatrix* CurrentSimilarity() const {
    return current_sim < 0 ? nullptr : &sim_slots[current_sim];
  }
  // Makes the matrix of a slot current under a label, for the individuals loaded now.
  void MakeSimilarityCurrent(int slot, const std::string& label) {
    current_sim = slot;
    MatrixLabel = Str20(label);
    sim_individuals = data.IndivLabels;
    sim_coefficient = settings.SimilarityCoefficient;
    sim_selection = selection_serial;
  }
  void ClearSimilarity() {
    for (auto& m : sim_slots) m = SimilarityMatrix();
    current_sim = -1;
    MatrixLabel.clear();
    sim_individuals.clear();
  }
};

}  // namespace velk
