// Which camera and software made a QuickTime or MP4 video, how many bits its picture
// samples have, and the user-data texts that mark what a conversion did to it.
//
// Both directions work on the index tree: the reader takes the QuickTime metadata keys,
// the classic user-data text items and the first video sample description; the writer
// replaces or adds user-data text items without moving the media data.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "media/mp4.h"

namespace fotarium::media {

struct QuickTimeCamera {
  std::string summary;  // make, model, software, ... each once, joined by " · "
  std::string comment;
  std::uint32_t bit_depth = 8;
};

// One user-data text item to write, such as `©cmt` and its text.
struct UdtaTextItem {
  FourCC type;
  std::string text;
};

// The camera facts of a file; nothing when its index can't be read. Missing boxes give
// empty texts and bit depth 8.
std::optional<QuickTimeCamera> read_quicktime_camera(const std::filesystem::path& path);

// The (key, value) pairs of the `keys`/`ilst` lists of these `meta` boxes: in `ilst`
// order, those of the first box first. Only UTF-8 values that are not empty count.
std::vector<std::pair<std::string, std::string>> metadata_key_values(std::span<const Mp4Box* const> metas);

// The text of the first user-data item of that type, trimmed of NULs and white space;
// nothing when there is no such item or its text is empty.
std::optional<std::string> udta_text(const Mp4Box* udta, FourCC type);

// Replaces or adds the items in the movie's user data: a new index is appended at the
// end of the file and the old one becomes `free`, so the media data does not move.
// Fails with the index reader's errors, "no moov", the refusals of `append_index` (a
// file that does not end with a complete box, has more than one index, or is stored in
// fragments), or the system's error; the old index stays in force until the new one is
// whole on the disk.
std::expected<void, std::string> write_udta_texts(const std::filesystem::path& path,
                                                  std::span<const UdtaTextItem> items);

}  // namespace fotarium::media
