// What a file is, from its name alone: extensions, media kinds, camera RAW formats.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "core/filters.h"
#include "core/model.h"

namespace fotarium::core {

// "." and the fully lower-cased text after the name's last "."; empty when the name has
// no ".", when its only "." is its first character (".bashrc"), or when "." ends it.
std::string file_extension_lower(std::string_view name);
// Trimmed of Unicode white space, fully lower-cased, one leading "." removed.
std::string normalize_extension(std::string_view extension);
// The kind of files with this extension (normalised first); unknown ones are Other.
MediaKind media_kind_for_extension(std::string_view extension);
// Whether the extension (with or without a leading ".") names one of the 27 camera RAW
// formats: ASCII case ignored, at most 15 bytes after trimming.
bool is_raw_extension(std::string_view extension);

// "{maker} RAW ({EXTENSION})", the extension fully upper-cased: Nikon and nef give
// "Nikon RAW (NEF)".
std::string raw_format_label(std::string_view extension, std::string_view maker);

// A count of files: all of them, and how many of each kind (a kind with no files may
// be missing from the map).
struct KindCounts {
  std::uint64_t total = 0;
  std::map<MediaKind, std::uint64_t> by_kind;
  friend bool operator==(const KindCounts&, const KindCounts&) = default;
};

// The count a kind filter refers to: the total for All, the images or the videos
// otherwise (0 when the map has no entry for the kind).
std::uint64_t kind_count(const KindCounts& counts, KindFilter filter);

struct PhoneEntry;
// Whether an entry of a phone's listing is a video, or a photo or a video, by its
// name's extension; a folder never is. The phones pane picks the entry's icon so.
bool device_entry_is_video(const PhoneEntry& entry);
bool device_entry_is_photo_or_video(const PhoneEntry& entry);

}  // namespace fotarium::core
