#include "platform/imaging/heif_boxes.h"

#include <algorithm>

#include "platform/byte_reader.h"

namespace fotarium::platform::imaging {

namespace {

constexpr std::uint64_t kMaxMetaBytes = std::uint64_t{64} << 20;

struct Box {
  std::uint32_t type = 0;
  std::size_t body = 0;  // the offset of the bytes after the header
  std::size_t end = 0;
};

// The box at `at` within bytes[..end); nothing when its header or its size do not fit.
std::optional<Box> box_at(ByteSpan bytes, std::size_t at, std::size_t end) {
  auto size32 = read_be32(bytes, at);
  auto type = read_be32(bytes, at + 4);
  if (!size32 || !type || at + 8 > end) return std::nullopt;
  std::uint64_t size = *size32;
  std::size_t header = 8;
  if (size == 1) {
    auto size64 = read_be64(bytes, at + 8);
    if (!size64) return std::nullopt;
    size = *size64;
    header = 16;
  } else if (size == 0) {
    size = end - at;
  }
  if (size < header || size > end - at) return std::nullopt;
  return Box{*type, at + header, at + static_cast<std::size_t>(size)};
}

// Calls `visit` with every child box in bytes[from..end); false when one does not fit.
template <typename Visit>
bool for_each_box(ByteSpan bytes, std::size_t from, std::size_t end, Visit visit) {
  while (from < end) {
    auto box = box_at(bytes, from, end);
    if (!box || !visit(*box)) return false;
    from = box->end;
  }
  return true;
}

// Reads the numbers of a box one after the other; a read past `end` sets `failed`.
struct FieldReader {
  ByteSpan bytes;
  std::size_t at;
  std::size_t end;
  bool failed = false;

  std::uint64_t number(std::size_t width) {
    if (width > 8 || at > end || end - at < width) {
      failed = true;
      return 0;
    }
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) value = value << 8 | bytes[at + i];
    at += width;
    return value;
  }
};

HeifItem& item_with_id(HeifBoxes& boxes, std::uint32_t id) {
  HeifItem& item = boxes.items[id];
  item.id = id;
  return item;
}

bool read_item_infos(ByteSpan bytes, const Box& iinf, HeifBoxes& boxes) {
  FieldReader fields{bytes, iinf.body, iinf.end};
  std::uint64_t version = fields.number(1);
  fields.number(3);
  fields.number(version == 0 ? 2 : 4);
  if (fields.failed) return false;
  return for_each_box(bytes, fields.at, iinf.end, [&](const Box& infe) {
    if (infe.type != heif_type("infe")) return true;
    FieldReader entry{bytes, infe.body, infe.end};
    std::uint64_t entry_version = entry.number(1);
    entry.number(3);
    // Entries before version 2 name no item type: they are no images.
    if (entry_version < 2) return !entry.failed;
    auto id = static_cast<std::uint32_t>(entry.number(entry_version == 2 ? 2 : 4));
    entry.number(2);
    auto type = static_cast<std::uint32_t>(entry.number(4));
    if (entry.failed) return false;
    item_with_id(boxes, id).type = type;
    return true;
  });
}

bool read_locations(ByteSpan bytes, const Box& iloc, HeifBoxes& boxes) {
  FieldReader fields{bytes, iloc.body, iloc.end};
  std::uint64_t version = fields.number(1);
  fields.number(3);
  std::uint64_t sizes = fields.number(2);
  const std::size_t offset_size = sizes >> 12 & 15, length_size = sizes >> 8 & 15, base_size = sizes >> 4 & 15;
  const std::size_t index_size = version == 1 || version == 2 ? sizes & 15 : 0;
  std::uint64_t count = fields.number(version < 2 ? 2 : 4);
  for (std::uint64_t i = 0; i < count && !fields.failed; ++i) {
    auto id = static_cast<std::uint32_t>(fields.number(version < 2 ? 2 : 4));
    std::uint64_t method = version == 1 || version == 2 ? fields.number(2) & 15 : 0;
    std::uint64_t reference = fields.number(2);
    std::uint64_t base = fields.number(base_size);
    std::uint64_t extents = fields.number(2);
    HeifItem& item = item_with_id(boxes, id);
    item.extents.clear();
    // Data in another file, or built from other items, is not read here.
    item.in_file = method == 0 && reference == 0;
    item.in_idat = method == 1;
    for (std::uint64_t e = 0; e < extents && !fields.failed; ++e) {
      fields.number(index_size);
      std::uint64_t offset = fields.number(offset_size);
      std::uint64_t length = fields.number(length_size);
      if (base > UINT64_MAX - offset) return false;
      item.extents.push_back(HeifExtent{base + offset, length});
    }
  }
  return !fields.failed;
}

bool read_references(ByteSpan bytes, const Box& iref, HeifBoxes& boxes) {
  FieldReader fields{bytes, iref.body, iref.end};
  std::uint64_t version = fields.number(1);
  fields.number(3);
  if (fields.failed) return false;
  const std::size_t id_size = version == 0 ? 2 : 4;
  return for_each_box(bytes, fields.at, iref.end, [&](const Box& box) {
    FieldReader entry{bytes, box.body, box.end};
    HeifReference reference;
    reference.type = box.type;
    reference.from = static_cast<std::uint32_t>(entry.number(id_size));
    std::uint64_t count = entry.number(2);
    for (std::uint64_t i = 0; i < count && !entry.failed; ++i) {
      reference.to.push_back(static_cast<std::uint32_t>(entry.number(id_size)));
    }
    if (entry.failed) return false;
    boxes.references.push_back(std::move(reference));
    return true;
  });
}

bool read_associations(ByteSpan bytes, const Box& ipma, HeifBoxes& boxes) {
  FieldReader fields{bytes, ipma.body, ipma.end};
  std::uint64_t version = fields.number(1);
  std::uint64_t flags = fields.number(3);
  std::uint64_t count = fields.number(4);
  for (std::uint64_t i = 0; i < count && !fields.failed; ++i) {
    auto id = static_cast<std::uint32_t>(fields.number(version < 1 ? 2 : 4));
    std::uint64_t associations = fields.number(1);
    HeifItem& item = item_with_id(boxes, id);
    for (std::uint64_t a = 0; a < associations && !fields.failed; ++a) {
      // The top bit marks an essential property; the rest count from 1, 0 being none.
      std::uint64_t index = (flags & 1) != 0 ? fields.number(2) & 0x7fff : fields.number(1) & 0x7f;
      if (index != 0) item.properties.push_back(static_cast<std::size_t>(index - 1));
    }
  }
  return !fields.failed;
}

bool read_item_properties(ByteSpan bytes, const Box& iprp, HeifBoxes& boxes) {
  return for_each_box(bytes, iprp.body, iprp.end, [&](const Box& child) {
    if (child.type == heif_type("ipco")) {
      return for_each_box(bytes, child.body, child.end, [&](const Box& property) {
        boxes.properties.push_back(
            HeifProperty{property.type, std::vector<std::uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(property.body),
                                                                  bytes.begin() + static_cast<std::ptrdiff_t>(property.end))});
        return true;
      });
    }
    if (child.type == heif_type("ipma")) return read_associations(bytes, child, boxes);
    return true;
  });
}

std::optional<HeifBoxes> parse_meta(ByteSpan bytes) {
  HeifBoxes boxes;
  // 'meta' is a full box: its children follow its version and flags.
  bool read = for_each_box(bytes, 4, bytes.size(), [&](const Box& child) {
    switch (child.type) {
      case heif_type("iinf"): return read_item_infos(bytes, child, boxes);
      case heif_type("iloc"): return read_locations(bytes, child, boxes);
      case heif_type("iref"): return read_references(bytes, child, boxes);
      case heif_type("iprp"): return read_item_properties(bytes, child, boxes);
      case heif_type("idat"):
        boxes.idat.assign(bytes.begin() + static_cast<std::ptrdiff_t>(child.body),
                          bytes.begin() + static_cast<std::ptrdiff_t>(child.end));
        return true;
      default: return true;
    }
  });
  if (!read || bytes.size() < 4) return std::nullopt;
  return boxes;
}

// The item's extents with their true lengths (a length of 0 runs to the end of the file
// or of the 'idat' box); nothing when one lies outside them.
std::optional<std::vector<HeifExtent>> resolved_extents(const PictureFile& file, const HeifBoxes& boxes,
                                                        const HeifItem& item) {
  if (!item.in_file && !item.in_idat) return std::nullopt;
  const std::uint64_t end = item.in_file ? file.size() : boxes.idat.size();
  std::vector<HeifExtent> extents;
  for (HeifExtent extent : item.extents) {
    if (extent.offset > end) return std::nullopt;
    if (extent.length == 0) extent.length = end - extent.offset;
    if (extent.length > end - extent.offset) return std::nullopt;
    extents.push_back(extent);
  }
  return extents;
}

}  // namespace

const HeifItem* HeifBoxes::item(std::uint32_t id) const {
  auto found = items.find(id);
  return found == items.end() ? nullptr : &found->second;
}

std::optional<HeifBoxes> read_heif_boxes(const PictureFile& file) {
  std::uint64_t at = 0;
  while (at < file.size()) {
    std::uint8_t header[16];
    auto got = file.read_at(at, header, sizeof header);
    if (!got || *got < 8) return std::nullopt;
    ByteSpan head{header, *got};
    std::uint64_t size = *read_be32(head, 0);
    std::uint64_t header_size = 8;
    if (size == 1) {
      auto size64 = read_be64(head, 8);
      if (!size64) return std::nullopt;
      size = *size64;
      header_size = 16;
    } else if (size == 0) {
      size = file.size() - at;
    }
    if (size < header_size || size > file.size() - at) return std::nullopt;
    if (*read_be32(head, 4) == heif_type("meta")) {
      if (size - header_size > kMaxMetaBytes) return std::nullopt;
      auto meta = file.read_exactly(at + header_size, static_cast<std::size_t>(size - header_size));
      if (!meta) return std::nullopt;
      return parse_meta(meta->span());
    }
    at += size;
  }
  return std::nullopt;
}

std::optional<std::uint64_t> heif_item_data_length(const PictureFile& file, const HeifBoxes& boxes,
                                                   const HeifItem& item) {
  auto extents = resolved_extents(file, boxes, item);
  if (!extents) return std::nullopt;
  std::uint64_t length = 0;
  for (const HeifExtent& extent : *extents) length += extent.length;
  return length;
}

std::optional<std::vector<std::uint8_t>> read_heif_item_data(const PictureFile& file, const HeifBoxes& boxes,
                                                             const HeifItem& item, std::uint64_t offset,
                                                             std::size_t count) {
  auto extents = resolved_extents(file, boxes, item);
  if (!extents) return std::nullopt;
  std::vector<std::uint8_t> data;
  for (const HeifExtent& extent : *extents) {
    if (data.size() == count) break;
    if (offset >= extent.length) {
      offset -= extent.length;
      continue;
    }
    const std::size_t take =
        static_cast<std::size_t>(std::min<std::uint64_t>(count - data.size(), extent.length - offset));
    const std::size_t before = data.size();
    data.resize(before + take);
    if (item.in_idat) {
      std::copy_n(boxes.idat.begin() + static_cast<std::ptrdiff_t>(extent.offset + offset), take, data.begin() + before);
    } else {
      auto got = file.read_at(extent.offset + offset, data.data() + before, take);
      if (!got || *got != take) return std::nullopt;
    }
    offset = 0;
  }
  return data;
}

}  // namespace fotarium::platform::imaging
