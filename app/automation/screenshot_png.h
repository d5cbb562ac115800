// Screenshots as PNG files: 8-bit RGBA, colours un-premultiplied, all scan lines in one
// zlib stream (level 6) in a single IDAT chunk.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace fotarium::app {

// The PNG file's bytes for premultiplied RGBA rows, top row first.
std::string screenshot_png_bytes(const std::vector<std::uint8_t>& rgba, std::uint32_t width, std::uint32_t height);

// Writes the picture to `path`, replacing what was there; the system's message on failure.
std::expected<void, std::string> save_screenshot_png(const std::filesystem::path& path,
                                                     const std::vector<std::uint8_t>& rgba, std::uint32_t width,
                                                     std::uint32_t height);

}  // namespace fotarium::app
