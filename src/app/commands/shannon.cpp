// Commands of Shannon's index: the index with Bowman's variance, its scaling settings, the
// bootstrapped variance and the replicate settings.
#include "app/forms/shannon.h"

#include <charconv>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <tuple>

#include "app/field_text.h"
#include "app/group_selection.h"
#include "app/menu.h"
#include "app/messages.h"
#include "app/outfiles.h"
#include "app/shannon_bootstrap.h"
#include "core/filter.h"
#include "stats/frequencies.h"
#include "stats/resample.h"
#include "stats/shannon.h"
#include "util/format.h"

namespace velk {

namespace {

// Shown when a replicate count cannot be read.
const char* const kInvalidInput = "Invalid input. Please repeat.";

// A decimal number with a point: [sign] digits [. digits] [e [sign] digits], spaces around it
// allowed. Nothing else (no "inf", "nan" or hexadecimal).
std::optional<long double> ParseDecimal(const std::string& text) {
  // The grammar check comes before from_chars because from_chars on its own would also take words
  // such as "inf" and "nan".
  std::string s = TrimSpaces(text);
  size_t k = 0;
  if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
  size_t digits = 0;
  while (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k]))) ++k, ++digits;
  if (k < s.size() && s[k] == '.') {
    ++k;
    while (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k]))) ++k, ++digits;
  }
  // digits counts both sides of the point, so ".5" and "5." pass while "." or a lone sign fails.
  if (digits == 0) return std::nullopt;
  if (k < s.size() && (s[k] == 'e' || s[k] == 'E')) {
    ++k;
    if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
    size_t exp_digits = 0;
    while (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k]))) ++k, ++exp_digits;
    // An exponent marker needs digits after it: "1e" and "1e+" fail.
    if (exp_digits == 0) return std::nullopt;
  }
  // Anything after the number, as in "1.5x", fails.
  if (k != s.size()) return std::nullopt;
  // from_chars takes no leading '+'; s is not empty here because at least one digit was seen.
  if (s[0] == '+') s.erase(0, 1);
  long double v = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // A value beyond long double's range, such as "1e99999", comes back with an error code and
  // fails.
  if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

std::string LogBaseText(const Settings& s) {
  // LogBase 0, 1 and 2 name fixed bases; any other value shows the custom base LogBaseA.
  switch (s.LogBase) {
    case 0:
      return "2";
    case 1:
      return "e";
    case 2:
      return "10";
    default:
      return RealToText(s.LogBaseA);
  }
}

std::string FrequencyModeLine(const Settings& s) {
  // FrequenciesPerLocus 1 means per locus; any other value is written as per data matrix.
  return s.FrequenciesPerLocus == 1
             ? "Frequencies per locus: p(i):=presences(i)/#individuals"
             : "Frequencies per datamatrix: p(i):=presences(i)/presences(datamatrix)";
}

// Base A = 1 makes every value infinite; say so instead of writing them.
bool RequireUsableBase(const Settings& s, Ui& ui) {
  if (UsableLogBase(s.LogBase, s.LogBaseA)) return true;
  ErrorMessage(ui, "Logarithm to base " + RealToText(s.LogBaseA) +
                       " is undefined. Please choose another base in \"Shannon Scaling...\".");
  return false;
}

// The index needs individuals and loci to be defined.
bool RequireAnalysable(const DataSet& d, Ui& ui) {
  if (d.IndivCount == 0) {
    ErrorMessage(ui, "Shannon's index is undefined: the data set has no individuals.");
    return false;
  }
  if (d.LocusCount == 0) {
    ErrorMessage(ui, "Shannon's index is undefined: the data set has no loci.");
    return false;
  }
  return true;
}

// "&Shannon's Index".
void N1Click(Program& p, Ui& ui) {
  const Settings& s = p.settings;
  if (!RequireUsableBase(s, ui)) return;
  UiReporter reporter(ui);
  // Monomorphic loci only prompt a question; answering No goes on with them kept.
  if (CountMonomorphicLoci(ViewOf(p.data)) > 0) {
    const std::string text =
        "The data-set contains monomorphic bands.\r\n"
        "Failure to remove monomorphic bands may result in meaningless Shannon values.\r\n"
        "Would you like to remove monomorphic bands from the data-set now?";
    if (AskMessage(ui, text, "Data Warning", Buttons::YesNo, Answer::No) == Answer::Yes) {
      // Judged on the selected group; the whole data set kept aside loses the same loci.
      if (!RemoveLociOfCurrent(p, Monomorphic(), reporter)) return;
    }
  }
  // Checked after the optional removal, since removing monomorphic loci can leave no locus at all.
  if (!RequireAnalysable(p.data, ui)) return;
  const MatrixView view = ViewOf(p.data);
  // In per data matrix mode each frequency divides by the total presence count, so a count of zero
  // is refused here.
  if (s.FrequenciesPerLocus != 1 && CountPresences(view) == 0) {
    // Every frequency would be 0/0.
    ErrorMessage(ui, "Shannon's index is undefined: the data set has no band presences.");
    return;
  }
  const auto freq = LocusFrequencies(view, s.FrequenciesPerLocus, reporter);
  // With no frequencies the command ends without a result.
  if (!freq) return;
  const ShannonValues v2 = ShannonBowman(view.n, view.L, *freq);
  // The index and its variance both pass through ToLogBase with the chosen base before they are
  // shown or written.
  const long double index = ToLogBase(v2.index, s.LogBase, s.LogBaseA);
  const long double var = ToLogBase(v2.variance, s.LogBase, s.LogBaseA);
  StatusMessage(p, ui,
                "Calculating Shannon's index with current scaling settings and saving to "
                "analysis output file");
  // A variance of zero or less shows a standard deviation of 0.
  const long double sd = var > 0 ? std::sqrt(var) : 0;
  const std::string text =
      "I= " + RealToText(index) + "\r\nvar(I)= " + RealToText(var) +
      " (after Bowman & al., 1969)*\r\nStandard deviation= " + RealToText(sd) +
      "\r\n\r\nNote: *Variance is only meaningful if frequencies are calculated relative to "
      "entire data matrix!\r\n\r\nWrite to analysis file?";
  // The file is written only after the values have been shown and the answer is Yes.
  if (AskMessage(ui, text, "Shannon's Diversity Index", Buttons::YesNo) != Answer::Yes) return;
  // ConfirmAppend decides whether the analysis file is rewritten or appended to.
  const bool rewrite = ConfirmAppend(ui, s.AnalysisFileName);
  AnalysisFile out(p, rewrite);
  out.Line("Shannon's index and variance/std.dev. (after Bowman & al., 1969)");
  out.Line("LogBase = " + LogBaseText(s));
  out.Line(FrequencyModeLine(s));
  out.Line();
  out.Line("I =       " + RealToText(index));
  out.Line("var(I) =  " + RealToText(var));
  // The standard deviation line is written only when FrequenciesPerLocus is 0, in line with the
  // note that the variance means something only for frequencies over the whole matrix.
  if (s.FrequenciesPerLocus == 0) out.Line("std.dev.= " + RealToText(std::sqrt(var)));
  out.Line();
  out.Close();
}

// "&Shannon Scaling...". OK and Cancel alike take the dialog's state over.
void ShannonScaling1Click(Program& p, Ui& ui) {
  Settings& s = p.settings;
  TShScaleDlg form;
  form.RadioGroup2 = s.FrequenciesPerLocus == 1 ? 1 : 0;
  form.RadioGroup1 = s.LogBase;
  form.MaskEdit1 = RealToText(s.LogBaseA);
  // The dialog's result is not checked, so Cancel is handled like OK.
  ui.ShowForm(form);
  // An index outside 0..1, such as -1 for no choice, keeps the stored mode.
  if (form.RadioGroup2 == 0 || form.RadioGroup2 == 1)
    s.FrequenciesPerLocus = static_cast<uint8_t>(form.RadioGroup2);
  // Indexes 0..3 are taken; 3 reaches the default case below, which reads a custom base from
  // MaskEdit1.
  if (form.RadioGroup1 >= 0 && form.RadioGroup1 <= 3)
    s.LogBase = static_cast<uint8_t>(form.RadioGroup1);
  // A preset base overwrites LogBaseA, so picking base 2 after a custom A of 7 sets A back to 2.
  switch (s.LogBase) {
    case 0:
      s.LogBaseA = 2;
      break;
    case 1:
      s.LogBaseA = std::numbers::e_v<long double>;
      break;
    case 2:
      s.LogBaseA = 10;
      break;
    default: {
      const auto a = ParseDecimal(form.MaskEdit1);
      // On a failed read the mode and the base index are already stored, LogBaseA keeps its old
      // value and no status line is shown.
      if (!a) {
        AskMessage(ui, "You entered an invalid number.", "Error", Buttons::OK);
        return;
      }
      // The negated test rejects zero and negatives; A = 1 passes here and is refused later by
      // RequireUsableBase.
      if (!(*a > 0)) {
        AskMessage(ui, "A must be greater than zero.", "Error", Buttons::OK);
        return;
      }
      s.LogBaseA = *a;
    }
  }
  StatusMessage(
      p, ui,
      "Shannon Scaling Settings: Frequencies per Locus: " + FormatBool(s.FrequenciesPerLocus == 1) +
          ". Log to Base " + RealToText(s.LogBaseA));
}

// "Bootstrap Shannon's &Variance (SH+RMD)".
void XXX1Click(Program& p, Ui& ui) {
  const Settings& s = p.settings;
  StatusMessage(p, ui, "Estimating Shannon Variance by Bootstrapping... ");
  // Fewer than two replicates are refused before any other check.
  if (s.SH < 2) {
    ErrorMessage(ui, "Need to select multiple runs");
    return;
  }
  // The data set is checked only once the base is known to be usable.
  if (!RequireUsableBase(s, ui) || !RequireAnalysable(p.data, ui)) return;
  const BootstrapSettings bs = ShannonBootstrapSettings(s);
  UiReporter reporter(ui);
  const auto r =
      BootstrapShannon(ViewOf(p.data), bs, p.rng, reporter,
                       [&ui](uint64_t done, uint64_t total) { return ui.Progress(done, total); });
  // With no result the command ends.
  if (!r) return;
  // A cancelled run reports how many replicates had finished and writes nothing.
  if (r->cancelled) {
    StatusMessage(p, ui,
                  "Bootstrap cancelled after " + IntToText(r->done) + " of " + IntToText(s.SH) +
                      " replicates. Nothing written.");
    return;
  }
  // Replicates with no band presence enter the mean and variance as index 0; their number is only
  // reported.
  if (r->empty > 0) {
    StatusMessage(p, ui,
                  IntToText(r->empty) + " of " + IntToText(s.SH) +
                      " replicates kept no locus with a band presence; their index was taken "
                      "as 0.");
  }
  const long double sd = std::sqrt(r->variance);
  const std::string text = "I= " + RealToText(r->mean) + "\r\nvar(I)= " + RealToText(r->variance) +
                           "\r\nstd.dev.= " + RealToText(sd) +
                           " times\r\n\r\nWrite to analysis file?";
  const std::string caption =
      "Shannon's Diversity Index Bootstrapped " + IntToText(s.SH) + " Times";
  if (AskMessage(ui, text, caption, Buttons::YesNo) != Answer::Yes) return;
  const bool rewrite = ConfirmAppend(ui, s.AnalysisFileName);
  AnalysisFile out(p, rewrite);
  out.Line("Shannon's index and variance/std.dev. bootstrapped " + IntToText(s.SH) + " times");
  out.Line("LogBase = " + LogBaseText(s));
  out.Line(FrequencyModeLine(s));
  out.Line();
  out.Line("I =       " + RealToText(r->mean));
  out.Line("var(I) =  " + RealToText(r->variance));
  out.Line("std.dev.= " + RealToText(sd));
  out.Line();
  out.Close();
}

// "Replicate &Analysis Settings". OK and Cancel alike take the fields over; each count is stored
// as soon as it is read, so counts before an unreadable one keep their new values.
void ReplicateAnalysisSettings1Click(Program& p, Ui& ui) {
  Settings& s = p.settings;
  TReplicateSettingsBox form;
  form.CheckBox1 = s.RMD;
  form.bs_repl_box = IntToText(s.BS);
  form.tr_repl_box = IntToText(s.TR);
  form.jc_repl_box = IntToText(s.JC);
  form.sh_rep_box = IntToText(s.SH);
  using Input = std::tuple<std::string, std::string, std::string, std::string, bool>;
  std::optional<Input> rejected;
  // The form is shown again until all four counts can be read; whether OK or Cancel was pressed
  // plays no part.
  for (;;) {
    ui.ShowForm(form);
    bool valid = true;
    // Counts are read in the order BS, TR, JC, SH; after the first unreadable one, the later
    // settings keep their old values.
    for (auto [text, setting] : {std::pair{&form.bs_repl_box, &s.BS},
                                 {&form.tr_repl_box, &s.TR},
                                 {&form.jc_repl_box, &s.JC},
                                 {&form.sh_rep_box, &s.SH}}) {
      const auto v = ParseCount(*text);
      if (!v) {
        valid = false;
        break;
      }
      *setting = *v;
    }
    if (valid) break;
    ErrorMessage(ui, kInvalidInput);
    // The same rejected input twice: nobody is changing it (a script with no further answer),
    // so stop instead of asking forever.
    const Input now{form.bs_repl_box, form.tr_repl_box, form.jc_repl_box, form.sh_rep_box,
                    form.CheckBox1};
    // The first rejection never matches, since rejected starts empty; a second identical one
    // returns without storing RMD or showing a status line.
    if (rejected == now) return;
    rejected = now;
  }
  // RMD is stored only once all four counts have been read.
  s.RMD = form.CheckBox1;
  StatusMessage(p, ui,
                "Replicate Analysis Settings: UseMDR=" + FormatBool(s.RMD) +
                    ". BS=" + IntToText(s.BS) + " TR=" + IntToText(s.TR) +
                    " JC=" + IntToText(s.JC) + " SH=" + IntToText(s.SH) + ".");
}

}  // namespace

// Each menu path maps to its handler.
void RegisterShannonCommands(Registry& r) {
  r["&Analysis > &Shannon's Index"] = N1Click;
  r["&Options > &Shannon Scaling..."] = ShannonScaling1Click;
  r["&Replicate Analyses > Bootstrap Shannon's &Variance (SH+RMD)"] = XXX1Click;
  r["&Options > Replicate &Analysis Settings"] = ReplicateAnalysisSettings1Click;
}

}  // namespace velk
