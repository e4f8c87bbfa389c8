#include "stats/matrix_text.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "util/fixed_point.h"
#include "util/format.h"
#include "util/threads.h"

namespace velk {

namespace {

constexpr int kWidth = 11;
constexpr int kDecimals = 10;

}  // namespace

void AppendMatrixRows(std::string& out, const SimilarityMatrix& m, size_t first, size_t last) {
  // Written through a raw cursor into spare room (at least one field's worth ahead), so no value
  // makes a string of its own.
  size_t used = out.size();
  size_t values = 0;
  for (size_t i = first; i < last; ++i) values += i;
  out.resize(used + values * 12 + (last - first) * 2 + kFixedRoom + 2);
  for (size_t i = first; i < last; ++i) {
    const long double* entry = m.v.data() + TriangleIndex(i, 1);
    for (size_t j = 0; j < i; ++j) {
      if (out.size() - used < kFixedRoom + 3) out.resize(out.size() * 2 + kFixedRoom + 3);
      char* cursor = out.data() + used;
      char* end = FormatFixed(cursor, entry[j], kWidth, kDecimals);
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
  out.resize(used);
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
  for (size_t b0 = 0; b0 < blocks; b0 += round) {
    const size_t count = std::min(round, blocks - b0);
    ParallelFor(count, threads, [&](size_t k) {
      buffers[k].clear();
      AppendMatrixRows(buffers[k], m, starts[b0 + k], starts[b0 + k + 1]);
    });
    for (size_t k = 0; k < count; ++k) {
      out.write(buffers[k].data(), static_cast<std::streamsize>(buffers[k].size()));
      // A failed write ends the work here; the caller reports it with the system's reason.
      if (!out) return;
    }
  }
}

}  // namespace velk
