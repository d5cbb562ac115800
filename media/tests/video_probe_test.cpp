// Video probing against ffprobe over clips made at test time, codec names, stream facts,
// the encoder list and the codec inventory.
#include "media/video_probe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <thread>

#include "media/runtime.h"
#include "media/tests/video_fixtures.h"
#include "testing/temp_folder.h"

namespace fotarium::media {
namespace {

struct Clip {
  std::string name;
  std::string arguments;
  std::string encoder;  // skipped when this ffmpeg lacks it
  int rotate = 0;       // the track's "rotate" tag
};

const std::string kTestPicture = "-f lavfi -i testsrc=size=64x48:rate=30000/1001:duration=1 ";
const std::string kTone = "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=1 ";

std::vector<Clip> clips() {
  return {
      {"h264.mp4",
       kTestPicture + kTone +
           "-c:v libx264 -pix_fmt yuv420p -c:a aac -ac 2 -metadata creation_time=2023-05-04T18:22:01Z -shortest",
       "libx264"},
      {"hevc.mp4", kTestPicture + "-c:v libx265 -x265-params log-level=none -tag:v hvc1", "libx265"},
      {"vp9.webm",
       "-f lavfi -i testsrc=size=64x48:rate=25:duration=1 -f lavfi -i sine=sample_rate=48000:duration=1 -c:v "
       "libvpx-vp9 -deadline realtime -c:a libopus -shortest",
       "libvpx-vp9"},
      {"av1.mp4", "-f lavfi -i testsrc=size=64x64:rate=24:duration=0.5 -c:v libaom-av1 -cpu-used 8 -row-mt 1",
       "libaom-av1"},
      {"mpeg4.mp4", kTestPicture + kTone + "-c:v mpeg4 -c:a libmp3lame -ac 1 -shortest", "mpeg4"},
      {"phone.mov",
       "-f lavfi -i testsrc=size=96x64:rate=30:duration=1 -c:v libx264 -pix_fmt yuv420p "
       "-metadata creation_time=2024-01-02T03:04:05Z",
       "libx264", 90},
      {"upside.mp4", "-f lavfi -i testsrc=size=64x48:rate=30:duration=1 -c:v libx264", "libx264", 180},
      {"left.mp4", "-f lavfi -i testsrc=size=64x48:rate=30:duration=1 -c:v libx264", "libx264", 270},
      {"anamorphic.mp4", "-f lavfi -i testsrc=size=64x48:rate=25:duration=1 -vf setsar=4/3 -c:v libx264", "libx264"},
      {"sound.m4a", kTone + "-c:a aac -ac 1", "aac"},
  };
}

std::map<std::string, std::string> ffmpeg_codec_names() {
  return {{"h264", "H.264"}, {"hevc", "HEVC"}, {"vp9", "VP9"},   {"av1", "AV1"},   {"mpeg4", "MPEG-4"},
          {"aac", "AAC"},    {"opus", "Opus"}, {"mp3", "MP3"},   {"flac", "FLAC"}, {"pcm_s16le", "PCM"}};
}

class VideoProbeTest : public ::testing::Test {
 protected:
  void SetUp() override { guard_.emplace(*media_runtime_start()); }
  std::optional<MediaRuntimeGuard> guard_;
  core::TempFolder folder_;
};

TEST_F(VideoProbeTest, AgreesWithFfprobe) {
  auto names = ffmpeg_codec_names();
  for (const Clip& clip : clips()) {
    SCOPED_TRACE(clip.name);
    if (!ffmpeg_has_encoder(clip.encoder)) {
      std::cout << "no " << clip.encoder << " encoder in this ffmpeg; " << clip.name << " is not checked\n";
      continue;
    }
    auto path = folder_ / clip.name;
    ASSERT_TRUE(clip.rotate == 0 ? make_with_ffmpeg(clip.arguments, path)
                                 : make_turned_with_ffmpeg(clip.arguments, clip.rotate, path));
    auto info = probe_video(path);
    ASSERT_TRUE(info) << info.error();
    core::Json reference = ffprobe(path);
    const core::Json* format = reference.find("format");
    EXPECT_NEAR(info->duration, number_of(format, "duration"), 0.0005);
    const core::Json* video = first_stream(reference, "video");
    const core::Json* audio = first_stream(reference, "audio");
    if (video != nullptr) {
      double turn = 0;
      if (const core::Json* side = video->find("side_data_list"); side != nullptr && side->is_array()) {
        for (const core::Json& item : side->as_array()) turn = -number_of(&item, "rotation");
      }
      std::uint32_t rotation = static_cast<std::uint32_t>(std::fmod(turn + 360.0, 360.0));
      EXPECT_EQ(info->rotation, rotation);
      double width = number_of(video, "width");
      std::string aspect = text_of(video, "sample_aspect_ratio");
      if (!aspect.empty() && aspect != "1:1" && aspect != "0:1") {
        auto colon = aspect.find(':');
        width = 2 * std::round(std::stod(aspect.substr(0, colon)) * width / std::stod(aspect.substr(colon + 1)) * 0.5);
      }
      double height = number_of(video, "height");
      if (rotation % 180 == 90) std::swap(width, height);
      EXPECT_EQ(info->width, width);
      EXPECT_EQ(info->height, height);
      EXPECT_DOUBLE_EQ(info->fps, std::round(fraction_of(text_of(video, "avg_frame_rate")) * 1000) / 1000);
      EXPECT_EQ(info->video_codec, names[text_of(video, "codec_name")]);
    } else {
      EXPECT_FALSE(info->video_codec);
      EXPECT_EQ(info->width, 0u);
      EXPECT_EQ(info->fps, 0.0);
    }
    EXPECT_EQ(info->has_audio, audio != nullptr);
    if (audio != nullptr) {
      EXPECT_EQ(info->audio_codec, names[text_of(audio, "codec_name")]);
      EXPECT_EQ(info->audio_sample_rate, number_of(audio, "sample_rate"));
      EXPECT_EQ(info->audio_channels, number_of(audio, "channels"));
    } else {
      EXPECT_FALSE(info->audio_codec);
    }
    std::string creation = format != nullptr ? text_of(format->find("tags"), "creation_time") : "";
    if (creation.empty() || (!clip.name.ends_with(".mp4") && !clip.name.ends_with(".mov"))) {
      EXPECT_EQ(info->created.has_value(), !creation.empty() && clip.name.ends_with(".m4a")) << *info->created;
    } else {
      EXPECT_EQ(info->created, creation.substr(0, 19));
    }
    double expected_bitrate = std::round(std::filesystem::file_size(path) * 8.0 / info->duration);
    EXPECT_EQ(static_cast<double>(info->bitrate), expected_bitrate);
  }
}

TEST_F(VideoProbeTest, FilesWithoutPicturesOrSound) {
  EXPECT_EQ(probe_video(folder_ / "missing.mp4").error(), "This file can’t be found.");
  EXPECT_EQ(probe_video(folder_.path()).error(), "This file can’t be found.");
  std::ofstream(folder_ / "notes.mp4") << "plain words, not a video";
  EXPECT_EQ(probe_video(folder_ / "notes.mp4").error(), "This file can’t be read as a video.");
  std::ofstream(folder_ / "words.srt") << "1\n00:00:00,000 --> 00:00:01,000\nHello\n";
  ASSERT_TRUE(make_with_ffmpeg("-i " + shell_quoted(folder_ / "words.srt"), folder_ / "subtitles.mkv"));
  EXPECT_EQ(probe_video(folder_ / "subtitles.mkv").error(), "This file can’t be read as a video.");
}

TEST_F(VideoProbeTest, TheSmallestSizes) {
  for (const TinyClip& clip : tiny_clips()) {
    SCOPED_TRACE(clip.name);
    auto info = probe_video(make_tiny_clip(clip, folder_.path()));
    ASSERT_TRUE(info) << info.error();
    EXPECT_EQ(info->width, clip.width);
    EXPECT_EQ(info->height, clip.height);
    EXPECT_NEAR(info->duration, 0.5, 0.05);
  }
}

TEST(ProbeVideoGuarded, ProbesOnAThreadOfItsOwn) {
  core::TempFolder folder;
  ASSERT_TRUE(make_with_ffmpeg("-f lavfi -i testsrc=size=32x32:rate=10:duration=1 -c:v libx264", folder / "a.mp4"));
  std::expected<VideoInfo, std::string> info = std::unexpected("not run");
  int depth_inside = -1;
  std::thread([&] {
    info = probe_video_guarded(folder / "a.mp4");
    depth_inside = media_runtime_depth();
  }).join();
  ASSERT_TRUE(info) << info.error();
  EXPECT_EQ(info->width, 32u);
  EXPECT_EQ(depth_inside, 0);  // the guard ended with the probe
}

TEST(VideoCodecName, KnownSubtypesAndFourCharacterCodes) {
  EXPECT_EQ(video_codec_name(av::kVideoH264Es), "H.264");
  EXPECT_EQ(video_codec_name(av::kVideoHevcEs), "HEVC");
  EXPECT_EQ(video_codec_name(av::kVideoMpeg2), "MPEG-2");
  EXPECT_EQ(video_codec_name(av::fourcc_subtype(av::fourcc("DX50"))), "DX50");
  EXPECT_EQ(video_codec_name(av::fourcc_subtype(0x01020304)), "Unknown");
  EXPECT_EQ(fourcc_text(av::fourcc("av1 ")), "av1");
  EXPECT_EQ(audio_codec_name(av::kAudioWmaPro), "WMA");
  EXPECT_EQ(audio_codec_name(av::Guid{0x00ff, 1, 2, {}}), "AAC");
  EXPECT_EQ(audio_codec_name(av::kAudioDolbyDdPlus), "E-AC-3");
  EXPECT_EQ(audio_codec_name(av::fourcc_subtype(av::fourcc("vorb"))), "vorb");
}

TEST(ReadVideoFormat, PixelAspectFrameRateAndRotation) {
  auto type = video_media_type(av::kVideoH264, 1440, 1080);
  ASSERT_TRUE(type);
  (void)type->set_ratio(av::AttributeKey::pixel_aspect_ratio, 4, 3);
  (void)type->set_ratio(av::AttributeKey::frame_rate, 30000, 1001);
  VideoStreamFormat format = read_video_format("/nonexistent/clip.mp4", *type);
  EXPECT_EQ(format.width, 1920u);
  EXPECT_EQ(format.height, 1080u);
  EXPECT_DOUBLE_EQ(format.frame_rate, 29.97);
  EXPECT_EQ(format.effective_rotation, 0u);
  for (auto [n, d] : {std::pair{0u, 0u}, std::pair{1000u, 1u}, std::pair{5u, 0u}}) {
    (void)type->set_ratio(av::AttributeKey::frame_rate, n, d);
    EXPECT_EQ(read_video_format("", *type).frame_rate, 30.0);
  }
  (void)type->set_uint32(av::AttributeKey::video_rotation, static_cast<std::uint32_t>(-90));
  format = read_video_format("", *type);
  EXPECT_EQ(format.format_rotation, 270u);
  EXPECT_EQ(format.effective_rotation, 270u);
}

TEST(UnplayableVideoMessage, NamesTheFormat) {
  VideoStreamFormat format;
  format.subtype = av::kVideoVp9;
  EXPECT_EQ(unplayable_video_message(format),
            "This video is VP9. To play it here, install the Debian package libavcodec59.");
  format.subtype = av::fourcc_subtype(av::fourcc("DX50"));
  EXPECT_EQ(unplayable_video_message(format), "This video’s format (DX50) can’t be read on this PC.");
}

TEST(EncoderEntries, UniqueNamesHardwareFirst) {
  auto transform = [](std::string name, bool hardware, bool url) {
    av::AttributeStore store;
    if (!name.empty()) (void)store.set_string(av::AttributeKey::friendly_name, name);
    if (hardware) (void)store.set_uint32(av::AttributeKey::transform_flags, av::kTransformHardware);
    if (url) (void)store.set_string(av::AttributeKey::hardware_url, "device");
    return store;
  };
  auto entries = encoder_entries({transform("soft", false, false), transform("soft", true, false),
                                  transform("", false, false), transform("gpu", true, false),
                                  transform("card", false, true)});
  EXPECT_EQ(entries, (std::vector<EncoderEntry>{{"gpu", true}, {"card", true}, {"soft", false},
                                                {"Unnamed encoder", false}}));
}

TEST(MediaSupport, InventoryAndItsText) {
  MediaSupport support = media_support();
  EXPECT_TRUE(std::is_sorted(support.picture_extensions.begin(), support.picture_extensions.end()));
  EXPECT_NE(std::find(support.picture_extensions.begin(), support.picture_extensions.end(), "heic"),
            support.picture_extensions.end());
  EXPECT_TRUE(support.hevc_decoder);
  EXPECT_TRUE(support.vp9_decoder);
  EXPECT_EQ(support.heic, support.hevc_decoder);
  EXPECT_TRUE(support.raw);
  EXPECT_FALSE(support.jpeg_xr);
  ASSERT_FALSE(support.h264_encoders.empty());
  EXPECT_TRUE(hevc_encoder_available());

  MediaSupport shown;
  shown.heic = true;
  shown.vp9_decoder = true;
  EXPECT_EQ(media_support_text(shown),
            "Pictures: HEIC yes, WebP no, AVIF no, RAW no, JPEG XR no\nVideo decoders: HEVC no, AV1 no, VP9 yes\n"
            "H.264 encoders: none");
  shown.h264_encoders = {{"gpu", true}, {"x264", false}};
  EXPECT_TRUE(media_support_text(shown).ends_with("H.264 encoders: gpu (hardware), x264 (software)"));
}

}  // namespace
}  // namespace fotarium::media
