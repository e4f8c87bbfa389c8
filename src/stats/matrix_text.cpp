#include "stats/matrix_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "util/fixed_point.h"
#include "util/format.h"
#include "util/threads.h"

namespace velk {

namespace {

constexpr int kWidth = 11;
constexpr int kDecimals = 10;
constexpr size_t kKept = 13;  // longest text kept: values from -9.99... to 99.99...

// Texts of recently met values. A matrix of quotients of small counts holds far fewer distinct
// values than entries, so most entries are found here instead of being formatted again; the key
// is the value's whole bit pattern, so a hit is the very text the value formats to. One serves
// all the blocks of a matrix that one worker formats: the blocks share most of their values.
class RecentTexts {
 public:
  // Sized to a matrix of `values` entries: a small one (a replicate series writes one per
  // replicate) gets a small table.
  explicit RecentTexts(size_t values) {
    while (bits_ < kMaxBits && (size_t{1} << bits_) < 2 * values) ++bits_;
    entries_.resize(size_t{1} << bits_);
  }
  // The entry of x when its text was met recently (length > 0), else nullptr.
  struct Entry {
    uint64_t m = 0;
    uint16_t se = 0;
    uint8_t length = 0;  // 0: empty
    char text[kKept] = {};
  };
  const Entry* Find(long double x) const {
    const Key k = KeyOf(x);
    const Entry& e = entries_[Slot(k)];
    return e.length != 0 && e.m == k.m && e.se == k.se ? &e : nullptr;
  }
  // Notes the text of x unless it is longer than usual.
  void Note(long double x, const char* text, size_t length) {
    if (length > kKept) return;
    const Key k = KeyOf(x);
    Entry& e = entries_[Slot(k)];
    e.m = k.m;
    e.se = k.se;
    e.length = static_cast<uint8_t>(length);
    std::memcpy(e.text, text, length);
  }

 private:
  struct Key {
    uint64_t m;
    uint16_t se;
  };
  // At most 64K entries (1.5 MB): the standard Jaccard matrix of 1000 loci holds some ten
  // thousand distinct values, and with a quarter as many slots too many of them shared one.
  static constexpr unsigned kMaxBits = 16;

  static Key KeyOf(long double x) {
    Key k;
    std::memcpy(&k.m, &x, 8);
    std::memcpy(&k.se, reinterpret_cast<const char*>(&x) + 8, 2);
    return k;
  }
  size_t Slot(const Key& k) const {
    return static_cast<size_t>(((k.m ^ (k.m >> 31) ^ k.se) * 0x9E3779B97F4A7C15ull) >>
                               (64 - bits_));
  }
  unsigned bits_ = 6;
  std::vector<Entry> entries_;
};

// The rows written into out from position `used` on, with the texts met so far; returns where
// they end. out grows as needed and never shrinks: a buffer that serves block after block is
// not cleared and filled with zeros again for each (std::string's resize writes every byte it
// adds).
size_t WriteRowsAt(std::string& out, size_t used, const SimilarityMatrix& m, size_t first,
                   size_t last, RecentTexts& recent) {
  // Written through a raw cursor into spare room (at least one field's worth ahead), so no value
  // makes a string of its own.
  size_t values = 0;
  for (size_t i = first; i < last; ++i) values += i;
  const size_t room = used + values * 12 + (last - first) * 2 + kFixedRoom + 2;
  if (out.size() < room) out.resize(room);
  for (size_t i = first; i < last; ++i) {
    const long double* entry = m.v.data() + TriangleIndex(i, 1);
    for (size_t j = 0; j < i; ++j) {
      if (out.size() - used < kFixedRoom + 3) out.resize(out.size() * 2 + kFixedRoom + 3);
      char* cursor = out.data() + used;
      if (const RecentTexts::Entry* known = recent.Find(entry[j])) {
        std::memcpy(cursor, known->text, kKept);  // the room ahead holds the longest text
        cursor[known->length] = ' ';
        used += known->length + 1u;
        continue;
      }
      char* end = FormatFixed(cursor, entry[j], kWidth, kDecimals);
      if (end != nullptr) recent.Note(entry[j], cursor, static_cast<size_t>(end - cursor));
      if (end == nullptr) {
        // Beyond 2^64: the printf form, whatever its length.
        const std::string text = RealToTextWDPrintf(entry[j], kWidth, kDecimals);
        if (out.size() - used < text.size() + kFixedRoom + 3)
          out.resize(out.size() * 2 + text.size() + kFixedRoom + 3);
        cursor = out.data() + used;
        std::memcpy(cursor, text.data(), text.size());
        end = cursor + text.size();
      }
      *end++ = ' ';
      used = static_cast<size_t>(end - out.data());
    }
    if (out.size() - used < 2) out.resize(out.size() + 2);
    out[used++] = '\r';
    out[used++] = '\n';
  }
  return used;
}

}  // namespace

void AppendMatrixRows(std::string& out, const SimilarityMatrix& m, size_t first, size_t last) {
  RecentTexts recent(m.v.size());
  out.resize(WriteRowsAt(out, out.size(), m, first, last, recent));
}

void WriteMatrixRows(std::ostream& out, const SimilarityMatrix& m, unsigned threads,
                     size_t block_bytes) {
  // Block boundaries: rows grow by one entry each, so blocks hold about equal numbers of values.
  const size_t per_block = std::max<size_t>(1, block_bytes / 12);
  std::vector<size_t> starts;
  size_t in_block = per_block;
  for (size_t i = 1; i <= m.n; ++i) {
    if (in_block >= per_block) {
      starts.push_back(i);
      in_block = 0;
    }
    in_block += i;
  }
  starts.push_back(static_cast<size_t>(m.n) + 1);
  const size_t blocks = starts.size() - 1;
  const size_t round = std::max<unsigned>(1, threads);
  std::vector<std::string> buffers(std::min(round, blocks));
  std::vector<size_t> lengths(buffers.size(), 0);
  // Buffer k is filled by one worker at a time, and its texts serve the next block it gets.
  std::vector<RecentTexts> recent(buffers.size(), RecentTexts(m.v.size()));
  for (size_t b0 = 0; b0 < blocks; b0 += round) {
    const size_t count = std::min(round, blocks - b0);
    ParallelFor(count, threads, [&](size_t k) {
      lengths[k] = WriteRowsAt(buffers[k], 0, m, starts[b0 + k], starts[b0 + k + 1], recent[k]);
    });
    for (size_t k = 0; k < count; ++k) {
      out.write(buffers[k].data(), static_cast<std::streamsize>(lengths[k]));
      // A failed write ends the work here; the caller reports it with the system's reason.
      if (!out) return;
    }
  }
}

}  // namespace velk
