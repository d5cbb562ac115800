#include "media/media_text_forms.h"

#include <gtest/gtest.h>

namespace fotarium::media {
namespace {

TEST(MediaTextForms, VideoInfoErrorsAndPicturesPrintTheirFieldsInOrder) {
  VideoInfo info;
  info.duration = 2.5;
  info.width = 1920;
  info.height = 1080;
  info.fps = 29.97;
  info.video_codec = "H.264";
  info.has_audio = true;
  info.audio_codec = "AAC";
  info.audio_sample_rate = 48000;
  info.audio_channels = 2;
  info.bitrate = 15'230'000;
  info.created = "2023-05-01T12:34:56+0200";
  info.gps = std::pair(48.8584, -2.2945);
  EXPECT_EQ(core::text_form(info),
            "VideoInfo { duration: 2.5, width: 1920, height: 1080, fps: 29.97, rotation: 0, video_codec: Some(\"H.264\"), "
            "has_audio: true, audio_codec: Some(\"AAC\"), audio_sample_rate: 48000, audio_channels: 2, "
            "bitrate: 15230000, created: Some(\"2023-05-01T12:34:56+0200\"), gps: Some((48.8584, -2.2945)) }");
  EXPECT_EQ(core::text_form(MediaError{"C:\\clips\\a.mp4 can’t be read"}),
            "MediaError { message: \"C:\\\\clips\\\\a.mp4 can’t be read\" }");
  EXPECT_EQ(core::text_form(RgbaImage{{1, 2, 3, 255}, 1, 1}), "Rgba { width: 1, height: 1, data: [1, 2, 3, 255] }");
}

}  // namespace
}  // namespace fotarium::media
