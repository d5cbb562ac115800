// The source reader on files made by ffmpeg at test time: streams and their native
// types, decoded pictures and sound, seeking, and the paths it refuses.
#include "platform/av/source_reader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/av/codec_ids.h"
#include "testing/run_command.h"
#include "testing/temp_folder.h"

namespace fotarium::platform::av {
namespace {

// Makes a file with ffmpeg; the test fails with the command when ffmpeg does.
void make_with_ffmpeg(const std::string& arguments, const std::filesystem::path& out) {
  std::string command = "ffmpeg -nostdin -v error -y " + arguments + " '" + out.string() + "' 2>&1";
  auto result = core::run_command(command);
  ASSERT_EQ(result.status, 0) << command << "\n" << result.output;
}

class SourceReaderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new core::TempFolder();
    clip_ = new std::filesystem::path(*folder_ / "clip.mp4");
    make_with_ffmpeg(
        "-f lavfi -i testsrc=size=64x48:rate=25:duration=2 -f lavfi -i sine=frequency=440:sample_rate=48000:duration=2 "
        "-c:v libx264 -g 25 -pix_fmt yuv420p -c:a aac -ac 2 -shortest",
        *clip_);
  }
  static void TearDownTestSuite() {
    delete clip_;
    delete folder_;
  }
  static std::unique_ptr<SourceReader> open(const std::filesystem::path& path) {
    auto reader = create_source_reader_from_path(path, nullptr);
    EXPECT_TRUE(reader) << std::hex << reader.error();
    return reader ? std::move(*reader) : nullptr;
  }

  static inline core::TempFolder* folder_ = nullptr;
  static inline std::filesystem::path* clip_ = nullptr;
};

TEST_F(SourceReaderTest, ListsNativeTypesAndDuration) {
  auto reader = open(*clip_);
  ASSERT_TRUE(reader);
  auto video = reader->native_media_type(0, 0);
  ASSERT_TRUE(video);
  EXPECT_EQ(video->get_guid(AttributeKey::major_type), kMajorTypeVideo);
  EXPECT_EQ(video->get_guid(AttributeKey::subtype), kVideoH264);
  EXPECT_EQ(video->get_ratio(AttributeKey::frame_size), (std::pair<std::uint32_t, std::uint32_t>{64, 48}));
  EXPECT_EQ(video->get_ratio(AttributeKey::frame_rate), (std::pair<std::uint32_t, std::uint32_t>{25, 1}));
  EXPECT_TRUE(video->get_blob(AttributeKey::mpeg_sequence_header));
  auto audio = reader->native_media_type(1, 0);
  ASSERT_TRUE(audio);
  EXPECT_EQ(audio->get_guid(AttributeKey::major_type), kMajorTypeAudio);
  EXPECT_EQ(audio->get_guid(AttributeKey::subtype), kAudioAac);
  EXPECT_EQ(audio->get_uint32(AttributeKey::audio_samples_per_second), 48000u);
  EXPECT_EQ(audio->get_uint32(AttributeKey::audio_num_channels), 2u);
  EXPECT_EQ(reader->native_media_type(2, 0).error(), kInvalidStreamNumber);
  EXPECT_EQ(reader->native_media_type(0, 1).error(), kNoMoreTypes);
  auto duration = reader->presentation_attribute(kMediaSource, AttributeKey::duration);
  ASSERT_TRUE(duration);
  ASSERT_TRUE(std::holds_alternative<std::uint64_t>(*duration));
  EXPECT_NEAR(static_cast<double>(std::get<std::uint64_t>(*duration)), 2e7, 0.1e7);
}

TEST_F(SourceReaderTest, DeliversScaledPicturesInOrderAndEnds) {
  auto reader = open(*clip_);
  ASSERT_TRUE(reader);
  ASSERT_TRUE(reader->set_stream_selection(kAllStreams, false));
  ASSERT_TRUE(reader->set_stream_selection(0, true));
  EXPECT_EQ(reader->read_sample(1, 0).error(), kInvalidRequest);
  MediaType nv12;
  (void)nv12.set_guid(AttributeKey::subtype, kVideoNv12);
  (void)nv12.set_ratio(AttributeKey::frame_size, 33, 24);
  EXPECT_EQ(reader->set_current_media_type(0, nv12).error(), kInvalidMediaType);  // odd NV12 width
  (void)nv12.set_ratio(AttributeKey::frame_size, 32, 24);
  ASSERT_TRUE(reader->set_current_media_type(0, nv12));
  auto current = reader->current_media_type(0);
  ASSERT_TRUE(current);
  EXPECT_EQ(current->get_uint32(AttributeKey::default_stride), 32u);

  int count = 0;
  std::int64_t last = -1;
  while (true) {
    auto read = reader->read_sample(0, 0);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->flags & kReadError, 0u);
    if (read->sample) {
      ++count;
      EXPECT_GT(read->timestamp, last);
      last = read->timestamp;
      ASSERT_EQ(read->sample->buffers.size(), 1u);
      EXPECT_EQ(read->sample->buffers[0]->current_length(), 32u * 24 * 3 / 2);
      EXPECT_TRUE(read->sample->buffers[0]->has_2d_view());
    }
    if (read->flags & kReadEndOfStream) break;
  }
  EXPECT_EQ(count, 50);
  EXPECT_EQ(last, 49 * 400000);
}

TEST_F(SourceReaderTest, SeeksToTheKeyFrameBeforeThePosition) {
  auto reader = open(*clip_);
  ASSERT_TRUE(reader);
  ASSERT_TRUE(reader->set_stream_selection(kAllStreams, false));
  ASSERT_TRUE(reader->set_stream_selection(0, true));
  MediaType rgb;
  (void)rgb.set_guid(AttributeKey::subtype, kVideoRgb32);
  ASSERT_TRUE(reader->set_current_media_type(0, rgb));
  ASSERT_TRUE(reader->set_current_position(15000000));  // 1.5 s; key frames every second
  auto read = reader->read_sample(0, 0);
  ASSERT_TRUE(read);
  ASSERT_TRUE(read->sample);
  EXPECT_EQ(read->timestamp, 10000000);
  EXPECT_EQ(read->sample->buffers[0]->current_length(), 64u * 48 * 4);
}

TEST_F(SourceReaderTest, SoundComesAsSixteenBitPcmAtItsOwnRate) {
  auto reader = open(*clip_);
  ASSERT_TRUE(reader);
  ASSERT_TRUE(reader->set_stream_selection(kAllStreams, false));
  ASSERT_TRUE(reader->set_stream_selection(kFirstAudioStream, true));
  MediaType pcm;
  (void)pcm.set_guid(AttributeKey::subtype, kAudioPcm);
  (void)pcm.set_uint32(AttributeKey::audio_bits_per_sample, 16);
  (void)pcm.set_uint32(AttributeKey::audio_samples_per_second, 22050);
  EXPECT_EQ(reader->set_current_media_type(1, pcm).error(), kInvalidMediaType);
  pcm.erase(AttributeKey::audio_samples_per_second);
  ASSERT_TRUE(reader->set_current_media_type(1, pcm));
  auto current = reader->current_media_type(1);
  EXPECT_EQ(current->get_uint32(AttributeKey::audio_samples_per_second), 48000u);
  EXPECT_EQ(current->get_uint32(AttributeKey::audio_block_alignment), 4u);
  std::size_t bytes = 0;
  while (true) {
    auto read = reader->read_sample(1, 0);
    ASSERT_TRUE(read);
    if (read->sample) bytes += read->sample->total_length();
    if (read->flags & (kReadEndOfStream | kReadError)) break;
  }
  EXPECT_NEAR(static_cast<double>(bytes) / 4 / 48000, 2.0, 0.05);
}

TEST_F(SourceReaderTest, CompressedSamplesAsStored) {
  auto reader = open(*clip_);
  ASSERT_TRUE(reader);
  ASSERT_TRUE(reader->set_stream_selection(kAllStreams, false));
  ASSERT_TRUE(reader->set_stream_selection(0, true));
  auto native = reader->native_media_type(0, 0);
  ASSERT_TRUE(reader->set_current_media_type(0, *native));
  auto read = reader->read_sample(0, 0);
  ASSERT_TRUE(read && read->sample);
  EXPECT_TRUE(read->sample->key_frame);
  EXPECT_GT(read->sample->total_length(), 4u);
}

TEST_F(SourceReaderTest, AnyStreamInterleavesUntilEveryStreamHasEnded) {
  auto reader = open(*clip_);
  ASSERT_TRUE(reader);
  MediaType nv12;
  (void)nv12.set_guid(AttributeKey::subtype, kVideoNv12);
  MediaType pcm;
  (void)pcm.set_guid(AttributeKey::subtype, kAudioPcm);
  ASSERT_TRUE(reader->set_current_media_type(0, nv12));
  ASSERT_TRUE(reader->set_current_media_type(1, pcm));
  int pictures = 0, sound = 0, ends = 0, first_sound_after = -1;
  for (int reads = 0; reads < 10000 && ends < 2; ++reads) {
    auto read = reader->read_sample(kAnyStream, 0);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->flags & kReadError, 0u);
    if (read->sample) {
      if (read->actual_stream == 0) ++pictures;
      if (read->actual_stream == 1) {
        if (first_sound_after < 0) first_sound_after = pictures;
        ++sound;
      }
    }
    if (read->flags & kReadEndOfStream) ++ends;
  }
  EXPECT_EQ(ends, 2);
  EXPECT_EQ(pictures, 50);
  EXPECT_GT(sound, 80);  // about 94 AAC frames of 1024 samples in 2 s
  EXPECT_LT(first_sound_after, 5);  // sound comes along with the pictures, not after them
}

TEST(FailureCodes, FfmpegErrors) {
  EXPECT_EQ(failure_code_from_averror(-2), 0x80070002u);
  EXPECT_EQ(failure_code_from_averror(-12), 0x8007000cu);
  EXPECT_EQ(failure_code_from_averror(-0x41444E49), kLibraryFailureCode);  // invalid data
}

TEST_F(SourceReaderTest, RefusesWhatIsNotALocalMediaFile) {
  EXPECT_EQ(create_source_reader_from_path(*folder_ / "missing.mp4", nullptr).error(), 0x80070002u);
  EXPECT_EQ(create_source_reader_from_path(folder_->path(), nullptr).error(), failure_code_from_errno(EISDIR));
  EXPECT_EQ(create_source_reader_from_path("/dev/null", nullptr).error(), kInvalidArgument);
  EXPECT_EQ(create_source_reader_from_path("http://localhost/clip.mp4", nullptr).error(), 0x80070002u);
  std::ofstream(*folder_ / "text.mp4") << "not a video at all, only some words";
  EXPECT_EQ(create_source_reader_from_path(*folder_ / "text.mp4", nullptr).error(), kUnsupportedByteStream);
  // A file whose name looks like a protocol is still read as the local file it is.
  std::filesystem::create_directories(*folder_ / "concat:x");
  std::filesystem::copy_file(*clip_, *folder_ / "concat:x" / "a.mp4");
  EXPECT_TRUE(create_source_reader_from_path(*folder_ / "concat:x" / "a.mp4", nullptr));
}

// Playlists and concat lists name other files; opening one must not read them, or any
// file on the disk could be read through a small text file dropped into a project.
TEST_F(SourceReaderTest, ListsThatNameOtherFilesReadNothingElse) {
  make_with_ffmpeg("-f lavfi -i testsrc=size=64x48:rate=25:duration=1 -c:v libx264 -f mpegts", *folder_ / "seg.ts");
  std::ofstream(*folder_ / "list.m3u8")
      << "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:1\n#EXTINF:1.0,\nseg.ts\n#EXT-X-ENDLIST\n";
  std::ofstream(*folder_ / "list.mp4") << "ffconcat version 1.0\nfile 'clip.mp4'\n";
  for (const char* name : {"list.m3u8", "list.mp4"}) {
    SCOPED_TRACE(name);
    auto reader = create_source_reader_from_path(*folder_ / name, nullptr);
    ASSERT_FALSE(reader.has_value());
    EXPECT_EQ(reader.error(), kUnsupportedByteStream);
  }
}

TEST(CodecIds, SubtypesOfFfmpegCodecs) {
  EXPECT_EQ(codec_id_of_subtype(kVideoH264), codec_id_of_subtype(kVideoH264Es));
  EXPECT_EQ(video_subtype_of(codec_id_of_subtype(kVideoHevc), 0), kVideoHevc);
  EXPECT_EQ(audio_subtype_of(codec_id_of_subtype(kAudioAac), 0), kAudioAac);
  EXPECT_EQ(video_subtype_of(-12345, fourcc("DX50")), fourcc_subtype(fourcc("DX50")));
  EXPECT_TRUE(video_subtype_of(-12345, 0).is_zero());
}

}  // namespace
}  // namespace fotarium::platform::av
