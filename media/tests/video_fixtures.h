// Small video and sound files made by ffmpeg at test time, and ffprobe's reading of them.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/json.h"
#include "core/tests/run_command.h"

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
