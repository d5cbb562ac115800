// The descriptive metadata of a picture file in one record: camera and lens, exposure,
// capture date with its zone, place, rating, upright size and orientation, and the few
// XMP properties the catalogue uses (the tagged mark, the panorama projection).
//
// Pictures are read through the imaging layer's metadata queries, and the file's own
// bytes are searched for an XMP packet as well. Video files are not read here: their
// dates, places and cameras come from the QuickTime readers. Everything but opening the
// picture fails quietly: what cannot be read stays empty.
//
// read_media_metadata runs on a thread that holds a MediaRuntimeGuard; the text
// functions need none.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/catalogue/model.h"
#include "media/mp4.h"

namespace fotarium::media {

struct MediaMetadata {
  std::optional<double> exposure_time;         // seconds, only above 0
  std::optional<double> f_number;              // only above 0
  std::optional<double> focal_length;          // millimetres, only above 0
  std::optional<double> focal_length_in_film;  // 35 mm equivalent, only above 0
  std::optional<core::GpsPosition> gps;        // degrees, south and west negative
  std::string format;                          // "JPEG", "HEIC", "NEF", ..., never empty
  std::optional<std::string> camera_make;      // trimmed, never empty
  std::optional<std::string> camera_model;
  std::optional<std::string> lens;
  std::optional<std::string> captured;    // the camera's wall clock, such as 2024-06-01T14:03:22
  std::optional<std::string> offset;      // the zone of `captured` as the file gives it: "+02:00", "Z"
  std::optional<std::string> tagged;      // XMP photomechanic:Tagged, trimmed, never empty
  std::optional<std::string> projection;  // XMP GPano:ProjectionType, trimmed, never empty
  std::optional<std::uint32_t> iso;       // never 0
  std::optional<std::int32_t> rating;     // −1 (rejected) … 5
  std::uint32_t width = 0;                // upright, after the orientation is applied
  std::uint32_t height = 0;
  std::uint32_t orientation = 1;  // EXIF orientation 1 … 8
  bool panorama = false;          // the XMP packet names the Photo Sphere namespace

  friend bool operator==(const MediaMetadata&, const MediaMetadata&) = default;
};

// The picture's metadata. The only error is that of wic_open_picture, unchanged (such as
// "This file can’t be read as a picture." for a video); every other failure only leaves
// fields empty.
std::expected<MediaMetadata, std::string> read_media_metadata(const std::filesystem::path& path);

// A date and time in the form 2024-06-01T14:03:22 from the EXIF form "2024:06:01
// 14:03:22" or the XMP form "2024-06-01T14:03:22+02:00" (the separators are not looked
// at, and whatever follows the seconds is ignored); none for anything shorter, with a
// non-digit where a digit belongs, or with a year or month of zeros.
std::optional<std::string> normalize_date_text(std::string_view text);

// The zone after a date text's seconds and their fraction: "+02:00" (everything from
// the sign on), "Z", or none.
std::optional<std::string> offset_from_date_text(std::string_view text);

// The value of the first of `names` that the XMP packet text gives, as an attribute
// (name="value" or name='value') or as an element (<name>value</name>), character for
// character: no entities decoded, nothing trimmed.
std::optional<std::string> find_xmp_property(std::string_view packet, std::span<const std::string_view> names);

// The type of a track's first sample entry (avc1, hvc1, mp4a, ...) from its own `trak`
// box; four spaces when the track has no whole one.
FourCC track_sample_entry_code(const Mp4Track& track);

}  // namespace fotarium::media
