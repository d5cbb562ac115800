// Facts read straight from a QuickTime or MP4 file's index: the rotation in the video
// track's matrix, the creation date and the recorded location.
//
// The readers work on one loaded copy of the `moov` box and walk boxes by position,
// without building a box tree; the in-place editors use the same walk. They fail quietly:
// a file that is not QuickTime or MP4, a damaged index or a missing box gives no value.
// Every position is tested against the buffer before it is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/catalogue/model.h"
#include "media/mp4.h"

namespace fotarium::media {

// One box inside a byte buffer; every position is an offset into that buffer.
struct BoxSpan {
  std::size_t start = 0;  // its header
  std::size_t body = 0;   // the first byte after the 8- or 16-byte header
  FourCC type;
  std::size_t end = 0;    // start + size

  friend bool operator==(const BoxSpan&, const BoxSpan&) = default;
};

// A file's `moov` box exactly as stored (the buffer starts with its header) and where
// that header lies in the file.
struct LoadedIndex {
  std::uint64_t offset = 0;
  Bytes bytes;
};

// The largest index loaded for reading or editing in place.
inline constexpr std::uint64_t max_loaded_index_bytes = 268'435'456;

inline constexpr std::string_view creation_date_key = "com.apple.quicktime.creationdate";
inline constexpr std::string_view location_key = "com.apple.quicktime.location.ISO6709";
// Apple's user-data location item: 0xA9 'x' 'y' 'z'.
inline constexpr FourCC location_item_type{"\xA9xyz"};

// The boxes in buffer[start, end); `end` is first lowered to the buffer's length. A box
// that is malformed or runs past `end` ends the list; the boxes before it stay.
std::vector<BoxSpan> child_boxes(std::span<const std::uint8_t> buffer, std::size_t start, std::size_t end);

// The top-level boxes of an open file, in file order. A box that is smaller than its
// header or runs past the end of the file fails with "a box runs past the end"; fewer
// than 8 bytes left at the end are ignored. System failures come back as they are.
std::expected<std::vector<TopBox>, std::string> scan_top_boxes(int fd);

// The first top-level `moov` of the file when it is at most `max_loaded_index_bytes`.
std::optional<LoadedIndex> read_moov(const std::filesystem::path& path);

// Where the first video track's matrix (nine big-endian 32-bit numbers a, b, u, c, d,
// v, x, y, w) starts in a loaded index; nothing when that track has no whole `tkhd`.
std::optional<std::size_t> find_video_matrix(std::span<const std::uint8_t> index);

// The video track's rotation: 0, 90, 180 or 270 degrees.
std::optional<int> read_video_rotation(const std::filesystem::path& path);

// The value of a QuickTime metadata key (the `keys`/`ilst` lists of the movie's `meta`,
// then of the `meta` in its user data), trimmed of NULs and white space. An empty value
// is still a value.
std::optional<std::string> find_metadata_value(std::span<const std::uint8_t> index, std::string_view key);

// The creation date without its zone, such as 2023-05-04T18:22:01: the creation-date key
// when it holds a date, else the movie header's time in UTC.
std::optional<std::string> read_creation_date(const std::filesystem::path& path);

// The capture date as stored: the creation-date key whole (a zone suffix stays), else
// the movie header's time in UTC with a trailing "Z".
std::optional<std::string> read_capture_date_text(const std::filesystem::path& path);

// Seconds since 1970-01-01T00:00:00 UTC as a date and time such as 2024-01-01T00:00:00
// (proleptic Gregorian; the year has at least 4 digits). The `_z` form adds "Z".
std::string format_utc_seconds(std::int64_t seconds);
std::string format_utc_seconds_z(std::int64_t seconds);

// The location text of the user data's `©xyz` item, else of the ISO 6709 key.
std::optional<std::string> read_location_text(const std::filesystem::path& path);

// Latitude and longitude in decimal degrees from an ISO 6709 text such as
// +40.7484-073.9857+057.000/; altitude and coordinate system are ignored. Nothing when
// either is missing or out of range, or both are 0.
std::optional<core::GpsPosition> parse_iso6709(std::string_view text);

}  // namespace fotarium::media
