#include "media/runtime.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "platform/imaging/thread_slot.h"

namespace fotarium::media {
namespace {

using platform::imaging::thread_slot_object;
using platform::imaging::thread_slot_size;

// A cached codec object that counts how many of its kind are alive.
struct CountedCodec {
  static inline int alive = 0;
  CountedCodec() { ++alive; }
  ~CountedCodec() { --alive; }
};

CountedCodec* thread_codec() {
  return thread_slot_object<CountedCodec>([] { return std::make_unique<CountedCodec>(); });
}

TEST(MediaRuntimeGuard, NestedGuardsEachEmptyTheThreadsCodecSlot) {
  std::thread([] {
    EXPECT_EQ(media_runtime_depth(), 0);
    {
      auto outer = media_runtime_start();
      ASSERT_TRUE(outer.has_value());
      CountedCodec* first = thread_codec();
      ASSERT_NE(first, nullptr);
      EXPECT_EQ(thread_codec(), first);
      {
        auto inner = media_runtime_start();
        ASSERT_TRUE(inner.has_value());
        EXPECT_EQ(media_runtime_depth(), 2);
      }
      // The inner end released the codec although the outer guard is still active; the
      // next use makes a new one.
      EXPECT_EQ(media_runtime_depth(), 1);
      EXPECT_EQ(CountedCodec::alive, 0);
      EXPECT_NE(thread_codec(), nullptr);
      EXPECT_EQ(CountedCodec::alive, 1);
    }
    EXPECT_EQ(media_runtime_depth(), 0);
    EXPECT_EQ(CountedCodec::alive, 0);
    EXPECT_EQ(thread_slot_size(), 0u);
  }).join();
}

TEST(MediaRuntimeGuard, AMovedGuardEndsOnceAndAnExplicitStopIsFinal) {
  std::thread([] {
    auto started = media_runtime_start();
    ASSERT_TRUE(started.has_value());
    {
      MediaRuntimeGuard moved = std::move(*started);
      EXPECT_EQ(media_runtime_depth(), 1);
    }
    EXPECT_EQ(media_runtime_depth(), 0);

    auto again = media_runtime_start();
    ASSERT_TRUE(again.has_value());
    media_runtime_stop(*again);
    EXPECT_EQ(media_runtime_depth(), 0);
    media_runtime_stop(*again);
    EXPECT_EQ(media_runtime_depth(), 0);
  }).join();
}

TEST(MediaRuntimeGuard, GuardsOfOtherThreadsAreTheirOwn) {
  auto guard = media_runtime_start();
  ASSERT_TRUE(guard.has_value());
  std::thread([] { EXPECT_EQ(media_runtime_depth(), 0); }).join();
  EXPECT_EQ(media_runtime_depth(), 1);
}

}  // namespace
}  // namespace fotarium::media
