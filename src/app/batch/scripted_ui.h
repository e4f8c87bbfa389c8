// A Ui that answers from queues instead of a person: the batch runner and the tests use it.
// Everything it is asked is recorded, so tests can check what a command showed.
#pragma once

#include <deque>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/ui.h"

namespace velk {

struct ShownMessage {
  std::string caption;
  std::string text;
  Answer answer;
  std::optional<Answer> safe = std::nullopt;  // the answer that keeps the data, when one destroys
};

class ScriptedUi : public Ui {
 public:
  // Status texts go to `out`, boxes to `err`; either may be null (tests).
  explicit ScriptedUi(std::ostream* out = nullptr, std::ostream* err = nullptr)
      : out_(out), err_(err) {}

  // Queues; each item is used once, in order.
  void QueueAnswer(Answer a) { answers_.push_back(a); }
  void QueueFile(std::optional<std::string> path) { files_.push_back(std::move(path)); }
  void QueueFields(std::vector<std::pair<std::string, std::string>> fields) {
    fields_.push_back(std::move(fields));
  }
  size_t queued_fields() const { return fields_.size(); }
  // Takes back the fields queued last (an instruction's own fields its command never used).
  void DropLastFields() {
    if (!fields_.empty()) fields_.pop_back();
  }
  // Progress asks to cancel once `done` reaches this value (tests of cancellation).
  void CancelProgressAt(uint64_t done) { cancel_at_ = done; }

  Answer Message(const std::string& text, const std::string& caption, Buttons buttons,
                 std::optional<Answer> safe) override;
  std::optional<std::string> FileDialog(const FileDialogRequest& request) override;
  bool ShowForm(Form& form) override;
  // Applies the next queued fields as the person's actions, in order (group_manager_script.cpp).
  void ShowGroupManager(GroupManager& manager) override;
  void StatusChanged(const std::array<std::string, 6>& lines, const std::string& added) override;
  void MenuCaptionChanged(const std::string& old_caption, const std::string& new_caption) override;
  void GroupMenuChanged(const std::vector<std::string>& items) override;
  bool Progress(uint64_t done, uint64_t total) override;
  std::string OpenDocument(const std::string& path) override;
  void ShowView(const ViewRequest& request) override { views_.push_back(request); }

  // What was shown.
  const std::vector<ShownMessage>& messages() const { return messages_; }
  const std::vector<std::string>& statuses() const { return statuses_; }
  const std::vector<FileDialogRequest>& file_requests() const { return file_requests_; }
  const std::vector<std::string>& forms_shown() const { return forms_shown_; }
  const std::vector<std::string>& menu_captions() const { return menu_captions_; }
  const std::vector<std::string>& group_menu() const { return group_menu_; }
  const std::vector<ViewRequest>& views() const { return views_; }
  uint64_t progress_calls() const { return progress_calls_; }
  bool error_shown() const { return error_shown_; }
  // Errors in queued form fields (unknown control, value of the wrong form); empty when none.
  const std::string& field_error() const { return field_error_; }
  void clear_field_error() { field_error_.clear(); }
  // A progress report answered "cancel" because of an interrupt (Ctrl-C); Take resets it.
  bool TakeInterrupt() {
    const bool taken = interrupt_taken_;
    interrupt_taken_ = false;
    return taken;
  }
  // Last box text with the given caption, empty when none.
  std::string LastMessage(const std::string& caption = "") const;

 private:
  std::ostream* out_;
  std::ostream* err_;
  std::deque<Answer> answers_;
  std::deque<std::optional<std::string>> files_;
  std::deque<std::vector<std::pair<std::string, std::string>>> fields_;
  std::vector<ShownMessage> messages_;
  std::vector<std::string> statuses_;
  std::vector<FileDialogRequest> file_requests_;
  std::vector<std::string> forms_shown_;
  std::vector<std::string> menu_captions_;
  std::vector<std::string> group_menu_;
  uint64_t progress_calls_ = 0;
  std::optional<uint64_t> cancel_at_;
  bool error_shown_ = false;
  bool interrupt_taken_ = false;
  std::string field_error_;
  std::vector<ViewRequest> views_;
};

const char* AnswerName(Answer a);
std::optional<Answer> AnswerFromName(const std::string& word);

// Sets a form's controls from "name=value" texts; returns an error text, empty on success.
std::string ApplyFields(Form& form, const std::vector<std::pair<std::string, std::string>>& fields);
// The controls of a form as "name=value" texts, in the form's order (for tests and traces).
std::vector<std::pair<std::string, std::string>> ReadFields(Form& form);

}  // namespace velk
