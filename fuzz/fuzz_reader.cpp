// The data-file reader with its file parameters drawn from the input, and the property that a
// data set it loads, saved by the writer, reads back identical.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "core/reader.h"
#include "core/writer.h"
#include "fuzz_input.h"

namespace velk::fuzz {
namespace {

// An input that starts with 0xFF carries its parameters in the next 7 bytes (flags, then the six
// symbols); any other input is a data file read with the default parameters, so plain data files
// serve as seeds.
FileFormat FormatOf(std::string& bytes) {
  FileFormat f;
  if (bytes.size() < 8 || static_cast<unsigned char>(bytes[0]) != 0xFF) return f;
  const unsigned flags = static_cast<unsigned char>(bytes[1]);
  f.IndivInColumns = flags & 1;
  f.IndivHeader = flags & 2;
  f.LocusHeader = flags & 4;
  f.DelimitedData = flags & 8;
  f.AmbiguityNegative = flags & 16;
  char* symbols[] = {&f.PresenceSymbol,   &f.AbsenceSymbol,     &f.AmbiguitySymbol,
                     &f.OpenRemarkSymbol, &f.CloseRemarkSymbol, &f.EndOfDataSymbol};
  // An empty field (NUL) is refused before reading; it keeps its default here.
  for (int k = 0; k < 6; ++k)
    if (bytes[2 + k] != '\0') *symbols[k] = bytes[2 + k];
  bytes.erase(0, 8);
  return f;
}

// Symbols with which a saved file can say what the data set holds: the three cell symbols
// distinct from each other, from the other symbols, from the delimiters and from the minus sign
// that may precede a missing cell.
bool RoundTripPossible(const FileFormat& f) {
  const char cells[] = {f.PresenceSymbol, f.AbsenceSymbol, f.AmbiguitySymbol};
  const char others[] = {f.OpenRemarkSymbol, f.CloseRemarkSymbol, f.EndOfDataSymbol, '-'};
  for (int a = 0; a < 3; ++a) {
    if (IsDelimiter(cells[a])) return false;
    for (int b = a + 1; b < 3; ++b)
      if (cells[a] == cells[b]) return false;
    for (char o : others)
      if (cells[a] == o) return false;
  }
  return !IsDelimiter(f.EndOfDataSymbol) && !IsDelimiter(f.OpenRemarkSymbol) &&
         f.OpenRemarkSymbol != f.EndOfDataSymbol && f.CloseRemarkSymbol != f.EndOfDataSymbol;
}

}  // namespace
}  // namespace velk::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace velk;
  using namespace velk::fuzz;
  std::string bytes(reinterpret_cast<const char*>(data), size);
  const FileFormat f = FormatOf(bytes);
  WriteInput(bytes);
  DataSet d;
  QuietReporter r;
  // Tiny blocks now and then, so lines cross block ends.
  const size_t block = size % 3 == 0 ? 1 + size % 7 : size_t{1} << 16;
  if (ReadDataFile(InputPath(), f, d, r, block) != ReadResult::Success) return 0;
  if (!d.Consistent()) std::abort();

  if (!RoundTripPossible(f)) return 0;
  std::ostringstream saved;
  QuietReporter w;
  if (!WriteDataFile(saved, d, f, w)) return 0;  // a label the reader would take apart
  WriteInput(saved.str());
  DataSet again;
  QuietReporter r2;
  if (ReadDataFile(InputPath(), f, again, r2) != ReadResult::Success) std::abort();
  if (again.IndivCount != d.IndivCount || again.LocusCount != d.LocusCount ||
      again.DataMatrix != d.DataMatrix || again.IndivLabels != d.IndivLabels ||
      again.LocusLabels != d.LocusLabels)
    std::abort();
  return 0;
}
