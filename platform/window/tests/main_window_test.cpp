#include "platform/window/main_window.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/window/tests/private_display.h"
#include "platform/window/tests/test_windows.h"

namespace fotarium::platform::window {
namespace {

TEST(FindMainWindow, OnlyTheVisibleUnownedWindowOfThisProcessWithTheProductTitle) {
  PrivateDisplay display;
  ASSERT_TRUE(display.ready());
  TestWindows windows;
  ASSERT_TRUE(windows.ready());
  const long self = ::getpid();
  Window tool = windows.make("Export", self);
  windows.make("Velporas Fotarium", self + 1);  // another instance
  windows.make("Velporas Fotarium hidden", self, /*mapped=*/false);
  windows.make("velporas fotarium", self);
  windows.make("The Velporas Fotarium", self);
  Window dialog = windows.make("Velporas Fotarium", self);
  windows.owned_by(dialog, tool);
  EXPECT_EQ(find_main_window(), std::nullopt);

  Window main = windows.make("Velporas Fotarium \xe2\x80\x94 Library", self);
  EXPECT_EQ(find_main_window(), main);

  // Inside a window manager's frame, titled the old way.
  windows.destroy(main);
  Window framed = windows.make("Velporas Fotarium", self, true, windows.frame(), /*utf8_title=*/false);
  EXPECT_EQ(find_main_window(), framed);
}

TEST(FindMainWindow, WithoutADisplayThereIsNone) {
  core::ScopedEnv env("DISPLAY", ":4711");
  EXPECT_EQ(find_main_window(), std::nullopt);
}

}  // namespace
}  // namespace fotarium::platform::window
