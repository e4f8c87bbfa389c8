#include "util/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "util/errors.h"

namespace velk {

namespace fs = std::filesystem;

namespace {

// The file a name stands for: a symbolic link is followed (through a chain, to a target that
// need not exist yet), so the link itself is never replaced.
std::string ResolvedTarget(const std::string& name) {
  fs::path p = name;
  for (int depth = 0; depth < 40; ++depth) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(p, ec))) break;
    const fs::path link = fs::read_symlink(p, ec);
    if (ec) break;
    p = link.is_absolute() ? link : p.parent_path() / link;
  }
  return p.string();
}

mode_t DefaultMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

SafeFile::SafeFile(const std::string& name, FileWrite mode)
    : name_(name), target_(ResolvedTarget(name)), append_(mode == FileWrite::Append) {
  struct stat st {};
  errno = 0;
  const bool exists = ::stat(target_.c_str(), &st) == 0;
  // A loop of links names no file: replacing the link with one would hide the mistake.
  if (!exists && errno == ELOOP) throw IoErrorFromErrno("Cannot open " + name_);
  const bool regular = exists && S_ISREG(st.st_mode);
  if (append_) {
    can_cut_back_ = regular;
    old_size_ = regular ? static_cast<std::uintmax_t>(st.st_size) : 0;
    errno = 0;
    out_.open(target_, std::ios::binary | std::ios::app);
    if (!out_) throw IoErrorFromErrno("Cannot open " + name_);
    return;
  }
  if (exists && !regular) {
    // A device or a pipe cannot be replaced by a file; it is written as it is.
    errno = 0;
    out_.open(target_, std::ios::binary | std::ios::trunc);
    if (!out_) throw IoErrorFromErrno("Cannot open " + name_);
    return;
  }
  keep_mode_ = exists;
  old_mode_ = exists ? (st.st_mode & 07777) : 0;
  const fs::path target(target_);
  fs::path dir = target.parent_path();
  // A hidden name beside the target, unique (mkstemp creates it, readable by its owner only).
  std::string hidden(1, '.');
  hidden += target.filename().string();
  hidden += ".velk-XXXXXX";
  std::string pattern = (dir / hidden).string();
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) throw IoErrorFromErrno("Cannot create " + name_);
  ::close(fd);
  temp_ = pattern;
  errno = 0;
  out_.open(temp_, std::ios::binary | std::ios::trunc);
  if (!out_) {
    IoError e = IoErrorFromErrno("Cannot create " + name_);
    Undo();
    throw e;
  }
}

SafeFile::~SafeFile() {
  if (!done_) Undo();
}

void SafeFile::Undo() noexcept {
  done_ = true;
  if (out_.is_open()) out_.close();
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
  } else if (append_ && can_cut_back_) {
    if (::truncate(target_.c_str(), static_cast<off_t>(old_size_)) != 0) {
      // Nothing more can be done: the error that led here is the one reported.
    }
  }
}

void SafeFile::Finish() {
  if (done_ || finished_) return;
  // A stream that failed while it was written still holds its reason in errno: the failed
  // write was its last system call.
  if (!out_) {
    IoError e = IoErrorFromErrno("Cannot write " + name_);
    Undo();
    throw e;
  }
  errno = 0;
  out_.flush();
  if (!out_) {
    IoError e = IoErrorFromErrno("Cannot write " + name_);
    Undo();
    throw e;
  }
  out_.close();
  if (out_.fail()) {
    IoError e = IoErrorFromErrno("Cannot close " + name_);
    Undo();
    throw e;
  }
  if (!temp_.empty()) {
    // The new content reaches the disk before it takes the old one's place.
    const int fd = ::open(temp_.c_str(), O_RDONLY | O_CLOEXEC);
    const bool synced =
        fd >= 0 && ::fsync(fd) == 0 && ::fchmod(fd, keep_mode_ ? old_mode_ : DefaultMode()) == 0;
    IoError e = IoErrorFromErrno("Cannot write " + name_);
    if (fd >= 0) ::close(fd);
    if (!synced) {
      Undo();
      throw e;
    }
  }
  finished_ = true;
}

void SafeFile::Commit() {
  if (done_) return;
  Finish();
  if (!temp_.empty()) {
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
      IoError e = IoErrorFromErrno("Cannot replace " + name_);
      Undo();
      throw e;
    }
    temp_.clear();
  }
  done_ = true;
}

void CommitAll(const std::vector<SafeFile*>& files) {
  try {
    for (SafeFile* f : files) f->Finish();
  } catch (const IoError&) {
    for (SafeFile* f : files) f->Abandon();
    throw;
  }
  // Each temporary file lies beside its target: the renames left cannot run out of room.
  for (SafeFile* f : files) f->Commit();
}

}  // namespace velk
