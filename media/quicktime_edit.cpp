// In-place edits of a QuickTime or MP4 index (see quicktime_edit.h).
#include "media/quicktime_edit.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <new>
#include <vector>

#include "core/persist/atomic_write.h"
#include "core/persist/file_io.h"
#include "core/text/unicode.h"
#include "media/hidden_files.h"
#include "media/mp4_fragments.h"
#include "media/quicktime.h"
#include "media/text_trims.h"
#include "platform/byte_reader.h"

namespace fotarium::media {

namespace {

using ByteView = std::span<const std::uint8_t>;

constexpr std::uint32_t fixed_one = 0x0001'0000;  // 1 in 16.16
constexpr std::uint32_t unit_w = 0x4000'0000;     // 1 in 2.30
constexpr std::size_t copy_buffer_bytes = 1 << 20;
// The language of a written location: "eng" packed as three 5-bit letters.
constexpr std::uint16_t location_language = 0x15C7;
constexpr std::uint16_t max_item_text = 0xFFFF;

std::string last_os_error() { return os_error_text(errno); }

std::expected<void, std::string> write_at(int fd, std::uint64_t offset, ByteView bytes) {
  return write_exactly(fd, offset, bytes);
}

// Each step of an in-place edit reaches the disk before the next one makes it count.
std::expected<void, std::string> flush(int fd) {
  if (::fdatasync(fd) != 0) return std::unexpected(last_os_error());
  return {};
}

std::optional<BoxSpan> first_of(const std::vector<BoxSpan>& boxes, FourCC type) {
  for (const BoxSpan& box : boxes) {
    if (box.type == type) return box;
  }
  return std::nullopt;
}

std::size_t header_size(ByteView box) { return box.size() >= 16 && load_u32(box, 0) == 1 ? 16 : 8; }

// The `©xyz` item for a location text; a text longer than its 16-bit length can say is
// cut at a character boundary.
Bytes location_item(std::string_view location) {
  const std::string_view text = core::utf8_prefix_within(location, max_item_text);
  Bytes item;
  append_u32(item, static_cast<std::uint32_t>(text.size() + 12));
  append_fourcc(item, location_item_type);
  append_u16(item, static_cast<std::uint16_t>(text.size()));
  append_u16(item, location_language);
  item.insert(item.end(), text.begin(), text.end());
  return item;
}

// The `udta` that `moov_with_location` grows: the first one with an 8-byte header whose
// size still fits 32 bits with the item added.
std::optional<BoxSpan> growable_udta(ByteView moov, std::size_t item_size) {
  for (const BoxSpan& child : child_boxes(moov, header_size(moov), moov.size())) {
    if (child.type == FourCC("udta") && child.body - child.start == 8 &&
        child.end - child.start + item_size <= 0xFFFF'FFFFu) {
      return child;
    }
  }
  return std::nullopt;
}

std::array<std::uint32_t, 9> rotation_matrix(std::int32_t rotation, std::uint32_t width, std::uint32_t height) {
  const std::int32_t degrees = ((rotation % 360) + 360) % 360;
  const std::uint32_t minus_one = static_cast<std::uint32_t>(-static_cast<std::int64_t>(fixed_one));
  const std::uint32_t w = width * fixed_one;
  const std::uint32_t h = height * fixed_one;
  switch (degrees) {
    case 90: return {0, fixed_one, 0, minus_one, 0, 0, h, 0, unit_w};
    case 180: return {minus_one, 0, 0, 0, minus_one, 0, w, h, unit_w};
    case 270: return {0, minus_one, 0, fixed_one, 0, 0, 0, w, unit_w};
    default: return {fixed_one, 0, 0, 0, fixed_one, 0, 0, 0, unit_w};
  }
}

// Grows a last-in-file `moov` into `grown` (its `moov_with_location`) without a moment
// in which the file does not read: the added bytes go past the old end first (as a box
// that fills the file), then the `moov` size takes them in as a child, then the `udta`
// size takes them into the user data. Nothing when `grown` is not the old bytes plus
// such a tail (the caller then appends a whole new index instead).
std::optional<std::expected<void, std::string>> grow_index_in_place(int fd, std::uint64_t moov_offset,
                                                                    ByteView old_moov, ByteView grown,
                                                                    std::size_t item_size) {
  if (grown.size() <= old_moov.size()) return std::nullopt;
  const std::size_t header = header_size(old_moov);
  std::optional<BoxSpan> udta = growable_udta(old_moov, item_size);
  if (udta && udta->end != old_moov.size()) return std::nullopt;

  // The steps' result must be exactly the grown index.
  Bytes expected(old_moov.begin(), old_moov.end());
  if (header == 16) {
    store_u64(expected, 8, grown.size());
  } else {
    store_u32(expected, 0, static_cast<std::uint32_t>(grown.size()));
  }
  if (udta) store_u32(expected, udta->start, static_cast<std::uint32_t>(udta->end - udta->start + item_size));
  expected.insert(expected.end(), grown.begin() + static_cast<std::ptrdiff_t>(old_moov.size()), grown.end());
  if (!std::equal(expected.begin(), expected.end(), grown.begin(), grown.end())) return std::nullopt;

  const std::uint64_t old_end = moov_offset + old_moov.size();
  const ByteView tail = grown.subspan(old_moov.size());
  auto result = [&]() -> std::expected<void, std::string> {
    // The few bytes a scan ignores after the last box go first: they would otherwise
    // start a box header in front of the zeros.
    if (::ftruncate(fd, static_cast<off_t>(old_end)) != 0) return std::unexpected(last_os_error());
    if (::ftruncate(fd, static_cast<off_t>(old_end + tail.size())) != 0) return std::unexpected(last_os_error());
    if (auto written = write_at(fd, old_end, tail); !written) {
      ::ftruncate(fd, static_cast<off_t>(old_end));
      return written;
    }
    if (auto flushed = flush(fd); !flushed) return flushed;
    const ByteView moov_size = ByteView(expected).subspan(header == 16 ? 8 : 0, header == 16 ? 8 : 4);
    if (auto written = write_at(fd, moov_offset + (header == 16 ? 8 : 0), moov_size); !written) return written;
    if (auto flushed = flush(fd); !flushed) return flushed;
    if (udta) {
      const ByteView udta_size = ByteView(expected).subspan(udta->start, 4);
      if (auto written = write_at(fd, moov_offset + udta->start, udta_size); !written) return written;
      if (auto flushed = flush(fd); !flushed) return flushed;
    }
    return {};
  }();
  return result;
}

// Makes the last box end the file and state its size, when it is the whole rest of the
// file: the few bytes a scan ignores after it are cut, and a size of 0 (to the end of the
// file) is written out, which reads the same.
std::expected<void, std::string> settle_last_box(int fd, const TopBox& last) {
  const std::uint64_t end = last.offset + last.size;
  if (::ftruncate(fd, static_cast<off_t>(end)) != 0) return std::unexpected(last_os_error());
  std::uint8_t size_field[4];
  if (auto read = read_exactly(fd, last.offset, size_field, 4); !read) return std::unexpected(read.error());
  if (load_u32(size_field, 0) != 0 || last.size > 0xFFFF'FFFFu) return flush(fd);
  Bytes size;
  append_u32(size, static_cast<std::uint32_t>(last.size));
  if (auto written = write_at(fd, last.offset, size); !written) return written;
  return flush(fd);
}

// Adds the distance to one absolute file position stored at `at`, 4 or 8 bytes wide,
// when it points into the moved data. False when a 4-byte field cannot hold the result.
bool shift_position(std::span<std::uint8_t> buffer, std::size_t at, std::size_t width, std::int64_t distance,
                    const MovedData& moved) {
  const std::uint64_t position = width == 8 ? load_u64(buffer, at) : load_u32(buffer, at);
  if (position < moved.from || position >= moved.to) return true;
  if (width == 8) {
    store_u64(buffer, at, position + static_cast<std::uint64_t>(distance));
    return true;
  }
  const std::int64_t value = static_cast<std::int64_t>(position) + distance;
  if (value < 0 || value > 0xFFFF'FFFFll) return false;
  store_u32(buffer, at, static_cast<std::uint32_t>(value));
  return true;
}

// The position `field` bytes into each of `count` entries of `entry_size` bytes from
// `first`, as far as the box holds whole entries.
bool shift_positions(std::span<std::uint8_t> buffer, const BoxSpan& box, std::size_t first, std::uint64_t count,
                     std::size_t entry_size, std::size_t field, std::size_t width, std::int64_t distance,
                     const MovedData& moved) {
  for (std::size_t entry = first; count > 0 && entry <= box.end && box.end - entry >= entry_size;
       entry += entry_size, --count) {
    if (!shift_position(buffer, entry + field, width, distance, moved)) return false;
  }
  return true;
}

// A segment index counts its references from its own end. One that lies before the
// moved data and refers into it moves its first reference, or grows the reference that
// the moved data starts inside.
bool shift_segment_index(std::span<std::uint8_t> buffer, const BoxSpan& sidx, std::int64_t distance,
                         const MovedData& moved) {
  if (sidx.end > moved.from || sidx.end - sidx.body < 24) return true;
  // Only data that moves to the end of the file can be followed this way.
  if (moved.to != MovedData{}.to) return false;
  const bool wide = buffer[sidx.body] == 1;
  const std::size_t first_offset_at = sidx.body + (wide ? 20 : 16);
  const std::uint64_t first_offset = wide ? load_u64(buffer, first_offset_at) : load_u32(buffer, first_offset_at);
  const std::uint64_t start = sidx.end + first_offset;
  if (start >= moved.from) {
    const MovedData everything{0};
    return shift_position(buffer, first_offset_at, wide ? 8 : 4, distance, everything);
  }
  const std::size_t count_at = first_offset_at + (wide ? 8 : 4) + 2;
  std::uint64_t reference_start = start;
  std::size_t reference = count_at + 2;
  for (std::uint32_t i = 0; i < load_u16(buffer, count_at) && sidx.end - reference >= 12; ++i, reference += 12) {
    const std::uint32_t field = load_u32(buffer, reference);
    const std::uint64_t size = field & 0x7FFF'FFFF;
    if (reference_start < moved.from && moved.from <= reference_start + size) {
      const std::int64_t grown = static_cast<std::int64_t>(size) + distance;
      if (grown < 0 || grown > 0x7FFF'FFFF) return false;
      store_u32(buffer, reference, (field & 0x8000'0000u) | static_cast<std::uint32_t>(grown));
      return true;
    }
    reference_start += size;
  }
  return true;
}

// `shift_chunk_offsets` below one box, `depth` boxes deep, inside a box of type `parent`.
bool shift_in(std::span<std::uint8_t> buffer, std::size_t start, std::size_t end, std::int64_t distance,
              const MovedData& moved, int depth, std::string_view parent) {
  if (depth > max_box_depth) return false;
  for (const BoxSpan& box : child_boxes(buffer, start, end)) {
    const std::string_view type = box.type.view();
    if (type == "moov" || type == "trak" || type == "mdia" || type == "minf" || type == "stbl" || type == "moof" ||
        type == "traf" || type == "mfra") {
      if (!shift_in(buffer, box.body, box.end, distance, moved, depth + 1, type)) return false;
      continue;
    }
    if (box.end - box.body < 8) continue;
    const bool version_1 = buffer[box.body] == 1;
    const std::uint32_t flags = load_u32(buffer, box.body) & 0x00FF'FFFF;
    bool shifted = true;
    if (type == "stco" || type == "co64") {
      const std::size_t width = type == "co64" ? 8 : 4;
      shifted = shift_positions(buffer, box, box.body + 8, load_u32(buffer, box.body + 4), width, 0, width, distance,
                                moved);
    } else if (type == "saio" && parent == "stbl") {
      // In a sample table these are file positions; in a fragment they count from its base.
      const std::size_t count_at = box.body + 4 + (flags & 1 ? 8 : 0);
      const std::size_t width = version_1 ? 8 : 4;
      shifted = shift_positions(buffer, box, count_at + 4, load_u32(buffer, count_at), width, 0, width, distance,
                                moved);
    } else if (type == "tfhd" && (flags & 1) != 0) {
      shifted = shift_positions(buffer, box, box.body + 8, 1, 8, 0, 8, distance, moved);
    } else if (type == "tfra" && box.end - box.body >= 16) {
      const std::uint32_t lengths = load_u32(buffer, box.body + 8);
      const std::size_t width = version_1 ? 8 : 4;
      // Each entry: a time, the fragment's position, then three numbers of 1 to 4 bytes.
      const std::size_t entry_size = 2 * width + ((lengths >> 4) & 3) + ((lengths >> 2) & 3) + (lengths & 3) + 3;
      shifted = shift_positions(buffer, box, box.body + 16, load_u32(buffer, box.body + 12), entry_size, width, width,
                                distance, moved);
    } else if (type == "sidx" && depth == 0) {
      shifted = shift_segment_index(buffer, box, distance, moved);
    }
    if (!shifted) return false;
  }
  return true;
}

// The writes that take references to removed tracks out of the `tref` boxes of the
// tracks that stay (given by their children), each a position in the index and the bytes
// to put there. A reference box that names only removed tracks becomes `free`, and so
// does a `tref` left with nothing else; in a box that names other tracks too, each
// removed id becomes the first id that stays, since the box cannot shrink in place.
std::vector<std::pair<std::size_t, Bytes>> dropped_references(ByteView bytes,
                                                              std::span<const std::vector<BoxSpan>> traks,
                                                              std::span<const std::uint32_t> removed) {
  Bytes free_type;
  append_fourcc(free_type, "free");
  auto is_removed = [&](std::uint32_t id) { return std::find(removed.begin(), removed.end(), id) != removed.end(); };
  std::vector<std::pair<std::size_t, Bytes>> writes;
  for (const std::vector<BoxSpan>& children : traks) {
    for (const BoxSpan& tref : children) {
      if (tref.type != FourCC("tref")) continue;
      std::vector<std::pair<std::size_t, Bytes>> tref_writes;
      bool any_left = false;
      for (const BoxSpan& reference : child_boxes(bytes, tref.body, tref.end)) {
        const std::size_t count = (reference.end - reference.body) / 4;
        std::optional<std::uint32_t> staying;
        std::size_t gone = 0;
        for (std::size_t i = 0; i < count; ++i) {
          const std::uint32_t id = load_u32(bytes, reference.body + 4 * i);
          if (is_removed(id)) ++gone;
          else if (!staying) staying = id;
        }
        any_left |= gone < count || count == 0;
        if (gone == 0) continue;
        if (!staying) {
          tref_writes.emplace_back(reference.start + 4, free_type);
          continue;
        }
        Bytes ids(bytes.begin() + static_cast<std::ptrdiff_t>(reference.body),
                  bytes.begin() + static_cast<std::ptrdiff_t>(reference.body + 4 * count));
        for (std::size_t i = 0; i < count; ++i) {
          if (is_removed(load_u32(ids, 4 * i))) store_u32(ids, 4 * i, *staying);
        }
        tref_writes.emplace_back(reference.body, std::move(ids));
      }
      if (!any_left && !tref_writes.empty()) {
        writes.emplace_back(tref.start + 4, free_type);
      } else {
        writes.insert(writes.end(), tref_writes.begin(), tref_writes.end());
      }
    }
  }
  return writes;
}

// `tfhd` flags that give a track fragment a base of its own: a file position, or the
// start of its `moof`. Without either, its data is counted from the end of the data of
// the track fragment before it.
constexpr std::uint32_t own_base_flags = 0x000001 | 0x020000;

// Where the removed tracks of a fragmented file are named outside the index: their runs
// (`traf` in each `moof`), random access tables (`tfra` in `mfra`) and segment indexes
// (a top-level `sidx`). Each is given as the file position of its type field, to become
// `free`. Fails with "a removed track’s fragments can’t be taken out" when the next run
// of a fragment counts its data from the end of a removed track's run: readers skip the
// runs of a track that is not there, and would then place the next one wrongly.
std::expected<std::vector<std::uint64_t>, std::string> fragment_references(int fd,
                                                                           std::span<const std::uint32_t> removed) {
  auto is_removed = [&](std::uint32_t id) { return std::find(removed.begin(), removed.end(), id) != removed.end(); };
  static const std::string cannot = "a removed track’s fragments can’t be taken out";
  auto top = scan_top_boxes(fd);
  if (!top) return std::unexpected(top.error());
  std::vector<std::uint64_t> freed;
  for (const TopBox& box : *top) {
    if (box.type == FourCC("sidx")) {
      // A segment index names its track in the 4 bytes after its version and flags.
      auto head = read_file_range(fd, box.offset, std::min<std::uint64_t>(box.size, 24));
      if (!head) return std::unexpected(head.error());
      const std::size_t header = header_size(*head);
      if (head->size() >= header + 8 && is_removed(load_u32(*head, header + 4))) freed.push_back(box.offset + 4);
      continue;
    }
    const bool moof = box.type == FourCC("moof");
    if (!moof && box.type != FourCC("mfra")) continue;
    if (box.size > max_loaded_index_bytes) return std::unexpected(cannot);
    auto bytes = read_file_range(fd, box.offset, box.size);
    if (!bytes) return std::unexpected(bytes.error());
    const std::vector<BoxSpan> children = child_boxes(*bytes, header_size(*bytes), bytes->size());
    if (!moof) {
      for (const BoxSpan& tfra : children) {
        if (tfra.type == FourCC("tfra") && tfra.end - tfra.body >= 8 && is_removed(load_u32(*bytes, tfra.body + 4))) {
          freed.push_back(box.offset + tfra.start + 4);
        }
      }
      continue;
    }
    // From the last track fragment back: whether the next one counts from the data
    // before it.
    bool next_counts_on_this = false;
    for (auto traf = children.rbegin(); traf != children.rend(); ++traf) {
      if (traf->type != FourCC("traf")) continue;
      std::optional<BoxSpan> tfhd = first_of(child_boxes(*bytes, traf->body, traf->end), "tfhd");
      const bool readable = tfhd && tfhd->end - tfhd->body >= 8;
      if (readable && is_removed(load_u32(*bytes, tfhd->body + 4))) {
        if (next_counts_on_this) return std::unexpected(cannot);
        freed.push_back(box.offset + traf->start + 4);
      }
      next_counts_on_this = !readable || (load_u32(*bytes, tfhd->body) & own_base_flags) == 0;
    }
  }
  return freed;
}

// Output buffered through 1 MiB, written with the system's error.
class BufferedOutput {
 public:
  explicit BufferedOutput(int fd) : fd_(fd) { buffer_.reserve(copy_buffer_bytes); }

  std::expected<void, std::string> append(ByteView bytes) {
    while (!bytes.empty()) {
      if (buffer_.size() == copy_buffer_bytes) {
        if (auto flushed = flush(); !flushed) return flushed;
      }
      const std::size_t take = std::min(bytes.size(), copy_buffer_bytes - buffer_.size());
      buffer_.insert(buffer_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(take));
      bytes = bytes.subspan(take);
    }
    return {};
  }

  // Copies `size` bytes of `source` from `offset`, reading straight into the buffer.
  std::expected<void, std::string> copy(int source, std::uint64_t offset, std::uint64_t size) {
    while (size > 0) {
      if (buffer_.size() == copy_buffer_bytes) {
        if (auto flushed = flush(); !flushed) return flushed;
      }
      const std::size_t room = copy_buffer_bytes - buffer_.size();
      const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(size, room));
      const std::size_t used = buffer_.size();
      buffer_.resize(used + want);
      ssize_t got = ::pread(source, buffer_.data() + used, want, static_cast<off_t>(offset));
      if (got < 0) {
        buffer_.resize(used);
        if (errno == EINTR) continue;
        return std::unexpected(last_os_error());
      }
      buffer_.resize(used + static_cast<std::size_t>(got));
      if (got == 0) return std::unexpected(std::string("the file got shorter"));
      offset += static_cast<std::uint64_t>(got);
      size -= static_cast<std::uint64_t>(got);
    }
    return {};
  }

  std::expected<void, std::string> flush() {
    auto written = core::write_all(fd_, std::string_view(reinterpret_cast<const char*>(buffer_.data()), buffer_.size()));
    buffer_.clear();
    if (!written) return std::unexpected(os_error_text(written.error().value()));
    return {};
  }

 private:
  int fd_;
  Bytes buffer_;
};

// Creates the copy exclusively and never through a link: a file or link already there
// under that name is not ours to overwrite, so another free name is taken.
std::expected<std::pair<int, std::filesystem::path>, std::string> create_copy(const std::filesystem::path& file) {
  const std::filesystem::path folder = file.parent_path();
  const std::string name(trim_leading_dots(file.filename().native()));
  for (int attempt = 0;; ++attempt) {
    const std::string suffix = attempt == 0 ? "" : "." + core::unique_name_suffix();
    std::filesystem::path copy = folder / ("." + name + suffix + ".index-first");
    int fd = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) return std::pair{fd, std::move(copy)};
    if (errno != EEXIST || attempt >= 100) return std::unexpected(last_os_error());
  }
}

void sync_folder(const std::filesystem::path& folder) {
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::expected<void, std::string> write_video_rotation(const std::filesystem::path& path, std::int32_t rotation,
                                                      std::uint32_t width, std::uint32_t height) {
  return with_memory_failure_as_error([&]() -> std::expected<void, std::string> {
    std::optional<LoadedIndex> index = read_moov(path);
    std::optional<std::size_t> matrix = index ? find_video_matrix(index->bytes) : std::nullopt;
    if (!matrix) return std::unexpected(std::string("no video track matrix"));
    Bytes values;
    for (std::uint32_t value : rotation_matrix(rotation, width, height)) append_u32(values, value);
    core::FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
    if (file.get() < 0) return std::unexpected(last_os_error());
    return write_at(file.get(), index->offset + *matrix, values);
  });
}

Bytes moov_with_location(std::span<const std::uint8_t> moov, std::string_view location) {
  const Bytes item = location_item(location);
  const std::size_t header = std::min(header_size(moov), moov.size());
  std::optional<BoxSpan> grown = growable_udta(moov, item.size());

  Bytes result(moov.begin(), moov.begin() + static_cast<std::ptrdiff_t>(header));
  for (const BoxSpan& child : child_boxes(moov, header, moov.size())) {
    if (grown && child.start == grown->start) {
      append_u32(result, static_cast<std::uint32_t>(child.end - child.start + item.size()));
      append_fourcc(result, "udta");
      result.insert(result.end(), moov.begin() + static_cast<std::ptrdiff_t>(child.body),
                    moov.begin() + static_cast<std::ptrdiff_t>(child.end));
      result.insert(result.end(), item.begin(), item.end());
      continue;
    }
    result.insert(result.end(), moov.begin() + static_cast<std::ptrdiff_t>(child.start),
                  moov.begin() + static_cast<std::ptrdiff_t>(child.end));
  }
  if (!grown) {
    append_u32(result, static_cast<std::uint32_t>(item.size() + 8));
    append_fourcc(result, "udta");
    result.insert(result.end(), item.begin(), item.end());
  }
  // The indexes given here are at most a few hundred MiB, so the size fits its field.
  if (header == 16) {
    store_u64(result, 8, result.size());
  } else {
    store_u32(result, 0, static_cast<std::uint32_t>(result.size()));
  }
  return result;
}

std::expected<void, std::string> write_location_at_end(const std::filesystem::path& path, std::string_view location) {
  return with_memory_failure_as_error([&]() -> std::expected<void, std::string> {
    core::FileDescriptor file(::open(path.c_str(), O_RDWR | O_CLOEXEC));
    if (file.get() < 0) return std::unexpected(last_os_error());
    auto boxes = scan_top_boxes(file.get());
    if (!boxes) return std::unexpected(boxes.error());
    if (boxes->empty()) return std::unexpected(std::string("empty file"));
    const TopBox& last = boxes->back();
    // The index in force is the first `moov`: a later one is no index to grow.
    const auto first_moov =
        std::find_if(boxes->begin(), boxes->end(), [](const TopBox& box) { return box.type == FourCC("moov"); });
    if (&*first_moov != &last || last.size > max_loaded_index_bytes) {
      return std::unexpected(std::string("the index isn’t last"));
    }
    auto moov = read_file_range(file.get(), last.offset, last.size);
    if (!moov) return std::unexpected(moov.error());
    const Bytes grown = moov_with_location(*moov, location);
    if (auto in_place = grow_index_in_place(file.get(), last.offset, *moov, grown, location_item(location).size())) {
      return *in_place;
    }
    // A whole new index follows the old one, which must end the file and say its size.
    if (auto settled = settle_last_box(file.get(), last); !settled) return settled;
    return append_index(file.get(), last.offset + last.size, grown);
  });
}

std::expected<void, std::string> write_location_by_rewrite(const std::filesystem::path& path,
                                                           std::string_view location) {
  return with_memory_failure_as_error([&]() -> std::expected<void, std::string> {
    // The whole file is held in memory: one that is larger than this process can have
    // fails like any other read.
    auto read = core::read_file(path);
    if (!read) return std::unexpected(os_error_text(read.error().value()));
    std::string& file = *read;
    const ByteView bytes = platform::byte_span(file);
    std::optional<BoxSpan> moov = first_of(child_boxes(bytes, 0, bytes.size()), "moov");
    if (!moov) return std::unexpected(std::string("no index"));
    if (moov->end - moov->start > max_loaded_index_bytes) return std::unexpected(std::string("the index is too large"));

    const Bytes grown = moov_with_location(bytes.subspan(moov->start, moov->end - moov->start), location);
    const auto growth = static_cast<std::int64_t>(grown.size()) - static_cast<std::int64_t>(moov->end - moov->start);
    file.replace(moov->start, moov->end - moov->start, reinterpret_cast<const char*>(grown.data()), grown.size());
    // Everything after the old index moves by the growth; what lies before it stays. Every
    // position that points past it moves along, in the index and in the fragments.
    const std::span<std::uint8_t> whole(reinterpret_cast<std::uint8_t*>(file.data()), file.size());
    if (!shift_chunk_offsets(whole, 0, whole.size(), growth, MovedData{moov->end})) {
      return std::unexpected(std::string("a chunk offset would overflow"));
    }
    if (auto written = core::write_file_atomically(path, file); !written) {
      return std::unexpected(os_error_text(written.error().value()));
    }
    return {};
  });
}

std::expected<bool, std::string> blank_metadata_boxes(const std::filesystem::path& path) {
  return with_memory_failure_as_error([&]() -> std::expected<bool, std::string> {
    std::optional<LoadedIndex> index = read_moov(path);
    const ByteView bytes = index ? ByteView(index->bytes) : ByteView();
    std::vector<BoxSpan> top = child_boxes(bytes, 0, bytes.size());
    if (top.empty() || top.front().type != FourCC("moov")) return std::unexpected(std::string("no index"));

    struct Track {
      std::vector<BoxSpan> children;
      std::uint32_t id = 0;
    };
    std::vector<std::size_t> blanked;
    std::vector<Track> kept;
    std::vector<std::uint32_t> removed_ids;
    const std::vector<BoxSpan> moov_children = child_boxes(bytes, top.front().body, top.front().end);
    for (const BoxSpan& child : moov_children) {
      if (child.type == FourCC("udta") || child.type == FourCC("meta")) {
        blanked.push_back(child.start);
        continue;
      }
      if (child.type != FourCC("trak")) continue;
      Track track{child_boxes(bytes, child.body, child.end), 0};
      std::optional<std::string_view> handler;
      for (const BoxSpan& inner : track.children) {
        if (inner.type == FourCC("tkhd") && !track.id && inner.end - inner.body >= 24) {
          track.id = load_u32(bytes, inner.body + (bytes[inner.body] == 1 ? 20 : 12));
        }
        if (inner.type != FourCC("mdia") || handler) continue;
        for (const BoxSpan& hdlr : child_boxes(bytes, inner.body, inner.end)) {
          if (hdlr.type == FourCC("hdlr") && hdlr.end - hdlr.body >= 12) {
            handler = platform::text_of(bytes, hdlr.body + 8, hdlr.body + 12);
            break;
          }
        }
      }
      if (handler == "vide" || handler == "soun") {
        for (const BoxSpan& inner : track.children) {
          if (inner.type == FourCC("udta") || inner.type == FourCC("meta")) blanked.push_back(inner.start);
        }
        kept.push_back(std::move(track));
      } else {
        blanked.push_back(child.start);
        removed_ids.push_back(track.id);
      }
    }
    if (kept.empty()) return std::unexpected(std::string("no picture or sound track"));
    if (blanked.empty()) return false;

    // References to a removed track go with it: readers report a reference to a track that
    // is not there. A track id that a kept track also has still names that one.
    std::erase_if(removed_ids, [&](std::uint32_t id) {
      return std::any_of(kept.begin(), kept.end(), [&](const Track& track) { return track.id == id; });
    });
    std::vector<std::vector<BoxSpan>> kept_children;
    for (const Track& track : kept) kept_children.push_back(track.children);
    const std::vector<std::pair<std::size_t, Bytes>> references = dropped_references(bytes, kept_children, removed_ids);

    core::FileDescriptor file(::open(path.c_str(), O_RDWR | O_CLOEXEC));
    if (file.get() < 0) return std::unexpected(last_os_error());
    // In a fragmented file the removed tracks' fragments, and then their defaults, go
    // too: fragments of a track that is not there do not read cleanly.
    std::vector<std::uint64_t> fragment_boxes;
    std::vector<std::size_t> defaults;
    if (std::optional<BoxSpan> mvex = first_of(moov_children, "mvex"); mvex && !removed_ids.empty()) {
      auto found = fragment_references(file.get(), removed_ids);
      if (!found) return std::unexpected(found.error());
      fragment_boxes = std::move(*found);
      for (const BoxSpan& trex : child_boxes(bytes, mvex->body, mvex->end)) {
        if (trex.type == FourCC("trex") && trex.end - trex.body >= 8 &&
            std::find(removed_ids.begin(), removed_ids.end(), load_u32(bytes, trex.body + 4)) != removed_ids.end()) {
          defaults.push_back(trex.start);
        }
      }
    }
    // The references go first: a track left without a reference reads as an ordinary
    // track, while a reference left without its track does not read cleanly. Likewise
    // fragments go before their track's defaults, and these before the track.
    for (const auto& [at, replacement] : references) {
      if (auto written = write_at(file.get(), index->offset + at, replacement); !written) {
        return std::unexpected(written.error());
      }
    }
    // Only the type fields change; sizes and offsets stay, so the file plays as before.
    static constexpr std::uint8_t free_type[4] = {'f', 'r', 'e', 'e'};
    for (std::uint64_t at : fragment_boxes) {
      if (auto written = write_at(file.get(), at, free_type); !written) return std::unexpected(written.error());
    }
    defaults.insert(defaults.end(), blanked.begin(), blanked.end());
    for (std::size_t start : defaults) {
      if (auto written = write_at(file.get(), index->offset + start + 4, free_type); !written) {
        return std::unexpected(written.error());
      }
    }
    return true;
  });
}

std::expected<bool, std::string> remove_video_location(const std::filesystem::path& path) {
  auto removed = blank_metadata_boxes(path);
  if (!removed) {
    return std::unexpected(std::string("The location can’t be removed from this file without re-encoding it."));
  }
  return removed;
}

bool shift_chunk_offsets(std::span<std::uint8_t> buffer, std::size_t start, std::size_t end, std::int64_t distance,
                         MovedData moved) {
  return shift_in(buffer, start, end, distance, moved, 0, {});
}

std::expected<void, std::string> move_index_to_front(const std::filesystem::path& path) {
  return with_memory_failure_as_error([&]() -> std::expected<void, std::string> {
    core::FileDescriptor source(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (source.get() < 0) return std::unexpected(last_os_error());
    auto boxes = scan_top_boxes(source.get());
    if (!boxes) return std::unexpected(boxes.error());
    auto first = [&](FourCC type) {
      return std::find_if(boxes->begin(), boxes->end(), [&](const TopBox& box) { return box.type == type; });
    };
    auto moov = first("moov");
    auto mdat = first("mdat");
    if (moov == boxes->end() || mdat == boxes->end() || moov < mdat || moov->size > max_loaded_index_bytes) return {};
    // Fragments hold positions of their own, which a copy of the boxes as they are would
    // leave pointing at the old places.
    if (has_fragments(*boxes)) return {};

    auto index = read_file_range(source.get(), moov->offset, moov->size);
    if (!index) return std::unexpected(index.error());
    // Only what lies from the first `mdat` up to the index moves back, by the index's size;
    // media data before it or after the index keeps its place.
    if (!shift_chunk_offsets(*index, 0, index->size(), static_cast<std::int64_t>(moov->size),
                             MovedData{mdat->offset, moov->offset})) {
      return {};
    }
    auto copy = write_index_first_copy(source.get(), path, *boxes, *index);
    ::close(source.release());
    if (!copy) return std::unexpected(copy.error());

    const bool hidden = is_hidden_file(path);
    set_file_hidden(path, false);
    set_file_hidden(*copy, false);
    if (::rename(copy->c_str(), path.c_str()) != 0) {
      std::string error = last_os_error();
      ::unlink(copy->c_str());
      return std::unexpected(error);
    }
    sync_folder(path.parent_path());
    set_file_hidden(path, hidden);
    return {};
  });
}

std::expected<std::filesystem::path, std::string> write_index_first_copy(int source,
                                                                         const std::filesystem::path& file,
                                                                         std::span<const TopBox> boxes,
                                                                         std::span<const std::uint8_t> moov) {
  auto created = create_copy(file);
  if (!created) return std::unexpected(created.error());
  core::FileDescriptor copy(created->first);
  const std::filesystem::path& copy_path = created->second;

  // Memory that cannot be had fails the copy like a write would, and the copy goes.
  auto written = with_memory_failure_as_error([&]() -> std::expected<void, std::string> {
    // The copy takes the file's permissions; it is made readable to others only then.
    struct stat info {};
    if (::fstat(source, &info) != 0) return std::unexpected(last_os_error());
    if (::fchmod(copy.get(), info.st_mode & 07777) != 0) return std::unexpected(last_os_error());
    set_file_hidden(copy_path, true);

    BufferedOutput out(copy.get());
    bool index_written = false;
    bool old_index_skipped = false;
    for (const TopBox& box : boxes) {
      if (!index_written && box.type == FourCC("mdat")) {
        if (auto put = out.append(moov); !put) return put;
        index_written = true;
      }
      if (!old_index_skipped && box.type == FourCC("moov")) {
        old_index_skipped = true;
        continue;
      }
      if (auto put = out.copy(source, box.offset, box.size); !put) return put;
    }
    if (auto flushed = out.flush(); !flushed) return flushed;
    if (::fsync(copy.get()) != 0) return std::unexpected(last_os_error());
    if (::close(copy.release()) != 0) return std::unexpected(last_os_error());
    return {};
  });
  if (!written) {
    ::unlink(copy_path.c_str());
    return std::unexpected(written.error());
  }
  return copy_path;
}

bool is_hidden_file(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return false;
  return path.filename().native().starts_with('.');
}

std::expected<void, std::string> finish_video_file(const std::filesystem::path& path, std::int32_t rotation,
                                                   std::uint32_t width, std::uint32_t height,
                                                   std::optional<std::string_view> location) {
  if (rotation != 0) {
    if (auto written = write_video_rotation(path, rotation, width, height); !written) {
      return std::unexpected("The video’s rotation couldn’t be written: " + written.error() + ".");
    }
  }
  if (location) {
    if (auto written = write_location_at_end(path, *location); !written) {
      return std::unexpected("The video’s location couldn’t be written: " + written.error() + ".");
    }
  }
  if (auto moved = move_index_to_front(path); !moved) {
    return std::unexpected("The video couldn’t be finished: " + moved.error() + ".");
  }
  return {};
}

std::expected<void, std::string> append_index(int fd, std::uint64_t at, std::span<const std::uint8_t> boxes) {
  auto top = list_top_boxes(fd);
  if (!top) return std::unexpected(top.error());
  struct stat info {};
  if (::fstat(fd, &info) != 0) return std::unexpected(last_os_error());
  const auto length = static_cast<std::uint64_t>(info.st_size);

  // Boxes appended behind stray bytes, or inside a last box that runs to the end of the
  // file (size 0) or past it, would be found by no reader that walks the top level.
  static const std::string incomplete_end = "The file doesn’t end with a complete box.";
  if (top->empty() || top->back().offset + top->back().size != length || length != at) {
    return std::unexpected(incomplete_end);
  }
  std::uint8_t size_field[4];
  if (auto read = read_exactly(fd, top->back().offset, size_field, 4); !read) return std::unexpected(read.error());
  if (load_u32(size_field, 0) == 0) return std::unexpected(incomplete_end);
  // Retyping the index in force would put another old one in force instead of the new.
  auto is_moov = [](const TopBox& box) { return box.type == FourCC("moov"); };
  const auto moovs = std::count_if(top->begin(), top->end(), is_moov);
  if (moovs == 0) return std::unexpected(no_index_error());
  if (moovs > 1) return std::unexpected(std::string("The file has more than one index (moov)."));
  // Players read fragments as they meet them; behind them, an index comes too late to
  // say whose they are.
  const auto old_moov = std::find_if(top->begin(), top->end(), is_moov);
  if (std::any_of(old_moov, top->end(), [](const TopBox& box) { return box.type == FourCC("moof"); })) {
    return std::unexpected(std::string("The file is stored in fragments (moof)."));
  }

  // Growing the file first fills the new room with zeros, which read as one box running
  // to the end of the file, so that even a walk that refuses a box past the end reads
  // the file at every moment; the boxes written over them then state their sizes.
  std::expected<void, std::string> appended;
  if (::ftruncate(fd, static_cast<off_t>(at + boxes.size())) != 0) appended = std::unexpected(last_os_error());
  if (appended) appended = write_at(fd, at, boxes);
  if (appended) appended = flush(fd);
  if (!appended) {
    if (::ftruncate(fd, static_cast<off_t>(at)) == 0) ::fdatasync(fd);
    return appended;
  }
  // The new index is on the disk; retyping the old one hands over to it.
  static constexpr std::uint8_t free_type[4] = {'f', 'r', 'e', 'e'};
  if (auto written = write_at(fd, old_moov->offset + 4, free_type); !written) {
    if (::ftruncate(fd, static_cast<off_t>(at)) == 0) ::fdatasync(fd);
    return written;
  }
  return flush(fd);
}

}  // namespace fotarium::media
