// Small video and sound files made by ffmpeg at test time, and ffprobe's reading of them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/persist/json.h"
#include "testing/run_command.h"

namespace fotarium::media {

using core::shell_quoted;

// Runs ffmpeg with the arguments and the output path; false (with the test failed) when
// it does not succeed.
inline bool make_with_ffmpeg(const std::string& arguments, const std::filesystem::path& out) {
  std::string command = "ffmpeg -nostdin -v error -y " + arguments + " " + shell_quoted(out) + " 2>&1";
  auto result = core::run_command(command);
  EXPECT_EQ(result.status, 0) << command << "\n" << result.output;
  return result.status == 0;
}

// A clip whose track says it is to be shown turned: ffmpeg keeps the "rotate" tag only
// when copying, so the clip is encoded first and copied with the tag.
inline bool make_turned_with_ffmpeg(const std::string& arguments, int rotate, const std::filesystem::path& out) {
  std::filesystem::path plain = out;
  plain.replace_filename("plain-" + out.filename().string());
  if (!make_with_ffmpeg(arguments, plain)) return false;
  return make_with_ffmpeg("-i " + shell_quoted(plain) + " -c copy -metadata:s:v:0 rotate=" + std::to_string(rotate), out);
}

// Clips of the smallest and oddest sizes, in every codec that takes such a size (4:2:0
// H.264 takes even sizes only): half a second of ffmpeg's test pattern at 10 frames per
// second, 5 frames.
struct TinyClip {
  std::string name;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::string encoding;  // ffmpeg's output options
};

inline std::vector<TinyClip> tiny_clips() {
  return {
      {"1x1.mkv", 1, 1, "-c:v ffv1"},
      {"1x9.mov", 1, 9, "-c:v rawvideo -pix_fmt bgr24"},
      {"2x2.mp4", 2, 2, "-c:v libx264 -pix_fmt yuv420p"},
      {"3x5.mp4", 3, 5, "-c:v libx264 -pix_fmt yuv444p"},
      {"7x7.mp4", 7, 7, "-c:v mpeg4"},
      {"8x8.mov", 8, 8, "-c:v mjpeg -pix_fmt yuvj420p"},
      {"9x9.webm", 9, 9, "-c:v libvpx-vp9 -deadline realtime"},
      {"13x2.mkv", 13, 2, "-c:v rawvideo -pix_fmt yuv420p"},
      {"15x15.mkv", 15, 15, "-c:v ffv1 -pix_fmt yuv420p"},
      {"16x16.mp4", 16, 16, "-c:v libx264 -pix_fmt yuv420p"},
      {"17x3.mov", 17, 3, "-c:v mjpeg -pix_fmt yuvj444p"},
  };
}

inline std::filesystem::path make_tiny_clip(const TinyClip& clip, const std::filesystem::path& folder) {
  std::filesystem::path path = folder / clip.name;
  make_with_ffmpeg("-f lavfi -i testsrc=size=" + std::to_string(clip.width) + "x" + std::to_string(clip.height) +
                       ":rate=10:duration=0.5 " + clip.encoding,
                   path);
  return path;
}

// A clip cut from the middle of a group of pictures, as `-ss` with `-c copy -copyinkf`
// cuts one: 25 frames per second, its first pictures can't be decoded, its first key
// frame comes at 2.5 s and the container's index has nothing before it, so a seek to an
// earlier time fails. `name` gives the container ("late.mkv").
inline std::filesystem::path make_clip_cut_mid_group(const std::filesystem::path& folder, const std::string& name,
                                                     const std::string& size) {
  std::filesystem::path whole = folder / ("long-gop-" + size + ".mp4");
  if (!std::filesystem::exists(whole)) {
    make_with_ffmpeg("-f lavfi -i testsrc=size=" + size + ":rate=25:duration=8 -c:v libx264 -g 100 -keyint_min 100 "
                     "-sc_threshold 0 -pix_fmt yuv420p",
                     whole);
  }
  std::filesystem::path cut = folder / name;
  make_with_ffmpeg("-i " + shell_quoted(whole) + " -ss 1.5 -copyinkf -c copy", cut);
  return cut;
}

// How many video frames ffmpeg decodes from a file, damaged ones included
// (`ffprobe -count_frames`).
inline int ffprobe_frame_count(const std::filesystem::path& path) {
  auto result = core::run_command("ffprobe -v quiet -count_frames -select_streams v:0 -show_entries "
                                  "stream=nb_read_frames -of csv=p=0 " + shell_quoted(path));
  EXPECT_EQ(result.status, 0) << path;
  return std::atoi(result.output.c_str());
}

// Keeps the first `fraction` of a file, as a copy cut short does.
inline void cut_file(const std::filesystem::path& path, double fraction) {
  std::filesystem::resize_file(path, static_cast<std::uintmax_t>(std::filesystem::file_size(path) * fraction));
}

// Spoils one video packet (counted from 0) of an MP4 or QuickTime file: the length of
// its first NAL unit becomes 0xffffffff, which no decoder accepts.
inline void break_video_packet(const std::filesystem::path& path, std::size_t index) {
  auto listing = core::run_command("ffprobe -v error -select_streams v:0 -show_entries packet=pos -of csv=p=0 " +
                                   shell_quoted(path));
  std::vector<std::string> positions = core::lines_of(listing.output);
  ASSERT_LT(index, positions.size());
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  file.seekp(std::stoll(positions[index]));
  file.write("\xff\xff\xff\xff", 4);
  ASSERT_TRUE(file.good());
}

// Whether this ffmpeg has an encoder of that name.
inline bool ffmpeg_has_encoder(const std::string& name) {
  auto result = core::run_command("ffmpeg -hide_banner -h encoder=" + name + " 2>&1");
  return result.status == 0 && result.output.find("is not recognized") == std::string::npos &&
         result.output.find("Encoder " + name) != std::string::npos;
}

// ffprobe's streams and format of a file as JSON.
inline core::Json ffprobe(const std::filesystem::path& path, const std::string& extra = "") {
  auto result = core::run_command("ffprobe -v error -show_streams -show_format " + extra + " -of json " + shell_quoted(path));
  EXPECT_EQ(result.status, 0) << result.output;
  auto json = core::parse_json(result.output);
  EXPECT_TRUE(json) << result.output;
  return json ? *json : core::Json();
}

inline const core::Json* first_stream(const core::Json& probe, const std::string& kind) {
  const core::Json* streams = probe.find("streams");
  if (streams == nullptr || !streams->is_array()) return nullptr;
  for (const core::Json& stream : streams->as_array()) {
    const core::Json* type = stream.find("codec_type");
    if (type != nullptr && type->is_string() && type->as_string() == kind) return &stream;
  }
  return nullptr;
}

inline std::string text_of(const core::Json* object, const std::string& key) {
  if (object == nullptr) return "";
  const core::Json* value = object->find(key);
  return value != nullptr && value->is_string() ? value->as_string() : "";
}

inline double number_of(const core::Json* object, const std::string& key) {
  if (object == nullptr) return 0;
  const core::Json* value = object->find(key);
  if (value == nullptr) return 0;
  if (value->is_number()) return value->as_double();
  return value->is_string() ? std::strtod(value->as_string().c_str(), nullptr) : 0;
}

// "30000/1001" as a number; 0 when not a fraction.
inline double fraction_of(const std::string& text) {
  auto slash = text.find('/');
  if (slash == std::string::npos) return 0;
  double n = std::stod(text.substr(0, slash));
  double d = std::stod(text.substr(slash + 1));
  return d != 0 ? n / d : 0;
}

}  // namespace fotarium::media
