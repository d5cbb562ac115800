#include "app/state/threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <stdexcept>
#include <string>

namespace fotarium::app {
namespace {

using namespace std::chrono_literals;

void reap_until_empty(ThreadSet& threads) {
  for (int i = 0; i < 1000 && threads.size() > 0; ++i) {
    threads.reap();
    std::this_thread::sleep_for(5ms);
  }
}

TEST(ThreadSet, ABodyThatThrowsEndsOnlyItsThreadAndSaysWhatItCaught) {
  ::testing::internal::CaptureStderr();
  ThreadSet threads;
  std::atomic<int> ran = 0;
  ASSERT_TRUE(threads.start("thumbs-trim", [] { throw std::runtime_error("cache folder unreadable"); }));
  ASSERT_TRUE(threads.start("metadata-1", [] { throw std::bad_alloc(); }));
  ASSERT_TRUE(threads.start("scan", [&ran] { ++ran; }));
  reap_until_empty(threads);
  EXPECT_EQ(threads.size(), 0u) << "a thread that failed is reaped like any other";
  ASSERT_TRUE(threads.start("drop", [&ran] { ++ran; })) << "starting goes on";
  threads.join_all();
  EXPECT_EQ(ran, 2);
  std::string written = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(written.find("thread \u201cthumbs-trim\u201d failed: cache folder unreadable\n"), std::string::npos) << written;
  EXPECT_NE(written.find("thread \u201cmetadata-1\u201d failed: " + std::string(std::bad_alloc().what()) + "\n"),
            std::string::npos)
      << written;
}

}  // namespace
}  // namespace fotarium::app
