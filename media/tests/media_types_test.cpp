// Media types, stream lists, durations, seeking, frame buffers and frame-rate fractions.
#include "media/media_types.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <tuple>

#include "media/tests/fake_source_reader.h"

namespace fotarium::media {
namespace {

using av::AttributeKey;

TEST(FrameRateRatio, WholeNtscAndOtherRates) {
  const std::tuple<double, std::uint32_t, std::uint32_t> cases[] = {
      {30.0, 30, 1},          {25.0004, 25, 1},       {29.97, 30000, 1001}, {23.976, 24000, 1001},
      {59.94, 60000, 1001},   {12.5, 12500, 1000},    {0.0, 1, 1},          {119.88, 120000, 1001},
      {1e12, 4294967295, 1},
  };
  for (const auto& [fps, numerator, denominator] : cases) {
    auto [n, d] = frame_rate_ratio(fps);
    EXPECT_EQ(n, numerator) << fps;
    EXPECT_EQ(d, denominator) << fps;
  }
}

TEST(SecondsToUnits, RoundsClampsAndSaturates) {
  EXPECT_EQ(seconds_to_units(1.5), 15000000);
  EXPECT_EQ(seconds_to_units(-3.0), 0);
  EXPECT_EQ(seconds_to_units(std::nan("")), 0);
  EXPECT_EQ(seconds_to_units(0.00000005), 1);  // half a unit rounds away from zero
  EXPECT_EQ(seconds_to_units(1e300), std::numeric_limits<std::int64_t>::max());
  EXPECT_DOUBLE_EQ(units_to_seconds(15000000), 1.5);
}

TEST(PcmMediaType, CarriesOnlyWhatWasGiven) {
  auto open = pcm_media_type(0, 0);
  ASSERT_TRUE(open);
  EXPECT_EQ(open->get_guid(AttributeKey::subtype), av::kAudioPcm);
  EXPECT_EQ(sound_bits_per_sample(*open), 16u);
  EXPECT_FALSE(sound_sample_rate(*open));
  EXPECT_FALSE(sound_channel_count(*open));
  EXPECT_FALSE(open->contains(AttributeKey::audio_avg_bytes_per_second));
  EXPECT_FALSE(open->contains(AttributeKey::audio_block_alignment));
  EXPECT_EQ(open->get_uint32(AttributeKey::all_samples_independent), 1u);

  auto rate_only = pcm_media_type(48000, 0);
  ASSERT_TRUE(rate_only);
  EXPECT_EQ(sound_sample_rate(*rate_only), 48000u);
  EXPECT_FALSE(rate_only->contains(AttributeKey::audio_avg_bytes_per_second));
  EXPECT_FALSE(rate_only->contains(AttributeKey::audio_block_alignment));

  auto full = pcm_media_type(44100, 2);
  ASSERT_TRUE(full);
  EXPECT_EQ(full->get_guid(AttributeKey::major_type), av::kMajorTypeAudio);
  EXPECT_EQ(full->get_uint32(AttributeKey::audio_avg_bytes_per_second), 176400u);
  EXPECT_EQ(full->get_uint32(AttributeKey::audio_block_alignment), 4u);
  EXPECT_EQ(sound_channel_count(*full), 2u);
}

TEST(VideoMediaType, FrameSizeOnlyWithBothSides) {
  auto sized = video_media_type(av::kVideoNv12, 640, 360);
  ASSERT_TRUE(sized);
  EXPECT_EQ(sized->get_guid(AttributeKey::major_type), av::kMajorTypeVideo);
  EXPECT_EQ(sized->get_uint32(AttributeKey::interlace_mode), 2u);
  EXPECT_EQ(sized->get_uint64(AttributeKey::frame_size), (640ull << 32) | 360);
  EXPECT_EQ(frame_size_of(*sized), (std::pair<std::uint32_t, std::uint32_t>{640, 360}));
  EXPECT_EQ(sized->get_uint64(AttributeKey::pixel_aspect_ratio), (1ull << 32) | 1);

  for (auto [w, h] : {std::pair{0u, 360u}, std::pair{640u, 0u}}) {
    auto open = video_media_type(av::kVideoRgb32, w, h);
    ASSERT_TRUE(open);
    EXPECT_FALSE(frame_size_of(*open));
    EXPECT_FALSE(open->contains(AttributeKey::pixel_aspect_ratio));
    EXPECT_EQ(open->get_guid(AttributeKey::subtype), av::kVideoRgb32);
  }
}

TEST(ReadStringAttribute, TrimmedAndAbsentWhenEmptyOrNotText) {
  av::AttributeStore store;
  (void)store.set_string(AttributeKey::friendly_name, "  libx264 H.264 encoder \n");
  (void)store.set_string(AttributeKey::hardware_url, " \t ");
  (void)store.set_uint32(AttributeKey::transform_flags, 4);
  EXPECT_EQ(read_string_attribute(store, AttributeKey::friendly_name), "libx264 H.264 encoder");
  EXPECT_FALSE(read_string_attribute(store, AttributeKey::hardware_url));
  EXPECT_FALSE(read_string_attribute(store, AttributeKey::transform_flags));
  EXPECT_FALSE(read_string_attribute(store, AttributeKey::subtype));
  (void)store.set_string(AttributeKey::friendly_name, "bad \xff text");
  EXPECT_FALSE(read_string_attribute(store, AttributeKey::friendly_name));
}

av::MediaType typed(const av::Guid& major) {
  av::MediaType type;
  (void)type.set_guid(AttributeKey::major_type, major);
  return type;
}

TEST(ListNativeStreams, StopsAtTheFirstInvalidStreamAndSkipsUnreadableOnes) {
  FakeSourceReader reader;
  reader.stream_count = 3;
  reader.types[0] = typed(av::kMajorTypeVideo);
  reader.types[1] = typed(av::kMajorTypeAudio);
  reader.types[2] = av::MediaType{};  // a type without a major type is still listed
  auto streams = list_native_streams(reader);
  ASSERT_EQ(streams.size(), 3u);
  EXPECT_EQ(streams[0].major_type, av::kMajorTypeVideo);
  EXPECT_EQ(streams[1].stream_index, 1u);
  EXPECT_TRUE(streams[2].major_type.is_zero());
  EXPECT_EQ(reader.native_type_asks, 4u);  // streams 0 to 2, then 3 ends the walk

  reader.types.erase(1);
  streams = list_native_streams(reader);
  ASSERT_EQ(streams.size(), 2u);
  EXPECT_EQ(streams[1].stream_index, 2u);

  FakeSourceReader endless;
  endless.stream_count = 1000;
  EXPECT_TRUE(list_native_streams(endless).empty());
  EXPECT_EQ(endless.native_type_asks, 64u);
}

TEST(ReaderDuration, OnlyUnsignedFourAndEightByteValuesCount) {
  FakeSourceReader reader;
  EXPECT_EQ(reader_duration(reader), 0.0);
  reader.duration = av::PropertyValue{std::uint64_t{15000000}};
  EXPECT_DOUBLE_EQ(reader_duration(reader), 1.5);
  reader.duration = av::PropertyValue{std::uint32_t{20000000}};
  EXPECT_DOUBLE_EQ(reader_duration(reader), 2.0);
  for (av::PropertyValue other : {av::PropertyValue{std::int64_t{15000000}}, av::PropertyValue{1.5},
                                  av::PropertyValue{std::int32_t{7}}, av::PropertyValue{}}) {
    reader.duration = other;
    EXPECT_EQ(reader_duration(reader), 0.0);
  }
}

TEST(SeekReader, PassesHundredNanosecondUnitsAndClampsNegativeTimes) {
  FakeSourceReader reader;
  ASSERT_TRUE(seek_reader(reader, -3.0));
  ASSERT_TRUE(seek_reader(reader, 1.5));
  EXPECT_EQ(reader.positions, (std::vector<std::int64_t>{0, 15000000}));
}

TEST(LockFrameBuffer, BottomUpPlainBufferStartsAtTheLastRow) {
  av::Sample sample;
  auto buffer = std::make_shared<av::MediaBuffer>(std::vector<std::uint8_t>(1920 * 1080));
  sample.add_buffer(buffer);
  {
    auto locked = lock_frame_buffer(sample, -1920);
    ASSERT_TRUE(locked);
    EXPECT_FALSE(locked->locked_2d());
    EXPECT_EQ(locked->top_row(), buffer->data() + 1920 * 1079);
    EXPECT_EQ(locked->pitch(), -1920);
  }
  // Ending the lock unlocked the buffer: one more unlock has nothing to undo.
  EXPECT_FALSE(buffer->unlock());

  auto positive = lock_frame_buffer(sample, 1920);
  ASSERT_TRUE(positive);
  EXPECT_EQ(positive->top_row(), buffer->data());
}

TEST(LockFrameBuffer, TwoDimensionalViewGivesItsOwnPitch) {
  av::Sample sample;
  sample.add_buffer(av::create_nv12_buffer(64, 32));
  auto locked = lock_frame_buffer(sample, 999);
  ASSERT_TRUE(locked);
  EXPECT_TRUE(locked->locked_2d());
  EXPECT_EQ(locked->pitch(), 64);
  EXPECT_EQ(locked->top_row(), sample.buffers[0]->data());

  av::Sample empty;
  EXPECT_FALSE(lock_frame_buffer(empty, 64));
}

TEST(SampleBytes, JoinsBuffersAndCopiesTheCurrentLength) {
  av::Sample sample;
  sample.add_buffer(std::make_shared<av::MediaBuffer>(std::vector<std::uint8_t>{1, 2, 3}));
  auto second = av::create_memory_buffer(8);
  second->data()[0] = 4;
  ASSERT_TRUE(second->set_current_length(1));
  sample.add_buffer(second);
  auto bytes = sample_bytes(sample);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(*bytes, (std::vector<std::uint8_t>{1, 2, 3, 4}));
  EXPECT_FALSE(sample_bytes(av::Sample{}));
}

}  // namespace
}  // namespace fotarium::media
