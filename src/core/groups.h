// Groups of individuals and sets of loci: the record of one, and the list type.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "util/labels.h"

namespace velk {

struct dsfilterrec {
  std::string Name;
  AStr20 Members;
  uint8_t Kind = 0;
  uint16_t MemberCount = 0;
};

using TDynFilterArray = std::vector<dsfilterrec>;

}  // namespace velk
