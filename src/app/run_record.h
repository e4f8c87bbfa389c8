// The reproducibility record: where the data of an analysis came from (file and digest) and
// what was done to it since it was loaded, written as one remark line after each block of the
// analysis output file while the ReproducibilityRecord setting is on.
#pragma once

#include <string>
#include <vector>

namespace velk {

struct Program;

struct RunRecord {
  std::string data_file;             // the path of the last load; empty before the first
  std::string data_sha256;           // its digest taken at that load; empty when unreadable
  std::vector<std::string> filters;  // removals, replacements and selections since, in order
};

// A load replaced the data set: the record starts over with the file's name and digest.
void StartRecord(Program& p, const std::string& path);
// One more change of the data set since the load.
void NoteFilter(Program& p, const std::string& text);
// The remark line: program, seed, data file, digest and filters, without its line end.
std::string RecordLine(const Program& p);

}  // namespace velk
