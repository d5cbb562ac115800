#include "platform/named_thread.h"

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace fotarium::platform {
namespace {

using namespace std::chrono_literals;

std::string current_thread_name() {
  char name[16] = {};
  ::pthread_getname_np(::pthread_self(), name, sizeof name);
  return name;
}

TEST(NamedThread, NamesAreCutTo15BytesNeverInsideACharacter) {
  struct Case {
    std::string name;
    std::string kept;
  };
  const Case cases[] = {
      {"save", "save"},
      {"exactly-15-byte", "exactly-15-byte"},
      {"folder-watch-timer", "folder-watch-ti"},
      // "é" is two bytes at 14 and 15: it would be cut in half, so it goes whole.
      {"abcdefghijklmn\xC3\xA9", "abcdefghijklmn"},
      // "€" is three bytes at 13 to 15.
      {"abcdefghijklm\xE2\x82\xAC-x", "abcdefghijklm"},
      // A character that ends exactly at the 15th byte stays.
      {"abcdefghijklm\xC3\xA9xyz", "abcdefghijklm\xC3\xA9"},
  };
  for (const Case& c : cases) EXPECT_EQ(thread_name_cut(c.name), c.kept) << c.name;
}

TEST(NamedThread, TheNameIsThereBeforeTheBodyRunsAndWhenTheStartReturns) {
  std::promise<std::string> seen;
  std::future<std::string> name = seen.get_future();
  std::promise<void> release;
  std::jthread thread = start_named_thread("folder-watch-timer", [&seen, gate = release.get_future()] {
    seen.set_value(current_thread_name());
    gate.wait();
  });
  char outside[16] = {};
  ::pthread_getname_np(thread.native_handle(), outside, sizeof outside);
  EXPECT_STREQ(outside, "folder-watch-ti");
  release.set_value();
  EXPECT_EQ(name.get(), "folder-watch-ti");
}

TEST(NamedThread, WhatTheBodyThrowsGoesToTheReporterAndNotFurther) {
  struct Case {
    const char* label;
    std::function<void()> body;
    std::string what;
  };
  const Case cases[] = {
      {"a library's error", [] { throw std::runtime_error("the decoder gave up"); }, "the decoder gave up"},
      {"memory ran out", [] { throw std::bad_alloc(); }, std::bad_alloc().what()},
      {"not an exception class", [] { throw 42; }, "an exception of unknown type"},
  };
  for (const Case& c : cases) {
    std::mutex mutex;
    std::vector<std::pair<std::string, std::string>> reports;
    {
      std::jthread thread = start_named_thread("metadata-0", c.body, [&](std::string_view name, std::string_view what) {
        std::lock_guard lock(mutex);
        reports.emplace_back(name, what);
      });
    }
    ASSERT_EQ(reports.size(), 1u) << c.label;
    EXPECT_EQ(reports[0].first, "metadata-0") << c.label;
    EXPECT_EQ(reports[0].second, c.what) << c.label;
  }
}

TEST(NamedThread, WithoutAReporterTheFailureIsWrittenToStandardError) {
  ::testing::internal::CaptureStderr();
  {
    std::jthread thread = start_named_thread("thumbs-trim", [] { throw std::runtime_error("disk gone"); });
  }
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "thread \u201cthumbs-trim\u201d failed: disk gone\n");
}

TEST(NamedThread, AReporterThatThrowsStillEndsOnlyItsThread) {
  ::testing::internal::CaptureStderr();
  {
    std::jthread thread = start_named_thread(
        "scan", [] { throw std::runtime_error("first"); },
        [](std::string_view, std::string_view) { throw std::bad_alloc(); });
  }
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "thread \u201cscan\u201d failed: the failure could not be reported\n");
}

TEST(NamedThread, ABodyTakingAStopTokenEndsWhenItsThreadIsDropped) {
  std::atomic<bool> started = false;
  std::atomic<bool> ended = false;
  {
    std::jthread thread = start_named_thread("watch", [&](std::stop_token stop) {
      started = true;
      while (!stop.stop_requested()) std::this_thread::sleep_for(1ms);
      ended = true;
    });
    while (!started) std::this_thread::sleep_for(1ms);
  }
  EXPECT_TRUE(ended);
}

}  // namespace
}  // namespace fotarium::platform
