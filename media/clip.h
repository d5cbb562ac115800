// A synthetic test clip: a colour gradient with five moving light discs, a white bar
// sweeping across the picture and, when asked, a steady 440 Hz tone. Features that need a
// real video are exercised with it.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace fotarium::media {

// Writes the clip through the MP4 writer. Sizes of 16 or less become 16 and odd sizes
// the even number below; 0 frames per second becomes 1; without a bit rate the clip gets
// 0.12 bit per pixel and frame, kept within 0.5 to 40 Mbit/s.
// Errors: "A test clip needs a length." (nothing touched), or the writer's error (the
// unfinished file is then deleted).
std::expected<void, std::string> render_clip_file(const std::filesystem::path& path, double length_seconds,
                                                  std::uint32_t width, std::uint32_t height, std::uint32_t fps,
                                                  bool with_sound, bool hevc,
                                                  std::optional<std::uint32_t> video_bitrate = std::nullopt);

// The clip's default video bit rate for a size and frame rate.
std::uint32_t clip_bitrate(std::uint32_t width, std::uint32_t height, std::uint32_t fps);

// Paints rows [first_row, end_row) of frame `index` of a clip of width × height at
// `fps` into `rgba` (the whole frame's bytes).
void paint_clip_rows(std::span<std::uint8_t> rgba, std::uint32_t width, std::uint32_t height, std::uint32_t fps,
                     std::uint64_t index, std::uint32_t first_row, std::uint32_t end_row);

}  // namespace fotarium::media
