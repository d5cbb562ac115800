#include "platform/shell/shell_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <stdexcept>

#include "platform/desktop/tests/stand_in_bus.h"

namespace fotarium::platform::shell {
namespace {

TEST(ShellThread, ARequestThatFallsOverEndsOnlyItsOwnThread) {
  std::atomic<int> ran = 0;
  EXPECT_TRUE(start_shell_thread([] { throw std::runtime_error("the desktop fell over"); }));
  EXPECT_TRUE(start_shell_thread([] { throw std::bad_alloc(); }));
  EXPECT_TRUE(start_shell_thread([] { throw 42; }));
  EXPECT_TRUE(start_shell_thread([&ran] { ++ran; }));
  EXPECT_TRUE(desktop::wait_until([&] { return ran == 1; }));
}

}  // namespace
}  // namespace fotarium::platform::shell
