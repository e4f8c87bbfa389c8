/*
 * Hex-encodes SHA-256 digests of a string or of a file read in 64 KiB chunks.
 */
#include "util/sha256.h"

#include <fstream>
#include <vector>

namespace velk {

std::string ToHex(const std::array<uint8_t, 32>& digest) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (uint8_t byte : digest) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 15];
  }
  return hex;
}

std::string Sha256Hex(std::string_view bytes) {
  Sha256 h;
  h.Update(bytes);
  return ToHex(h.Finish());
}

std::optional<std::string> FileSha256Hex(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  Sha256 h;
  std::vector<char> chunk(1 << 16);
  // The last read stops short; gcount still passes its partial chunk, and a read failure other
  // than end of file shows afterwards as bad().
  while (in) {
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    h.Update(chunk.data(), static_cast<size_t>(in.gcount()));
  }
  if (in.bad()) return std::nullopt;
  return ToHex(h.Finish());
}

}  // namespace velk
