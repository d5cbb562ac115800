// Attribute stores and media types of the video and sound layer.
//
// A media type is a store of typed values under well-known keys: what a stream holds
// (major type, subtype, frame size, rates, sound format, ...) and what a reader or a
// writer is asked to deliver or take. The same store carries the options of readers,
// writers and encoders. Packed pairs (frame size, frame rate, pixel aspect ratio) hold
// the first number in the high 32 bits and the second in the low 32 bits of one unsigned
// 64-bit value. Subtypes and major types are 16-byte identifiers; the common ones are
// constants below, and a four-character code C has the identifier {C-0000-0010-8000-
// 00AA00389B71} (`fourcc_subtype`).
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/av/failures.h"

namespace fotarium::platform::av {

// A 16-byte identifier of a format, a major type or a container, laid out as the usual
// {data1-data2-data3-data4} form; all zero means "none".
struct Guid {
  std::uint32_t data1 = 0;
  std::uint16_t data2 = 0;
  std::uint16_t data3 = 0;
  std::array<std::uint8_t, 8> data4{};

  friend constexpr bool operator==(const Guid&, const Guid&) = default;
  constexpr bool is_zero() const { return *this == Guid{}; }
};

// The identifier of a four-character code or a sound format tag (WAVE_FORMAT_*):
// {code-0000-0010-8000-00AA00389B71}.
constexpr Guid fourcc_subtype(std::uint32_t code) {
  return Guid{code, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
}
// The four characters as a little-endian code: fourcc("H264") is 0x34363248.
constexpr std::uint32_t fourcc(std::string_view four) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(four[0])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(four[1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(four[2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(four[3])) << 24;
}

// Major types.
inline constexpr Guid kMajorTypeVideo = fourcc_subtype(fourcc("vids"));
inline constexpr Guid kMajorTypeAudio = fourcc_subtype(fourcc("auds"));

// Video subtypes.
inline constexpr Guid kVideoNv12 = fourcc_subtype(fourcc("NV12"));
inline constexpr Guid kVideoRgb32 = fourcc_subtype(22);  // B, G, R and an unused byte
inline constexpr Guid kVideoH264 = fourcc_subtype(fourcc("H264"));
inline constexpr Guid kVideoH264Es = {0x3f40f4f0, 0x5622, 0x4ff8, {0xb6, 0xd8, 0xa1, 0x7a, 0x58, 0x4b, 0xee, 0x5e}};
inline constexpr Guid kVideoHevc = fourcc_subtype(fourcc("HEVC"));
inline constexpr Guid kVideoHevcEs = fourcc_subtype(fourcc("HEVS"));
inline constexpr Guid kVideoAv1 = fourcc_subtype(fourcc("AV01"));
inline constexpr Guid kVideoVp9 = fourcc_subtype(fourcc("VP90"));
inline constexpr Guid kVideoVp8 = fourcc_subtype(fourcc("VP80"));
inline constexpr Guid kVideoMp4v = fourcc_subtype(fourcc("MP4V"));
inline constexpr Guid kVideoMp4s = fourcc_subtype(fourcc("MP4S"));
inline constexpr Guid kVideoM4s2 = fourcc_subtype(fourcc("M4S2"));
inline constexpr Guid kVideoMpeg2 = {0xe06d8026, 0xdb46, 0x11cf, {0xb4, 0xd1, 0x00, 0x80, 0x5f, 0x6c, 0xbb, 0xea}};
inline constexpr Guid kVideoMpg1 = fourcc_subtype(fourcc("MPG1"));
inline constexpr Guid kVideoWmv3 = fourcc_subtype(fourcc("WMV3"));
inline constexpr Guid kVideoWvc1 = fourcc_subtype(fourcc("WVC1"));
inline constexpr Guid kVideoMjpg = fourcc_subtype(fourcc("MJPG"));
inline constexpr Guid kVideoH263 = fourcc_subtype(fourcc("H263"));

// Sound subtypes (sound format tags).
inline constexpr Guid kAudioPcm = fourcc_subtype(0x0001);
inline constexpr Guid kAudioFloat = fourcc_subtype(0x0003);
inline constexpr Guid kAudioMpeg = fourcc_subtype(0x0050);
inline constexpr Guid kAudioMp3 = fourcc_subtype(0x0055);
inline constexpr Guid kAudioWmaV8 = fourcc_subtype(0x0161);
inline constexpr Guid kAudioWmaPro = fourcc_subtype(0x0162);
inline constexpr Guid kAudioWmaLossless = fourcc_subtype(0x0163);
inline constexpr Guid kAudioAdts = fourcc_subtype(0x1600);
inline constexpr Guid kAudioAac = fourcc_subtype(0x1610);
inline constexpr Guid kAudioAlac = fourcc_subtype(0x6c61);
inline constexpr Guid kAudioOpus = fourcc_subtype(0x704f);
inline constexpr Guid kAudioFlac = fourcc_subtype(0xf1ac);
inline constexpr Guid kAudioDolbyAc3 = {0xe06d802c, 0xdb46, 0x11cf, {0xb4, 0xd1, 0x00, 0x80, 0x5f, 0x6c, 0xbb, 0xea}};
inline constexpr Guid kAudioDolbyDdPlus = {0xa7fb87af, 0x2d02, 0x42fb, {0xa4, 0xd4, 0x05, 0xcd, 0x93, 0x84, 0x3b, 0xdd}};

// Container of a sink writer's file.
inline constexpr Guid kContainerMpeg4 = {0xdc6cd05d, 0xb9d0, 0x40ef, {0xbd, 0x35, 0xfa, 0x62, 0x2c, 0x1a, 0xb2, 0x8a}};

// The keys of attribute stores. Each key holds one value type (noted); a value of
// another type under a key is read back as kInvalidAttributeType.
enum class AttributeKey : std::uint16_t {
  // Media types.
  major_type,                  // Guid
  subtype,                     // Guid
  frame_size,                  // u64: width high, height low
  frame_rate,                  // u64: numerator high, denominator low
  pixel_aspect_ratio,          // u64: numerator high, denominator low
  interlace_mode,              // u32: 2 progressive, 3 top field first, 4 bottom field first, 7 mixed
  default_stride,              // u32: the row pitch in bytes as a signed 32-bit value
  video_rotation,              // u32: degrees the reader has turned the pictures (always 0 here)
  avg_bitrate,                 // u32: video bits per second
  mpeg2_profile,               // u32: 100 H.264 High, 1 HEVC Main, ...
  mpeg2_level,                 // u32
  transfer_function,           // u32: 5 BT.709
  video_primaries,             // u32: 2 BT.709
  yuv_matrix,                  // u32: 1 BT.709, 2 BT.601
  video_nominal_range,         // u32: 1 full (0 to 255), 2 limited (16 to 235)
  mpeg_sequence_header,        // blob: the stream's codec configuration (avcC, hvcC, ...)
  audio_samples_per_second,    // u32
  audio_num_channels,          // u32
  audio_bits_per_sample,       // u32
  audio_avg_bytes_per_second,  // u32
  audio_block_alignment,       // u32
  audio_channel_mask,          // u32: WAVE speaker positions
  all_samples_independent,     // u32: 1 when every sample is a key frame (PCM, pictures)
  aac_payload_type,            // u32: 0 raw AAC
  aac_audio_profile_level_indication,  // u32: 0x29 AAC-LC

  // Readers, writers and transforms.
  enable_advanced_video_processing,  // u32: 1 lets a reader scale and convert pictures
  enable_hardware_transforms,        // u32: 1 lets a reader or writer try hardware codecs
  transcode_container_type,          // Guid: kContainerMpeg4
  friendly_name,                     // string: a codec's display name
  hardware_url,                      // string: the device of hardware codecs; on a reader's current
                                     // video type, the device that decodes the stream
  transform_flags,                   // u32: kTransformHardware when hardware

  // Encoder parameters.
  rate_control_mode,  // u32: 0 constant bit rate
  mean_bit_rate,      // u32: bits per second
  gop_size,           // u32: frames from one key frame to the next

  // Presentation (the whole file): see PropertyValue.
  duration,  // u64: 100-ns units
};

// The transform flag that marks hardware codecs (transform_flags).
inline constexpr std::uint32_t kTransformHardware = 4;

using AttributeValue = std::variant<std::uint32_t, std::uint64_t, double, Guid, std::string, std::vector<std::uint8_t>>;

// A store of typed values under AttributeKey. A media type is such a store. Copies are
// deep; a store belongs to one thread at a time.
class AttributeStore {
 public:
  AttributeStore() = default;
  explicit AttributeStore(std::size_t initial_room) { items_.reserve(initial_room); }

  // Setting a key replaces what it held. Never fails here; the result keeps the shape
  // of the calls the media code makes and checks.
  std::expected<void, FailureCode> set(AttributeKey key, AttributeValue value);
  std::expected<void, FailureCode> set_uint32(AttributeKey key, std::uint32_t value) { return set(key, value); }
  std::expected<void, FailureCode> set_uint64(AttributeKey key, std::uint64_t value) { return set(key, value); }
  std::expected<void, FailureCode> set_guid(AttributeKey key, const Guid& value) { return set(key, value); }
  std::expected<void, FailureCode> set_string(AttributeKey key, std::string value) { return set(key, std::move(value)); }
  std::expected<void, FailureCode> set_blob(AttributeKey key, std::vector<std::uint8_t> value) {
    return set(key, std::move(value));
  }
  // Packs (high, low) into one u64 (frame size, frame rate, pixel aspect ratio).
  std::expected<void, FailureCode> set_ratio(AttributeKey key, std::uint32_t high, std::uint32_t low) {
    return set(key, (static_cast<std::uint64_t>(high) << 32) | low);
  }

  // Missing: kAttributeNotFound; held under another type: kInvalidAttributeType.
  std::expected<std::uint32_t, FailureCode> get_uint32(AttributeKey key) const;
  std::expected<std::uint64_t, FailureCode> get_uint64(AttributeKey key) const;
  std::expected<double, FailureCode> get_double(AttributeKey key) const;
  std::expected<Guid, FailureCode> get_guid(AttributeKey key) const;
  std::expected<std::string, FailureCode> get_string(AttributeKey key) const;
  std::expected<std::vector<std::uint8_t>, FailureCode> get_blob(AttributeKey key) const;
  // The two halves of a packed u64.
  std::expected<std::pair<std::uint32_t, std::uint32_t>, FailureCode> get_ratio(AttributeKey key) const;

  bool contains(AttributeKey key) const { return find(key) != nullptr; }
  void erase(AttributeKey key);
  std::size_t size() const { return items_.size(); }
  const AttributeValue* find(AttributeKey key) const;

  friend bool operator==(const AttributeStore&, const AttributeStore&) = default;

 private:
  std::vector<std::pair<AttributeKey, AttributeValue>> items_;  // in the order first set
};

// A media type: the store that describes a stream's format.
using MediaType = AttributeStore;

// The value of a presentation attribute of a whole file, as a reader gives it: empty,
// or a number of one of these widths (the duration is an unsigned 64-bit value).
using PropertyValue = std::variant<std::monostate, std::uint32_t, std::uint64_t, std::int32_t, std::int64_t, double>;

}  // namespace fotarium::platform::av
