// Rotation, dates and location read from a QuickTime or MP4 index (see quicktime.h).
#include "media/quicktime.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <limits>

#include "core/persist/file_io.h"
#include "core/text/unicode.h"
#include "media/text_trims.h"
#include "platform/byte_reader.h"

namespace fotarium::media {

namespace {

using platform::text_of;
using ByteView = std::span<const std::uint8_t>;

std::optional<BoxSpan> first_of(const std::vector<BoxSpan>& boxes, FourCC type) {
  for (const BoxSpan& box : boxes) {
    if (box.type == type) return box;
  }
  return std::nullopt;
}

std::vector<BoxSpan> children_of(ByteView buffer, const BoxSpan& box) {
  return child_boxes(buffer, box.body, box.end);
}

// The loaded index's own `moov` box: the buffer's first box, when it is one.
std::optional<BoxSpan> moov_of(ByteView index) {
  std::vector<BoxSpan> top = child_boxes(index, 0, index.size());
  if (top.empty() || top.front().type != FourCC("moov")) return std::nullopt;
  return top.front();
}

// Stored text as the readers show it: lossy UTF-8 without NULs or white space at the ends.
std::string clean_text(std::string_view bytes) {
  std::string decoded = core::decode_utf8_lossy(bytes);
  return std::string(core::trim_white_space(trim_nuls(decoded)));
}


// The value of `key` in one `meta` box, or nothing when this box has no such key or
// no value for it.
std::optional<std::string> value_in_meta(ByteView index, const BoxSpan& meta, std::string_view key) {
  // The QuickTime form puts the handler first; the ISO form has version and flags first.
  std::vector<BoxSpan> listed = children_of(index, meta);
  std::size_t children_start = meta.body;
  if (listed.empty() || listed.front().type != FourCC("hdlr")) children_start = meta.body + 4;
  std::vector<BoxSpan> children = child_boxes(index, children_start, meta.end);
  std::optional<BoxSpan> keys = first_of(children, "keys");
  std::optional<BoxSpan> ilst = first_of(children, "ilst");
  if (!keys || !ilst || keys->end < keys->body + 8) return std::nullopt;

  const std::uint32_t count = load_u32(index, keys->body + 4);
  std::uint32_t key_index = 0;
  std::size_t entry = keys->body + 8;
  for (std::uint32_t i = 1; i <= count && keys->end - entry >= 8; ++i) {
    const std::uint32_t size = load_u32(index, entry);
    if (size < 8 || size > keys->end - entry) break;
    // The match found last wins.
    if (text_of(index, entry + 8, entry + size) == key) key_index = i;
    entry += size;
  }
  if (key_index == 0) return std::nullopt;

  for (const BoxSpan& item : children_of(index, *ilst)) {
    if (load_u32(index, item.start + 4) != key_index) continue;
    std::optional<BoxSpan> data = first_of(children_of(index, item), "data");
    if (!data || data->end - data->body < 8) continue;
    return clean_text(text_of(index, data->body + 8, data->end));
  }
  return std::nullopt;
}

// Date and time first, such as 2023-05-04T18:22:01 with whatever follows.
bool is_date_like(std::string_view text) { return text.size() >= 19 && text[4] == '-' && text[10] == 'T'; }

bool is_continuation_byte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// The movie header's creation time in seconds since 1970; nothing when it is 1971 or
// earlier, which is how unset times read.
std::optional<std::int64_t> movie_header_time(ByteView index, const BoxSpan& moov) {
  std::optional<BoxSpan> mvhd = first_of(children_of(index, moov), "mvhd");
  if (!mvhd || mvhd->body >= index.size()) return std::nullopt;
  std::uint64_t created = 0;
  if (index[mvhd->body] == 1) {
    if (mvhd->end >= mvhd->body + 12) created = load_u64(index, mvhd->body + 4);
  } else if (mvhd->end >= mvhd->body + 8) {
    created = load_u32(index, mvhd->body + 4);
  }
  // QuickTime counts from 1904-01-01.
  const auto seconds = static_cast<std::int64_t>(created - 2'082'844'800u);
  if (seconds <= 31'536'000) return std::nullopt;
  return seconds;
}

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

}  // namespace

std::vector<BoxSpan> child_boxes(std::span<const std::uint8_t> buffer, std::size_t start, std::size_t end) {
  std::vector<BoxSpan> boxes;
  end = std::min(end, buffer.size());
  std::size_t p = start;
  while (p <= end && end - p >= 8) {
    std::uint64_t size = load_u32(buffer, p);
    std::size_t body = p + 8;
    if (size == 1) {
      if (end - p < 16) break;
      size = load_u64(buffer, p + 8);
      if (size < 16) break;
      body = p + 16;
    } else if (size == 0) {
      size = end - p;
    } else if (size < 8) {
      break;
    }
    if (size > end - p) break;
    boxes.push_back(BoxSpan{p, body, FourCC::from_bytes(buffer.data() + p + 4), p + static_cast<std::size_t>(size)});
    p += static_cast<std::size_t>(size);
  }
  return boxes;
}

std::expected<std::vector<TopBox>, std::string> scan_top_boxes(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return std::unexpected(os_error_text(errno));
  const auto length = static_cast<std::uint64_t>(info.st_size);
  std::vector<TopBox> boxes;
  std::uint64_t p = 0;
  while (length - p >= 8) {
    std::uint8_t header[16];
    if (auto read = read_exactly(fd, p, header, 8); !read) return std::unexpected(read.error());
    std::uint64_t size = load_u32(header, 0);
    if (size == 1) {
      if (auto read = read_exactly(fd, p + 8, header + 8, 8); !read) return std::unexpected(read.error());
      size = load_u64(header, 8);
    } else if (size == 0) {
      size = length - p;
    }
    if (size < 8 || size > length - p) return std::unexpected(std::string("a box runs past the end"));
    boxes.push_back(TopBox{p, FourCC::from_bytes(header + 4), size});
    p += size;
  }
  return boxes;
}

std::optional<LoadedIndex> read_moov(const std::filesystem::path& path) {
  return with_memory_failure_as_error([&]() -> std::optional<LoadedIndex> {
    core::FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) return std::nullopt;
    auto boxes = scan_top_boxes(file.get());
    if (!boxes) return std::nullopt;
    auto moov = std::find_if(boxes->begin(), boxes->end(), [](const TopBox& box) { return box.type == FourCC("moov"); });
    if (moov == boxes->end() || moov->size > max_loaded_index_bytes) return std::nullopt;
    auto bytes = read_file_range(file.get(), moov->offset, moov->size);
    if (!bytes) return std::nullopt;
    return LoadedIndex{moov->offset, std::move(*bytes)};
  });
}

std::optional<std::size_t> find_video_matrix(std::span<const std::uint8_t> index) {
  std::optional<BoxSpan> moov = moov_of(index);
  if (!moov) return std::nullopt;
  for (const BoxSpan& trak : children_of(index, *moov)) {
    if (trak.type != FourCC("trak")) continue;
    std::vector<BoxSpan> trak_children = children_of(index, trak);
    for (const BoxSpan& mdia : trak_children) {
      if (mdia.type != FourCC("mdia")) continue;
      bool video = false;
      for (const BoxSpan& hdlr : children_of(index, mdia)) {
        if (hdlr.type == FourCC("hdlr") && hdlr.end - hdlr.body >= 12 &&
            text_of(index, hdlr.body + 8, hdlr.body + 12) == "vide") {
          video = true;
          break;
        }
      }
      if (!video) continue;
      // The first video track decides; later tracks are not tried.
      std::optional<BoxSpan> tkhd = first_of(trak_children, "tkhd");
      if (!tkhd || tkhd->body >= tkhd->end) return std::nullopt;
      const std::size_t offset = tkhd->body + (index[tkhd->body] == 1 ? 52 : 40);
      if (tkhd->end < offset + 36) return std::nullopt;
      return offset;
    }
  }
  return std::nullopt;
}

std::optional<int> read_video_rotation(const std::filesystem::path& path) {
  return with_memory_failure_as_error([&]() -> std::optional<int> {
    std::optional<LoadedIndex> index = read_moov(path);
    if (!index) return std::nullopt;
    std::optional<std::size_t> matrix = find_video_matrix(index->bytes);
    if (!matrix) return std::nullopt;
    const auto a = static_cast<std::int32_t>(load_u32(index->bytes, *matrix));
    const auto b = static_cast<std::int32_t>(load_u32(index->bytes, *matrix + 4));
    if (a == 0 && b == 0) return 0;
    const double quarters = std::round(std::atan2(static_cast<double>(b), static_cast<double>(a)) *
                                       57.29577951308232 / 90.0);
    std::int64_t turns = 0;
    if (!std::isnan(quarters)) {
      turns = static_cast<std::int64_t>(std::clamp(quarters, static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                                                   static_cast<double>(std::numeric_limits<std::int32_t>::max())));
    }
    std::int64_t degrees = (turns * 90) % 360;
    if (degrees < 0) degrees += 360;
    return static_cast<int>(degrees);
  });
}

std::optional<std::string> find_metadata_value(std::span<const std::uint8_t> index, std::string_view key) {
  std::optional<BoxSpan> moov = moov_of(index);
  if (!moov) return std::nullopt;
  std::vector<BoxSpan> moov_children = children_of(index, *moov);
  std::vector<BoxSpan> candidates;
  if (auto meta = first_of(moov_children, "meta")) candidates.push_back(*meta);
  if (auto udta = first_of(moov_children, "udta")) {
    if (auto meta = first_of(children_of(index, *udta), "meta")) candidates.push_back(*meta);
  }
  for (const BoxSpan& meta : candidates) {
    if (auto value = value_in_meta(index, meta, key)) return value;
  }
  return std::nullopt;
}

namespace {

// What the dates of a file come from: the creation-date key's value, and the movie
// header's time in seconds since 1970 (when it is later than 1971).
struct CreationFacts {
  std::optional<std::string> key_value;
  std::optional<std::int64_t> header_seconds;
};

std::optional<CreationFacts> creation_facts(const std::filesystem::path& path) {
  return with_memory_failure_as_error([&]() -> std::optional<CreationFacts> {
    std::optional<LoadedIndex> index = read_moov(path);
    if (!index) return std::nullopt;
    std::optional<BoxSpan> moov = moov_of(index->bytes);
    if (!moov) return std::nullopt;
    return CreationFacts{find_metadata_value(index->bytes, creation_date_key), movie_header_time(index->bytes, *moov)};
  });
}

}  // namespace

std::optional<std::string> read_creation_date(const std::filesystem::path& path) {
  std::optional<CreationFacts> facts = creation_facts(path);
  if (!facts) return std::nullopt;
  const std::optional<std::string>& value = facts->key_value;
  // A cut inside a character would not be a date: such a value counts as not date-like.
  if (value && is_date_like(*value) && (value->size() == 19 || !is_continuation_byte((*value)[19]))) {
    return value->substr(0, 19);
  }
  if (!facts->header_seconds) return std::nullopt;
  return format_utc_seconds(*facts->header_seconds);
}

std::optional<std::string> read_capture_date_text(const std::filesystem::path& path) {
  std::optional<CreationFacts> facts = creation_facts(path);
  if (!facts) return std::nullopt;
  if (facts->key_value && is_date_like(*facts->key_value)) return facts->key_value;
  if (!facts->header_seconds) return std::nullopt;
  return format_utc_seconds_z(*facts->header_seconds);
}

std::string format_utc_seconds(std::int64_t seconds) {
  const std::int64_t days = floor_div(seconds, 86'400);
  const std::int64_t of_day = seconds - days * 86'400;
  // Days since 1970-01-01 to the proleptic Gregorian calendar, in 400-year eras that
  // start on March 1st so that the leap day ends the year.
  const std::int64_t z = days + 719'468;
  const std::int64_t era = floor_div(z, 146'097);
  const std::int64_t day_of_era = z - era * 146'097;
  const std::int64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36'524 - day_of_era / 146'096) / 365;
  const std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const std::int64_t shifted_month = (5 * day_of_year + 2) / 153;
  const std::int64_t day = day_of_year - (153 * shifted_month + 2) / 5 + 1;
  const std::int64_t month = shifted_month < 10 ? shifted_month + 3 : shifted_month - 9;
  const std::int64_t year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", year, month, day, of_day / 3600, of_day / 60 % 60,
                     of_day % 60);
}

std::string format_utc_seconds_z(std::int64_t seconds) { return format_utc_seconds(seconds) + "Z"; }

std::optional<std::string> read_location_text(const std::filesystem::path& path) {
  return with_memory_failure_as_error([&]() -> std::optional<std::string> {
    std::optional<LoadedIndex> index = read_moov(path);
    if (!index) return std::nullopt;
    const ByteView bytes = index->bytes;
    std::optional<BoxSpan> moov = moov_of(bytes);
    if (!moov) return std::nullopt;
    if (auto udta = first_of(children_of(bytes, *moov), "udta")) {
      std::optional<BoxSpan> xyz = first_of(children_of(bytes, *udta), location_item_type);
      if (xyz && xyz->end - xyz->body >= 4) {
        const std::size_t length = load_u16(bytes, xyz->body);
        const std::size_t from = xyz->body + 4;
        // A counted text: only white space is trimmed, and a length past the item is cut.
        const std::string decoded = core::decode_utf8_lossy(text_of(bytes, from, from + std::min(length, xyz->end - from)));
        std::string text(core::trim_white_space(decoded));
        if (!text.empty()) return text;
      }
    }
    return find_metadata_value(bytes, location_key);
  });
}

std::optional<core::GpsPosition> parse_iso6709(std::string_view text) {
  text = core::trim_white_space(text);
  while (!text.empty() && text.back() == '/') text.remove_suffix(1);

  std::vector<std::string_view> parts;
  std::size_t part_start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((text[i] == '+' || text[i] == '-') && i > part_start) {
      parts.push_back(text.substr(part_start, i - part_start));
      part_start = i;
    }
  }
  if (part_start < text.size()) parts.push_back(text.substr(part_start));
  if (parts.size() < 2) return std::nullopt;

  auto parse_degrees = [](std::string_view part) -> std::optional<double> {
    if (!part.empty() && part.front() == '+') part.remove_prefix(1);
    double value = 0;
    auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (error != std::errc() || end != part.data() + part.size() || part.empty()) return std::nullopt;
    return value;
  };
  std::optional<double> latitude = parse_degrees(parts[0]);
  std::optional<double> longitude = parse_degrees(parts[1]);
  if (!latitude || !longitude) return std::nullopt;
  if (!(std::fabs(*latitude) <= 90) || !(std::fabs(*longitude) <= 180)) return std::nullopt;
  if (*latitude == 0 && *longitude == 0) return std::nullopt;
  return core::GpsPosition{*latitude, *longitude};
}

}  // namespace fotarium::media
