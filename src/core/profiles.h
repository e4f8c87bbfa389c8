// Band profiles: one cell per locus that condenses the individuals of a data set (or of a group's
// sub-matrix) into a single profile of presences and absences.
#pragma once

#include <cstdint>
#include <vector>

namespace velk {

// `matrix` holds indiv_count x locus_count cells, locus by locus. Per locus, with P presences,
// A absences and M missing cells:
// additive: 1 when P >= 1 (missing counts as absent);
// fixed: 1 when A is 0 and P > M.
std::vector<uint8_t> AdditiveProfile(const std::vector<uint8_t>& matrix, uint16_t indiv_count,
                                     uint32_t locus_count);
std::vector<uint8_t> FixedProfile(const std::vector<uint8_t>& matrix, uint16_t indiv_count,
                                  uint32_t locus_count);

}  // namespace velk
