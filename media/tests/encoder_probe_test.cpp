// The encoders this program says it has, against FFmpeg's own list of the same library.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "media/video_probe.h"
#include "platform/av/transforms.h"
#include "testing/run_command.h"

namespace fotarium::media {
namespace {

// The names of `ffmpeg -hide_banner -encoders` (" V....D libx265  libx265 H.265 / HEVC"),
// after the legend that ends with its " ------" line.
std::optional<std::set<std::string>> ffmpeg_encoders() {
  auto output = core::command_output("ffmpeg -hide_banner -encoders 2>/dev/null");
  if (!output) return std::nullopt;
  std::set<std::string> names;
  bool listing = false;
  for (const std::string& line : core::lines_of(*output)) {
    if (!listing) {
      listing = line.starts_with(" ------");
      continue;
    }
    std::istringstream words(line);
    std::string flags, name;
    if (words >> flags >> name) names.insert(name);
  }
  return names;
}

TEST(EncoderProbe, AgreesWithFfmpegsEncoderList) {
  auto listed = ffmpeg_encoders();
  if (!listed) GTEST_SKIP() << "ffmpeg is not installed";
  ASSERT_TRUE(listed->contains("aac")) << "the list was not read";
  for (const char* name : {"libx264", "libx265", "prores_ks", "prores_aw", "mjpeg", "no-such-encoder"}) {
    EXPECT_EQ(platform::av::encoder_named(name), listed->contains(name)) << name;
  }
  EXPECT_EQ(prores_encoder_available(), listed->contains("prores_ks"));
  // A software HEVC encoder is always usable; hardware ones count only where their device
  // opens, so without libx265 the answer may go either way.
  if (listed->contains("libx265")) {
    EXPECT_TRUE(hevc_encoder_available());
  }
  bool any_hevc = std::any_of(listed->begin(), listed->end(), [](const std::string& n) {
    return n == "libx265" || n.starts_with("hevc_");
  });
  if (!any_hevc) {
    EXPECT_FALSE(hevc_encoder_available());
  }
}

}  // namespace
}  // namespace fotarium::media
