// Short texts made from the facts that a picture's metadata holds (camera, exposure,
// lens), and the decision whether a picture is a 360-degree panorama. All pure.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fotarium::core {

// The camera as one label: "SONY ILCE-7M4", or the model alone when it already names
// the maker ("Canon EOS R5", "NIKON Z 6"), or the maker alone; none when both are
// empty after trimming.
std::optional<std::string> camera_label(std::optional<std::string_view> maker,
                                        std::optional<std::string_view> model);

// "1/250 s", "0.4 s", "2 s", "1.5 s"; none unless the time is finite and above zero.
std::optional<std::string> exposure_time_text(std::optional<double> exposure_time);

// The known exposure facts joined with " · ": "1/250 s · f/2.8 · ISO 400 · 26 mm";
// empty when none is known. The 35-millimetre focal length wins over the real one.
std::string exposure_summary(std::optional<double> exposure_time, std::optional<double> f_number,
                             std::optional<std::uint32_t> iso_speed,
                             std::optional<std::uint32_t> focal_length_35mm,
                             std::optional<double> focal_length);

// Whether the picture is an equirectangular 360-degree panorama: told by its GPano
// projection type when it has one, else guessed for DJI drones, whose spheres carry no
// GPano data but are exactly twice as wide as high and at least 4000 pixels wide.
bool is_panorama_picture(std::optional<std::string_view> maker, std::uint32_t width,
                         std::uint32_t height, std::optional<std::string_view> projection_type,
                         bool mentions_gpano_namespace);

}  // namespace fotarium::core
