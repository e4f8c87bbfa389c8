// Output files written all or nothing. A rewrite goes to a temporary file beside the real target
// (symbolic links followed) that takes the target's place, with its permissions, only when
// complete; an append that fails is cut back to the file's earlier length. Either way a failed
// write leaves the earlier content whole.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace velk {

enum class FileWrite { Rewrite, Append };

class SafeFile {
 public:
  // Opens the file for writing; throws IoError with the system's text.
  SafeFile(const std::string& name, FileWrite mode);
  // Undoes whatever was written unless Commit succeeded.
  ~SafeFile();
  SafeFile(const SafeFile&) = delete;
  SafeFile& operator=(const SafeFile&) = delete;

  std::ofstream& stream() { return out_; }
  // Flushes, closes and puts the file in place. Throws IoError (the write undone) on failure.
  void Commit();
  // The first half of Commit: flushes and closes the file and, for a rewrite, makes its
  // temporary file ready to take the target's place. Throws IoError (the write undone).
  void Finish();
  // Undoes the write now (a no-op after Commit).
  void Abandon() noexcept {
    if (!done_) Undo();
  }
  const std::string& name() const { return name_; }

 private:
  void Undo() noexcept;

  std::string name_;    // as given, for messages
  std::string target_;  // the file really written: symbolic links resolved
  std::string temp_;    // a rewrite's temporary file; empty when writing the target itself
  std::ofstream out_;
  bool append_ = false;
  bool can_cut_back_ = false;  // an append to a regular file: its earlier length is known
  std::uintmax_t old_size_ = 0;
  bool keep_mode_ = false;  // a rewrite of an existing file keeps its permission bits
  unsigned old_mode_ = 0;
  bool done_ = false;
  bool finished_ = false;
};

// Commits several files all or nothing: every one is finished first, and only when all of them
// are ready do they take their targets' places. A failure undoes every one of them, so each
// target keeps its earlier content. Throws IoError.
void CommitAll(const std::vector<SafeFile*>& files);

}  // namespace velk
