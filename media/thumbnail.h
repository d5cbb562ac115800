// Thumbnails of any file of the catalogue: a frame from early in a video, a picture
// decoded small (embedded previews allowed), and otherwise the desktop's own thumbnail
// if it has already made one (the shared freedesktop thumbnail cache).
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "media/image.h"

namespace fotarium::media {

// Extensions always read as video; every other extension of the video kind is too.
inline constexpr std::array<std::string_view, 16> VIDEO_THUMBNAIL_EXTENSIONS = {
    "ts", "mp4", "m4v", "mov", "avi", "wmv", "mkv", "3gp", "3g2", "mts", "mpg", "asf", "webm", "m2ts", "mpeg", "hevc"};

// A thumbnail whose longer side is at most `size` (sizes below 16 count as 16).
std::expected<RgbaImage, std::string> make_thumbnail(const std::filesystem::path& path, std::uint32_t size);

// The desktop's cached thumbnail of the file, fitted to `size`, when the cache holds one
// made from the file as it is now; else "No thumbnail is available for this file."
std::expected<RgbaImage, std::string> shell_thumbnail(const std::filesystem::path& path, std::uint32_t size);

// The file's URI as the thumbnail cache names it (file:// and the absolute path with
// bytes outside the allowed set escaped as %XX).
std::string thumbnail_cache_uri(const std::filesystem::path& absolute_path);

}  // namespace fotarium::media
