// Small pictures made at test time by outside tools, and metadata written into them with
// exiftool, for tests that hold our readers against what those tools wrote and read.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "core/tests/run_command.h"

namespace fotarium::platform::imaging {

inline std::string quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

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
           run_tool("heif-enc -q 50 -o " + quoted(path) + " " + quoted(png) + " >/dev/null", "libheif-examples");
  }
  return run_tool("/usr/bin/convert -size 64x48 gradient:orange-navy " + quoted(path), "imagemagick");
}

// Writes tags with exiftool (`arguments` as on its command line), in place.
inline bool exiftool_write(const std::filesystem::path& path, const std::string& arguments) {
  return run_tool("exiftool -q -q -overwrite_original " + arguments + " " + quoted(path),
                  "libimage-exiftool-perl");
}

}  // namespace fotarium::platform::imaging
