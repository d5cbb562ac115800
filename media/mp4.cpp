// Reading an MP4 or QuickTime file's index, and the box structure (see mp4.h).
#include "media/mp4.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <numeric>

#include "core/persist/file_io.h"
#include "media/mp4_fragments.h"
#include "platform/byte_reader.h"

namespace fotarium::media {

namespace {

bool is_container(FourCC type) {
  static constexpr FourCC containers[] = {"moov", "trak", "mdia", "minf", "stbl",
                                          "dinf", "udta", "tref", "edts", "mvex"};
  return std::find(std::begin(containers), std::end(containers), type) != std::end(containers);
}

std::vector<Mp4Box> parse_boxes_at(std::span<const std::uint8_t> bytes, int depth) {
  std::vector<Mp4Box> boxes;
  std::size_t pos = 0;
  while (bytes.size() - pos >= 8) {
    std::uint64_t size = load_u32(bytes, pos);
    std::uint64_t header = 8;
    std::uint64_t remaining = bytes.size() - pos;
    if (size == 1) {
      if (remaining < 16) break;
      size = load_u64(bytes, pos + 8);
      header = 16;
    } else if (size == 0) {
      size = remaining;
    }
    if (size < header || size > remaining) break;
    Mp4Box box;
    box.type = FourCC::from_bytes(bytes.data() + pos + 4);
    auto payload = bytes.subspan(pos + header, size - header);
    if (is_container(box.type) && depth < max_box_depth) {
      box.children = parse_boxes_at(payload, depth + 1);
    } else {
      box.payload.assign(payload.begin(), payload.end());
    }
    boxes.push_back(std::move(box));
    pos += size;
  }
  return boxes;
}

std::uint64_t content_size(const Mp4Box& box) {
  std::uint64_t size = box.payload.size();
  if (box.children) size += boxes_encoded_size(*box.children);
  return size;
}

// The header of a box whose payload and children take `content` bytes: 8 bytes, or 16
// with a 64-bit size when the whole would not fit in 32 bits.
bool needs_large_size(std::uint64_t content) { return content >= 0xFFFF'FFFFull - 7; }


std::expected<std::uint64_t, std::string> file_length_of(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return std::unexpected(os_error_text(errno));
  return static_cast<std::uint64_t>(info.st_size);
}

// A full box's 32-bit field that moves by 8 bytes in version 1 (64-bit times):
// `offset_v1` when the version byte is 1 and the payload reaches it, else `offset_v0`.
std::uint32_t versioned_u32(const Mp4Box& box, std::size_t offset_v0, std::size_t offset_v1) {
  const Bytes& p = box.payload;
  if (!p.empty() && p[0] == 1) return p.size() >= offset_v1 + 4 ? load_u32(p, offset_v1) : 0;
  return p.size() >= offset_v0 + 4 ? load_u32(p, offset_v0) : 0;
}

std::uint32_t entry_count(const Bytes& payload) { return payload.size() < 8 ? 0 : load_u32(payload, 4); }

// Entries of `entry_size` bytes from offset 8 that the payload holds whole.
std::uint64_t entries_held(const Bytes& payload, std::uint64_t entry_size) {
  return payload.size() < 8 ? 0 : (payload.size() - 8) / entry_size;
}

// The entries worth reading of a table whose count may promise more than its payload
// holds. Values past the end read as 0, so past the entry cut by the payload's end every
// entry is all zeros, which adds nothing to a run-length table.
std::uint64_t entries_to_read(const Bytes& payload, std::uint64_t entry_size) {
  return std::min<std::uint64_t>(entry_count(payload), entries_held(payload, entry_size) + 1);
}

const Bytes* table_payload(const Mp4Box& stbl, FourCC type) {
  const Mp4Box* box = first_child(stbl, type);
  return box != nullptr ? &box->payload : nullptr;
}

// Sample sizes, and so the sample count, from `stsz` or else `stz2`. False when the
// table claims more samples than it could hold or the budget allows, or, for samples of
// one default size, more than the file could hold.
bool fill_sizes(const Mp4Box& stbl, std::uint64_t file_length, SampleBudget& budget,
                std::vector<Mp4Sample>& samples) {
  if (const Bytes* stsz = table_payload(stbl, "stsz")) {
    if (stsz->size() < 12) return true;
    std::uint32_t default_size = load_u32(*stsz, 4);
    std::uint64_t count = load_u32(*stsz, 8);
    if (default_size != 0) {
      if (count > file_length / default_size || !budget.take(count)) return false;
      samples.resize(count);
      for (Mp4Sample& sample : samples) sample.size = default_size;
      return true;
    }
    if (count > (stsz->size() - 12) / 4 || !budget.take(count)) return false;
    samples.resize(count);
    for (std::size_t i = 0; i < count; ++i) samples[i].size = load_u32(*stsz, 12 + 4 * i);
    return true;
  }
  const Bytes* stz2 = table_payload(stbl, "stz2");
  if (stz2 == nullptr || stz2->size() < 12) return true;
  std::uint8_t field_size = (*stz2)[7];
  std::uint64_t count = load_u32(*stz2, 8);
  std::uint64_t held = stz2->size() - 12;
  std::uint64_t capacity = field_size == 4 ? held * 2 : field_size == 8 ? held : held / 2;
  if (count > capacity || !budget.take(count)) return false;
  samples.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    if (field_size == 4) {
      std::uint8_t byte = (*stz2)[12 + i / 2];
      samples[i].size = i % 2 == 0 ? byte >> 4 : byte & 0x0F;
    } else if (field_size == 8) {
      samples[i].size = (*stz2)[12 + i];
    } else {
      samples[i].size = load_u16(*stz2, 12 + 2 * i);
    }
  }
  return true;
}

// Durations from `stts`, one per sample; samples past its entries take the last delta.
void fill_durations(const Bytes* stts, std::vector<Mp4Sample>& samples) {
  std::size_t filled = 0;
  std::uint32_t last = 0;
  if (stts != nullptr) {
    std::uint64_t entries = entries_to_read(*stts, 8);
    for (std::uint64_t i = 0; i < entries && filled < samples.size(); ++i) {
      std::uint64_t run = load_u32(*stts, 8 + 8 * i);
      if (run == 0) continue;
      last = load_u32(*stts, 12 + 8 * i);
      std::size_t end = filled + std::min<std::uint64_t>(run, samples.size() - filled);
      for (; filled < end; ++filled) samples[filled].duration = last;
    }
  }
  for (; filled < samples.size(); ++filled) samples[filled].duration = last;
}

// Sample offsets from the chunk offsets and `stsc`. False when they do not describe
// exactly the table's samples.
bool fill_offsets(const Mp4Box& stbl, std::vector<Mp4Sample>& samples) {
  const Bytes* chunk_table = table_payload(stbl, "stco");
  bool wide = false;
  if (chunk_table == nullptr) {
    chunk_table = table_payload(stbl, "co64");
    wide = true;
  }
  std::uint64_t entry_size = wide ? 8 : 4;
  // Chunks the payload does not hold are not walked: a damaged table then describes
  // fewer samples than `stsz` and the track is refused.
  std::uint64_t chunks = chunk_table == nullptr ? 0 : entries_to_read(*chunk_table, entry_size);

  const Bytes* stsc = table_payload(stbl, "stsc");
  std::uint64_t claimed = stsc != nullptr ? entry_count(*stsc) : 0;
  std::uint64_t to_read = stsc != nullptr ? entries_to_read(*stsc, 12) : 0;
  // An entry wholly past the payload reads as (first chunk 0, 0 samples); the last of
  // them in the table applies to every chunk and leaves every chunk empty.
  bool every_chunk_empty = claimed > to_read;
  struct Run {
    std::uint32_t first_chunk;
    std::uint32_t per_chunk;
    std::size_t position;
  };
  std::vector<Run> runs;
  if (!every_chunk_empty) {
    runs.reserve(to_read);
    for (std::uint64_t i = 0; i < to_read; ++i) {
      runs.push_back({load_u32(*stsc, 8 + 12 * i), load_u32(*stsc, 12 + 12 * i), i});
    }
  }
  // A chunk takes the last entry, in table order, whose first chunk is at most its
  // number; walking the entries by first chunk keeps the latest position seen so far.
  std::stable_sort(runs.begin(), runs.end(),
                   [](const Run& a, const Run& b) { return a.first_chunk < b.first_chunk; });
  std::size_t next_run = 0;
  std::optional<std::size_t> latest;
  std::vector<std::uint32_t> per_chunk_at(runs.size());
  for (const Run& run : runs) per_chunk_at[run.position] = run.per_chunk;

  std::size_t filled = 0;
  for (std::uint64_t chunk = 1; chunk <= chunks && filled < samples.size(); ++chunk) {
    while (next_run < runs.size() && runs[next_run].first_chunk <= chunk) {
      latest = std::max(latest.value_or(0), runs[next_run].position);
      ++next_run;
    }
    if (!latest) continue;
    std::uint64_t per_chunk = per_chunk_at[*latest];
    std::uint64_t offset = wide ? load_u64(*chunk_table, 8 + 8 * (chunk - 1))
                                : load_u32(*chunk_table, 8 + 4 * (chunk - 1));
    std::size_t end = filled + std::min<std::uint64_t>(per_chunk, samples.size() - filled);
    for (; filled < end; ++filled) {
      samples[filled].offset = offset;
      offset += samples[filled].size;
    }
  }
  return filled == samples.size();
}

void fill_composition_offsets(const Bytes* ctts, std::vector<Mp4Sample>& samples) {
  if (ctts == nullptr || ctts->size() < 8) return;
  std::uint64_t entries = entries_to_read(*ctts, 8);
  std::size_t filled = 0;
  for (std::uint64_t i = 0; i < entries && filled < samples.size(); ++i) {
    std::uint64_t run = load_u32(*ctts, 8 + 8 * i);
    auto value = static_cast<std::int32_t>(load_u32(*ctts, 12 + 8 * i));
    std::size_t end = filled + std::min<std::uint64_t>(run, samples.size() - filled);
    for (; filled < end; ++filled) samples[filled].composition_offset = value;
  }
}

void fill_sync_flags(const Bytes* stss, std::vector<Mp4Sample>& samples) {
  bool all_sync = stss == nullptr;
  for (Mp4Sample& sample : samples) sample.sync = all_sync;
  if (stss == nullptr || stss->size() <= 7) return;
  std::uint64_t entries = entries_to_read(*stss, 4);
  for (std::uint64_t i = 0; i < entries; ++i) {
    std::uint32_t number = load_u32(*stss, 8 + 4 * i);
    if (number >= 1 && number <= samples.size()) samples[number - 1].sync = true;
  }
}

std::int64_t edit_media_time(const Mp4Box& trak) {
  const Mp4Box* edts = first_child(trak, "edts");
  const Mp4Box* elst = edts != nullptr ? first_child(*edts, "elst") : nullptr;
  if (elst == nullptr) return 0;
  const Bytes& p = elst->payload;
  bool wide = !p.empty() && p[0] == 1;
  std::uint64_t entry_size = wide ? 20 : 12;
  std::uint64_t count = entry_count(p);
  for (std::uint64_t i = 0; i < count; ++i) {
    std::uint64_t start = 8 + entry_size * i;
    if (start + entry_size > p.size()) return 0;
    std::int64_t media_time = wide ? static_cast<std::int64_t>(load_u64(p, start + 8))
                                   : static_cast<std::int32_t>(load_u32(p, start + 4));
    if (media_time >= 0) return media_time;
  }
  return 0;
}

// Decode times as running sums, in ticks; wrapping like the 64-bit sums of a huge table.
std::vector<std::uint64_t> decode_times(const Mp4Track& track) {
  std::vector<std::uint64_t> times(track.samples.size());
  std::uint64_t time = 0;
  for (std::size_t i = 0; i < track.samples.size(); ++i) {
    times[i] = time;
    time += track.samples[i].duration;
  }
  return times;
}

double timescale_of(const Mp4Track& track) { return track.timescale == 0 ? 1.0 : track.timescale; }

std::int64_t ticks_since_edit(std::uint64_t ticks, std::int64_t edit_media_time) {
  return static_cast<std::int64_t>(ticks - static_cast<std::uint64_t>(edit_media_time));
}

std::int64_t presentation_ticks(const Mp4Track& track, std::uint64_t decode_time, std::size_t i) {
  std::uint64_t shifted = decode_time + static_cast<std::uint64_t>(
      static_cast<std::int64_t>(track.samples[i].composition_offset));
  return ticks_since_edit(shifted, track.edit_media_time);
}

double track_end_time(const Mp4Track& track) {
  std::uint64_t total = 0;
  for (const Mp4Sample& sample : track.samples) total += sample.duration;
  double t = timescale_of(track);
  return static_cast<double>(total) / t - static_cast<double>(track.edit_media_time) / t;
}

constexpr double time_slack = 0.000001;

}  // namespace

std::vector<Mp4Box> parse_boxes(std::span<const std::uint8_t> bytes) { return parse_boxes_at(bytes, 0); }

std::uint64_t box_encoded_size(const Mp4Box& box) {
  std::uint64_t content = content_size(box);
  return content + (needs_large_size(content) ? 16 : 8);
}

std::uint64_t boxes_encoded_size(std::span<const Mp4Box> boxes) {
  std::uint64_t total = 0;
  for (const Mp4Box& box : boxes) total += box_encoded_size(box);
  return total;
}

void box_write_to(const Mp4Box& box, Bytes& buffer) {
  std::uint64_t content = content_size(box);
  if (needs_large_size(content)) {
    append_u32(buffer, 1);
    append_fourcc(buffer, box.type);
    append_u64(buffer, content + 16);
  } else {
    append_u32(buffer, static_cast<std::uint32_t>(content + 8));
    append_fourcc(buffer, box.type);
  }
  buffer.insert(buffer.end(), box.payload.begin(), box.payload.end());
  if (box.children) {
    for (const Mp4Box& child : *box.children) box_write_to(child, buffer);
  }
}

Bytes box_to_bytes(const Mp4Box& box) {
  Bytes bytes;
  bytes.reserve(box_encoded_size(box));
  box_write_to(box, bytes);
  return bytes;
}

void box_remove_children(Mp4Box& box, FourCC type) {
  if (!box.children) return;
  std::erase_if(*box.children, [&](const Mp4Box& child) { return child.type == type; });
}

Mp4Box* first_child(Mp4Box& box, FourCC type) {
  return const_cast<Mp4Box*>(first_child(static_cast<const Mp4Box&>(box), type));
}

const Mp4Box* first_child(const Mp4Box& box, FourCC type) {
  if (!box.children) return nullptr;
  for (const Mp4Box& child : *box.children) {
    if (child.type == type) return &child;
  }
  return nullptr;
}

const Mp4Box* next_video_trak(std::span<const Mp4Box> boxes, std::size_t& cursor) {
  while (cursor < boxes.size()) {
    const Mp4Box& box = boxes[cursor++];
    if (box.type != FourCC("trak")) continue;
    const Mp4Box* mdia = first_child(box, "mdia");
    const Mp4Box* hdlr = mdia != nullptr ? first_child(*mdia, "hdlr") : nullptr;
    if (hdlr != nullptr && hdlr->payload.size() >= 12 &&
        FourCC::from_bytes(hdlr->payload.data() + 8) == FourCC("vide")) {
      return &box;
    }
  }
  return nullptr;
}

Mp4Box* next_video_trak(std::span<Mp4Box> boxes, std::size_t& cursor) {
  return const_cast<Mp4Box*>(next_video_trak(std::span<const Mp4Box>(boxes), cursor));
}

std::expected<std::vector<TopBox>, std::string> list_top_boxes(int fd) {
  auto length = file_length_of(fd);
  if (!length) return std::unexpected(length.error());
  std::vector<TopBox> boxes;
  std::uint64_t offset = 0;
  while (*length >= 8 && offset <= *length - 8) {
    std::uint8_t header[8];
    if (auto read = read_exactly(fd, offset, header, 8); !read) return std::unexpected(read.error());
    std::uint64_t size = load_u32(header, 0);
    if (size == 1) {
      std::uint8_t large[8];
      if (auto read = read_exactly(fd, offset + 8, large, 8); !read) return std::unexpected(read.error());
      size = load_u64(large, 0);
    } else if (size == 0) {
      size = *length - offset;
    }
    if (size < 8 || size > *length - offset) break;
    boxes.push_back({offset, FourCC::from_bytes(header + 4), size});
    offset += size;
  }
  return boxes;
}

std::expected<Bytes, std::string> read_file_range(int fd, std::uint64_t offset, std::uint64_t size) {
  if (size > max_index_bytes) return std::unexpected("The index is too large.");
  auto length = file_length_of(fd);
  if (!length) return std::unexpected(length.error());
  if (offset > *length || size > *length - offset) return std::unexpected(end_of_file_error());
  Bytes bytes(size);
  if (auto read = read_exactly(fd, offset, bytes.data(), bytes.size()); !read) {
    return std::unexpected(read.error());
  }
  return bytes;
}

namespace {

std::expected<Mp4Index, std::string> read_index(const std::filesystem::path& path) {
  core::FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) return std::unexpected(os_error_text(errno));
  auto top_boxes = list_top_boxes(file.get());
  if (!top_boxes) return std::unexpected(top_boxes.error());
  auto file_length = file_length_of(file.get());
  if (!file_length) return std::unexpected(file_length.error());

  auto first_top = [&](FourCC type) -> const TopBox* {
    auto found = std::find_if(top_boxes->begin(), top_boxes->end(),
                              [&](const TopBox& box) { return box.type == type; });
    return found != top_boxes->end() ? &*found : nullptr;
  };
  const TopBox* moov_box = first_top("moov");
  if (moov_box == nullptr) return std::unexpected(no_index_error());

  Mp4Index index;
  index.path = path;
  {
    auto bytes = read_file_range(file.get(), moov_box->offset, moov_box->size);
    if (!bytes) return std::unexpected(bytes.error());
    std::vector<Mp4Box> parsed = parse_boxes(*bytes);
    if (parsed.empty()) return std::unexpected("The index can't be read.");
    index.moov = std::move(parsed.back());
  }
  if (const TopBox* ftyp_box = first_top("ftyp")) {
    auto bytes = read_file_range(file.get(), ftyp_box->offset, ftyp_box->size);
    if (!bytes) return std::unexpected(bytes.error());
    std::vector<Mp4Box> parsed = parse_boxes(*bytes);
    if (!parsed.empty()) index.ftyp = std::move(parsed.back());
  }
  const Mp4Box* mvhd = first_child(index.moov, "mvhd");
  if (mvhd == nullptr) return std::unexpected(no_movie_header_error());
  index.movie_timescale = versioned_u32(*mvhd, 12, 20);

  SampleBudget budget = SampleBudget::for_file(*file_length);
  if (index.moov.children) {
    for (const Mp4Box& child : *index.moov.children) {
      if (child.type != FourCC("trak")) continue;
      if (auto track = parse_track(child, *file_length, budget)) index.tracks.push_back(std::move(*track));
    }
  }
  if (auto read = read_fragments(file.get(), *top_boxes, index.moov, index.tracks, *file_length, budget); !read) {
    return std::unexpected(read.error());
  }
  index.top_boxes = std::move(*top_boxes);
  return index;
}

}  // namespace

std::expected<Mp4Index, std::string> mp4_read_index(const std::filesystem::path& path) {
  // The budgets keep a hostile file's claims within its bytes, but the bytes may still
  // be more than this process can have.
  return with_memory_failure_as_error([&] { return read_index(path); });
}

std::optional<Mp4Track> parse_track(const Mp4Box& trak, std::uint64_t file_length) {
  SampleBudget budget = SampleBudget::for_file(file_length);
  return parse_track(trak, file_length, budget);
}

void keep_samples_within(std::vector<Mp4Sample>& samples, std::uint64_t file_length) {
  auto outside = std::find_if(samples.begin(), samples.end(), [&](const Mp4Sample& sample) {
    return sample.offset > file_length || sample.size > file_length - sample.offset;
  });
  samples.erase(outside, samples.end());
}

std::optional<Mp4Track> parse_track(const Mp4Box& trak, std::uint64_t file_length, SampleBudget& budget) {
  const Mp4Box* tkhd = first_child(trak, "tkhd");
  const Mp4Box* mdia = first_child(trak, "mdia");
  if (tkhd == nullptr || mdia == nullptr || !mdia->children || mdia->children->empty()) return std::nullopt;
  const Mp4Box* mdhd = first_child(*mdia, "mdhd");
  const Mp4Box* minf = first_child(*mdia, "minf");
  if (mdhd == nullptr || minf == nullptr || !minf->children || minf->children->empty()) return std::nullopt;
  const Mp4Box* stbl = first_child(*minf, "stbl");
  if (stbl == nullptr) return std::nullopt;

  Mp4Track track;
  track.track_id = versioned_u32(*tkhd, 12, 20);
  track.timescale = versioned_u32(*mdhd, 12, 20);
  if (const Mp4Box* hdlr = first_child(*mdia, "hdlr"); hdlr != nullptr && hdlr->payload.size() >= 12) {
    track.handler = FourCC::from_bytes(hdlr->payload.data() + 8);
  }

  if (!fill_sizes(*stbl, file_length, budget, track.samples)) return std::nullopt;

  fill_durations(table_payload(*stbl, "stts"), track.samples);
  if (!fill_offsets(*stbl, track.samples)) return std::nullopt;
  fill_composition_offsets(table_payload(*stbl, "ctts"), track.samples);
  fill_sync_flags(table_payload(*stbl, "stss"), track.samples);
  keep_samples_within(track.samples, file_length);
  track.edit_media_time = edit_media_time(trak);
  track.trak = trak;
  return track;
}

SampleRange track_sample_range(const Mp4Track& track, double start, double end) {
  const std::size_t count = track.samples.size();
  const double t = timescale_of(track);
  const std::int64_t m = track.edit_media_time;
  SampleRange range{count, count};
  std::uint64_t d = 0;
  std::size_t i = 0;
  for (; i < count; ++i) {
    double sample_end = static_cast<double>(ticks_since_edit(d, m)) / t +
                        static_cast<double>(track.samples[i].duration) / t;
    if (sample_end > start + time_slack) break;
    d += track.samples[i].duration;
  }
  range.first = i;
  for (; i < count; ++i) {
    if (static_cast<double>(ticks_since_edit(d, m)) / t >= end - time_slack) break;
    d += track.samples[i].duration;
  }
  range.end = i;
  return range;
}

KeyframeRange track_keyframe_range(const Mp4Track& track, double start, double end) {
  const std::size_t count = track.samples.size();
  const double t = timescale_of(track);
  std::vector<std::uint64_t> d = decode_times(track);
  auto p = [&](std::size_t i) { return static_cast<double>(presentation_ticks(track, d[i], i)) / t; };

  std::vector<std::size_t> sync;
  for (std::size_t i = 0; i < count; ++i) {
    if (track.samples[i].sync) sync.push_back(i);
  }
  KeyframeRange range;
  if (sync.empty()) {
    range.first = 0;
    range.end = count;
    range.start_time = count > 0 ? p(0) : 0;
    range.end_time = track_end_time(track);
    return range;
  }
  std::size_t first_at = 0;  // position in `sync`
  for (std::size_t k = 0; k < sync.size(); ++k) {
    if (p(sync[k]) <= start + time_slack) first_at = k;
  }
  range.first = sync[first_at];
  range.start_time = p(range.first);
  range.end = count;
  range.end_time = track_end_time(track);
  for (std::size_t k = first_at + 1; k < sync.size(); ++k) {
    if (p(sync[k]) >= end - time_slack) {
      range.end = sync[k];
      range.end_time = p(sync[k]);
      break;
    }
  }
  return range;
}

std::vector<double> track_sync_times(const Mp4Track& track) {
  const double t = timescale_of(track);
  std::vector<double> times;
  std::uint64_t d = 0;
  for (std::size_t i = 0; i < track.samples.size(); ++i) {
    if (track.samples[i].sync) times.push_back(static_cast<double>(presentation_ticks(track, d, i)) / t);
    d += track.samples[i].duration;
  }
  return times;
}

std::uint16_t load_u16(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return platform::read_be16(bytes, offset).value_or(0);
}

std::uint32_t load_u32(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return platform::read_be32(bytes, offset).value_or(0);
}

std::uint64_t load_u64(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return platform::read_be64(bytes, offset).value_or(0);
}

void append_u16(Bytes& bytes, std::uint16_t value) {
  bytes.push_back(static_cast<std::uint8_t>(value >> 8));
  bytes.push_back(static_cast<std::uint8_t>(value));
}

void append_u32(Bytes& bytes, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

void append_u64(Bytes& bytes, std::uint64_t value) {
  for (int shift = 56; shift >= 0; shift -= 8) bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

void append_fourcc(Bytes& bytes, FourCC type) {
  for (char c : type.code) bytes.push_back(static_cast<std::uint8_t>(c));
}

void store_u32(std::span<std::uint8_t> bytes, std::size_t offset, std::uint32_t value) {
  if (offset > bytes.size() || bytes.size() - offset < 4) return;
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

void store_u64(std::span<std::uint8_t> bytes, std::size_t offset, std::uint64_t value) {
  if (offset > bytes.size() || bytes.size() - offset < 8) return;
  for (int i = 0; i < 8; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (56 - 8 * i));
}

std::expected<void, std::string> read_exactly(int fd, std::uint64_t offset, std::uint8_t* out,
                                              std::size_t size) {
  while (size > 0) {
    ssize_t got = ::pread(fd, out, size, static_cast<off_t>(offset));
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(os_error_text(errno));
    }
    if (got == 0) return std::unexpected(end_of_file_error());
    out += got;
    offset += static_cast<std::uint64_t>(got);
    size -= static_cast<std::size_t>(got);
  }
  return {};
}

std::expected<void, std::string> write_exactly(int fd, std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return std::unexpected(os_error_text(written < 0 ? errno : EIO));
    bytes = bytes.subspan(static_cast<std::size_t>(written));
    offset += static_cast<std::uint64_t>(written);
  }
  return {};
}

std::string no_index_error() { return "This file has no index (moov)."; }

std::string no_movie_header_error() { return "No movie header."; }

std::string os_error_text(int error_number) {
  return fmt::format("{} (os error {})", std::strerror(error_number), error_number);
}

std::string end_of_file_error() { return "Unexpected end of file"; }

}  // namespace fotarium::media
