// Camera facts and user-data texts of QuickTime and MP4 files (see quicktime_camera.h).
#include "media/quicktime_camera.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "core/persist/file_io.h"
#include "core/text/unicode.h"
#include "media/quicktime_edit.h"
#include "media/text_trims.h"
#include "platform/byte_reader.h"

namespace fotarium::media {

namespace {

using platform::text_of;
using ByteView = std::span<const std::uint8_t>;

// Keys are read only up to this many entries.
constexpr std::uint64_t max_keys = 512;
// The language of written items: "und" (undetermined) packed as three 5-bit letters.
constexpr std::uint16_t udta_text_language = 0x55C4;
constexpr std::size_t max_item_text = 0xFFFF;

constexpr std::string_view make_key = "com.apple.quicktime.make";
constexpr std::string_view model_key = "com.apple.quicktime.model";
constexpr std::string_view software_key = "com.apple.quicktime.software";
constexpr std::string_view comment_key = "com.apple.quicktime.comment";

std::string trimmed_text(std::string_view bytes) {
  return std::string(core::trim_white_space(core::decode_utf8_lossy(bytes)));
}

const Mp4Box* first_of(const std::vector<Mp4Box>& boxes, FourCC type) {
  for (const Mp4Box& box : boxes) {
    if (box.type == type) return &box;
  }
  return nullptr;
}

bool names_box(const Mp4Box& box) {
  return box.type == FourCC("hdlr") || box.type == FourCC("keys") || box.type == FourCC("ilst");
}

// The keys of a `keys` payload in order; an entry's 1-based position is its index.
std::vector<std::string> keys_of(const Bytes& payload) {
  std::vector<std::string> keys;
  if (payload.size() < 8) return keys;
  const std::uint64_t count = std::min<std::uint64_t>(load_u32(payload, 4), max_keys);
  std::size_t entry = 8;
  while (keys.size() < count && payload.size() - entry >= 8) {
    const std::uint32_t size = load_u32(payload, entry);
    if (size < 8 || size > payload.size() - entry) break;
    keys.push_back(core::decode_utf8_lossy(text_of(payload, entry + 8, entry + size)));
    entry += size;
  }
  return keys;
}

// The first UTF-8 `data` value of an `ilst` item, trimmed; empty when there is none.
std::string item_value(const Mp4Box& item) {
  for (const Mp4Box& data : parse_boxes(item.payload)) {
    if (data.type != FourCC("data") || data.payload.size() <= 7) continue;
    // The type indicator's 24 bits after the version byte; 1 is UTF-8.
    if ((load_u32(data.payload, 0) & 0x00FF'FFFF) != 1) continue;
    return trimmed_text(text_of(data.payload, 8, data.payload.size()));
  }
  return {};
}

std::optional<std::string> value_for(const std::vector<std::pair<std::string, std::string>>& pairs,
                                     std::string_view key) {
  for (const auto& [name, value] : pairs) {
    if (core::equals_ignoring_ascii_case(name, key)) return value;
  }
  return std::nullopt;
}

// The bit depth named by the first sample entry of a video `stsd` payload.
std::uint32_t bit_depth_of(ByteView stsd, const std::vector<Mp4Box>& entry_children) {
  if (stsd.size() < 16) return 8;
  const std::string_view type = text_of(stsd, 12, 16);
  if (type.starts_with("ap4")) return type == "ap4h" ? 10 : 8;
  if (type.starts_with("apc")) return type == "apch" || type == "apcn" || type == "apco" || type == "apcs" ? 10 : 8;
  if (type == "avc1" || type == "avc3") {
    const Mp4Box* avcc = first_of(entry_children, "avcC");
    if (avcc == nullptr || avcc->payload.size() <= 1) return 8;
    const std::uint8_t profile = avcc->payload[1];
    return profile == 110 || profile == 122 || profile == 244 ? 10 : 8;
  }
  if ((type == "hev1" || type == "hvc1") && !entry_children.empty()) {
    const Mp4Box* hvcc = first_of(entry_children, "hvcC");
    if (hvcc == nullptr || hvcc->payload.size() < 18) return 8;
    return 8 + (hvcc->payload[17] & 7);
  }
  return 8;
}

// The `stsd` of a `trak` along mdia/minf/stbl.
const Mp4Box* sample_descriptions(const Mp4Box& trak) {
  const Mp4Box* box = &trak;
  for (FourCC step : {FourCC("mdia"), FourCC("minf"), FourCC("stbl"), FourCC("stsd")}) {
    box = first_child(*box, step);
    if (box == nullptr) return nullptr;
  }
  return box;
}

Bytes udta_item_payload(std::string_view text) {
  text = core::utf8_prefix_within(text, max_item_text);
  Bytes payload;
  append_u16(payload, static_cast<std::uint16_t>(text.size()));
  append_u16(payload, udta_text_language);
  payload.insert(payload.end(), text.begin(), text.end());
  return payload;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> metadata_key_values(std::span<const Mp4Box* const> metas) {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const Mp4Box* meta : metas) {
    if (meta == nullptr) continue;
    const ByteView payload = meta->payload;
    // The ISO form has version and flags before its boxes; the QuickTime form has not.
    std::vector<Mp4Box> children = parse_boxes(payload.size() >= 4 ? payload.subspan(4) : ByteView());
    if (std::none_of(children.begin(), children.end(), names_box)) children = parse_boxes(payload);

    const Mp4Box* keys_box = first_of(children, "keys");
    const std::vector<std::string> keys = keys_box != nullptr ? keys_of(keys_box->payload) : std::vector<std::string>();
    const Mp4Box* ilst = first_of(children, "ilst");
    if (ilst == nullptr) continue;
    for (const Mp4Box& item : parse_boxes(ilst->payload)) {
      const std::uint32_t key_index = load_u32(platform::byte_span(item.type.view()), 0);  // the type as a big-endian number
      if (key_index < 1 || key_index > keys.size()) continue;
      std::string value = item_value(item);
      if (!value.empty()) pairs.emplace_back(keys[key_index - 1], std::move(value));
    }
  }
  return pairs;
}

std::optional<std::string> udta_text(const Mp4Box* udta, FourCC type) {
  if (udta == nullptr) return std::nullopt;
  const Mp4Box* item = first_child(*udta, type);
  if (item == nullptr || item->payload.size() <= 1) return std::nullopt;
  const Bytes& payload = item->payload;
  const std::size_t length = load_u16(payload, 0);
  std::string_view bytes;
  if (payload.size() < length + 4) {
    if (payload.size() <= 3) return std::nullopt;
    bytes = text_of(payload, 4, payload.size());
  } else {
    bytes = text_of(payload, 4, 4 + length);
  }
  const std::string decoded = core::decode_utf8_lossy(bytes);
  std::string text(core::trim_white_space(trim_nuls(decoded)));
  if (text.empty()) return std::nullopt;
  return text;
}

std::optional<QuickTimeCamera> read_quicktime_camera(const std::filesystem::path& path) {
  return with_memory_failure_as_error([&]() -> std::optional<QuickTimeCamera> {
    auto index = mp4_read_index(path);
    if (!index) return std::nullopt;
    const Mp4Box& moov = index->moov;

    std::vector<const Mp4Box*> metas;
    if (const Mp4Box* meta = first_child(moov, "meta")) metas.push_back(meta);
    const Mp4Box* udta = first_child(moov, "udta");
    if (udta != nullptr && udta->children && !udta->children->empty()) {
      if (const Mp4Box* meta = first_child(*udta, "meta")) metas.push_back(meta);
    }
    const auto pairs = metadata_key_values(metas);

    // The first video track's first sample entry: its compressor name and its bit depth.
    std::string compressor;
    std::uint32_t bit_depth = 8;
    auto video = std::find_if(index->tracks.begin(), index->tracks.end(),
                              [](const Mp4Track& track) { return track.handler == FourCC("vide"); });
    if (video != index->tracks.end()) {
      if (const Mp4Box* stsd = sample_descriptions(video->trak)) {
        const ByteView p = stsd->payload;
        const std::size_t body = 16;
        if (p.size() > body + 73) {
          const std::size_t length = std::min<std::size_t>(p[body + 42], 31);
          compressor = trimmed_text(text_of(p, body + 43, body + 43 + length));
        }
        std::vector<Mp4Box> entry_children;
        if (p.size() >= body + 78) entry_children = parse_boxes(p.subspan(body + 78));
        bit_depth = bit_depth_of(p, entry_children);
      }
    }

    std::vector<std::string> parts;
    auto add = [&](std::optional<std::string> part) {
      if (!part || part->empty()) return;
      for (const std::string& earlier : parts) {
        if (core::equals_ignoring_ascii_case(earlier, *part)) return;
      }
      parts.push_back(std::move(*part));
    };
    add(value_for(pairs, make_key));
    add(udta_text(udta, "\xA9mak"));
    add(value_for(pairs, model_key));
    add(udta_text(udta, "\xA9mod"));
    add(value_for(pairs, software_key));
    add(udta_text(udta, "\xA9swr"));
    add(udta_text(udta, "\xA9too"));
    add(udta_text(udta, "\xA9" "enc"));
    add(compressor);

    QuickTimeCamera camera;
    for (const std::string& part : parts) {
      if (!camera.summary.empty()) camera.summary += " · ";
      camera.summary += part;
    }
    if (auto comment = value_for(pairs, comment_key)) {
      camera.comment = *comment;
    } else if (auto text = udta_text(udta, "\xA9" "cmt")) {
      camera.comment = *text;
    }
    camera.bit_depth = bit_depth;
    return camera;
  });
}

std::expected<void, std::string> write_udta_texts(const std::filesystem::path& path,
                                                  std::span<const UdtaTextItem> items) {
  return with_memory_failure_as_error([&]() -> std::expected<void, std::string> {
    auto index = mp4_read_index(path);
    if (!index) return std::unexpected(index.error());

    Mp4Box moov = index->moov;
    Mp4Box udta{"udta", {}, std::vector<Mp4Box>{}};
    if (moov.children) {
      auto found = std::find_if(moov.children->begin(), moov.children->end(),
                                [](const Mp4Box& child) { return child.type == FourCC("udta"); });
      if (found != moov.children->end()) {
        udta = std::move(*found);
        moov.children->erase(found);
      }
    }
    if (!udta.children) udta.children.emplace();
    for (const UdtaTextItem& item : items) {
      box_remove_children(udta, item.type);
      udta.children->push_back(Mp4Box{item.type, udta_item_payload(item.text), std::nullopt});
    }
    if (!moov.children) moov.children.emplace();
    moov.children->push_back(std::move(udta));

    auto old = std::find_if(index->top_boxes.begin(), index->top_boxes.end(),
                            [](const TopBox& box) { return box.type == FourCC("moov"); });
    if (old == index->top_boxes.end()) return std::unexpected(std::string("no moov"));

    core::FileDescriptor file(::open(path.c_str(), O_RDWR | O_CLOEXEC));
    if (file.get() < 0) return std::unexpected(os_error_text(errno));
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) return std::unexpected(os_error_text(errno));
    return append_index(file.get(), static_cast<std::uint64_t>(info.st_size), box_to_bytes(moov));
  });
}

}  // namespace fotarium::media
