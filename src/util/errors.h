// The one exception type for file input and output. Command handlers let it pass; the command
// dispatcher shows its text in an "Error" box.
#pragma once

#include <stdexcept>
#include <string>

namespace velk {

class IoError : public std::runtime_error {
 public:
  explicit IoError(const std::string& text) : std::runtime_error(text) {}
};

// Builds an IoError from errno after a failed system call: "<what>: <system text>".
IoError IoErrorFromErrno(const std::string& what);

}  // namespace velk
