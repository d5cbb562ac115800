// One still picture of a video at a time, upright and fitted into a longest side. It
// serves single pictures (thumbnails, previews); playback decodes through VideoDecoder.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

#include "media/image.h"
#include "platform/av/sample.h"

namespace fotarium::media {

// How long decoding forward from the key frame before the asked time may take; after it
// the next decoded frame is taken even if it lies before the asked time.
inline constexpr std::chrono::milliseconds kFrameSearchBudget{400};

// The picture at `seconds` (clamped into the video) whose longest side is at most
// `longest_side` (never enlarged), turned upright.
std::expected<RgbaImage, std::string> read_video_frame(const std::filesystem::path& path, double seconds,
                                                       std::uint32_t longest_side,
                                                       std::chrono::milliseconds budget = kFrameSearchBudget);

// A sample of 32-bit pixels (B, G, R, unused) as straight RGBA; `default_stride` is the
// row pitch when the buffer has no 2-D view (negative: bottom-up rows).
std::expected<RgbaImage, std::string> frame_to_rgba(const platform::av::Sample& sample, std::uint32_t width,
                                                    std::uint32_t height, std::int32_t default_stride);

// The image turned clockwise by 90, 180 or 270 degrees; any other angle gives a copy.
RgbaImage rotate_by_angle(const RgbaImage& image, std::uint32_t angle);

}  // namespace fotarium::media
