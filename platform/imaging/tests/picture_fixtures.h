// Pictures for imaging tests, made at test time by outside tools: a test pattern written
// by ImageMagick in any format, ImageMagick's own decoding as the reference to compare
// against, small pictures with metadata written into them by exiftool. ImageMagick is
// called by its full path (a wrapper named convert may come first in PATH).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "core/persist/json.h"

#include "testing/file_fixtures.h"
#include "testing/run_command.h"

namespace fotarium::platform::imaging {

using core::shell_quoted;

// exiftool's reading of a file as numbers (-n) with the given options (tags to read,
// -G1 for keys named with their group); an empty value, with the test failed, when
// exiftool can't read it.
inline core::Json exiftool_reading(const std::filesystem::path& path, std::string_view options) {
  const auto output = core::command_output("exiftool -n -j " + std::string(options) + " " + shell_quoted(path));
  if (!output) {
    ADD_FAILURE() << "exiftool (Debian package libimage-exiftool-perl) could not read " << path;
    return {};
  }
  auto parsed = core::parse_json(*output);
  if (!parsed || !parsed->is_array() || parsed->as_array().empty()) {
    ADD_FAILURE() << "exiftool gave no reading: " << *output;
    return {};
  }
  return parsed->as_array().front();
}

// Runs a tool's command line; a failure fails the test with the tool's own words and the
// Debian package that brings the tool.
inline bool run_tool(const std::string& command, std::string_view package) {
  const core::CommandResult result = core::run_command(command + " 2>&1");
  if (result.status == 0) return true;
  ADD_FAILURE() << "`" << command << "` failed (needs the Debian package " << package << "): " << result.output;
  return false;
}

// A 64 × 48 gradient at `path`, in the format its extension names: ImageMagick writes
// JPEG, PNG, TIFF, WebP and AVIF; libheif's encoder writes HEIC from a PNG.
inline bool make_picture(const std::filesystem::path& path) {
  if (path.extension() == ".heic") {
    std::filesystem::path png = path;
    png.replace_extension(".source.png");
    return make_picture(png) &&
           run_tool("heif-enc -q 50 -o " + shell_quoted(path) + " " + shell_quoted(png) + " >/dev/null", "libheif-examples");
  }
  return run_tool("/usr/bin/convert -size 64x48 gradient:orange-navy " + shell_quoted(path), "imagemagick");
}

// Writes tags with exiftool (`arguments` as on its command line), in place.
inline bool exiftool_write(const std::filesystem::path& path, const std::string& arguments) {
  return run_tool("exiftool -q -q -overwrite_original " + arguments + " " + shell_quoted(path),
                  "libimage-exiftool-perl");
}

inline const char* const convert_tool = "/usr/bin/convert";
inline const char* const identify_tool = "/usr/bin/identify";

struct Pixels {
  std::vector<std::uint8_t> rgba;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  const std::uint8_t* at(std::uint32_t x, std::uint32_t y) const { return rgba.data() + (std::size_t{y} * width + x) * 4; }
};

// Smooth colour ramps with a little texture, so that lossy codecs keep it close and
// a turned or mirrored picture can never pass for the original. With `alpha`, the
// right third is half transparent and the bottom-right corner fully transparent.
inline Pixels test_pattern(std::uint32_t width, std::uint32_t height, bool alpha) {
  Pixels pixels{std::vector<std::uint8_t>(std::size_t{width} * height * 4), width, height};
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      std::uint8_t* p = pixels.rgba.data() + (std::size_t{y} * width + x) * 4;
      p[0] = static_cast<std::uint8_t>(x * 255 / std::max(1u, width - 1));
      p[1] = static_cast<std::uint8_t>(y * 255 / std::max(1u, height - 1));
      p[2] = static_cast<std::uint8_t>(128 + 60 * ((x / 8 + y / 8) % 2));
      p[3] = 255;
      if (alpha && x >= width * 2 / 3) p[3] = y >= height * 2 / 3 ? 0 : 128;
    }
  }
  return pixels;
}

// Writes the pixels as a file through ImageMagick, with its options between input and
// output ("-compress lzw", "-type palette", ...) and the output's format prefix
// ("PNG48:", "BMP3:", ...). False when ImageMagick fails.
inline bool write_with_convert(const Pixels& pixels, const std::filesystem::path& out, const std::string& options,
                               const std::string& prefix = "") {
  std::filesystem::path raw = out.parent_path() / (out.filename().string() + ".rgba");
  core::write_bytes(raw, std::string_view(reinterpret_cast<const char*>(pixels.rgba.data()), pixels.rgba.size()));
  std::string command = fmt::format("{} -size {}x{} -depth 8 {} {} {} 2>&1", convert_tool, pixels.width,
                                    pixels.height, shell_quoted("rgba:" + raw.string()), options, shell_quoted(prefix + out.string()));
  auto result = core::run_command(command);
  std::filesystem::remove(raw);
  return result.status == 0;
}

// ImageMagick's decoding of the file's first frame as 8-bit RGBA, unrotated.
// `reading` options come before the file (such as "-define jpeg:size=..."), `then`
// options after it (such as "-resize ...").
inline std::optional<Pixels> decode_with_convert(const std::filesystem::path& file, const std::string& reading = "",
                                                 const std::string& then = "") {
  std::string input = fmt::format("{} {} {}", reading, shell_quoted(file.string() + "[0]"), then);
  auto size = core::command_output(fmt::format("{} {} -format '%w %h' info: 2>/dev/null", convert_tool, input));
  if (!size) return std::nullopt;
  Pixels pixels;
  if (std::sscanf(size->c_str(), "%u %u", &pixels.width, &pixels.height) != 2) return std::nullopt;
  auto bytes = core::command_output(fmt::format("{} {} -depth 8 rgba:- 2>/dev/null", convert_tool, input));
  if (!bytes || bytes->size() != std::size_t{pixels.width} * pixels.height * 4) return std::nullopt;
  pixels.rgba.assign(bytes->begin(), bytes->end());
  return pixels;
}

// The largest difference of any channel between two pictures of the same size;
// colours of pixels that are fully transparent in both do not count. 256 when the
// sizes differ.
inline int largest_difference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  if (a.size() != b.size()) return 256;
  int largest = 0;
  for (std::size_t i = 0; i < a.size(); i += 4) {
    bool hidden = a[i + 3] == 0 && b[i + 3] == 0;
    for (int c = hidden ? 3 : 0; c < 4; ++c) largest = std::max(largest, std::abs(int{a[i + c]} - int{b[i + c]}));
  }
  return largest;
}

// The mean absolute difference per channel, for lossy comparisons.
inline double mean_difference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  if (a.size() != b.size() || a.empty()) return 256;
  double total = 0;
  for (std::size_t i = 0; i < a.size(); ++i) total += std::abs(int{a[i]} - int{b[i]});
  return total / static_cast<double>(a.size());
}

}  // namespace fotarium::platform::imaging
