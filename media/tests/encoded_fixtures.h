// What the tests of encoded output share: ffprobe's reading of a file's streams and of
// its video key frames, and the checks every MP4 of ours must pass.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/persist/json.h"
#include "media/tests/quicktime_fixtures.h"
#include "testing/run_command.h"

namespace fotarium::media::fixtures {

// The streams and format of a file as ffprobe reads them (`-show_streams -show_format`,
// JSON, frames counted).
inline core::Json probe_file(const std::filesystem::path& path) {
  auto output = core::command_output("ffprobe -v error -count_frames -show_streams -show_format -of json " +
                                     shell_quoted(path));
  if (!output) {
    ADD_FAILURE() << "ffprobe (Debian package ffmpeg) failed on " << path;
    return core::Json();
  }
  auto parsed = core::parse_json(*output);
  if (!parsed) {
    ADD_FAILURE() << "ffprobe's JSON: " << parsed.error();
    return core::Json();
  }
  return std::move(*parsed);
}

// The first stream of a kind ("video", "audio"), or null.
inline const core::Json* probed_stream(const core::Json& probe, const std::string& kind) {
  const core::Json* streams = probe.find("streams");
  if (streams == nullptr) return nullptr;
  for (const core::Json& stream : streams->as_array()) {
    const core::Json* type = stream.find("codec_type");
    if (type != nullptr && type->as_string() == kind) return &stream;
  }
  return nullptr;
}

inline std::string text_of(const core::Json* stream, const std::string& key) {
  if (stream == nullptr) return {};
  const core::Json* value = stream->find(key);
  if (value == nullptr) return {};
  if (value->is_string()) return value->as_string();
  if (value->is_uint()) return std::to_string(value->as_uint());
  if (value->is_int()) return std::to_string(value->as_int());
  return {};
}

// The presentation times in seconds of the video key frames.
inline std::vector<double> key_frame_times(const std::filesystem::path& path) {
  auto output = core::command_output("ffprobe -v error -select_streams v:0 -show_entries packet=pts_time,flags "
                                     "-of csv=p=0 " + shell_quoted(path));
  std::vector<double> times;
  if (!output) {
    ADD_FAILURE() << "ffprobe failed on " << path;
    return times;
  }
  for (const std::string& line : core::lines_of(*output)) {
    std::size_t comma = line.find(',');
    if (comma != std::string::npos && line.find('K', comma) != std::string::npos) {
      times.push_back(std::stod(line.substr(0, comma)));
    }
  }
  return times;
}

// What every MP4 of ours holds to: H.264 High or HEVC Main, BT.709 limited range, the
// frame rate and frame count asked for, key frames every two seconds, the index in front
// of the media data, and a clean decode.
inline void expect_our_video(const std::filesystem::path& path, bool hevc, const std::string& frame_rate,
                             int frames, double fps) {
  core::Json probe = probe_file(path);
  const core::Json* video = probed_stream(probe, "video");
  ASSERT_NE(video, nullptr) << path;
  EXPECT_EQ(text_of(video, "codec_name"), hevc ? "hevc" : "h264");
  EXPECT_EQ(text_of(video, "profile"), hevc ? "Main" : "High");
  EXPECT_EQ(text_of(video, "color_range"), "tv");
  EXPECT_EQ(text_of(video, "color_space"), "bt709");
  EXPECT_EQ(text_of(video, "color_primaries"), "bt709");
  EXPECT_EQ(text_of(video, "color_transfer"), "bt709");
  EXPECT_EQ(text_of(video, "avg_frame_rate"), frame_rate);
  EXPECT_EQ(text_of(video, "nb_read_frames"), std::to_string(frames));
  std::string boxes = top_box_types(path);
  EXPECT_LT(boxes.find("moov"), boxes.find("mdat")) << boxes;
  std::vector<double> keys = key_frame_times(path);
  const int gop = std::max(1, static_cast<int>(std::lround(2 * fps)));
  ASSERT_EQ(keys.size(), static_cast<std::size_t>((frames + gop - 1) / gop)) << "key frames every two seconds";
  for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_NEAR(keys[i], i * gop / fps, 0.002);
  EXPECT_EQ(decode_complaints(path), "");
}

}  // namespace fotarium::media::fixtures
