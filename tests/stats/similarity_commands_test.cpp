// The similarity commands end to end: menu command -> ScriptedUi answers -> the analysis file's
// bytes, the status texts, the boxes shown and the matrix left current.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/batch/scripted_ui.h"
#include "app/commands/similarity.h"
#include "app/menu.h"
#include "stats/similarity.h"
#include "test_support.h"
#include "util/format.h"

namespace velk {
namespace {

using testing::ReadFile;
using testing::RunMenu;
using testing::ScratchDir;
using testing::SetData;

// Each command is a menu path, the top menu's caption and then the item's, with the '&' marks kept
// as the tests pass them to RunMenu.
const std::vector<std::string> kStandard = {"&Analysis", "Stan&dard Similarity"};
const std::vector<std::string> kMinimum = {"&Analysis", "Mi&nimum Similarity"};
const std::vector<std::string> kMaximum = {"&Analysis", "Ma&ximum Similarity"};
const std::vector<std::string> kAverage = {"&Analysis", "&Average Similarity"};
const std::vector<std::string> kSelect = {"&Options", "Similarity &Coefficient Selection"};

// Lines of a CR LF text, without their line ends.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    // A last piece without CR LF fails the test and is then dropped, so a file that ends mid-line
    // cannot pass by accident.
    const size_t end = text.find("\r\n", at);
    EXPECT_NE(end, std::string::npos) << "line without CR LF at " << at;
    if (end == std::string::npos) break;
    lines.push_back(text.substr(at, end - at));
    // Skips the two bytes of CR LF; for "a\r\n\r\n" the loop yields "a" and then "", and stops
    // with at equal to the size, 5.
    at = end + 2;
  }
  return lines;
}

// Builds one matrix row the way the analysis file lays it out: each entry as RealToTextWD with
// width 11 and 10 decimals, then a space; Row({0.5L, 1.0L}) gives "0.5000000000 1.0000000000 ",
// the row expected in AppendQuestionAndRewrite.
std::string Row(const std::vector<long double>& entries) {
  std::string s;
  for (long double x : entries) s += RealToTextWD(x, 11, 10) + " ";
  return s;
}

TEST(StandardSimilarity, DiceWithBothDistancesMatchesTheGoldenFile) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  SetData(p, {"11001", "1001?", "00000", "11?01"});
  // Labels of different lengths, one longer than twelve characters, so the golden file also pins
  // down how the label line cuts and pads them.
  p.data.IndivLabels = {"A", "LongerLabel12x", "Twelve_chars", "B"};
  p.settings.SimilarityCoefficient = kDice;
  p.settings.DistanceOutput = true;
  p.settings.SqrtDistanceOutput = true;
  RunMenu(p, ui, kStandard);
  // The whole file is compared byte for byte with the stored expected file, so any change in
  // layout, width, digits or block order shows here.
  EXPECT_EQ(ReadFile("analysis.txt"),
            ReadFile(std::string(VELK_FIXTURES) + "/similarity/std_dice_with_distances.txt"));
  EXPECT_EQ(ui.statuses(), std::vector<std::string>{
                               "Calculating Dice matrix and saving it to analysis output file"});
  EXPECT_TRUE(ui.messages().empty());  // a new file: no append question
  // The label is "Std" followed by the coefficient's name; the minimum, maximum and average
  // commands use other prefixes, checked below.
  EXPECT_EQ(p.MatrixLabel, "StdDice");
  EXPECT_EQ(p.current_sim, static_cast<int>(SimSlot::Standard));
  ASSERT_NE(p.CurrentSimilarity(), nullptr);
  // Individual 2 "1001?" against individual 1 "11001": one shared band, two mismatches and one
  // missing cell, which standard Dice skips, so 2*1 / (2*1 + 1 + 1) = 0.5.
  EXPECT_EQ(p.CurrentSimilarity()->At(2, 1), 0.5L);
}

TEST(StandardSimilarity, AppendQuestionAndRewrite) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  SetData(p, {"10", "11"});
  RunMenu(p, ui, kStandard);
  const std::string once = ReadFile("analysis.txt");
  // Title, empty line, the label line SetData's labels give (each padded to 13 columns), then the
  // lower triangle; "10" against "11" has one shared band and one mismatch, so Jaccard gives 1/2.
  EXPECT_EQ(once,
            "Standard Jaccard coefficients\r\n\r\nOTU1         OTU2         \r\n"
            "1.0000000000 \r\n0.5000000000 1.0000000000 \r\n\r\n");
  // The file now exists, so the command asks first; Yes appends a second copy of the same block.
  ui.QueueAnswer(Answer::Yes);  // append
  RunMenu(p, ui, kStandard);
  EXPECT_EQ(ReadFile("analysis.txt"), once + once);
  EXPECT_EQ(ui.messages().back().caption, "Output file exists");
  // No rewrites the file, which leaves a single block again.
  ui.QueueAnswer(Answer::No);  // rewrite
  RunMenu(p, ui, kStandard);
  EXPECT_EQ(ReadFile("analysis.txt"), once);
}

// A repeated command fills the slot's memory again instead of taking new memory; every entry
// is the new one. A data set of another size gets a matrix of its own size.
TEST(StandardSimilarity, RepeatsReuseTheSlotAndOtherSizesGetTheirOwn) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  SetData(p, {"1100", "1010", "1?11", "0110"});
  RunMenu(p, ui, kStandard);
  SimilarityMatrix& slot = p.sim_slots[static_cast<int>(SimSlot::Standard)];
  // The first result is kept by value so it can be compared after the slot has been overwritten.
  const std::vector<long double> first = slot.v;
  const long double* memory = slot.v.data();
  // Poisoning every entry with 42 makes any entry the repeated command failed to write show up in
  // the comparison below.
  std::fill(slot.v.begin(), slot.v.end(), 42.0L);
  // Answers the append question with No, so the file is rewritten.
  ui.QueueAnswer(Answer::No);
  RunMenu(p, ui, kStandard);
  // The storage address is unchanged, which proves the slot's memory was filled again and not
  // reallocated.
  EXPECT_EQ(slot.v.data(), memory);
  EXPECT_EQ(slot.v, first);
  EXPECT_EQ(p.MatrixLabel, "StdJaccard");

  // Three, two and seven individuals: smaller, smaller again and larger than the four before, each
  // from the same slot.
  for (const std::vector<std::string>& rows :
       {std::vector<std::string>{"11", "10", "01"}, std::vector<std::string>{"1", "1"},
        std::vector<std::string>{"110", "101", "011", "111", "100", "0?0", "1?1"}}) {
    SetData(p, rows);
    ui.QueueAnswer(Answer::No);
    RunMenu(p, ui, kStandard);
    SimilarityMatrix fresh;
    testing::RecordingReporter reporter;
    // An independent fill into a fresh matrix with the default coefficient and an R of 6.0 is the
    // expected content of the reused slot.
    ComputeStandardMatrix(PackedBands(p.data), kJaccard, 6.0, fresh, reporter);
    EXPECT_EQ(slot.n, rows.size());
    EXPECT_EQ(slot.v, fresh.v) << rows.size() << " individuals";
    // After each run the standard slot itself is the current matrix.
    EXPECT_EQ(p.CurrentSimilarity(), &slot);
  }
}

TEST(StandardSimilarity, NoLabelsNoLabelLine) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  SetData(p, {"10", "11"});
  // Without labels the label line is left out entirely, so the rows follow the empty line
  // directly.
  p.data.IndivLabels.clear();
  RunMenu(p, ui, kStandard);
  EXPECT_EQ(ReadFile("analysis.txt"),
            "Standard Jaccard coefficients\r\n\r\n1.0000000000 \r\n0.5000000000 1.0000000000 "
            "\r\n\r\n");
}

TEST(StandardSimilarity, NeiLiReportsEachUndefinedPair) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  SetData(p, {"1100", "0011", "0001"});
  p.settings.SimilarityCoefficient = kNeiLi;
  // The message boxes shown during the fill are counted below; the file is still written.
  RunMenu(p, ui, kStandard);
  // Pairs (2,1) and (3,1) share no band; (3,2) does.
  size_t undefined = 0;
  for (const ShownMessage& m : ui.messages())
    if (m.caption == "Error" && m.text == "Undefined NeiLi distance") ++undefined;
  EXPECT_EQ(undefined, 2u);
  const std::vector<std::string> lines = Lines(ReadFile("analysis.txt"));
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[0], "Standard NeiLi coefficients");
  // An individual against itself has Dice 1, which the Nei-Li transform maps to 0.
  EXPECT_EQ(lines[3], "0.0000000000 ");
  // An undefined pair is written as -1 next to the self distance of individual 2.
  EXPECT_EQ(lines[4], "-1.0000000000 0.0000000000 ");
  EXPECT_EQ(p.MatrixLabel, "StdNeiLi");
}

TEST(SimilarityCommands, UnknownCoefficientWritesNothing) {
  struct Case {
    std::vector<std::string> command;
    std::vector<std::string> errors;
    std::vector<std::string> statuses;
  };
  // Each command gives its own error text and status; the status names the coefficient "Unknown".
  const Case cases[] = {
      {kStandard,
       {"VelkCore: Unknown coeffient 1"},
       {"Calculating Unknown matrix and saving it to analysis output file"}},
      {kMinimum,
       {"VelkCore: Unknown coeffient 2"},
       {"Calculating Minimum Unknown matrix and saving it to analysis output file"}},
      {kMaximum,
       {"VelkCore: Unknown coeffient 3"},
       {"Calculating Maximum Unknown matrix and saving it to analysis output file"}},
      // The average fills the minimum and then the maximum matrix: one message each.
      {kAverage, {"VelkCore: Unknown coeffient 2", "VelkCore: Unknown coeffient 3"}, {}},
  };
  for (const Case& k : cases) {
    ScratchDir dir;
    Program p;
    ScriptedUi ui;
    SetData(p, {"10", "11"});
    // 7 lies beyond the codes 0 to 3 that CoefficientName names.
    p.settings.SimilarityCoefficient = 7;
    RunMenu(p, ui, k.command);
    std::vector<std::string> errors;
    for (const ShownMessage& m : ui.messages())
      if (m.caption == "Error") errors.push_back(m.text);
    EXPECT_EQ(errors, k.errors) << k.command[1];
    EXPECT_EQ(ui.statuses(), k.statuses) << k.command[1];
    // An unknown coefficient stops the command before the analysis file is created.
    EXPECT_FALSE(std::filesystem::exists("analysis.txt")) << k.command[1];
    // No slot becomes current, so later commands that need a matrix find none.
    EXPECT_EQ(p.CurrentSimilarity(), nullptr) << k.command[1];
  }
}

TEST(SimilarityCommands, NeedData) {
  ScratchDir dir;
  // One scratch directory serves all four commands, so the file check also proves none of the
  // earlier ones wrote a file.
  for (const auto& command : {kStandard, kMinimum, kMaximum, kAverage}) {
    Program p;
    ScriptedUi ui;
    // The Program has no data set, so every command stops at its data check.
    RunMenu(p, ui, command);
    EXPECT_EQ(ui.LastMessage("Error"), "No data loaded!") << command[1];
    EXPECT_TRUE(ui.statuses().empty());
    EXPECT_FALSE(std::filesystem::exists("analysis.txt"));
    // -1 is the value current_sim keeps when no matrix is current.
    EXPECT_EQ(p.current_sim, -1);
  }
}

TEST(MinimumMaximum, TitlesStatusLabelsAndSlots) {
  struct Case {
    std::vector<std::string> command;
    const char* status;
    const char* title;
    const char* label;
    SimSlot slot;
    long double entry21;  // a = "1?0", b = "110": c11 = 1, c91 = 1, c00 = 1
  };
  const Case cases[] = {
      {kMinimum, "Calculating Minimum Jaccard matrix and saving it to analysis output file",
       "Minimum Jaccard coefficients", "MinJaccard", SimSlot::Minimum, 1.0L / 2.0L},
      {kMaximum, "Calculating Maximum Jaccard matrix and saving it to analysis output file",
       "Maximum Jaccard coefficients", "MaxJaccard", SimSlot::Maximum, 2.0L / 2.0L},
  };
  for (const Case& k : cases) {
    ScratchDir dir;
    Program p;
    ScriptedUi ui;
    // Individual 2 is "110" and individual 1 "1?0"; the missing cell counts as a mismatch in the
    // minimum and as a shared band in the maximum.
    SetData(p, {"1?0", "110"});
    p.settings.DistanceOutput = true;
    RunMenu(p, ui, k.command);
    EXPECT_EQ(ui.statuses().back(), k.status);
    const std::vector<std::string> lines = Lines(ReadFile("analysis.txt"));
    // Two blocks of six lines each: similarities, then 1 - s distances, since square-root
    // distances stay off; each block is title, empty line, labels, two rows and an empty line.
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[0], k.title);
    // Row 2 of the similarity block: the pair's value and then the self value 1.
    EXPECT_EQ(lines[4], Row({k.entry21, 1.0L}));
    EXPECT_EQ(lines[6], std::string("Distances d=1-s (") + k.title + ")");
    // Row 2 of the distance block, each entry 1 - s.
    EXPECT_EQ(lines[10], Row({1.0L - k.entry21, 0.0L}));
    EXPECT_EQ(p.MatrixLabel, k.label);
    EXPECT_EQ(p.current_sim, static_cast<int>(k.slot));
  }
}

TEST(AverageSimilarity, ThreeBlocksDistancesAndLabel) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  // A fixed seed makes the random draws, and so the file, repeatable.
  p.rng.Seed(3);
  SetData(p, {"1?0?", "1101", "0?11"});
  p.settings.SimilarityCoefficient = kDice;
  // 250 replicates; the count appears in the status, in every title and in the matrix label.
  p.settings.JC = 250;
  p.settings.DistanceOutput = true;
  p.settings.SqrtDistanceOutput = true;
  RunMenu(p, ui, kAverage);
  EXPECT_EQ(p.MatrixLabel, "AvgDice250x");
  EXPECT_EQ(p.current_sim, static_cast<int>(SimSlot::Average));
  EXPECT_EQ(ui.statuses(),
            std::vector<std::string>{"Calculating Average Dice matrix from 250 replicates and "
                                     "saving it to analysis output file"});
  // The draws reported progress at least once.
  EXPECT_GT(ui.progress_calls(), 0u);
  const std::vector<std::string> lines = Lines(ReadFile("analysis.txt"));
  // Five blocks of title, empty line, labels, three rows and an empty line.
  ASSERT_EQ(lines.size(), 5u * 7u);
  EXPECT_EQ(lines[0], "Average Dice coefficients (250 random draws)");
  EXPECT_EQ(lines[7], "Variance on Dice (250 random draws)");
  EXPECT_EQ(lines[14], "StdDev on Dice (250 random draws)");
  EXPECT_EQ(lines[21], "Distances d=1-s (Average Dice coefficients)");
  EXPECT_EQ(lines[28], "Distances d=sqrt(1-s) (Average Dice coefficients)");
  // The slots hold what was written: averages within their bounds, sd = sqrt(variance).
  const SimilarityMatrix& min = p.sim_slots[static_cast<int>(SimSlot::Minimum)];
  const SimilarityMatrix& max = p.sim_slots[static_cast<int>(SimSlot::Maximum)];
  const SimilarityMatrix& avg = p.sim_slots[static_cast<int>(SimSlot::Average)];
  const SimilarityMatrix& sd = p.sim_slots[static_cast<int>(SimSlot::StdDev)];
  // Three individuals give 3*4/2 = 6 lower-triangle entries, diagonal included.
  ASSERT_EQ(avg.v.size(), 6u);
  for (size_t k = 0; k < 6; ++k) {
    // Each average is drawn between the minimum and maximum of the same entry.
    EXPECT_GE(avg.v[k], min.v[k]) << k;
    EXPECT_LE(avg.v[k], max.v[k]) << k;
  }
  // Row 2 (individual 2 has no missing cell, but its pairs do): (2,1) has min < max.
  EXPECT_LT(min.At(2, 1), max.At(2, 1));
  // Bounds that differ give draws that differ, so the standard deviation is positive.
  EXPECT_GT(sd.At(2, 1), 0.0L);
  EXPECT_EQ(sd.At(2, 2), 0.0L);  // no missing data: min = max
  EXPECT_EQ(lines[3], Row({avg.At(1, 1)}));
  EXPECT_EQ(lines[17], Row({sd.At(1, 1)}));
  EXPECT_EQ(lines[18], Row({sd.At(2, 1), sd.At(2, 2)}));
}

TEST(AverageSimilarity, WithoutMissingDataAveragesAreTheStandardValues) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  SetData(p, {"1100", "1010", "0111"});
  // The standard run supplies the reference rows; removing its file lets the average start a new
  // one without the append question.
  RunMenu(p, ui, kStandard);
  const std::vector<std::string> standard = Lines(ReadFile("analysis.txt"));
  std::filesystem::remove("analysis.txt");
  RunMenu(p, ui, kAverage);
  const std::vector<std::string> lines = Lines(ReadFile("analysis.txt"));
  // Three blocks of seven lines: average, variance and standard deviation, with no distance blocks
  // since both distance options are off.
  ASSERT_EQ(lines.size(), 3u * 7u);
  // With no missing cell each minimum equals its maximum, so every average is exactly the standard
  // value.
  for (int row = 3; row <= 5; ++row) EXPECT_EQ(lines[row], standard[row]);
  EXPECT_EQ(lines[10], "0.0000000000 ");
  EXPECT_EQ(lines[12], "0.0000000000 0.0000000000 0.0000000000 ");
  EXPECT_EQ(lines[19], "0.0000000000 0.0000000000 0.0000000000 ");
  // With no JC set the label carries 100 replicates.
  EXPECT_EQ(p.MatrixLabel, "AvgJaccard100x");
}

TEST(AverageSimilarity, SingleDrawGivesNanVariance) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  // Individual 1 has no band but missing data: min 0, max 1 with itself.
  SetData(p, {"0?0", "111"});
  p.settings.JC = 1;
  RunMenu(p, ui, kAverage);
  const std::vector<std::string> lines = Lines(ReadFile("analysis.txt"));
  // Two individuals give three blocks of six lines.
  ASSERT_EQ(lines.size(), 3u * 6u);
  EXPECT_EQ(lines[6], "Variance on Jaccard (1 random draws)");
  // A single draw leaves the variance undefined, written as "Nan" right-aligned in 11 columns.
  EXPECT_EQ(lines[9], "        Nan ");
  // (2,1): min 0 (no shared band), max 1/3 (one 1-9 locus): drawn; (2,2): variance 0.
  EXPECT_EQ(lines[10], "        Nan 0.0000000000 ");
  EXPECT_EQ(lines[15], "        Nan ");
  const SimilarityMatrix& avg = p.sim_slots[static_cast<int>(SimSlot::Average)];
  // The single draw for individual 1 against itself lies within its bounds 0 and 1.
  EXPECT_GE(avg.At(1, 1), 0.0L);
  EXPECT_LE(avg.At(1, 1), 1.0L);
}

TEST(AverageSimilarity, JcZeroAndNeiLiAreRefusedWithoutChanges) {
  struct Case {
    uint32_t jc;
    uint8_t coefficient;
    const char* says;
  };
  const Case cases[] = {{0, kJaccard, "JC is 0"}, {100, kNeiLi, "not available for the Nei-Li"}};
  for (const Case& k : cases) {
    ScratchDir dir;
    Program p;
    ScriptedUi ui;
    SetData(p, {"1?0", "110"});
    // A minimum run first leaves a file, a current matrix and a filled minimum slot whose survival
    // the refused command must not change.
    RunMenu(p, ui, kMinimum);
    const std::string before = ReadFile("analysis.txt");
    const SimilarityMatrix min_before = p.sim_slots[static_cast<int>(SimSlot::Minimum)];
    p.settings.JC = k.jc;
    p.settings.SimilarityCoefficient = k.coefficient;
    RunMenu(p, ui, kAverage);
    // The refusal message contains the fragment that names its reason.
    EXPECT_NE(ui.LastMessage("Error").find(k.says), std::string::npos) << ui.LastMessage("Error");
    EXPECT_EQ(ReadFile("analysis.txt"), before);
    EXPECT_EQ(p.MatrixLabel, "MinJaccard");
    EXPECT_EQ(p.sim_slots[static_cast<int>(SimSlot::Minimum)].v, min_before.v);
    // No progress was shown, so the refusal comes before any draw.
    EXPECT_EQ(ui.progress_calls(), 0u);
  }
}

TEST(AverageSimilarity, CancelWritesNothingAndDropsHalfDrawnMatrices) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  // Forty identical rows with missing cells make every minimum lower than its maximum, so all 820
  // entries need draws and the run is long enough to cancel.
  std::vector<std::string> rows(40, "1?0?1?0101");
  SetData(p, rows);
  RunMenu(p, ui, kStandard);
  const std::string before = ReadFile("analysis.txt");
  // Scripts a cancel through the progress display partway through the draws.
  ui.CancelProgressAt(100);
  RunMenu(p, ui, kAverage);
  EXPECT_EQ(ReadFile("analysis.txt"), before);
  // Both output slots are cleared, not left half drawn.
  EXPECT_TRUE(p.sim_slots[static_cast<int>(SimSlot::Average)].Empty());
  EXPECT_TRUE(p.sim_slots[static_cast<int>(SimSlot::StdDev)].Empty());
  // The standard matrix was not touched and stays current.
  EXPECT_EQ(p.MatrixLabel, "StdJaccard");
  EXPECT_EQ(p.current_sim, static_cast<int>(SimSlot::Standard));
}

TEST(CoefficientSelection, ShowsSettingsAndStoresChoices) {
  Program p;
  ScriptedUi ui;
  // Item 3 of the radio group is the Nei-Li coefficient, Edit1 holds R and CheckBox1 turns on 1 -
  // s distances; CheckBox2 is not touched.
  ui.QueueFields({{"RadioGroup1", "3"}, {"Edit1", "2.5"}, {"CheckBox1", "true"}});
  RunMenu(p, ui, kSelect);
  EXPECT_EQ(ui.forms_shown(), std::vector<std::string>{"Select Similarity Coefficient"});
  EXPECT_EQ(ui.field_error(), "");
  EXPECT_EQ(p.settings.SimilarityCoefficient, kNeiLi);
  EXPECT_EQ(p.settings.NeiLi_R, 2.5);
  EXPECT_TRUE(p.settings.DistanceOutput);
  EXPECT_FALSE(p.settings.SqrtDistanceOutput);
  // R is shown with nine decimals only when Nei-Li is chosen, and each distance option that is on
  // is listed.
  EXPECT_EQ(ui.statuses().back(),
            "Similarity coefficient set to NeiLi. (With R=2.500000000.) DistanceOutput option on.");

  // Edit1 is not given, so it keeps the value the form starts from, 2.500000000, and R stays 2.5.
  ui.QueueFields({{"RadioGroup1", "1"}, {"CheckBox1", "false"}, {"CheckBox2", "true"}});
  RunMenu(p, ui, kSelect);
  EXPECT_EQ(ui.statuses().back(),
            "Similarity coefficient set to Dice. SqrtDistanceOutput option on.");
  EXPECT_EQ(p.settings.NeiLi_R, 2.5);
}

// Records the controls of every form as it is shown.
class FormSpy : public ScriptedUi {
 public:
  // The fields are read before the base class applies any queued values, so seen holds what the
  // form showed at the start.
  bool ShowForm(Form& form) override {
    seen = ReadFields(form);
    return ScriptedUi::ShowForm(form);
  }
  // Overwritten on each show, so it holds the controls of the last form only.
  std::vector<std::pair<std::string, std::string>> seen;
};

TEST(CoefficientSelection, FormStartsFromTheSettingsAndCancelChangesNothing) {
  using Fields = std::vector<std::pair<std::string, std::string>>;
  Program p;
  FormSpy ui;
  // The form is cancelled, so nothing it holds is applied.
  ui.QueueAnswer(Answer::Cancel);
  RunMenu(p, ui, kSelect);
  // The default settings: item 0, which is Jaccard, R 6 and both distance options off.
  EXPECT_EQ(ui.seen, (Fields{{"RadioGroup1", "0"},
                             {"Edit1", "6.000000000"},
                             {"CheckBox1", "false"},
                             {"CheckBox2", "false"}}));
  // A cancelled form sets no status.
  EXPECT_TRUE(ui.statuses().empty());

  p.settings.SimilarityCoefficient = kSMC;
  p.settings.NeiLi_R = 0.5;
  p.settings.DistanceOutput = true;
  p.settings.SqrtDistanceOutput = true;
  // The queued field values are entered before the cancel, and the checks below show none of them
  // reached the settings.
  ui.QueueFields({{"RadioGroup1", "0"}, {"CheckBox1", "false"}});
  ui.QueueAnswer(Answer::Cancel);
  RunMenu(p, ui, kSelect);
  // The form starts from the current settings: SMC at item 2, R 0.5 and both options on.
  EXPECT_EQ(ui.seen, (Fields{{"RadioGroup1", "2"},
                             {"Edit1", "0.500000000"},
                             {"CheckBox1", "true"},
                             {"CheckBox2", "true"}}));
  EXPECT_EQ(p.settings.SimilarityCoefficient, kSMC);
  EXPECT_TRUE(p.settings.DistanceOutput);
  EXPECT_TRUE(ui.statuses().empty());
}

TEST(CoefficientSelection, InvalidRKeepsTheOldValueAndAppliesTheRest) {
  // Letters, an empty text, a decimal comma, infinity, a bare exponent and a double sign are all
  // refused.
  for (const char* bad : {"abc", "", "6,5", "inf", "1e", "+-2"}) {
    Program p;
    ScriptedUi ui;
    ui.QueueFields({{"RadioGroup1", "3"}, {"Edit1", bad}, {"CheckBox2", "true"}});
    RunMenu(p, ui, kSelect);
    EXPECT_EQ(ui.LastMessage("Error"), "Invalid input for NeiLi_R.") << bad;
    // A refused R keeps the value it had, while the coefficient and the options from the same form
    // are still applied.
    EXPECT_EQ(p.settings.NeiLi_R, 6.0) << bad;
    EXPECT_EQ(p.settings.SimilarityCoefficient, kNeiLi);
    EXPECT_TRUE(p.settings.SqrtDistanceOutput);
    EXPECT_EQ(ui.statuses().back(),
              "Similarity coefficient set to NeiLi. (With R=6.000000000.) SqrtDistanceOutput "
              "option on.");
  }
  // Surrounding spaces, a leading sign, an exponent and a leading point are all accepted.
  for (const char* good : {" 7 ", "+0.5", "-3", "1e1", ".25"}) {
    Program p;
    ScriptedUi ui;
    ui.QueueFields({{"RadioGroup1", "3"}, {"Edit1", good}});
    RunMenu(p, ui, kSelect);
    EXPECT_FALSE(ui.error_shown()) << good;
  }
}

TEST(CoefficientSelection, NoItemSelectedIsAnUnknownCoefficient) {
  Program p;
  ScriptedUi ui;
  // -1 is the radio group with no item selected.
  ui.QueueFields({{"RadioGroup1", "-1"}});
  RunMenu(p, ui, kSelect);
  EXPECT_EQ(ui.LastMessage("Error"), "Unknown similarity coefficient");
  // The status names no coefficient, and the stored value is one CoefficientName calls "Unknown".
  EXPECT_EQ(ui.statuses().back(), "Similarity coefficient set to .");
  EXPECT_EQ(CoefficientName(p.settings.SimilarityCoefficient), "Unknown");
}

TEST(CurrentMatrixFor, NoneStaleAndFitting) {
  ScratchDir dir;
  Program p;
  ScriptedUi ui;
  SetData(p, {"10", "11", "01"});
  // Before any command there is no matrix, and the refusal shows an error.
  EXPECT_EQ(CurrentMatrixFor(p, ui), nullptr);
  // rfind with start 0 matches only at the beginning, so this checks that the message starts with
  // the given text.
  EXPECT_EQ(ui.LastMessage("Error").rfind("No similarity matrix", 0), 0u);
  RunMenu(p, ui, kStandard);
  const SimilarityMatrix* m = CurrentMatrixFor(p, ui);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->n, 3);
  // A data set of another size makes the three-row matrix stale.
  SetData(p, {"10", "11"});  // another data set
  // The box count taken here shows that the refusal below adds exactly one message.
  const size_t boxes = ui.messages().size();
  EXPECT_EQ(CurrentMatrixFor(p, ui), nullptr);
  ASSERT_EQ(ui.messages().size(), boxes + 1);
  EXPECT_NE(ui.LastMessage("Error").find("was computed for another data set"), std::string::npos);
}

}  // namespace
}  // namespace velk
