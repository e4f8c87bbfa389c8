/*
 * Answers a command's questions from queues instead of a person, and records each question. A
 * message box takes the next queued Answer if it fits its buttons, a file dialog takes the next
 * queued path, and a form takes the next queued name=value list. FieldSetter applies that list,
 * and FieldReader snapshots the form first so a refused list can be undone. Progress reads the
 * process-wide cancel flag. Each queue is read from the front, so items must be queued in the
 * order the command will ask.
 */
#include "app/batch/scripted_ui.h"

#include <atomic>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <map>

#include "app/menu.h"

namespace velk {

namespace {

// Set by RequestBatchCancel and cleared only by ResetBatchCancel, never by Progress. Being
// std::atomic, it can be written from a signal handler while a command reads it.
std::atomic<bool> g_cancel_requested{false};

// Folds line breaks into " / " so each box is one line on err; "a\r\nb\nc" gives "a / b / c".
std::string OneLine(const std::string& text) {
  std::string s;
  for (size_t i = 0; i < text.size(); ++i) {
    // A CR LF pair is skipped to its LF so it yields one separator, not two.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    if (text[i] == '\r' || text[i] == '\n')
      s += " / ";
    else
      s += text[i];
  }
  return s;
}

std::string Lower(std::string s) {
  // The cast avoids passing a negative char to std::tolower, which is undefined.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// An item by its index, its caption, or an unambiguous start of its caption (letter case
// ignored when no caption starts with the exact text). An empty text on success, else why not.
std::string ParseIndex(const std::string& value, const std::vector<std::string>& items,
                       int& index) {
  // A number is tried first, so a caption that is itself an in-range number is reached only by its
  // index. -1 is accepted as well as 0..size-1, which lets values from FieldReader be applied
  // back.
  int v = 0;
  auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
  if (ec == std::errc() && ptr == value.data() + value.size() && v >= -1 &&
      v < static_cast<int>(items.size())) {
    index = v;
    return {};
  }
  for (size_t k = 0; k < items.size(); ++k) {
    if (StripAccel(items[k]) == value) {
      index = static_cast<int>(k);
      return {};
    }
  }
  // Without this, an empty text would prefix every caption and select the only item of a one-item
  // list.
  if (value.empty()) return "no item";
  // The case-insensitive round runs only when no caption starts with the exact text. With "Mean",
  // "Median", "mode": "Me" is ambiguous (2), "mo" gives 2, and "MO" finds nothing exact and then
  // "mode".
  for (bool exact_case : {true, false}) {
    std::vector<size_t> starts;
    for (size_t k = 0; k < items.size(); ++k) {
      const std::string caption = StripAccel(items[k]);
      if (exact_case ? caption.starts_with(value) : Lower(caption).starts_with(Lower(value)))
        starts.push_back(k);
    }
    if (starts.size() == 1) {
      index = static_cast<int>(starts[0]);
      return {};
    }
    if (starts.size() > 1) return std::to_string(starts.size()) + " items begin so";
  }
  return "no item";
}

// Sets the controls named in `values`; records the names it used and the first error.
class FieldSetter : public FormVisitor {
 public:
  explicit FieldSetter(const std::map<std::string, std::string>& values) : values_(values) {}

  void Label(const std::string&, const std::string&) override {}
  // Char and Digits both accept an empty text. Too long a text is cut silently, so "abcdef" with
  // max_length 4 becomes "abcd". A refused value leaves the control as it was.
  void Edit(const std::string& name, const std::string&, std::string& value, EditKind kind,
            int max_length) override {
    const std::string* v = Take(name);
    if (!v) return;
    if (kind == EditKind::Char && v->size() > 1) return Fail(name, *v);
    if (kind == EditKind::Digits && v->find_first_not_of("0123456789") != std::string::npos)
      return Fail(name, *v);
    value = max_length > 0 ? v->substr(0, max_length) : *v;
  }
  void Check(const std::string& name, const std::string&, bool& value, bool) override {
    const std::string* v = Take(name);
    if (!v) return;
    // Only lowercase "true" or "false".
    if (*v != "true" && *v != "false") return Fail(name, *v);
    value = *v == "true";
  }
  void Radio(const std::string& name, const std::string&, const std::vector<std::string>& items,
             int& index) override {
    const std::string* v = Take(name);
    if (!v) return;
    // ParseIndex writes index only on success; a failure records, say, "x (no item)".
    const std::string why = ParseIndex(*v, items, index);
    if (!why.empty()) Fail(name, *v + " (" + why + ")");
  }
  void Combo(const std::string& name, const std::string& caption,
             const std::vector<std::string>& items, int& index) override {
    Radio(name, caption, items, index);
  }
  // One '0' or '1' per item, in item order: "0110" for four items.
  void CheckList(const std::string& name, const std::string&, const std::vector<std::string>& items,
                 std::vector<bool>& ticks) override {
    const std::string* v = Take(name);
    if (!v) return;
    if (v->size() != items.size() || v->find_first_not_of("01") != std::string::npos)
      return Fail(name, *v);
    ticks.assign(items.size(), false);
    for (size_t k = 0; k < v->size(); ++k) ticks[k] = (*v)[k] == '1';
  }

  // Only the first failure is kept, yet later controls are still set; ShowForm undoes them.
  std::string error;
  // Marked for every name a control matched, even when its value failed, so ApplyFields reports
  // bad form rather than an unknown control.
  std::map<std::string, bool> used;

 private:
  const std::string* Take(const std::string& name) {
    auto it = values_.find(name);
    if (it == values_.end()) return nullptr;
    used[name] = true;
    return &it->second;
  }
  void Fail(const std::string& name, const std::string& value) {
    if (error.empty()) error = "value of the wrong form for " + name + ": " + value;
  }
  const std::map<std::string, std::string>& values_;
};

// Writes each control in the text form FieldSetter accepts, so ReadFields output can be fed back
// through ApplyFields.
class FieldReader : public FormVisitor {
 public:
  void Label(const std::string&, const std::string&) override {}
  void Edit(const std::string& name, const std::string&, std::string& value, EditKind,
            int) override {
    out.emplace_back(name, value);
  }
  void Check(const std::string& name, const std::string&, bool& value, bool) override {
    out.emplace_back(name, value ? "true" : "false");
  }
  void Radio(const std::string& name, const std::string&, const std::vector<std::string>&,
             int& index) override {
    out.emplace_back(name, std::to_string(index));
  }
  void Combo(const std::string& name, const std::string&, const std::vector<std::string>&,
             int& index) override {
    out.emplace_back(name, std::to_string(index));
  }
  void CheckList(const std::string& name, const std::string&, const std::vector<std::string>&,
                 std::vector<bool>& ticks) override {
    std::string s;
    for (bool t : ticks) s += t ? '1' : '0';
    out.emplace_back(name, s);
  }
  std::vector<std::pair<std::string, std::string>> out;
};

}  // namespace

void RequestBatchCancel() { g_cancel_requested = true; }
bool BatchCancelRequested() { return g_cancel_requested; }
void ResetBatchCancel() { g_cancel_requested = false; }

const char* AnswerName(Answer a) {
  switch (a) {
    case Answer::OK: return "OK";
    case Answer::Yes: return "Yes";
    case Answer::No: return "No";
    case Answer::Cancel: return "Cancel";
  }
  // Reached only for a value outside the four enumerators.
  return "?";
}

std::optional<Answer> AnswerFromName(const std::string& word) {
  // Exact match, so "ok" or "yes" gives nullopt.
  for (Answer a : {Answer::OK, Answer::Yes, Answer::No, Answer::Cancel})
    if (word == AnswerName(a)) return a;
  return std::nullopt;
}

std::string ApplyFields(Form& form,
                        const std::vector<std::pair<std::string, std::string>>& fields) {
  std::map<std::string, std::string> values(fields.begin(), fields.end());
  FieldSetter setter(values);
  form.Visit(setter);
  // A malformed value is reported before any unknown name.
  if (!setter.error.empty()) return setter.error;
  // Walks the fields in script order, so the first unknown name given is the one reported.
  for (const auto& [name, value] : fields)
    if (!setter.used.count(name)) return "no control " + name + " in \"" + form.Caption() + "\"";
  return {};
}

std::vector<std::pair<std::string, std::string>> ReadFields(Form& form) {
  FieldReader reader;
  form.Visit(reader);
  return reader.out;
}

std::string ScriptedUi::LastMessage(const std::string& caption) const {
  // Newest first; an empty caption matches any box.
  for (auto it = messages_.rbegin(); it != messages_.rend(); ++it)
    if (caption.empty() || it->caption == caption) return it->text;
  return {};
}

Answer ScriptedUi::Message(const std::string& text, const std::string& caption, Buttons buttons,
                           std::optional<Answer> safe) {
  // The default is Yes for a YesNo box and OK for any other.
  Answer answer = buttons == Buttons::YesNo ? Answer::Yes : Answer::OK;
  if (!answers_.empty()) {
    Answer queued = answers_.front();
    // A queued answer that does not fit is still used up: a queued Cancel met by an OK-only box is
    // dropped and the box answers OK.
    answers_.pop_front();
    const bool fits = buttons == Buttons::YesNo
                          ? (queued == Answer::Yes || queued == Answer::No)
                          : buttons == Buttons::OKCancel
                                ? (queued == Answer::OK || queued == Answer::Cancel)
                                : queued == Answer::OK;
    if (fits) answer = queued;
  }
  // error_shown_ is what later yields exit status 1.
  if (caption == "Error") error_shown_ = true;
  messages_.push_back({caption, text, answer, safe});
  if (err_) *err_ << "[" << caption << "] " << OneLine(text) << " -> " << AnswerName(answer) << "\n";
  return answer;
}

std::optional<std::string> ScriptedUi::FileDialog(const FileDialogRequest& request) {
  file_requests_.push_back(request);
  if (!files_.empty()) {
    std::optional<std::string> path = files_.front();
    files_.pop_front();
    return path;
  }
  // An empty queue cancels an open dialog, but a save dialog with a proposed name accepts that
  // name.
  if (request.save && !request.initial_name.empty()) return request.initial_name;
  return std::nullopt;
}

bool ScriptedUi::ShowForm(Form& form) {
  forms_shown_.push_back(form.Caption());
  std::string error;
  if (!fields_.empty()) {
    // A refused form is left as it was shown: none of its fields is taken.
    const std::vector<std::pair<std::string, std::string>> before = ReadFields(form);
    error = ApplyFields(form, fields_.front());
    fields_.pop_front();
    if (!error.empty()) ApplyFields(form, before);
  }
  bool ok = true;
  // The answer is taken even when the fields were refused, and only OK or Cancel is taken; a
  // queued Yes or No is left for a later box.
  if (!answers_.empty() && (answers_.front() == Answer::OK || answers_.front() == Answer::Cancel)) {
    ok = answers_.front() == Answer::OK;
    answers_.pop_front();
  }
  if (!error.empty()) {
    // The command must not act on a form it was not given: it sees Cancel.
    if (field_error_.empty()) field_error_ = error;
    return false;
  }
  return ok;
}

void ScriptedUi::StatusChanged(const std::array<std::string, 6>&, const std::string& added) {
  // Only the added line is printed, not the six current lines.
  statuses_.push_back(added);
  if (out_) *out_ << added << "\n";
}

void ScriptedUi::MenuCaptionChanged(const std::string&, const std::string& new_caption) {
  menu_captions_.push_back(new_caption);
}

void ScriptedUi::GroupMenuChanged(const std::vector<std::string>& items) { group_menu_ = items; }

bool ScriptedUi::Progress(uint64_t done, uint64_t total) {
  ++progress_calls_;
  // At the last report the series is complete: an interrupt then cancels nothing.
  if (g_cancel_requested && done < total) {
    interrupt_taken_ = true;
    return false;
  }
  // CancelProgressAt(50) lets the report at 49 continue and cancels at 50 and after.
  return !(cancel_at_ && done >= *cancel_at_);
}

std::string ScriptedUi::OpenDocument(const std::string& path) {
  std::error_code ec;
  // The error_code overload does not throw, and a path that cannot be checked counts as missing.
  if (!std::filesystem::exists(path, ec))
    return "Cannot open " + path + ": No such file or directory";
  return {};
}

}  // namespace velk
