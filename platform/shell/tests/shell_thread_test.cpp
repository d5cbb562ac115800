#include "platform/shell/shell_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <iterator>
#include <new>
#include <stdexcept>
#include <thread>

#include "platform/desktop/tests/stand_in_bus.h"

namespace fotarium::platform::shell {
namespace {

std::size_t thread_count() {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                                                std::filesystem::directory_iterator()));
}

TEST(ShellThread, ARequestThatFallsOverEndsOnlyItsOwnThread) {
  std::atomic<int> ran = 0;
  // ThreadSanitizer starts a helper thread of its own with the process's first thread.
  std::thread([] {}).join();
  const std::size_t threads_before = thread_count();
  EXPECT_TRUE(start_shell_thread([] { throw std::runtime_error("the desktop fell over"); }));
  EXPECT_TRUE(start_shell_thread([] { throw std::bad_alloc(); }));
  EXPECT_TRUE(start_shell_thread([] { throw 42; }));
  EXPECT_TRUE(start_shell_thread([&ran] { ++ran; }));
  EXPECT_TRUE(desktop::wait_until([&] { return ran == 1; }));
  // The threads are detached: the test ends only once they have, so that none is still
  // unwinding when the process exits.
  EXPECT_TRUE(desktop::wait_until([&] { return thread_count() <= threads_before; }));
}

}  // namespace
}  // namespace fotarium::platform::shell
