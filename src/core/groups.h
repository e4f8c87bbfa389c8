// Groups of individuals and sets of loci: the record of one, the list type, the operations on
// group names, paths and hierarchy levels, and the "[Groups]" and "[LocusSets]" blocks that
// carry both lists inside a data file. Indices of list entries count from 0, levels from 1.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "core/dataset.h"
#include "util/labels.h"
#include "util/reporter.h"

namespace velk {

struct dsfilterrec {
  std::string Name;  // a group: its path below AllData ("AllData/Pop1/North"); a locus set: a name
  AStr20 Members;    // individual names (group) or locus names (locus set), in the order given
  uint8_t Kind = 0;  // groups: the t-test tick, 1 when made; locus sets: 0
  uint32_t MemberCount = 0;  // a locus set may hold up to kMaxLoci members
};

using TDynFilterArray = std::vector<dsfilterrec>;

// GroupList becomes the single entry "AllData" with the data set's individual names. When the
// label count differs from IndivCount: the "Serious data inconsistency error" message, and
// AllData stays without members, MemberCount 0 and Kind 0. On success ManagerGroup becomes 0.
void BuildAllData(TDynFilterArray& GroupList, const DataSet& data, uint32_t& ManagerGroup,
                  Reporter& reporter);
// LocusSetList becomes the single entry "AllLoci" with the locus names (Kind 0) and
// CurrentLocusSet becomes 0; when the label count differs from LocusCount the message is shown
// and the list stays as it was. True on success.
bool BuildAllLoci(TDynFilterArray& LocusSetList, const DataSet& data, uint32_t& CurrentLocusSet,
                  Reporter& reporter);

// Target becomes a copy of source; every copied entry's MemberCount is its number of members.
void CopyFilterList(const TDynFilterArray& source, TDynFilterArray& target);
// Releases every entry's members and empties the list.
void ClearFilterList(TDynFilterArray& list);
// Removes entry `index`; the others keep their order and get MemberCount = their member number.
// A list of one entry or none, or an index beyond the end, leaves the list unchanged.
void DeleteFilterEntry(TDynFilterArray& list, size_t index);

// The part after the last "/", or the whole name.
std::string ShortName(const std::string& name);
// The full name while show_full_path (the ShowFullDataPath setting), else the short name.
std::string DisplayName(const std::string& name, bool show_full_path);
// 1 + the number of "/" in a group name.
unsigned LevelOfName(const std::string& name);
// The level of entry `index` of GroupList; 0 when index lies beyond the end.
uint8_t GroupLevel(const TDynFilterArray& GroupList, size_t index);
// Entries (AllData included) at `level`; 0 when the list holds fewer than two entries.
size_t CountGroupsAtLevel(const TDynFilterArray& GroupList, unsigned level);
// Full names of the entries at `level`, in list order.
AString GroupNamesAtLevel(const TDynFilterArray& GroupList, unsigned level);
// The number of hierarchy levels: 0 for an empty list, 1 for one entry; otherwise counting up by
// one whenever an entry lies deeper than the count so far. Above 1: the user has groups.
unsigned LevelCount(const TDynFilterArray& GroupList);
// The first entry after AllData with a member equal to `name`; 0 when none or fewer than two
// entries.
size_t FindGroupOf(const TDynFilterArray& GroupList, const std::string& name);

// The blocks. A block is written only when its list holds more than one entry: an empty line,
// the header, one line "Name= m1, m2;" per entry after entry 0, and "*". Member names lose every
// "," ";" and "="; if any did, the block's message is shown once after it.
void WriteGroupsBlock(std::ostream& out, const TDynFilterArray& GroupList, Reporter& reporter);
void WriteLocusSetsBlock(std::ostream& out, const TDynFilterArray& LocusSetList,
                         Reporter& reporter);
// The same on a file: rewrite empties it first, otherwise the block is appended. A file is
// opened only when there is a block to write. File errors throw IoError.
void WriteGroupsBlock(const std::string& file_name, bool rewrite, const TDynFilterArray& GroupList,
                      Reporter& reporter);
void WriteLocusSetsBlock(const std::string& file_name, bool rewrite,
                         const TDynFilterArray& LocusSetList, Reporter& reporter);

// Read the block of a data file and replace the list (entry 0 rebuilt from the data set). The
// list is unchanged when the file has no header line or the header is its last line. Reading
// errors show "Cannot read [Groups] block(1)" or "(2)" and keep the entries read before the
// faulty line. A file that cannot be opened or read throws IoError.
void ReadGroupsBlock(const std::string& file_name, TDynFilterArray& GroupList, const DataSet& data,
                     uint32_t& ManagerGroup, Reporter& reporter);
void ReadLocusSetsBlock(const std::string& file_name, TDynFilterArray& LocusSetList,
                        const DataSet& data, uint32_t& CurrentLocusSet, Reporter& reporter);

}  // namespace velk
