// A private folder for a command's scratch files: made with mkdtemp in the system's temporary
// folder (TMPDIR), so runs in the same working folder never meet and no link or pipe of a fixed
// name can stand in its place; removed with all it holds when the command ends, also after a
// failure, and on a signal that ends the program.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace velk {

class PrivateFolder {
 public:
  // `files`: the names of the files the command keeps in it, removed even from a signal
  // handler. Throws IoError with the system's text when the folder cannot be made.
  PrivateFolder(const std::string& prefix, std::initializer_list<const char*> files);
  ~PrivateFolder();
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Removes the private folder still alive and its named files, with calls a signal handler may
// make. For handlers of signals that end the program.
void RemovePrivateFolderNow() noexcept;

// SIGINT, SIGTERM and SIGHUP remove the private folder before they end the program as they
// would. (velk-batch then puts its own SIGINT handler in place, which does the same on the
// interrupt that ends the program.)
void RemovePrivateFolderOnTermination();

}  // namespace velk
