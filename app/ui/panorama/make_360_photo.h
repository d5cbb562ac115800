// The 360° automation commands: make-360-photo writes an equirectangular test panorama as a
// JPEG that carries the Photo Sphere XMP packet, and viewer-look leaves a look for the viewer
// to take on its next frame.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "media/image.h"

namespace fotarium::app {
struct AppState;
}

namespace fotarium::app::ui {

inline constexpr std::string_view make_360_photo_usage = "make-360-photo <file.jpg> [gpano|flip]";
inline constexpr std::string_view viewer_look_usage = "viewer-look <yaw> <pitch> <fov>";

// The test pattern: a quarter of longitude per colour (blue straight ahead, yellow to the
// right, red behind, green to the left), the lower half darker, white lines every 256 pixels.
media::RgbaImage panorama_test_pattern(std::uint32_t width = 4096, std::uint32_t height = 2048);

// The XMP packet, with or without the attributes that mark the photo as a 360° panorama.
std::string panorama_xmp_packet(bool gpano);

// The JPEG with the packet's APP1 segment put right after the JFIF segment (or right after
// the start marker when there is none).
std::string jpeg_with_xmp(std::string_view jpeg, std::string_view packet);

std::expected<void, std::string> make_360_photo_command(AppState& state, std::string_view arguments);
std::expected<void, std::string> viewer_look_command(AppState& state, std::string_view arguments);

}  // namespace fotarium::app::ui
