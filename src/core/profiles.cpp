/*
 * Builds a consensus band profile with one entry a locus. Profile counts the present, absent and
 * missing cells in each locus's run of indiv_count cells and asks a rule whether that locus is a
 * band. AdditiveProfile marks a band when any individual has one. FixedProfile marks a band only
 * when no individual lacks it and present cells outnumber missing ones.
 */
#include "core/profiles.h"

#include "core/dataset.h"

namespace velk {

namespace {

template <typename Rule>
std::vector<uint8_t> Profile(const std::vector<uint8_t>& matrix, uint16_t indiv_count,
                             uint32_t locus_count, Rule rule) {
  std::vector<uint8_t> profile(locus_count, kAbsent);
  for (size_t l = 0; l < locus_count; ++l) {
    uint32_t p = 0, a = 0, m = 0;
    const uint8_t* cells = matrix.data() + l * indiv_count;
    for (size_t i = 0; i < indiv_count; ++i) {
      p += cells[i] == kPresent;
      a += cells[i] == kAbsent;
      m += cells[i] == kMissing;
    }
    profile[l] = rule(p, a, m) ? kPresent : kAbsent;
  }
  return profile;
}

}  // namespace

std::vector<uint8_t> AdditiveProfile(const std::vector<uint8_t>& matrix, uint16_t indiv_count,
                                     uint32_t locus_count) {
  return Profile(matrix, indiv_count, locus_count,
                 [](uint32_t p, uint32_t, uint32_t) { return p >= 1; });
}

std::vector<uint8_t> FixedProfile(const std::vector<uint8_t>& matrix, uint16_t indiv_count,
                                  uint32_t locus_count) {
  // For example, 3 present, 0 absent and 2 missing gives a band, while 1 present and 2 missing
  // does not.
  return Profile(matrix, indiv_count, locus_count,
                 [](uint32_t p, uint32_t a, uint32_t m) { return a == 0 && p > m; });
}

}  // namespace velk
