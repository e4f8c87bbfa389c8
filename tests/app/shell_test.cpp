#include <gtest/gtest.h>

#include "app/batch/scripted_ui.h"
#include "app/menu.h"
#include "app/messages.h"

namespace velk {
namespace {

TEST(StatusArea, SevenTextsScrollOne) {
  Program p;
  ScriptedUi ui;
  for (int k = 1; k <= 7; ++k) StatusMessage(p, ui, "text " + std::to_string(k));
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(StatusLineShown(p, k), "text " + std::to_string(k + 1));
}

}  // namespace
}  // namespace velk
