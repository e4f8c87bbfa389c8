// Developer message boxes: never in the menu; a developer calls them where something needs
// looking at (the consensus builder shows its placement steps in a TestBox). The timing mark and
// the beacon counters live in a DebugState that the caller keeps for as long as it wants them.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "app/ui.h"

namespace velk {

void DebugBox(Ui& ui, const std::string& text, const std::string& caption);
Answer DebugAsk(Ui& ui, const std::string& text, const std::string& caption, Buttons buttons);
// Caption "TEST".
void TestBox(Ui& ui, const std::string& text);
// Caption "TESTP": the address in decimal, "NIL" for none.
void TestPointer(Ui& ui, const void* p);

#if defined(__x86_64__)
#define VELK_HAS_SHOW_REGISTERS 1
// Caption "CPU": a snapshot of the general registers, the low 32 bits of each under its 32-bit
// name ("EAX: 0000002Ah EBX: ..."). Only on x86-64.
void ShowRegisters(Ui& ui);
#endif

// Pages of 96 bytes, from offset 0: three blocks of 32 bytes of each of the three memory blocks,
// in hexadecimal, each page asking "Continue?" (Yes shows the next page). Bytes past the end of a
// block show as "--", so the boxes never read outside the blocks; the pages end after the longest.
void ShowMemory(Ui& ui, std::span<const uint8_t> p1, std::span<const uint8_t> p2,
                std::span<const uint8_t> p3);

// The timing mark and the beacons.
struct DebugState {
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  Clock clock = [] { return std::chrono::steady_clock::now(); };
  std::optional<std::chrono::steady_clock::time_point> mark;  // none until the first mark
  uint32_t beacon_counter = 0;
  uint32_t beacon_series = 0;
  uint32_t series_threshold = 0;  // beacons of lower series stay silent
};

// Sets the timing mark to now.
void StartTiming(DebugState& s);
// Caption "Timed TEST": the seconds since the mark (or "No timing information available"), a
// line break and the text; then the mark becomes now.
void TimedTest(Ui& ui, DebugState& s, const std::string& text);
// Counter and series number back to 0.
void ResetBeacons(DebugState& s);
// Counter to 0, series number + 1.
void NextBeaconSeries(DebugState& s);
// Caption "BEACON" + series number (nothing after it in series 0): the counter; counts on.
void Beacon(Ui& ui, DebugState& s);
// As Beacon, with a line break and the timing text of TimedTest after the counter; sets the mark.
void TimedBeacon(Ui& ui, DebugState& s);

}  // namespace velk
