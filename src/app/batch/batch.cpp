#include "app/batch/batch.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/batch/scripted_ui.h"
#include "app/commands/import.h"
#include "app/forms/import.h"
#include "app/group_selection.h"
#include "app/menu.h"
#include "app/messages.h"
#include "app/program.h"
#include "app/settings_table.h"
#include "app/startup.h"
#include "util/private_folder.h"
#include "util/threads.h"

namespace velk {

namespace {

std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  const size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

std::vector<std::string> Words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

std::vector<std::string> SplitPath(const std::string& s) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    size_t gt = s.find('>', start);
    parts.push_back(
        Trim(s.substr(start, gt == std::string::npos ? std::string::npos : gt - start)));
    if (gt == std::string::npos) break;
    start = gt + 1;
  }
  return parts;
}

// The NAME=VALUE words of a "fields" line: blanks separate them, except inside double quotes,
// which group a value with blanks (Edit1="two words") and are dropped. False for an unclosed
// quote.
bool FieldWords(const std::string& s, std::vector<std::string>& words) {
  std::string word;
  bool quoted = false, any = false;
  for (char c : s) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (any) words.push_back(word);
      word.clear();
      any = false;
    } else {
      word += c;
      any = true;
    }
  }
  if (any) words.push_back(word);
  return !quoted;
}

struct LineError {
  std::string text;
};

void RunPath(Program& p, ScriptedUi& ui, const std::string& path_text) {
  std::vector<std::string> path = SplitPath(path_text);
  for (const auto& part : path)
    if (part.empty()) throw LineError{"empty caption in menu path: " + path_text};
  const MenuEntry* entry = FindCommand(path);
  // Group items of "Select Group Only" exist only at run time, after the Group Manager.
  if (!entry && RunGroupMenuItem(p, ui, path)) return;
  if (!entry) throw LineError{"unknown command: " + path_text};
  if (!entry->handler) throw LineError{"command not available in this version: " + path_text};
  RunCommand(p, ui, *entry);
  if (!ui.field_error().empty()) {
    std::string e = ui.field_error();
    ui.clear_field_error();
    throw LineError{e};
  }
}

// `import FORMAT PATH [OPTION=VALUE ...]`: the file and the dialog's fields queued, then the
// format's item of "File > Import". PATH may stand in double quotes (with blanks inside). Gives
// the item's menu path.
std::string RunImport(Program& p, ScriptedUi& ui, const std::string& args) {
  const size_t gap = args.find_first_of(" \t");
  const std::string format_name = args.substr(0, gap);
  if (format_name.empty()) throw LineError{"import needs a format and a file name"};
  const std::optional<ImportFormat> format = ImportFormatFromName(format_name);
  if (!format)
    throw LineError{"unknown import format: " + format_name +
                    " (csv, report, genalex, structure or fstat)"};
  std::string rest = gap == std::string::npos ? std::string() : Trim(args.substr(gap));
  if (rest.empty()) throw LineError{"import needs a file name"};
  std::string path;
  if (rest[0] == '"') {
    const size_t close = rest.find('"', 1);
    if (close == std::string::npos) throw LineError{"no closing quote: " + rest};
    path = rest.substr(1, close - 1);
    rest = rest.substr(close + 1);
    if (!rest.empty() && rest[0] != ' ' && rest[0] != '\t')
      throw LineError{"expected a blank after the quoted file name"};
  } else {
    const size_t end = rest.find_first_of(" \t");
    path = rest.substr(0, end);
    rest = end == std::string::npos ? std::string() : rest.substr(end);
  }
  if (path.empty()) throw LineError{"import needs a file name"};
  std::vector<std::pair<std::string, std::string>> fields;
  for (const auto& w : Words(rest)) {
    const size_t eq = w.find('=');
    if (eq == std::string::npos || eq == 0) throw LineError{"expected OPTION=VALUE: " + w};
    std::string field;
    const std::string error = ImportOptionField(*format, w.substr(0, eq), w.substr(eq + 1), field);
    if (!error.empty()) throw LineError{error};
    fields.emplace_back(w.substr(0, eq), field);
  }
  ui.QueueFile(path);
  const bool own_fields = !fields.empty();
  if (own_fields) ui.QueueFields(std::move(fields));
  const size_t queued = ui.queued_fields();
  const std::string item = "File > Import > " + StripAccel(ImportMenuCaption(*format));
  RunPath(p, ui, item);
  // A command that stopped before its dialog (no such file) leaves the options to no other form.
  if (own_fields && ui.queued_fields() == queued) ui.DropLastFields();
  return item;
}

// Runs one instruction and gives the menu path of the command it ran (for the "cancelled:"
// line), empty when it ran none; throws LineError for a line it cannot read.
std::string RunLine(Program& p, ScriptedUi& ui, const std::string& line) {
  const size_t sp = line.find_first_of(" \t");
  const std::string word = line.substr(0, sp);
  const std::string rest = sp == std::string::npos ? std::string() : Trim(line.substr(sp));

  if (word == "set") {
    // Trailing blanks stay until the value's form is known: a blank symbol is a value.
    std::string args = sp == std::string::npos ? std::string() : line.substr(sp);
    args.erase(0, std::min(args.size(), args.find_first_not_of(" \t")));
    const size_t gap = args.find_first_of(" \t");
    if (gap == std::string::npos) throw LineError{"set needs a name and a value"};
    const std::string name = args.substr(0, gap);
    std::string value = args.substr(gap + 1);
    // "set EndOfDataSymbol " names a blank symbol: the blank is both separator and value.
    if (value.empty() && args[gap] == ' ' && name.ends_with("Symbol")) value.push_back(' ');
    // File names are the rest of the line as written; other values lose surrounding blanks,
    // except a one-character symbol that is itself a blank.
    if (value.size() != 1) value = Trim(value);
    switch (SetSetting(p, name, value)) {
      case SetResult::Ok:
        return {};
      case SetResult::UnknownName:
        throw LineError{"unknown setting: " + name};
      case SetResult::BadValue:
        throw LineError{"value of the wrong form for " + name + ": " + value};
    }
  } else if (word == "answer") {
    std::vector<std::string> words = Words(rest);
    if (words.empty()) throw LineError{"answer needs at least one word"};
    std::vector<Answer> answers;
    for (const auto& w : words) {
      std::optional<Answer> a = AnswerFromName(w);
      if (!a) throw LineError{"unknown answer: " + w + " (Yes, No, OK or Cancel)"};
      answers.push_back(*a);
    }
    for (Answer a : answers) ui.QueueAnswer(a);
  } else if (word == "choose") {
    if (rest.empty()) throw LineError{"choose needs a file name or -"};
    ui.QueueFile(rest == "-" ? std::nullopt : std::optional<std::string>(rest));
  } else if (word == "fields") {
    std::vector<std::pair<std::string, std::string>> fields;
    std::vector<std::string> words;
    if (!FieldWords(rest, words)) throw LineError{"a double quote without its closing one"};
    for (const auto& w : words) {
      const size_t eq = w.find('=');
      if (eq == std::string::npos || eq == 0) throw LineError{"expected NAME=VALUE: " + w};
      fields.emplace_back(w.substr(0, eq), w.substr(eq + 1));
    }
    if (fields.empty()) throw LineError{"fields needs at least one NAME=VALUE"};
    ui.QueueFields(std::move(fields));
  } else if (word == "run") {
    if (rest.empty()) throw LineError{"run needs a menu path"};
    RunPath(p, ui, rest);
    return rest;
  } else if (word == "load") {
    if (rest.empty()) throw LineError{"load needs a file name"};
    ui.QueueFile(rest);
    RunPath(p, ui, "File > Load");
    return "File > Load";
  } else if (word == "import") {
    return RunImport(p, ui, rest);
  } else {
    throw LineError{"unknown instruction: " + word};
  }
  return {};
}

void OnInterrupt(int) {
  if (BatchCancelRequested()) {
    RemovePrivateFolderNow();
    std::signal(SIGINT, SIG_DFL);
    std::raise(SIGINT);
    return;
  }
  RequestBatchCancel();
}

// No script needs lines this long; a file without line ends (a device, a binary) must not fill
// the memory before it is refused.
constexpr size_t kMaxScriptLine = size_t{1} << 20;

// The next line of a script; a line ends at LF, CR LF or a lone CR. `too_long` is set, and the
// reading stops, when the line passes kMaxScriptLine bytes.
bool NextScriptLine(std::istream& in, std::string& line, bool& too_long) {
  too_long = false;
  line.clear();
  std::istream::sentry ok(in, true);
  if (!ok) return false;
  std::streambuf* buf = in.rdbuf();
  bool any = false;
  for (;;) {
    const int c = buf->sbumpc();
    if (c == std::char_traits<char>::eof()) {
      in.setstate(std::ios::eofbit);
      return any;
    }
    any = true;
    if (c == '\n') return true;
    if (c == '\r') {
      if (buf->sgetc() == '\n') buf->sbumpc();
      return true;
    }
    if (line.size() == kMaxScriptLine) {
      too_long = true;
      return true;
    }
    line += static_cast<char>(c);
  }
}

// Reads all of s as a whole number into v; false when s holds anything else or is out of range.
template <class T>
bool WholeNumber(const std::string& s, T& v) {
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && ptr == s.data() + s.size();
}

}  // namespace

void InstallInterruptHandler() { std::signal(SIGINT, OnInterrupt); }

int RunScript(Program& p, ScriptedUi& ui, std::istream& script, std::ostream& err) {
  std::string line;
  bool interrupted = false;
  bool too_long = false;
  for (int number = 1; NextScriptLine(script, line, too_long); ++number) {
    if (too_long) {
      err << "velk-batch: line " << number << ": longer than " << kMaxScriptLine << " bytes\n";
      return 2;
    }
    const std::string trimmed = Trim(line);
    if (trimmed.empty() || trimmed[0] == '#') continue;
    std::string command;
    try {
      // Leading blanks are dropped; the rest of the line (a file name) stays as written.
      command = RunLine(p, ui, line.substr(line.find_first_not_of(" \t")));
    } catch (const LineError& e) {
      err << "velk-batch: line " << number << ": " << e.text << "\n";
      return 2;
    }
    if (BatchCancelRequested()) {
      // The request belongs to this line: a cancelled command is reported and the script goes
      // on, as in the window; an interrupt that found nothing to cancel ends the script.
      interrupted = true;
      const bool cancelled = ui.TakeInterrupt();
      ResetBatchCancel();
      if (!cancelled) break;
      err << "cancelled: " << command << "\n";
    }
    if (p.exit_requested) break;
  }
  if (script.bad()) {
    err << "velk-batch: cannot read the script: " << std::strerror(errno != 0 ? errno : EIO)
        << "\n";
    return 2;
  }
  if (interrupted) return 130;
  return ui.error_shown() ? 1 : 0;
}

int BatchMain(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
              std::ostream& err) {
  const char* usage =
      "usage: velk-batch [--seed N] [--threads N] SCRIPT        (SCRIPT - reads standard input)\n";
  std::optional<uint64_t> seed;
  std::string script_name;
  for (size_t k = 0; k < args.size(); ++k) {
    if (args[k] == "--seed") {
      uint64_t v = 0;
      if (k + 1 >= args.size()) {
        err << usage;
        return 2;
      }
      if (!WholeNumber(args[++k], v)) {
        err << "velk-batch: --seed takes a whole number\n";
        return 2;
      }
      seed = v;
    } else if (args[k] == "--threads") {
      unsigned v = 0;
      if (k + 1 >= args.size()) {
        err << usage;
        return 2;
      }
      if (!WholeNumber(args[++k], v) || v < 1 || v > 256) {
        err << "velk-batch: --threads takes a whole number from 1 to 256\n";
        return 2;
      }
      SetDefaultThreads(v);
    } else if (args[k] == "--help" || args[k] == "-h") {
      out << usage;
      return 0;
    } else if (script_name.empty()) {
      script_name = args[k];
    } else {
      err << usage;
      return 2;
    }
  }
  if (script_name.empty()) {
    err << usage;
    return 2;
  }

  Program p;
  ScriptedUi ui(&out, &err);
  Startup(p, ui);
  if (seed) p.rng.Seed(*seed);
  InstallInterruptHandler();

  if (script_name == "-") return RunScript(p, ui, in, err);
  // A folder opens as a stream but reads as nothing: it is refused with the system's text.
  std::error_code ec;
  if (std::filesystem::is_directory(script_name, ec)) {
    err << "velk-batch: cannot read " << script_name << ": " << std::strerror(EISDIR) << "\n";
    return 2;
  }
  errno = 0;
  std::ifstream file(script_name, std::ios::binary);
  if (!file) {
    err << "velk-batch: cannot open " << script_name << ": " << std::strerror(errno) << "\n";
    return 2;
  }
  return RunScript(p, ui, file, err);
}

}  // namespace velk
