// The reproducibility record: where the data of an analysis came from (file and digest) and
// what was done to it since it was loaded, written as one remark line after each block of the
// analysis output file while the ReproducibilityRecord setting is on.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace velk {

struct Program;

struct RunRecord {
  std::string data_file;  // the path of the last load; empty before the first
  // The file's digest, empty when it could not be read; taken when first needed, so that a load
  // while the record is off does not read a large file a fourth time.
  mutable std::optional<std::string> data_sha256;
  std::vector<std::string> filters;  // removals, replacements and selections since, in order
};

// A load replaced the data set: the record starts over with the file's name, and its digest
// while the record is on (the file as loaded, whatever happens to it later).
void StartRecord(Program& p, const std::string& path);
// Takes the data file's digest unless taken already: when the record is switched on.
void TakeDigest(const RunRecord& r);
// One more change of the data set since the load.
void NoteFilter(Program& p, const std::string& text);
// The selected individuals or loci changed: the similarity slots no longer match the data set,
// and the record notes `text` (unless empty).
void SelectionChanged(Program& p, const std::string& text);
// The remark line: program, seed, data file, digest and filters, without its line end.
std::string RecordLine(const Program& p);

}  // namespace velk
