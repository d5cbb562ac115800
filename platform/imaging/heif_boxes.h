// The items of a HEIF file as its 'meta' box lists them, read without libheif: each
// item's type, where its data lies, the properties that describe it and how items refer
// to each other. The decoder reads them to learn, before libheif allocates anything, how
// large the images it would decode are.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/imaging/picture_file.h"

namespace fotarium::platform::imaging {

// A box or item type, its four characters read big-endian.
constexpr std::uint32_t heif_type(std::string_view four) {
  return std::uint32_t{static_cast<std::uint8_t>(four[0])} << 24 | std::uint32_t{static_cast<std::uint8_t>(four[1])} << 16 |
         std::uint32_t{static_cast<std::uint8_t>(four[2])} << 8 | std::uint32_t{static_cast<std::uint8_t>(four[3])};
}

struct HeifExtent {
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
};

struct HeifItem {
  std::uint32_t id = 0;
  std::uint32_t type = 0;
  // Indexes into HeifBoxes::properties, in the order the file associates them.
  std::vector<std::size_t> properties;
  // Where the data lies: in the file, or in the 'idat' box; neither when the file does
  // not say or uses a way of its own (the data is then not read here).
  bool in_file = false;
  bool in_idat = false;
  std::vector<HeifExtent> extents;
};

// A property box: its type and the bytes after its header.
struct HeifProperty {
  std::uint32_t type = 0;
  std::vector<std::uint8_t> body;
};

struct HeifReference {
  std::uint32_t type = 0;
  std::uint32_t from = 0;
  std::vector<std::uint32_t> to;
};

struct HeifBoxes {
  std::map<std::uint32_t, HeifItem> items;
  std::vector<HeifProperty> properties;
  std::vector<HeifReference> references;
  std::vector<std::uint8_t> idat;

  const HeifItem* item(std::uint32_t id) const;
};

// The first 'meta' box at the top of the file, read whole; nothing when there is none or
// it is damaged (a box that does not fit in its parent, a count beyond its box), or
// larger than any real file's (its items, properties and references in 64 MiB).
std::optional<HeifBoxes> read_heif_boxes(const PictureFile& file);

// Up to `count` bytes of an item's data from `offset`, its extents taken one after the
// other (a length of 0 runs to the end of the file); fewer at the end of the data, and
// nothing when the item's data cannot be read.
std::optional<std::vector<std::uint8_t>> read_heif_item_data(const PictureFile& file, const HeifBoxes& boxes,
                                                             const HeifItem& item, std::uint64_t offset,
                                                             std::size_t count);

// The length of an item's data; nothing when it cannot be read.
std::optional<std::uint64_t> heif_item_data_length(const PictureFile& file, const HeifBoxes& boxes,
                                                   const HeifItem& item);

}  // namespace fotarium::platform::imaging
