/*
 * Builds developer message boxes: every function composes a text and shows it through AskMessage,
 * which waits for the person. TimedTest and TimedBeacon report the time since the DebugState mark
 * and then set the mark again, so each measurement covers the span since the previous one. Beacons
 * count calls within a series and stay silent until the series number reaches series_threshold.
 * ShowMemory pages through three byte spans side by side at the same offsets.
 */
#include "app/debug_boxes.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "app/messages.h"
#include "util/format.h"

namespace velk {

namespace {

std::string HexAddress(const void* p) {
  char buf[24];
  // Sixteen upper-case hex digits, zero-padded; the 24-byte buffer holds them and the terminating
  // NUL.
  std::snprintf(buf, sizeof buf, "%016" PRIXPTR, reinterpret_cast<uintptr_t>(p));
  return buf;
}

// "x.xxx s since last measurement", or the note that there is no mark.
std::string TimingText(const DebugState& s) {
  if (!s.mark) return "No timing information available";
  // The difference is converted to fractional seconds in long double before formatting.
  const std::chrono::duration<long double> since = s.clock() - *s.mark;
  return RealToTextWD(since.count(), 3, 3) + " s since last measurement";
}

std::string BeaconCaption(const DebugState& s) {
  // Series 0 gives "BEACON", series 2 gives "BEACON2".
  return s.beacon_series == 0 ? "BEACON" : "BEACON" + std::to_string(s.beacon_series);
}

void MemoryLine(std::string& page, const char* name, std::span<const uint8_t> block, size_t from) {
  page += name;
  // Indices from to from + 31; any index past a span's end prints "--", so short or empty spans
  // are padded without being read.
  for (size_t k = from; k < from + 32; ++k)
    page += (k < block.size() ? HexByte(block[k]) : std::string("--")) + " ";
  page += "\n";
}

}  // namespace

void DebugBox(Ui& ui, const std::string& text, const std::string& caption) {
  AskMessage(ui, text, caption, Buttons::OK);
}

Answer DebugAsk(Ui& ui, const std::string& text, const std::string& caption, Buttons buttons) {
  return AskMessage(ui, text, caption, buttons);
}

void TestBox(Ui& ui, const std::string& text) { AskMessage(ui, text, "TEST", Buttons::OK); }

void TestPointer(Ui& ui, const void* p) {
  // Decimal here, unlike the hex addresses of ShowMemory.
  const std::string text = p ? std::to_string(reinterpret_cast<uintptr_t>(p)) : "NIL";
  AskMessage(ui, text, "TESTP", Buttons::OK);
}

#if defined(VELK_HAS_SHOW_REGISTERS)
void ShowRegisters(Ui& ui) {
  uint64_t r[8];
  // Stores only: no register is changed, so nothing needs saving around it.
  __asm__ volatile(
      "movq %%rax, 0(%0)\n\t"
      "movq %%rbx, 8(%0)\n\t"
      "movq %%rcx, 16(%0)\n\t"
      "movq %%rdx, 24(%0)\n\t"
      "movq %%rdi, 32(%0)\n\t"
      "movq %%rsi, 40(%0)\n\t"
      "movq %%rbp, 48(%0)\n\t"
      "movq %%rsp, 56(%0)\n\t"
      :
      : "r"(r)
      : "memory");
  // Only the low 32 bits of each 64-bit value are formatted.
  auto h = [&](int k) { return HexLong(static_cast<uint32_t>(r[k])) + "h"; };
  const std::string text = "EAX: " + h(0) + " EBX: " + h(1) + " ECX: " + h(2) + " EDX: " + h(3) +
                           "\nEDI: " + h(4) + " ESI: " + h(5) + " EBP: " + h(6) + " ESP: " + h(7);
  AskMessage(ui, text, "CPU", Buttons::OK);
}
#endif

void ShowMemory(Ui& ui, std::span<const uint8_t> p1, std::span<const uint8_t> p2,
                std::span<const uint8_t> p3) {
  // The longest span decides the number of pages: spans of 100, 10 and 0 bytes give pages at
  // offsets 0 and 96. The do-while shows one page even when all three are empty.
  const size_t longest = std::max({p1.size(), p2.size(), p3.size()});
  size_t offset = 0;
  do {
    const std::string caption = "Memory contents (hex) at p1= " + HexAddress(p1.data()) +
                                " p2= " + HexAddress(p2.data()) + " p3= " + HexAddress(p3.data()) +
                                " offset= " + HexLong(static_cast<uint32_t>(offset));
    std::string page;
    for (size_t block = 0; block < 3; ++block) {
      const size_t from = offset + 32 * block;
      MemoryLine(page, "p1: ", p1, from);
      MemoryLine(page, "p2: ", p2, from);
      MemoryLine(page, "p3: ", p3, from);
      page += "\n";
    }
    page += "Continue?";
    // Any answer but Yes ends the paging.
    if (AskMessage(ui, page, caption, Buttons::YesNo) != Answer::Yes) return;
    offset += 96;
  } while (offset < longest);
}

void StartTiming(DebugState& s) { s.mark = s.clock(); }

void TimedTest(Ui& ui, DebugState& s, const std::string& text) {
  AskMessage(ui, TimingText(s) + "\n" + text, "Timed TEST", Buttons::OK);
  StartTiming(s);
}

void ResetBeacons(DebugState& s) {
  s.beacon_counter = 0;
  s.beacon_series = 0;
}

void NextBeaconSeries(DebugState& s) {
  s.beacon_counter = 0;
  ++s.beacon_series;
}

void Beacon(Ui& ui, DebugState& s) {
  // With series_threshold 0 every beacon shows; the counter advances even when silent, so the
  // numbers stay the same whatever the threshold.
  if (s.beacon_series >= s.series_threshold)
    AskMessage(ui, std::to_string(s.beacon_counter), BeaconCaption(s), Buttons::OK);
  ++s.beacon_counter;
}

void TimedBeacon(Ui& ui, DebugState& s) {
  if (s.beacon_series >= s.series_threshold)
    AskMessage(ui, std::to_string(s.beacon_counter) + "\n" + TimingText(s), BeaconCaption(s),
               Buttons::OK);
  ++s.beacon_counter;
  // The mark is set after the box closes, so the time the box stays open is left out of the next
  // measurement; TimedTest does the same.
  StartTiming(s);
}

}  // namespace velk
