// "Shannon &t-tests" of "&Replicate Analyses": Shannon's index and its variance per ticked group
// (after Bowman, or bootstrapped), and a t-test of every pair of those groups.
#include "app/commands/ttests.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app/forms/ttest.h"
#include "app/messages.h"
#include "app/outfiles.h"
#include "app/shannon_bootstrap.h"
#include "core/filter.h"
#include "core/selection.h"
#include "stats/frequencies.h"
#include "stats/resample.h"
#include "stats/shannon.h"
#include "stats/ttest.h"
#include "util/format.h"
#include "util/text.h"

namespace velk {

namespace {

// For a look ahead whose messages come again, in order, when the group is tested.
class QuietReporter : public Reporter {
 public:
  void Error(const std::string&) override {}
  Answer Ask(const std::string&, const std::string&, Buttons) override { return Answer::OK; }
};

// One ticked group. A group that cannot be tested keeps the reason instead of values.
struct trec {
  long double Shannon = 0;
  long double Variance = 0;
  uint32_t Size = 0;  // a group block may list more than 65535 names
  std::string GroupName;
  std::string problem;
};

// The group's individuals as a sub-matrix of the current data set (copies only), when there are
// at least two of them to test; otherwise nothing, and `problem` says why.
std::optional<SubMatrix> TestableGroup(const Program& p, size_t g, Reporter& reporter,
                                       std::string& problem) {
  const DataSet& d = p.data;
  std::optional<SubMatrix> sub =
      SelGrpOnly(d.DataMatrix, p.GroupList, g, d.IndivLabels, d.IndivCount, d.LocusCount, reporter);
  if (!sub) {
    problem = "members do not match the individuals of the data set, not tested";
  } else if (sub->count < 2) {
    problem = "fewer than two individuals, not tested";
    sub.reset();
  }
  return sub;
}

// GroupBowman: I and its variance in the chosen base, N the individuals matched.
trec GroupBowman(Program& p, size_t g, Reporter& reporter) {
  const Settings& s = p.settings;
  trec r;
  std::optional<SubMatrix> sub = TestableGroup(p, g, reporter, r.problem);
  if (!sub) return r;
  r.Size = sub->count;
  std::vector<uint8_t> cells = std::move(sub->matrix);
  if (s.RMD) {
    std::vector<uint8_t> replaced;
    ReplaceMissing(cells, replaced, s.MDRPresenceFraction, p.rng);
    cells = std::move(replaced);
  }
  const std::optional<MonomorphicFreeCopy> copy =
      RemoveMonomorphicCopy(ViewOf(cells, sub->count, p.data.LocusCount), reporter);
  if (!copy) {
    r.problem = "data matrix error, not tested";
    return r;
  }
  if (copy->L == 0) {
    r.problem = "no polymorphic locus left, not tested";
    return r;
  }
  const auto freq = LocusFrequencies(copy->View(), s.FrequenciesPerLocus, reporter);
  if (!freq) {
    r.problem = "data matrix error, not tested";
    return r;
  }
  const ShannonValues v = ShannonBowman(copy->n, copy->L, *freq);
  // + 0 turns the -0 of a sum of zero terms into 0, which is how it is written.
  r.Shannon = ToLogBase(v.index, s.LogBase, s.LogBaseA) + 0.0L;
  r.Variance = ToLogBase(v.variance, s.LogBase, s.LogBaseA);
  return r;
}

// GroupBootstrap: mean and variance of the index over SH replicates of the group's loci. Nothing
// when SH is below 2 (its message is shown) or when the person cancelled (`cancelled` set).
std::optional<trec> GroupBootstrap(Program& p, Ui& ui, size_t g, Reporter& reporter,
                                   bool& cancelled) {
  trec r;
  std::optional<SubMatrix> sub = TestableGroup(p, g, reporter, r.problem);
  if (!sub) return r;
  if (p.data.LocusCount == 0) {
    r.problem = "no locus, not tested";
    return r;
  }
  const BootstrapSettings bs = ShannonBootstrapSettings(p.settings);
  const auto result =
      BootstrapShannon(ViewOf(sub->matrix, sub->count, p.data.LocusCount), bs, p.rng, reporter,
                       [&ui](uint64_t done, uint64_t total) { return ui.Progress(done, total); });
  if (!result) return std::nullopt;
  if (result->cancelled) {
    cancelled = true;
    return std::nullopt;
  }
  r.Shannon = result->mean;
  r.Variance = result->variance;
  return r;
}

// Appends one block ("Bowman" or "bootstrapped") to the analysis output file.
void WriteBlock(Program& p, Ui& ui, const std::vector<trec>& list, const std::string& kind) {
  const Settings& s = p.settings;
  AnalysisFile out(p, false);
  if (s.TTestShowShannon) {
    out.Line("Shannon's index and variance (" + kind + ")");
    for (const trec& r : list) {
      out.Line();
      if (!r.problem.empty()) {
        out.Line("Group " + r.GroupName + ": " + r.problem);
        continue;
      }
      out.Line("Shannon's index of group " + r.GroupName + "= " + RealToText(r.Shannon));
      out.Line("Shannon's variance of group " + r.GroupName + "= " + RealToText(r.Variance));
      out.Line("Size of group " + r.GroupName + "= " + IntToText(r.Size));
    }
    out.Line();
  }
  out.Line("T-test based on Shannon values and variances (" + kind + ")");
  out.Line();
  for (size_t a = 1; a < list.size(); ++a) {
    for (size_t b = 0; b < a; ++b) {
      const trec &ra = list[a], &rb = list[b];
      out.Line(ra.GroupName + " vs. " + rb.GroupName + ":");
      if (!ra.problem.empty() || !rb.problem.empty()) {
        const trec& bad = ra.problem.empty() ? rb : ra;
        out.Line("group " + bad.GroupName + ": " + bad.problem);
        continue;
      }
      // Both variances 0: t and df are 0/0.
      if (TUndefined(ra.Variance, rb.Variance)) {
        if (s.TTestShowTdf) out.Write("t(undefined)= undefined, ");
        out.Line(s.TTestPValue == 1 ? "p= undefined (both variances are 0)"
                                    : "undefined (both variances are 0)");
        continue;
      }
      const long double t = std::fabs(TStatistic(ra.Shannon, rb.Shannon, ra.Variance, rb.Variance));
      const uint16_t df = TDegrees(ra.Size, rb.Size, ra.Variance, rb.Variance);
      const TwoSided p_value = TwoSidedP(df, t);
      if (p_value.error != 0)
        ErrorMessage(ui,
                     "Maths error in t-distribution. Error code: " + std::to_string(p_value.error));
      if (s.TTestShowTdf) out.Write("t(" + IntToText(df) + ")= " + RealToText(t) + ", ");
      if (s.TTestPValue == 1) {
        out.Line("p= " + RealToText(p_value.p));
      } else {
        const std::string level = RealToText(s.TTestLevel);
        out.Line(p_value.p < static_cast<long double>(s.TTestLevel)
                     ? "significantly different (at " + level + " level)"
                     : "not significantly different (at " + level + " level)");
      }
    }
  }
  out.Line();
  out.Close();
}

}  // namespace

void tests1Click(Program& p, Ui& ui) {
  Settings& s = p.settings;
  if (p.GroupList.size() < 2) {
    ErrorMessage(ui, "You need to have a total of at least 2 groups to t-test. ");
    return;
  }
  TtTstDlg dialog;
  for (const auto& g : p.GroupList) {
    dialog.groups.push_back(DisplayName(g.Name, s.ShowFullDataPath));
    dialog.CheckListBox1.push_back(g.Kind == 1);
  }
  dialog.RadioGroup1 = s.TTestPValue;
  dialog.CheckBox3 = s.TTestShowTdf;
  dialog.CheckBox1 = s.TTestBowman;
  dialog.CheckBox2 = s.TTestBootstrap;
  dialog.CheckBox4 = s.TTestShowShannon;
  dialog.Edit1 = RealToTextWD(100.0L * s.TTestLevel, 0, 9);
  if (!ui.ShowForm(dialog)) return;

  for (size_t k = 0; k < p.GroupList.size() && k < dialog.CheckListBox1.size(); ++k)
    p.GroupList[k].Kind = dialog.CheckListBox1[k] ? 1 : 0;
  if (dialog.RadioGroup1 == 0 || dialog.RadioGroup1 == 1)
    s.TTestPValue = static_cast<uint8_t>(dialog.RadioGroup1);
  if (s.TTestPValue == 0) {
    const std::optional<double> level = TextToReal(dialog.Edit1);
    if (!level) {
      ErrorMessage(ui, "You did not enter a valid number. Try again.");
      return;
    }
    if (*level < 0 || *level > 100) {
      ErrorMessage(ui, "Expecting a percentage (0-100). Try again.");
      return;
    }
    s.TTestLevel = *level / 100;
  }
  s.TTestShowShannon = dialog.CheckBox4;
  s.TTestShowTdf = dialog.CheckBox3;
  s.TTestBowman = dialog.CheckBox1;
  s.TTestBootstrap = dialog.CheckBox2;

  std::vector<size_t> ticked;
  for (size_t k = 0; k < p.GroupList.size(); ++k)
    if (p.GroupList[k].Kind == 1) ticked.push_back(k);
  if (ticked.size() < 2) {
    ErrorMessage(ui, "You need to have at least 2 groups selected to perform a t-test");
    return;
  }
  StatusMessage(p, ui, "Calculating Shannon values and performing t-tests. Experimental.");
  UiReporter reporter(ui);
  if (s.RMD && (s.TTestBowman || s.TTestBootstrap)) {
    // Replacing the missing data of a group without one scored cell would test random draws:
    // their "significant" differences change from run to run.
    for (size_t g : ticked) {
      QuietReporter quiet;
      std::string problem;
      const std::optional<SubMatrix> sub = TestableGroup(p, g, quiet, problem);
      if (!sub || p.data.LocusCount == 0) continue;  // reported as not tested in the block
      if (std::all_of(sub->matrix.begin(), sub->matrix.end(),
                      [](uint8_t c) { return c == kMissing; })) {
        ErrorMessage(ui, "Every cell of group " +
                             DisplayName(p.GroupList[g].Name, s.ShowFullDataPath) +
                             " is missing: replacing missing data would test random values. "
                             "No t-test written.");
        return;
      }
    }
  }

  if (s.TTestBowman) {
    std::vector<trec> list;
    for (size_t g : ticked) {
      trec r = GroupBowman(p, g, reporter);
      r.GroupName = DisplayName(p.GroupList[g].Name, s.ShowFullDataPath);
      list.push_back(std::move(r));
    }
    WriteBlock(p, ui, list, "Bowman");
  }

  if (s.TTestBootstrap) {
    std::vector<trec> list;
    bool complete = true;
    // Checked before any bootstrap runs: the command would end at that group anyway.
    for (size_t g : ticked) {
      if (p.GroupList[g].MemberCount == 0) {
        ErrorMessage(ui, "T-test/groups error");
        return;
      }
    }
    for (size_t g : ticked) {
      bool cancelled = false;
      std::optional<trec> r = GroupBootstrap(p, ui, g, reporter, cancelled);
      if (cancelled) {
        StatusMessage(p, ui, "Bootstrap cancelled. Nothing written for the bootstrapped t-test.");
        return;
      }
      if (!r) {
        complete = false;  // SH below 2: the message is shown once per group
        continue;
      }
      r->GroupName = DisplayName(p.GroupList[g].Name, s.ShowFullDataPath);
      r->Size = p.GroupList[g].MemberCount;
      list.push_back(std::move(*r));
    }
    if (complete) WriteBlock(p, ui, list, "bootstrapped");
  }
}

}  // namespace velk
