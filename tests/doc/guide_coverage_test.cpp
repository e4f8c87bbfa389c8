// The user guide describes every command of the menu bar: each item's caption, as the menu shows
// it, is quoted somewhere in docs/guide.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/menu.h"
#include "test_support.h"

namespace velk {
namespace {

std::string GuideText() {
  std::string text;
  for (const auto& entry : std::filesystem::directory_iterator(VELK_GUIDE_DIR)) {
    if (entry.path().extension() == ".md") text += testing::ReadFile(entry.path().string());
  }
  return text;
}

TEST(Guide, QuotesEveryMenuItem) {
  const std::string guide = GuideText();
  ASSERT_FALSE(guide.empty());
  int items = 0;
  for (const MenuEntry& e : MenuTable()) {
    if (e.separator || e.hidden) continue;
    ++items;
    const std::string quoted = "\"" + StripAccel(e.path.back()) + "\"";
    EXPECT_NE(guide.find(quoted), std::string::npos) << "the guide does not describe " << e.Key();
  }
  EXPECT_GT(items, 60);
}

}  // namespace
}  // namespace velk
