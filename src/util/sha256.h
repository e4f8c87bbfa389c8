// SHA-256 (FIPS 180-4): the fingerprint of a data file in the reproducibility record. Small and
// self-contained, so the Qt-free core needs no cryptography library for one digest per load.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velk {

class Sha256 {
 public:
  Sha256();
  // Feeds bytes; may be called any number of times with pieces of any size.
  void Update(const void* data, size_t size);
  void Update(std::string_view bytes) { Update(bytes.data(), bytes.size()); }
  // The digest of everything fed so far; the object is spent afterwards.
  std::array<uint8_t, 32> Finish();

 private:
  void Block(const uint8_t* block);

  std::array<uint32_t, 8> state_;
  std::array<uint8_t, 64> buffer_{};
  size_t buffered_ = 0;
  uint64_t length_ = 0;  // bytes fed
};

// The digest as 64 lower-case hexadecimal digits.
std::string Sha256Hex(std::string_view bytes);
std::string ToHex(const std::array<uint8_t, 32>& digest);

// The digest of a whole file; nothing when it cannot be read.
std::optional<std::string> FileSha256Hex(const std::string& path);

}  // namespace velk
