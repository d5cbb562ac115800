#include "platform/imaging/heif_coded_size.h"

#include <algorithm>
#include <functional>
#include <set>
#include <tuple>
#include <unordered_map>

namespace fotarium::platform::imaging {

namespace {

// Reads bits from the top of each byte down; a read past the end gives 0 and marks the
// reader failed, so a parser checks once at the end.
class BitReader {
 public:
  explicit BitReader(ByteSpan bytes) : bytes_(bytes) {}

  std::uint32_t bits(int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = value << 1 | bit();
    return value;
  }
  void skip(int count) {
    for (int i = 0; i < count; ++i) bit();
  }
  // ue(v): a count of leading 0 bits, then as many bits.
  std::uint32_t exp_golomb() {
    int zeros = 0;
    while (bit() == 0) {
      if (failed_ || ++zeros > 31) return fail();
    }
    return static_cast<std::uint32_t>((std::uint64_t{1} << zeros) - 1 + bits(zeros));
  }
  // uvlc(): the same, where 32 or more zeros mean the largest number.
  std::uint32_t uvlc() {
    int zeros = 0;
    while (bit() == 0) {
      if (failed_) return 0;
      ++zeros;
    }
    if (zeros >= 32) return UINT32_MAX;
    return static_cast<std::uint32_t>((std::uint64_t{1} << zeros) - 1 + bits(zeros));
  }
  bool failed() const { return failed_; }

 private:
  std::uint32_t bit() {
    if (position_ >= bytes_.size() * 8) return fail();
    std::uint32_t value = bytes_[position_ / 8] >> (7 - position_ % 8) & 1;
    ++position_;
    return value;
  }
  std::uint32_t fail() {
    failed_ = true;
    return 0;
  }

  ByteSpan bytes_;
  std::size_t position_ = 0;
  bool failed_ = false;
};

constexpr int kHevcSequenceParameterSet = 33;
constexpr int kAv1SequenceHeader = 1;
// More units than this in one image's data is no real picture.
constexpr std::uint64_t kMaxUnitsPerImage = 1 << 16;
// The fields read here lie at the start of their unit.
constexpr std::size_t kUnitHeadBytes = 1024;
// Images made of images made of images: real files nest two or three deep.
constexpr std::size_t kMaxNesting = 32;

std::optional<PictureSize> size_of(std::uint32_t width, std::uint32_t height) {
  if (width == 0 || height == 0) return std::nullopt;
  return PictureSize{width, height};
}

PictureSize turned(PictureSize size) { return {size.height, size.width}; }

// Streams code whole blocks; what they code beyond the image is cropped off. The image's
// size may be given turned: libheif itself writes a rotated image's size after the
// rotation, and the turned size costs no more memory.
bool coded_within(PictureSize coded, PictureSize image) {
  auto rounded = [](std::uint32_t side) { return (std::uint64_t{side} + 63) / 64 * 64; };
  auto fits = [&](PictureSize size) {
    return coded.width <= rounded(size.width) && coded.height <= rounded(size.height);
  };
  return (fits(image) || fits(turned(image))) && within_pixel_budget(coded);
}

bool output_within(PictureSize output, PictureSize image) {
  auto fits = [&](PictureSize size) { return output.width <= size.width && output.height <= size.height; };
  return (fits(image) || fits(turned(image))) && within_pixel_budget(output);
}

// Reads `count` bytes of a unit stream from `offset`: fewer at its end, nothing on failure.
using UnitReader = std::function<std::optional<std::vector<std::uint8_t>>(std::uint64_t offset, std::size_t count)>;

// Whether every sequence parameter set among the length-prefixed NAL units codes a
// picture within `image`.
bool hevc_units_within(const UnitReader& read, std::uint64_t total, std::size_t length_size, PictureSize image) {
  std::uint64_t units = 0;
  for (std::uint64_t at = 0; total - at > length_size; ++units) {
    if (units == kMaxUnitsPerImage) return false;
    auto head = read(at, length_size + 2);
    if (!head) return false;
    if (head->size() < length_size + 2) break;
    std::uint64_t length = 0;
    for (std::size_t i = 0; i < length_size; ++i) length = length << 8 | (*head)[i];
    if ((((*head)[length_size] >> 1) & 0x3f) == kHevcSequenceParameterSet) {
      auto unit = read(at + length_size, static_cast<std::size_t>(std::min<std::uint64_t>(length, kUnitHeadBytes)));
      if (!unit) return false;
      auto coded = hevc_coded_size(*unit);
      if (!coded || !coded_within(*coded, image)) return false;
    }
    if (length > total - at - length_size) break;
    at += length_size + length;
  }
  return true;
}

// Whether every sequence header among the OBUs allows frames within `image` only.
bool av1_units_within(const UnitReader& read, std::uint64_t total, PictureSize image) {
  std::uint64_t units = 0;
  for (std::uint64_t at = 0; at < total; ++units) {
    if (units == kMaxUnitsPerImage) return false;
    auto head = read(at, 10);
    if (!head || head->empty()) return false;
    const std::uint8_t first = (*head)[0];
    const int type = first >> 3 & 15;
    std::size_t header = (first & 4) != 0 ? 2 : 1;
    std::uint64_t size = 0;
    if ((first & 2) != 0) {
      // leb128: seven bits a byte, lowest first, at most eight bytes.
      int shift = 0;
      for (bool more = true; more; shift += 7) {
        if (header >= head->size() || shift > 49) return false;
        std::uint8_t byte = (*head)[header++];
        size |= std::uint64_t{byte & 0x7fu} << shift;
        more = (byte & 0x80) != 0;
      }
    } else {
      if (header > total - at) return false;
      size = total - at - header;
    }
    if (header > total - at || size > total - at - header) return false;
    if (type == kAv1SequenceHeader) {
      auto payload = read(at + header, static_cast<std::size_t>(std::min<std::uint64_t>(size, kUnitHeadBytes)));
      if (!payload) return false;
      auto largest = av1_largest_frame(*payload);
      if (!largest || !coded_within(*largest, image)) return false;
    }
    at += header + size;
  }
  return true;
}

UnitReader memory_reader(ByteSpan bytes) {
  return [bytes](std::uint64_t offset, std::size_t count) -> std::optional<std::vector<std::uint8_t>> {
    if (offset > bytes.size()) return std::vector<std::uint8_t>{};
    auto from = bytes.begin() + static_cast<std::ptrdiff_t>(offset);
    return std::vector<std::uint8_t>(from, from + static_cast<std::ptrdiff_t>(
                                                      std::min<std::uint64_t>(count, bytes.size() - offset)));
  };
}

struct Checker {
  const PictureFile& file;
  const HeifBoxes& boxes;
  // The images each image is made of: a derived image's inputs, and the alpha planes and
  // other auxiliary images that go with it.
  std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> parts;
  std::vector<std::uint32_t> path;
  std::set<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>> passed;

  Checker(const PictureFile& f, const HeifBoxes& b) : file(f), boxes(b) {
    for (const HeifReference& reference : boxes.references) {
      if (reference.type == heif_type("dimg")) {
        auto& inputs = parts[reference.from];
        inputs.insert(inputs.end(), reference.to.begin(), reference.to.end());
      }
      if (reference.type == heif_type("auxl")) {
        for (std::uint32_t to : reference.to) parts[to].push_back(reference.from);
      }
    }
  }

  UnitReader data_reader(const HeifItem& item) const {
    return [this, &item](std::uint64_t offset, std::size_t count) {
      return read_heif_item_data(file, boxes, item, offset, count);
    };
  }

  // The item's own size; nothing when it has none, or sizes that differ.
  std::optional<std::optional<PictureSize>> own_size(const HeifItem& item) const {
    std::optional<PictureSize> size;
    for (std::size_t index : item.properties) {
      if (index >= boxes.properties.size() || boxes.properties[index].type != heif_type("ispe")) continue;
      ByteSpan body = boxes.properties[index].body;
      auto width = read_be32(body, 4), height = read_be32(body, 8);
      if (!width || !height) return std::nullopt;
      PictureSize declared{*width, *height};
      if (size && *size != declared) return std::nullopt;
      size = declared;
    }
    return size;
  }

  bool coded_streams_within(const HeifItem& item, PictureSize image) const {
    for (std::size_t index : item.properties) {
      if (index >= boxes.properties.size()) continue;
      const HeifProperty& property = boxes.properties[index];
      if (item.type == heif_type("hvc1") && property.type == heif_type("hvcC")) {
        if (!hevc_configuration_within(item, property.body, image)) return false;
      }
      if (item.type == heif_type("av01") && property.type == heif_type("av1C")) {
        ByteSpan body = property.body;
        if (body.size() < 4 || !av1_units_within(memory_reader(body.subspan(4)), body.size() - 4, image)) return false;
        auto length = heif_item_data_length(file, boxes, item);
        if (!length || !av1_units_within(data_reader(item), *length, image)) return false;
      }
    }
    return true;
  }

  // The parameter sets in the configuration, then those the data brings.
  bool hevc_configuration_within(const HeifItem& item, ByteSpan body, PictureSize image) const {
    if (body.size() < 23) return false;
    const std::size_t length_size = (body[21] & 3u) + 1;
    std::size_t at = 23;
    for (int array = 0; array < body[22]; ++array) {
      auto count = read_be16(body, at + 1);
      if (!count) return false;
      at += 3;
      for (int n = 0; n < *count; ++n) {
        auto length = read_be16(body, at);
        if (!length || body.size() - at - 2 < *length) return false;
        ByteSpan unit = body.subspan(at + 2, *length);
        if (!unit.empty() && (unit[0] >> 1 & 0x3f) == kHevcSequenceParameterSet) {
          auto coded = hevc_coded_size(unit);
          if (!coded || !coded_within(*coded, image)) return false;
        }
        at += 2 + *length;
      }
    }
    auto length = heif_item_data_length(file, boxes, item);
    return length && hevc_units_within(data_reader(item), *length, length_size, image);
  }

  // A grid's or an overlay's output, which libheif allocates whole before its inputs.
  bool derived_output_within(const HeifItem& item, PictureSize image) const {
    const bool grid = item.type == heif_type("grid");
    if (!grid && item.type != heif_type("iovl")) return true;
    auto data = read_heif_item_data(file, boxes, item, 0, 20);
    if (!data || data->size() < 2) return false;
    ByteSpan bytes = *data;
    const std::size_t at = grid ? 4 : 10;
    std::optional<PictureSize> output;
    if (((*data)[1] & 1) != 0) {
      auto width = read_be32(bytes, at), height = read_be32(bytes, at + 4);
      if (width && height) output = size_of(*width, *height);
    } else {
      auto width = read_be16(bytes, at), height = read_be16(bytes, at + 2);
      if (width && height) output = size_of(*width, *height);
    }
    return output && output_within(*output, image);
  }

  bool within(std::uint32_t id, std::optional<PictureSize> whole) {
    const HeifItem* item = boxes.item(id);
    if (item == nullptr || path.size() == kMaxNesting || std::find(path.begin(), path.end(), id) != path.end()) {
      return false;
    }
    auto own = own_size(*item);
    if (!own) return false;
    std::optional<PictureSize> image = *own ? *own : whole;
    if (!image || !within_pixel_budget(*image)) return false;
    const std::tuple<std::uint32_t, std::uint32_t, std::uint32_t> key{id, image->width, image->height};
    if (passed.contains(key)) return true;
    if (!coded_streams_within(*item, *image) || !derived_output_within(*item, *image)) return false;
    path.push_back(id);
    if (auto found = parts.find(id); found != parts.end()) {
      for (std::uint32_t part : found->second) {
        if (!within(part, image)) return false;
      }
    }
    path.pop_back();
    passed.insert(key);
    return true;
  }
};

}  // namespace

std::optional<PictureSize> hevc_coded_size(ByteSpan nal_unit) {
  if (nal_unit.size() < 2 || (nal_unit[0] >> 1 & 0x3f) != kHevcSequenceParameterSet) return std::nullopt;
  // The payload without the bytes that keep it from looking like a start code.
  std::vector<std::uint8_t> payload;
  int zeros = 0;
  for (std::uint8_t byte : nal_unit.subspan(2)) {
    if (zeros >= 2 && byte == 3) {
      zeros = 0;
      continue;
    }
    payload.push_back(byte);
    zeros = byte == 0 ? zeros + 1 : 0;
  }
  BitReader bits(payload);
  bits.skip(4);
  const std::uint32_t sub_layers = bits.bits(3);
  bits.skip(1);
  // profile_tier_level: the general profile and level, then those of each sub-layer.
  bits.skip(88 + 8);
  std::vector<std::pair<bool, bool>> present;
  for (std::uint32_t i = 0; i < sub_layers; ++i) {
    bool profile = bits.bits(1) != 0;
    present.emplace_back(profile, bits.bits(1) != 0);
  }
  if (sub_layers > 0) bits.skip(2 * static_cast<int>(8 - sub_layers));
  for (auto [profile, level] : present) {
    if (profile) bits.skip(88);
    if (level) bits.skip(8);
  }
  bits.exp_golomb();
  if (bits.exp_golomb() == 3) bits.skip(1);
  const std::uint32_t width = bits.exp_golomb();
  const std::uint32_t height = bits.exp_golomb();
  if (bits.failed()) return std::nullopt;
  return size_of(width, height);
}

std::optional<PictureSize> av1_largest_frame(ByteSpan sequence_header) {
  BitReader bits(sequence_header);
  bits.skip(3 + 1);
  if (bits.bits(1) != 0) {
    // A reduced still picture header: only the level precedes the sizes.
    bits.skip(5);
  } else {
    bool decoder_model = false;
    int delay_length = 0;
    if (bits.bits(1) != 0) {
      bits.skip(64);
      if (bits.bits(1) != 0) bits.uvlc();
      decoder_model = bits.bits(1) != 0;
      if (decoder_model) {
        delay_length = static_cast<int>(bits.bits(5)) + 1;
        bits.skip(32 + 5 + 5);
      }
    }
    const bool display_delay = bits.bits(1) != 0;
    const std::uint32_t points = bits.bits(5) + 1;
    for (std::uint32_t i = 0; i < points && !bits.failed(); ++i) {
      bits.skip(12);
      if (bits.bits(5) > 7) bits.skip(1);
      if (decoder_model && bits.bits(1) != 0) bits.skip(2 * delay_length + 1);
      if (display_delay && bits.bits(1) != 0) bits.skip(4);
    }
  }
  const int width_bits = static_cast<int>(bits.bits(4)) + 1;
  const int height_bits = static_cast<int>(bits.bits(4)) + 1;
  const std::uint64_t width = std::uint64_t{bits.bits(width_bits)} + 1;
  const std::uint64_t height = std::uint64_t{bits.bits(height_bits)} + 1;
  if (bits.failed()) return std::nullopt;
  return PictureSize{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
}

bool heif_image_within_declared_sizes(const PictureFile& file, std::uint32_t item) {
  auto boxes = read_heif_boxes(file);
  if (!boxes) return false;
  Checker checker(file, *boxes);
  return checker.within(item, std::nullopt);
}

}  // namespace fotarium::platform::imaging
