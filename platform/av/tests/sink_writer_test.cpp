#include "platform/av/sink_writer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "testing/temp_folder.h"

namespace fotarium::platform::av {
namespace {

using core::TempFolder;
namespace fs = std::filesystem;

MediaType h264_output(std::uint32_t width, std::uint32_t height) {
  MediaType type;
  (void)type.set_guid(AttributeKey::major_type, kMajorTypeVideo);
  (void)type.set_guid(AttributeKey::subtype, kVideoH264);
  (void)type.set_ratio(AttributeKey::frame_size, width, height);
  (void)type.set_ratio(AttributeKey::frame_rate, 30, 1);
  (void)type.set_uint32(AttributeKey::avg_bitrate, 200000);
  return type;
}

MediaType nv12_input(std::uint32_t width, std::uint32_t height) {
  MediaType type;
  (void)type.set_guid(AttributeKey::major_type, kMajorTypeVideo);
  (void)type.set_guid(AttributeKey::subtype, kVideoNv12);
  (void)type.set_ratio(AttributeKey::frame_size, width, height);
  return type;
}

TEST(SinkWriter, OnlyLocalRegularFilesAreCreated) {
  TempFolder folder;
  auto folder_target = create_sink_writer_from_path(folder.path(), nullptr);
  ASSERT_FALSE(folder_target.has_value());
  EXPECT_EQ(folder_target.error(), failure_code_from_errno(EISDIR));
  auto missing = create_sink_writer_from_path(folder / "missing" / "x.mp4", nullptr);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error(), failure_code_from_errno(ENOENT));
  auto device = create_sink_writer_from_path("/dev/null", nullptr);
  ASSERT_FALSE(device.has_value());
  EXPECT_EQ(device.error(), kInvalidArgument);
  // A name that looks like a URL is a file name like any other.
  fs::path url_like = folder / "http:example.com.mp4";
  auto writer = create_sink_writer_from_path(url_like, nullptr);
  ASSERT_TRUE(writer.has_value());
  EXPECT_TRUE(fs::is_regular_file(url_like));
}

TEST(SinkWriter, StreamsAndInputsThatCannotBeEncodedAreRefused) {
  TempFolder folder;
  auto writer = create_sink_writer_from_path(folder / "out.mp4", nullptr);
  ASSERT_TRUE(writer.has_value());
  SinkWriter& w = **writer;
  MediaType vp9 = h264_output(64, 64);
  (void)vp9.set_guid(AttributeKey::subtype, kVideoVp9);
  EXPECT_EQ(w.add_stream(vp9).error(), kInvalidMediaType);
  MediaType no_size = h264_output(64, 64);
  no_size.erase(AttributeKey::frame_size);
  EXPECT_EQ(w.add_stream(no_size).error(), kInvalidMediaType);
  auto stream = w.add_stream(h264_output(64, 64));
  ASSERT_TRUE(stream.has_value());
  MediaType rgb = nv12_input(64, 64);
  (void)rgb.set_guid(AttributeKey::subtype, kVideoRgb32);
  EXPECT_EQ(w.set_input_media_type(*stream, rgb, nullptr).error(), kInvalidMediaType);
  EXPECT_EQ(w.set_input_media_type(*stream, nv12_input(32, 64), nullptr).error(), kInvalidMediaType);
  EXPECT_EQ(w.set_input_media_type(7, nv12_input(64, 64), nullptr).error(), kInvalidStreamNumber);
  EXPECT_EQ(w.begin_writing().error(), kInvalidMediaType) << "a stream without its input";
  ASSERT_TRUE(w.set_input_media_type(*stream, nv12_input(64, 64), nullptr).has_value());
  ASSERT_TRUE(w.begin_writing().has_value());
  EXPECT_EQ(w.add_stream(h264_output(64, 64)).error(), kInvalidRequest);
  EXPECT_TRUE(w.is_video_encoder(*stream, 0));
  auto encoder = w.transform_for_stream(*stream, 0);
  ASSERT_TRUE(encoder.has_value());
  EXPECT_NE(encoder->get_string(AttributeKey::friendly_name).value_or("").find("libx264"), std::string::npos);
  EXPECT_EQ(w.transform_for_stream(*stream, 1).error(), kInvalidArgument);
  EXPECT_EQ(w.transform_for_stream(9, 0).error(), kInvalidStreamNumber);
  Sample short_picture;
  short_picture.add_buffer(std::make_shared<MediaBuffer>(std::vector<std::uint8_t>(100)));
  EXPECT_EQ(w.write_sample(*stream, short_picture).error(), kInvalidArgument);
}

}  // namespace
}  // namespace fotarium::platform::av
