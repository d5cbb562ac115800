#include "media/runtime.h"

#include <gtest/gtest.h>

#include <cerrno>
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

TEST(MediaErrors, CodesReadAsEightLowerCaseHexDigits) {
  struct Case {
    platform::FailureCode code;
    const char* text;
  };
  const Case cases[] = {
      {platform::failure_code_from_errno(ENOENT), "0x80070002"},
      {1, "0x00000001"},
      {platform::kNoFailureCode, "0x00000000"},
      {platform::kLibraryFailureCode, "0x80004005"},
      {platform::failure_code_from_errno(EACCES), "0x8007000d"},
      {0xDEADBEEF, "0xdeadbeef"},
  };
  for (const Case& c : cases) EXPECT_EQ(hresult_text(c.code), c.text);
}

TEST(MediaErrors, TemplatesCarryTheCode) {
  const auto enoent = platform::failure_code_from_errno(ENOENT);
  EXPECT_EQ(error_with_code("The video couldn’t be set up", enoent), "The video couldn’t be set up (0x80070002)");
  EXPECT_EQ(picture_decode_error(platform::kLibraryFailureCode),
            "This picture couldn’t be decoded (0x80004005).");
  EXPECT_EQ(picture_save_error(enoent), "The picture couldn’t be saved (0x80070002).");
  EXPECT_EQ(imaging_start_error(platform::kNoFailureCode),
            "Windows Imaging Component couldn’t start; call init_thread first (0x00000000)");
  EXPECT_EQ(cancelled_error(), "Cancelled");
  EXPECT_EQ(no_frames_error(), "No frames could be read from this video.");
  EXPECT_EQ(picture_not_saved_error(), "The picture couldn’t be saved.");
}

TEST(MediaTexts, TrimNulsKeepsInnerNuls) {
  using namespace std::string_literals;
  EXPECT_EQ(trim_nuls("\0\0\0"s), "");
  EXPECT_EQ(trim_nuls("a\0b"s), "a\0b"s);
  EXPECT_EQ(trim_nuls("\0\0Canon\0 \0"s), "Canon\0 "s);
  EXPECT_EQ(trim_nuls(""), "");
}

TEST(MediaTexts, TrimLeadingDots) {
  EXPECT_EQ(trim_leading_dots("...movie.mp4"), "movie.mp4");
  EXPECT_EQ(trim_leading_dots("movie..mp4."), "movie..mp4.");
  EXPECT_EQ(trim_leading_dots(".."), "");
}

}  // namespace
}  // namespace fotarium::media
