// The codecs of this machine as a list of transforms: FFmpeg's decoders and encoders,
// each described by an attribute store (friendly_name; transform_flags with
// kTransformHardware and a hardware_url for codecs that run on a device). A hardware
// codec is listed only when its device opens on this machine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/av/attributes.h"

namespace fotarium::platform::av {

enum class TransformCategory : std::uint8_t { video_decoder, video_encoder };

// Enumeration flags.
inline constexpr std::uint32_t kEnumSync = 0x1;
inline constexpr std::uint32_t kEnumAsync = 0x2;
inline constexpr std::uint32_t kEnumHardware = 0x4;
inline constexpr std::uint32_t kEnumSortAndFilter = 0x40;
inline constexpr std::uint32_t kEnumAll = 0x3f;

// The codecs of a category that take `input_subtype` (decoders) or make `output_subtype`
// (encoders); an absent subtype matches every codec. Hardware codecs come only with
// kEnumHardware, software ones only with kEnumSync or kEnumAsync. Hardware codecs come
// first.
std::vector<AttributeStore> enum_transforms(TransformCategory category, std::uint32_t flags,
                                            std::optional<Guid> input_subtype, std::optional<Guid> output_subtype);

// Whether FFmpeg here has an encoder of that name ("prores_ks", "libx265", ...).
bool encoder_named(const char* name);

// The hardware device types FFmpeg can open here, by FFmpeg's names ("cuda", "vaapi",
// ...), tried in the order given; each is opened once per process.
std::vector<std::string> openable_hardware_devices(const std::vector<std::string>& wanted);

// Opens a hardware device of that type and releases it again, which wakes it up; false
// when it doesn't open.
bool touch_hardware_device(const std::string& device);

}  // namespace fotarium::platform::av
