// Chapter and subtitle tracks (see text_tracks.h).
#include "media/text_tracks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <compare>
#include <limits>
#include <optional>
#include <tuple>

#include "core/persist/file_io.h"
#include "core/text/unicode.h"
#include "media/mp4_copy.h"
#include "media/quicktime_edit.h"
#include "platform/byte_reader.h"

namespace fotarium::media {

namespace {

constexpr std::size_t max_text_bytes = 65535;


// The first 32-bit value of the `chap` box in the track's first `tref`, if there is one.
std::optional<std::uint32_t> chapter_reference(const Mp4Track& track) {
  const Mp4Box* tref = first_child(track.trak, "tref");
  const Mp4Box* chap = tref != nullptr ? first_child(*tref, "chap") : nullptr;
  if (chap == nullptr) return std::nullopt;
  return load_u32(chap->payload, 0);
}

const Mp4Track* first_track_with_handler(const Mp4Index& index, FourCC handler) {
  for (const Mp4Track& track : index.tracks) {
    if (track.handler == handler) return &track;
  }
  return nullptr;
}

// Seconds as whole milliseconds: negative times count as 0, halves round away from zero,
// NaN is 0 and times too large for 64 bits are the largest value.
std::int64_t to_milliseconds(double seconds) {
  if (std::isnan(seconds)) return 0;
  double ms = std::round(std::max(seconds, 0.0) * 1000.0);
  if (ms >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(ms);
}

Bytes tkhd_payload(TextTrackKind kind, std::uint32_t track_id, std::uint64_t duration, std::uint32_t width,
                   std::uint32_t height) {
  Bytes p = full_box_header(1, kind == TextTrackKind::subtitle ? 3 : 0);
  append_u64(p, 0);  // creation time
  append_u64(p, 0);  // modification time
  append_u32(p, track_id);
  append_u32(p, 0);
  append_u64(p, duration);
  append_u32(p, 0);
  append_u32(p, 0);
  for (int i = 0; i < 4; ++i) append_u16(p, 0);  // layer, alternate group, volume, reserved
  for (std::uint32_t value : {65536u, 0u, 0u, 0u, 65536u, 0u, 0u, 0u, 1073741824u}) append_u32(p, value);
  append_u32(p, width * 65536u);
  append_u32(p, std::max<std::uint32_t>(height / 6, 1) * 65536u);
  return p;
}

Mp4Box mdhd_box(std::uint64_t duration_ms) {
  Bytes p = full_box_header(1, 0);
  append_u64(p, 0);
  append_u64(p, 0);
  append_u32(p, 1000);
  append_u64(p, duration_ms);
  append_u16(p, 0x55C4);  // "und"
  append_u16(p, 0);
  return Mp4Box{"mdhd", std::move(p), std::nullopt};
}

Mp4Box hdlr_box(TextTrackKind kind) {
  Bytes p = full_box_header(0, 0);
  append_u32(p, 0);
  append_fourcc(p, kind == TextTrackKind::subtitle ? FourCC("sbtl") : FourCC("text"));
  for (int i = 0; i < 3; ++i) append_u32(p, 0);
  std::string_view name = kind == TextTrackKind::subtitle ? "SubtitleHandler" : "ChapterHandler";
  p.insert(p.end(), name.begin(), name.end());
  p.push_back(0);
  return Mp4Box{"hdlr", std::move(p), std::nullopt};
}

Mp4Box dinf_box() {
  Bytes dref = full_box_header(0, 0);
  append_u32(dref, 1);
  append_u32(dref, 12);
  append_fourcc(dref, "url ");
  Bytes url_header = full_box_header(0, 1);  // the media is in this file
  dref.insert(dref.end(), url_header.begin(), url_header.end());
  return Mp4Box{"dinf", {}, std::vector<Mp4Box>{Mp4Box{"dref", std::move(dref), std::nullopt}}};
}

std::uint64_t movie_duration_ticks(const Mp4Box& mvhd) {
  const Bytes& p = mvhd.payload;
  if (!p.empty() && p[0] == 1 && p.size() >= 32) return load_u64(p, 24);
  if (p.size() >= 20) return load_u32(p, 16);
  return 0;
}

// Width and height in whole pixels from the 16.16 values that end a `tkhd`.
std::pair<std::uint32_t, std::uint32_t> video_size(const Mp4Index& index) {
  const Mp4Track* video = first_track_with_handler(index, "vide");
  const Mp4Box* tkhd = video != nullptr ? first_child(video->trak, "tkhd") : nullptr;
  if (tkhd == nullptr) return {1920, 1080};
  const Bytes& p = tkhd->payload;
  if (p.size() < 4) return {0, 0};
  std::uint32_t height = load_u32(p, p.size() - 4) >> 16;
  std::uint32_t width = p.size() >= 8 ? load_u32(p, p.size() - 8) >> 16 : 0;
  return {width, height};
}

std::vector<TextCue> chapter_cues(std::span<const ChapterEntry> chapters, double movie_duration) {
  std::vector<TextCue> cues;
  for (std::size_t k = 0; k < chapters.size(); ++k) {
    double next = k + 1 < chapters.size() ? chapters[k + 1].start : movie_duration;
    cues.push_back({chapters[k].start, std::max(next, chapters[k].start + 0.001), chapters[k].title});
  }
  return cues;
}

// Points the first video track's chapter reference at the chapter track, replacing any
// references it had.
void refer_to_chapters(Mp4Box& moov, std::uint32_t chapter_track_id) {
  std::size_t cursor = 0;
  Mp4Box* video = next_video_trak(std::span<Mp4Box>(*moov.children), cursor);
  if (video == nullptr) return;
  box_remove_children(*video, "tref");
  Mp4Box chap{"chap", {}, std::nullopt};
  append_u32(chap.payload, chapter_track_id);
  Mp4Box tref{"tref", {}, std::vector<Mp4Box>{std::move(chap)}};
  std::vector<Mp4Box>& children = *video->children;
  auto mdia = std::find_if(children.begin(), children.end(), [](const Mp4Box& b) { return b.type == FourCC("mdia"); });
  std::size_t at = mdia != children.end() ? static_cast<std::size_t>(mdia - children.begin()) : std::min<std::size_t>(1, children.size());
  children.insert(children.begin() + static_cast<std::ptrdiff_t>(at), std::move(tref));
}

void insert_after_last_trak(Mp4Box& moov, std::vector<std::pair<TextTrackKind, Mp4Box>>& new_traks) {
  std::vector<Mp4Box>& children = *moov.children;
  std::size_t at = children.size();
  for (std::size_t i = children.size(); i > 0; --i) {
    if (children[i - 1].type == FourCC("trak")) {
      at = i;
      break;
    }
  }
  for (auto& [kind, trak] : new_traks) {
    children.insert(children.begin() + static_cast<std::ptrdiff_t>(at), std::move(trak));
    ++at;
  }
}

}  // namespace

std::expected<std::vector<TextCue>, std::string> read_text_samples(const Mp4Index& index, const Mp4Track& track) {
  return with_memory_failure_as_error([&]() -> std::expected<std::vector<TextCue>, std::string> {
    core::FileDescriptor file(::open(index.path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) return std::unexpected(os_error_text(errno));
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) return std::unexpected(os_error_text(errno));
    const auto length = static_cast<std::uint64_t>(info.st_size);
    const double timescale = track.timescale == 0 ? 1.0 : track.timescale;

    std::vector<TextCue> cues;
    cues.reserve(track.samples.size());
    Bytes bytes;
    std::uint64_t decode_time = 0;
    for (const Mp4Sample& sample : track.samples) {
      // Only the count and at most 65535 bytes of text are used; the rest of a sample is
      // not read, though it must lie in the file.
      if (sample.offset > length || sample.size > length - sample.offset) {
        return std::unexpected(end_of_file_error());
      }
      bytes.resize(std::min<std::size_t>(sample.size, 2 + max_text_bytes));
      if (auto read = read_exactly(file.get(), sample.offset, bytes.data(), bytes.size()); !read) {
        return std::unexpected(read.error());
      }
      std::size_t count = bytes.size() >= 2 ? load_u16(bytes, 0) : 0;
      std::string text;
      if (bytes.size() >= count + 2) {
        text = core::decode_utf8_lossy(platform::text_of(bytes, 2, 2 + count));
      }
      std::int64_t ticks = static_cast<std::int64_t>(
          decode_time + static_cast<std::uint64_t>(static_cast<std::int64_t>(sample.composition_offset)) -
          static_cast<std::uint64_t>(track.edit_media_time));
      double start = static_cast<double>(ticks) / timescale;
      cues.push_back({start, start + sample.duration / timescale, std::move(text)});
      decode_time += sample.duration;
    }
    return cues;
  });
}

std::vector<ChapterEntry> read_chapters(const Mp4Index& index) {
  const Mp4Track* video = first_track_with_handler(index, "vide");
  if (video == nullptr) return {};
  std::optional<std::uint32_t> chapter_id = chapter_reference(*video);
  if (!chapter_id) return {};
  auto chapter_track = std::find_if(index.tracks.begin(), index.tracks.end(),
                                    [&](const Mp4Track& track) { return track.track_id == *chapter_id; });
  if (chapter_track == index.tracks.end()) return {};
  auto cues = read_text_samples(index, *chapter_track);
  if (!cues) return {};
  std::vector<ChapterEntry> chapters;
  chapters.reserve(cues->size());
  for (TextCue& cue : *cues) chapters.push_back({cue.start, std::move(cue.text)});
  return chapters;
}

std::vector<TextCue> read_subtitles(const Mp4Index& index) {
  std::vector<std::uint32_t> chapter_ids;
  for (const Mp4Track& track : index.tracks) {
    if (auto id = chapter_reference(track)) chapter_ids.push_back(*id);
  }
  auto subtitle_track = std::find_if(index.tracks.begin(), index.tracks.end(), [&](const Mp4Track& track) {
    bool text_handler = track.handler == FourCC("sbtl") || track.handler == FourCC("subt") ||
                        track.handler == FourCC("text");
    return text_handler && std::find(chapter_ids.begin(), chapter_ids.end(), track.track_id) == chapter_ids.end();
  });
  if (subtitle_track == index.tracks.end()) return {};
  auto cues = read_text_samples(index, *subtitle_track);
  if (!cues) return {};
  std::erase_if(*cues, [](const TextCue& cue) { return cue.text.empty(); });
  return std::move(*cues);
}

std::expected<void, std::string> add_text_tracks(const std::filesystem::path& path,
                                                 std::span<const TextCue> subtitles,
                                                 std::span<const ChapterEntry> chapters) {
  return with_memory_failure_as_error([&]() -> std::expected<void, std::string> {
    if (subtitles.empty() && chapters.empty()) return {};
    auto index = mp4_read_index(path);
    if (!index) return std::unexpected(index.error());
    Mp4Box moov = index->moov;
    if (!moov.children) moov.children.emplace();

    const Mp4Box* mvhd = first_child(moov, "mvhd");
    if (mvhd == nullptr) return std::unexpected(no_movie_header_error());
    TextTrackContext context;
    context.movie_timescale = index->movie_timescale;
    double movie_timescale = index->movie_timescale == 0 ? 1.0 : index->movie_timescale;
    context.movie_duration = static_cast<double>(movie_duration_ticks(*mvhd)) / movie_timescale;
    std::uint32_t largest_id = 0;
    for (const Mp4Track& track : index->tracks) largest_id = std::max(largest_id, track.track_id);
    std::uint32_t mvhd_next = mvhd->payload.size() >= 4 ? load_u32(mvhd->payload, mvhd->payload.size() - 4) : 0;
    context.next_track_id = std::max(mvhd_next, largest_id + 1);
    std::tie(context.video_width, context.video_height) = video_size(*index);

    core::FileDescriptor file(::open(path.c_str(), O_RDWR | O_CLOEXEC));
    if (file.get() < 0) return std::unexpected(os_error_text(errno));
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) return std::unexpected(os_error_text(errno));
    context.file_length = static_cast<std::uint64_t>(info.st_size);

    Bytes payload;
    if (!subtitles.empty()) {
      build_text_track(context, TextTrackKind::subtitle, std::vector<TextCue>(subtitles.begin(), subtitles.end()),
                       payload);
    }
    if (!chapters.empty()) {
      std::uint32_t chapter_id =
          build_text_track(context, TextTrackKind::chapter, chapter_cues(chapters, context.movie_duration), payload);
      refer_to_chapters(moov, chapter_id);
    }
    insert_after_last_trak(moov, context.new_traks);
    if (Mp4Box* new_mvhd = first_child(moov, "mvhd"); new_mvhd != nullptr && new_mvhd->payload.size() >= 4) {
      store_u32(new_mvhd->payload, new_mvhd->payload.size() - 4, context.next_track_id);
    }

    Bytes appended;
    appended.reserve(16 + payload.size() + box_encoded_size(moov));
    append_u32(appended, 1);
    append_fourcc(appended, "mdat");
    append_u64(appended, 16 + payload.size());
    appended.insert(appended.end(), payload.begin(), payload.end());
    box_write_to(moov, appended);
    return append_index(file.get(), context.file_length, appended);
  });
}

std::uint32_t build_text_track(TextTrackContext& context, TextTrackKind kind, std::vector<TextCue> cues,
                               Bytes& mdat_payload) {
  std::erase_if(cues, [](const TextCue& cue) { return !(cue.end > cue.start); });
  std::stable_sort(cues.begin(), cues.end(),
                   [](const TextCue& a, const TextCue& b) { return std::is_lt(std::strong_order(a.start, b.start)); });

  std::vector<Bytes> samples;
  std::vector<std::uint32_t> durations;
  std::int64_t cursor = 0;
  for (const TextCue& cue : cues) {
    std::int64_t start = std::max(to_milliseconds(cue.start), cursor);
    std::int64_t end = to_milliseconds(cue.end);
    if (start >= end) continue;
    push_text_sample("", start - cursor, samples, durations);
    push_text_sample(cue.text, end - start, samples, durations);
    cursor = end;
  }
  push_text_sample("", to_milliseconds(context.movie_duration) - cursor, samples, durations);

  std::uint64_t chunk_offset = context.file_length + context.mdat_header_size + mdat_payload.size();
  std::vector<Mp4Sample> table;
  table.reserve(samples.size());
  std::uint64_t offset = chunk_offset;
  std::uint64_t total_ms = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    table.push_back({offset, static_cast<std::uint32_t>(samples[i].size()), durations[i], 0, true});
    offset += samples[i].size();
    total_ms += durations[i];
    mdat_payload.insert(mdat_payload.end(), samples[i].begin(), samples[i].end());
  }
  std::vector<Mp4Chunk> chunks;
  if (!table.empty()) chunks.push_back({0, table.size(), chunk_offset, 1});

  std::uint32_t track_id = context.next_track_id++;
  auto track_duration = static_cast<std::uint64_t>(
      static_cast<unsigned __int128>(context.movie_timescale) * total_ms / 1000);

  Mp4Box minf{"minf", {}, std::vector<Mp4Box>{}};
  minf.children->push_back(Mp4Box{"nmhd", full_box_header(0, 0), std::nullopt});
  minf.children->push_back(dinf_box());
  minf.children->push_back(build_sample_table(build_tx3g_stsd(), table, chunks));
  Mp4Box mdia{"mdia", {}, std::vector<Mp4Box>{mdhd_box(total_ms), hdlr_box(kind), std::move(minf)}};
  Mp4Box tkhd{"tkhd", tkhd_payload(kind, track_id, track_duration, context.video_width, context.video_height),
              std::nullopt};
  Mp4Box trak{"trak", {}, std::vector<Mp4Box>{std::move(tkhd), build_edts(track_duration, 0), std::move(mdia)}};
  context.new_traks.emplace_back(kind, std::move(trak));
  return track_id;
}

void push_text_sample(std::string_view text, std::int64_t duration_ms, std::vector<Bytes>& samples,
                      std::vector<std::uint32_t>& durations) {
  if (duration_ms <= 0) return;
  std::string_view kept = text.substr(0, max_text_bytes);
  Bytes sample;
  sample.reserve(2 + kept.size());
  append_u16(sample, static_cast<std::uint16_t>(kept.size()));
  sample.insert(sample.end(), kept.begin(), kept.end());
  samples.push_back(std::move(sample));
  durations.push_back(static_cast<std::uint32_t>(duration_ms));
}

Mp4Box build_tx3g_stsd() {
  Bytes entry(6, 0);           // reserved
  append_u16(entry, 1);        // data reference index
  append_u32(entry, 0);        // display flags
  entry.push_back(1);          // horizontal justification: centre
  entry.push_back(0xFF);       // vertical justification: bottom (-1)
  append_u32(entry, 0);        // background colour, transparent
  for (int i = 0; i < 4; ++i) append_u16(entry, 0);  // default text box
  append_u16(entry, 0);        // style record: start character
  append_u16(entry, 0);        // end character
  append_u16(entry, 1);        // font id
  entry.push_back(0);          // face style flags
  entry.push_back(18);         // font size
  append_u32(entry, 0xFFFFFFFF);  // text colour, opaque white
  append_u32(entry, 23);
  append_fourcc(entry, "ftab");
  append_u16(entry, 1);        // one font
  append_u16(entry, 1);        // font id
  std::string_view font = "Sans-Serif";
  entry.push_back(static_cast<std::uint8_t>(font.size()));
  entry.insert(entry.end(), font.begin(), font.end());

  Mp4Box stsd{"stsd", full_box_header(0, 0), std::nullopt};
  append_u32(stsd.payload, 1);
  box_write_to(Mp4Box{"tx3g", std::move(entry), std::nullopt}, stsd.payload);
  return stsd;
}

}  // namespace fotarium::media
