/*
 * Creates a mkdtemp folder under TMPDIR or /tmp and mirrors its path and up to four file paths
 * into fixed global arrays, so a signal handler can remove them without allocating. g_alive gates
 * that handler: it is cleared before the arrays change and in the destructor, and set only when
 * every path fit within PATH_MAX.
 */
#include "util/private_folder.h"

#include <limits.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "util/errors.h"

namespace velk {

namespace {

// What a signal handler needs, kept in fixed storage: it may neither allocate nor lock.
constexpr int kMaxFiles = 4;
char g_folder[PATH_MAX];
char g_files[kMaxFiles][PATH_MAX];
volatile std::sig_atomic_t g_alive = 0;

bool CopyPath(char (&to)[PATH_MAX], const std::string& from) {
  if (from.size() >= PATH_MAX) return false;
  std::memcpy(to, from.c_str(), from.size() + 1);
  return true;
}

void OnTermination(int signal) {
  RemovePrivateFolderNow();
  // Restoring the default action and raising again ends the program with the signal's usual
  // status.
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace

PrivateFolder::PrivateFolder(const std::string& prefix, std::initializer_list<const char*> files) {
  // TMPDIR as given: a folder that is missing is reported, not replaced by another.
  const char* tmpdir = std::getenv("TMPDIR");
  const std::filesystem::path base = tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
  std::string pattern = (base / (prefix + "-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr)
    throw IoErrorFromErrno("Cannot make a private folder in " + base.string());
  path_ = pattern;
  g_alive = 0;
  bool kept = CopyPath(g_folder, path_);
  int k = 0;
  for (const char* name : files)
    if (k < kMaxFiles) kept = CopyPath(g_files[k++], File(name)) && kept;
  for (; k < kMaxFiles; ++k) g_files[k][0] = '\0';
  g_alive = kept ? 1 : 0;
}

PrivateFolder::~PrivateFolder() {
  g_alive = 0;
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void RemovePrivateFolderNow() noexcept {
  if (!g_alive) return;
  g_alive = 0;
  for (const auto& file : g_files)
    if (file[0] != '\0') ::unlink(file);
  ::rmdir(g_folder);
}

void RemovePrivateFolderOnTermination() {
  std::signal(SIGINT, OnTermination);
  std::signal(SIGTERM, OnTermination);
  std::signal(SIGHUP, OnTermination);
}

}  // namespace velk
