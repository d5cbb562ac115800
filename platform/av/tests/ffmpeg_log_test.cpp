// FFmpeg writes nothing to the error output, whichever call of the layer comes first in
// the process: each call runs in a fresh process of this test program.
#include "platform/av/ffmpeg_log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "platform/av/source_reader.h"
#include "platform/av/transforms.h"

namespace fotarium::platform::av {
namespace {

TEST(FfmpegLog, TheFirstCallIntoFfmpegWritesNothingToTheErrorOutput) {
  // A fresh process for each case: the first use is what is checked.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    std::string name;
    std::function<void()> call;
  };
  const Case cases[] = {
      // No machine here has a CUDA library or a render node: FFmpeg has a complaint for both.
      {"hardware devices", [] { (void)openable_hardware_devices({"cuda", "vaapi", "vdpau"}); }},
      {"device wake-up", [] { (void)touch_hardware_device("cuda"); }},
      {"hardware decoders", [] { (void)enum_transforms(TransformCategory::video_decoder, kEnumHardware, {}, {}); }},
      {"a file no demuxer reads", [] { (void)create_source_reader_from_path("/proc/self/status", nullptr); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(
        {
          c.call();
          std::exit(0);
        },
        ::testing::ExitedWithCode(0), "^$");
  }
}

}  // namespace
}  // namespace fotarium::platform::av
