// SHA-256: the fingerprint of a data file in the reproducibility record, computed by nettle.
#pragma once

#include <nettle/sha2.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velk {

class Sha256 {
 public:
  Sha256() { sha256_init(&context_); }
  // Feeds bytes; may be called any number of times with pieces of any size.
  void Update(const void* data, size_t size) {
    sha256_update(&context_, size, static_cast<const uint8_t*>(data));
  }
  void Update(std::string_view bytes) { Update(bytes.data(), bytes.size()); }
  // The digest of everything fed so far; the object is spent afterwards.
  std::array<uint8_t, 32> Finish() {
    std::array<uint8_t, 32> digest;
    sha256_digest(&context_, digest.size(), digest.data());
    return digest;
  }

 private:
  sha256_ctx context_;
};

// The digest as 64 lower-case hexadecimal digits.
std::string Sha256Hex(std::string_view bytes);
std::string ToHex(const std::array<uint8_t, 32>& digest);

// The digest of a whole file; nothing when it cannot be read.
std::optional<std::string> FileSha256Hex(const std::string& path);

}  // namespace velk
