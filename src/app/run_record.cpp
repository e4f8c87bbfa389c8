/*
 * Keeps a record of where the loaded data came from and what has been done to it since, and writes
 * that record as one line. StartRecord resets the record on each load. NoteFilter and
 * SelectionChanged append to it. RecordLine reads everything back. The file digest lives in a
 * mutable field, so TakeDigest and RecordLine can fill it in later through a const record.
 */
#include "app/run_record.h"

#include "app/program.h"
#include "util/sha256.h"

namespace velk {

void StartRecord(Program& p, const std::string& path) {
  p.record = RunRecord{path, {}, {}};
  // With the setting off, the digest stays unset until TakeDigest or RecordLine first needs it.
  if (p.settings.ReproducibilityRecord) TakeDigest(p.record);
}

void TakeDigest(const RunRecord& r) {
  // The digest is read at most once per load. An unreadable file stores an empty string, which
  // counts as taken and later prints as "unreadable".
  if (!r.data_sha256 && !r.data_file.empty())
    r.data_sha256 = FileSha256Hex(r.data_file).value_or("");
}

void NoteFilter(Program& p, const std::string& text) { p.record.filters.push_back(text); }

void SelectionChanged(Program& p, const std::string& text) {
  ++p.selection_serial;
  if (!text.empty()) NoteFilter(p, text);
}

std::string RecordLine(const Program& p) {
  const RunRecord& r = p.record;
  // After this call data_sha256 holds a value whenever data_file is non-empty, so the dereference
  // below needs no check.
  TakeDigest(r);
  std::string line = "{Reproducibility record: ";
  line += kMainCaption;
  line += "; seed " + std::to_string(p.rng.seed());
  if (r.data_file.empty()) {
    line += "; data file none; SHA-256 none";
  } else {
    line += "; data file \"" + r.data_file + "\"; SHA-256 ";
    line += r.data_sha256->empty() ? "unreadable" : *r.data_sha256;
  }
  line += "; filters since loading:";
  if (r.filters.empty()) line += " none";
  for (size_t k = 0; k < r.filters.size(); ++k)
    line += (k ? "; " : " ") + std::to_string(k + 1) + ") " + r.filters[k];
  line += "}";
  // The record is one line whatever a file or group name holds.
  for (char& c : line)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return line;
}

}  // namespace velk
