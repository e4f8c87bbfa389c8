// Developer boxes through ScriptedUi: captions and texts, the timing text with a controlled
// clock, the beacon counters, and the memory pages.
#include "app/debug_boxes.h"

#include <gtest/gtest.h>

#include <regex>
#include <vector>

#include "app/batch/scripted_ui.h"

namespace velk {
namespace {

using namespace std::chrono_literals;

// A clock the test moves by hand.
struct FakeClock {
  // Starts at the clock's epoch; tests move it by adding durations.
  std::chrono::steady_clock::time_point now{};
  // The returned function captures this, so the FakeClock must outlive any DebugState using it.
  DebugState::Clock Fn() {
    return [this] { return now; };
  }
};

TEST(DebugBoxes, PlainBoxes) {
  ScriptedUi ui;
  DebugBox(ui, "text", "caption");
  TestBox(ui, "placed 3");
  TestPointer(ui, nullptr);
  int x = 0;
  TestPointer(ui, &x);
  ui.QueueAnswer(Answer::No);
  // DebugAsk takes its answer from the queue like any message box.
  EXPECT_EQ(DebugAsk(ui, "go on?", "ASK", Buttons::YesNo), Answer::No);
  const auto& m = ui.messages();
  ASSERT_EQ(m.size(), 5u);
  EXPECT_EQ(m[0].caption, "caption");
  EXPECT_EQ(m[0].text, "text");
  EXPECT_EQ(m[1].caption, "TEST");
  EXPECT_EQ(m[1].text, "placed 3");
  EXPECT_EQ(m[2].caption, "TESTP");
  EXPECT_EQ(m[2].text, "NIL");
  // A pointer is shown as its address in decimal; a null one as NIL.
  EXPECT_EQ(m[3].text, std::to_string(reinterpret_cast<uintptr_t>(&x)));
  EXPECT_EQ(m[4].caption, "ASK");
}

TEST(DebugBoxes, TimedTestTexts) {
  ScriptedUi ui;
  FakeClock clock;
  DebugState s;
  s.clock = clock.Fn();
  TimedTest(ui, s, "first");
  // With no mark set yet there is no timing; the call still sets the mark.
  EXPECT_EQ(ui.LastMessage("Timed TEST"), "No timing information available\nfirst");
  clock.now += 1500ms;  // TimedTest set the mark
  TimedTest(ui, s, "second");
  EXPECT_EQ(ui.LastMessage("Timed TEST"), "1.500 s since last measurement\nsecond");
  clock.now += 12345ms;
  // StartTiming moves the mark to now, so the 12345 ms before it are not counted and only 2 ms
  // show; an empty text leaves the line after the newline empty.
  StartTiming(s);
  clock.now += 2ms;
  TimedTest(ui, s, "");
  EXPECT_EQ(ui.LastMessage("Timed TEST"), "0.002 s since last measurement\n");
}

TEST(DebugBoxes, BeaconsCountWithinSeries) {
  ScriptedUi ui;
  DebugState s;
  // Within a series the count rises 0, 1; each NextBeaconSeries restarts it at 0 and puts the
  // series number in the caption; ResetBeacons returns to the unnumbered BEACON.
  Beacon(ui, s);
  Beacon(ui, s);
  NextBeaconSeries(s);
  Beacon(ui, s);
  NextBeaconSeries(s);
  Beacon(ui, s);
  ResetBeacons(s);
  Beacon(ui, s);
  std::vector<std::pair<std::string, std::string>> shown;
  for (const auto& m : ui.messages()) shown.emplace_back(m.caption, m.text);
  EXPECT_EQ(
      shown,
      (std::vector<std::pair<std::string, std::string>>{
          {"BEACON", "0"}, {"BEACON", "1"}, {"BEACON1", "0"}, {"BEACON2", "0"}, {"BEACON", "0"}}));
}

TEST(DebugBoxes, SeriesBelowTheThresholdStaySilentButCount) {
  ScriptedUi ui;
  DebugState s;
  // With threshold 1, series 0 stays silent while it counts, and series 1 is shown.
  s.series_threshold = 1;
  Beacon(ui, s);
  Beacon(ui, s);
  EXPECT_TRUE(ui.messages().empty());
  EXPECT_EQ(s.beacon_counter, 2u);
  NextBeaconSeries(s);
  Beacon(ui, s);
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].caption, "BEACON1");
  EXPECT_EQ(ui.messages()[0].text, "0");
}

TEST(DebugBoxes, TimedBeaconShowsCounterAndTimeAndSetsTheMark) {
  ScriptedUi ui;
  FakeClock clock;
  DebugState s;
  s.clock = clock.Fn();
  // TimedBeacon shows the counter, then the time since the mark, and sets the mark as TimedTest
  // does.
  TimedBeacon(ui, s);
  EXPECT_EQ(ui.LastMessage("BEACON"), "0\nNo timing information available");
  clock.now += 250ms;
  TimedBeacon(ui, s);
  EXPECT_EQ(ui.LastMessage("BEACON"), "1\n0.250 s since last measurement");
  clock.now += 3s;
  TimedTest(ui, s, "x");  // the beacon set the mark
  EXPECT_EQ(ui.LastMessage("Timed TEST"), "3.000 s since last measurement\nx");
}

TEST(DebugBoxes, MemoryPagesStayInsideTheBlocks) {
  ScriptedUi ui;
  // a has 100 bytes, b two and c none; the pages run to the end of the longest.
  std::vector<uint8_t> a(100), b = {0xAB, 0x01}, c;
  for (size_t k = 0; k < a.size(); ++k) a[k] = static_cast<uint8_t>(k);
  ui.QueueAnswer(Answer::Yes);
  ui.QueueAnswer(Answer::Yes);  // past the longest block the pages end by themselves
  ShowMemory(ui, a, b, c);
  // A page holds three 32-byte rows per block, so page two starts at offset 0x60 = 96 with only
  // bytes 96 to 99 left, and no third page follows.
  ASSERT_EQ(ui.messages().size(), 2u);
  const std::string& page1 = ui.messages()[0].text;
  const std::string& page2 = ui.messages()[1].text;
  EXPECT_NE(ui.messages()[0].caption.find("Memory contents (hex) at p1= "), std::string::npos);
  EXPECT_NE(ui.messages()[1].caption.find(" offset= 00000060"), std::string::npos);
  // "p1: " is four characters, and each byte takes three: two hex digits and a blank.
  EXPECT_EQ(page1.substr(0, 4 + 9), "p1: 00 01 02 ");
  // Positions past a block's end show "--", and an empty block shows nothing else.
  EXPECT_NE(page1.find("\np2: AB 01 -- "), std::string::npos);
  EXPECT_NE(page1.find("\np3: -- "), std::string::npos);
  EXPECT_NE(page1.find("\np1: 20 21 "), std::string::npos);  // second block: bytes 32 to 63
  EXPECT_EQ(page1.substr(page1.size() - 11), "\n\nContinue?");
  // Sixteen characters: "p1: " and four bytes.
  EXPECT_EQ(page2.substr(0, 16), "p1: 60 61 62 63 ");  // bytes 96 to 99, then nothing
  EXPECT_EQ(page2.substr(16, 3), "-- ");
  EXPECT_LT(page1.size(), 1000u);

  ScriptedUi ui2;
  // No to the first page's "Continue?" stops after one box.
  ui2.QueueAnswer(Answer::No);
  ShowMemory(ui2, a, a, a);
  EXPECT_EQ(ui2.messages().size(), 1u);
}

#if defined(VELK_HAS_SHOW_REGISTERS)
TEST(DebugBoxes, RegisterSnapshotLayout) {
  ScriptedUi ui;
  ShowRegisters(ui);
  const std::regex layout(
      "EAX: [0-9A-F]{8}h EBX: [0-9A-F]{8}h ECX: [0-9A-F]{8}h EDX: [0-9A-F]{8}h\n"
      "EDI: [0-9A-F]{8}h ESI: [0-9A-F]{8}h EBP: [0-9A-F]{8}h ESP: [0-9A-F]{8}h");
  // Only the layout is checked, as the register values are not fixed.
  EXPECT_TRUE(std::regex_match(ui.LastMessage("CPU"), layout)) << ui.LastMessage("CPU");
}
#endif

}  // namespace
}  // namespace velk
