// The Nexus writer on a data set made from the input: names (up to 20 bytes each) separated by
// byte 0x01, then after byte 0x02 the cells (each byte modulo 3: presence, absence, missing;
// three loci). Property: what is written reads back, by a plain reader of Nexus words, as the
// same names and rows; or nothing was written, because two names are equal apart from letter
// case.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "core/dataset.h"
#include "export/nexus.h"
#include "fuzz_input.h"

namespace {

class YesReporter : public velk::Reporter {
 public:
  void Error(const std::string& text) override { errors.push_back(text); }
  velk::Answer Ask(const std::string&, const std::string&, velk::Buttons) override {
    return velk::Answer::Yes;
  }
  std::vector<std::string> errors;
};

// A Nexus word at k: quoted (a doubled quote is one) or bare up to a blank or a punctuation
// mark, underscores read as blanks. Blanks before it are skipped.
std::string Word(const std::string& s, size_t& k) {
  while (k < s.size() && static_cast<unsigned char>(s[k]) <= ' ') ++k;
  std::string w;
  if (k < s.size() && s[k] == '\'') {
    for (++k; k < s.size(); ++k) {
      if (s[k] != '\'') {
        w += s[k];
      } else if (k + 1 < s.size() && s[k + 1] == '\'') {
        w += '\'';
        ++k;
      } else {
        ++k;
        return w;
      }
    }
    std::abort();  // an unclosed quote
  }
  const std::string stops = "()[]{}/\\,;:=*'\"`+-<>";
  for (; k < s.size() && static_cast<unsigned char>(s[k]) > ' ' && s[k] != 0x7f &&
         stops.find(s[k]) == std::string::npos;
       ++k)
    w += s[k] == '_' ? ' ' : s[k];
  return w;
}

std::string Folded(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace velk;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\x02');
  const std::string names = input.substr(0, split);
  const std::string cells = split == std::string::npos ? "" : input.substr(split + 1);

  DataSet d;
  size_t start = 0;
  while (start <= names.size() && d.IndivLabels.size() < 200) {
    size_t end = names.find('\x01', start);
    if (end == std::string::npos) end = names.size();
    d.IndivLabels.push_back(Str20(names.substr(start, end - start)));
    start = end + 1;
  }
  const unsigned n = static_cast<unsigned>(d.IndivLabels.size());
  const unsigned loci = 3;
  d.IndivCount = static_cast<uint16_t>(n);
  d.LocusCount = loci;
  d.DataMatrix.resize(static_cast<size_t>(n) * loci);
  const uint8_t codes[] = {kPresent, kAbsent, kMissing};
  for (size_t k = 0; k < d.DataMatrix.size(); ++k)
    d.DataMatrix[k] = codes[k < cells.size() ? static_cast<uint8_t>(cells[k]) % 3 : k % 3];
  d.MatrixSize = static_cast<int32_t>(d.DataMatrix.size());
  for (unsigned l = 1; l <= loci; ++l) d.LocusLabels.push_back("L" + std::to_string(l));
  d.DataLoaded = true;

  std::ostringstream out;
  YesReporter reporter;
  const ExportEnd end = ExportNexus(out, d, NexusSymbols{}, nullptr, reporter);
  bool twins = false;
  for (unsigned i = 0; i < n; ++i)
    for (unsigned j = 0; j < i; ++j)
      twins = twins || Folded(d.IndivLabels[i]) == Folded(d.IndivLabels[j]);
  if (end != ExportEnd::Complete) {
    if (!twins) std::abort();  // refused without a reason
    return 0;
  }
  if (twins) std::abort();

  const std::string file = out.str();
  size_t k = file.find("TAXLABELS\r\n");
  if (k == std::string::npos) std::abort();
  k += 11;
  for (unsigned i = 0; i < n; ++i)
    if (Word(file, k) != d.IndivLabels[i]) std::abort();
  if (Word(file, k) != "" || file[k] != ';') std::abort();
  k = file.find("MATRIX\r\n", k);
  if (k == std::string::npos) std::abort();
  k += 8;
  for (unsigned i = 1; i <= n; ++i) {
    if (Word(file, k) != d.IndivLabels[i - 1]) std::abort();
    for (unsigned l = 1; l <= loci; ++l) {
      while (k < file.size() && file[k] == ' ') ++k;
      const char c = k < file.size() ? file[k++] : '\0';
      const uint8_t code = d.CellAt(i, l);
      if (c != (code == kPresent ? '1' : code == kAbsent ? '0' : '?')) std::abort();
    }
  }
  return 0;
}
