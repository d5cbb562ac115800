// Sample copies into a new MP4 file (see mp4_copy.h).
#include "media/mp4_copy.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <limits>
#include <optional>
#include <utility>

#include "core/persist/atomic_write.h"
#include "core/persist/file_io.h"
#include "media/media_errors.h"

namespace fotarium::media {

namespace {

constexpr const char* kNothingToCopy = "Nothing to copy.";

constexpr std::size_t output_buffer_bytes = 4 * 1024 * 1024;
constexpr double chunk_seconds = 0.5;

// One sample to copy, in the output track's timescale.
struct GatheredSample {
  std::uint64_t source_offset = 0;
  std::uint32_t size = 0;
  std::uint32_t duration = 0;
  std::int32_t composition_offset = 0;
  bool sync = false;
  std::uint32_t description = 1;
  std::size_t source = 0;
  double start_time = 0;  // seconds on the output track's own timeline
};

struct OutputTrack {
  std::uint32_t timescale = 1000;
  std::vector<Bytes> descriptions;  // distinct `stsd` entry blocks, numbered from 1
  std::vector<GatheredSample> gathered;
  std::size_t next = 0;  // first gathered sample not yet written
  std::vector<Mp4Sample> written;
  std::vector<Mp4Chunk> chunks;
};

// The output file under its temporary name, written through one buffer. Sample bytes are
// read straight into the buffer's free space, so they are copied once in memory and a
// sample of any size passes through a buffer of a fixed size.
class OutputFile {
 public:
  OutputFile(int fd, std::filesystem::path path, Bytes buffer)
      : fd_(fd), path_(std::move(path)), buffer_(std::move(buffer)) {}
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // An output that was not finished is removed.
  ~OutputFile() {
    if (fd_.get() >= 0 && !kept_) ::unlink(path_.c_str());
  }

  std::uint64_t position() const { return flushed_ + used_; }

  std::expected<void, std::string> write(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > buffer_.size() - used_) {
      if (auto flushed = flush(); !flushed) return flushed;
    }
    if (bytes.size() > buffer_.size()) return write_through(bytes);
    std::memcpy(buffer_.data() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
    return {};
  }

  // The buffer's free space, flushing first when it is full; never empty.
  std::expected<std::span<std::uint8_t>, std::string> room() {
    if (used_ == buffer_.size()) {
      if (auto flushed = flush(); !flushed) return std::unexpected(flushed.error());
    }
    return std::span<std::uint8_t>(buffer_.data() + used_, buffer_.size() - used_);
  }
  void commit(std::size_t size) { used_ += size; }

  std::expected<void, std::string> write_through(std::span<const std::uint8_t> bytes) {
    if (auto flushed = flush(); !flushed) return flushed;
    if (auto written = core::write_all(fd_.get(), {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
        !written) {
      return std::unexpected(os_error_text(written.error().value()));
    }
    flushed_ += bytes.size();
    return {};
  }

  std::expected<void, std::string> flush() {
    if (used_ == 0) return {};
    if (auto written = core::write_all(fd_.get(), {reinterpret_cast<const char*>(buffer_.data()), used_});
        !written) {
      return std::unexpected(os_error_text(written.error().value()));
    }
    flushed_ += used_;
    used_ = 0;
    return {};
  }

  std::expected<void, std::string> write_at(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    return write_exactly(fd_.get(), offset, bytes);
  }

  // Gives the finished file the output's name.
  std::expected<void, std::string> finish(const std::filesystem::path& output) {
    if (::close(fd_.release()) != 0) {
      int error = errno;
      ::unlink(path_.c_str());
      return std::unexpected(os_error_text(error));
    }
    if (::rename(path_.c_str(), output.c_str()) != 0) {
      int error = errno;
      ::unlink(path_.c_str());
      return std::unexpected(os_error_text(error));
    }
    kept_ = true;
    return {};
  }

 private:
  core::FileDescriptor fd_;
  std::filesystem::path path_;
  Bytes buffer_;
  std::size_t used_ = 0;
  std::uint64_t flushed_ = 0;
  bool kept_ = false;
};

// A hidden file beside the output, created only if no file of that name exists and never
// through a link. Its buffer is had first, so that no file is left when it cannot be.
std::expected<OutputFile, std::string> create_output(const std::filesystem::path& output) {
  Bytes buffer(output_buffer_bytes);
  std::filesystem::path temporary =
      output.parent_path() / (".fotarium-" + output.filename().string() + "-" + core::unique_name_suffix() + ".tmp");
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return std::unexpected(os_error_text(errno));
  return std::expected<OutputFile, std::string>(std::in_place, fd, std::move(temporary), std::move(buffer));
}

const Mp4Box* sample_description(const Mp4Box& trak) {
  const Mp4Box* box = &trak;
  for (FourCC type : {FourCC("mdia"), FourCC("minf"), FourCC("stbl"), FourCC("stsd")}) {
    if (!box->children || box->children->empty()) return nullptr;
    box = first_child(*box, type);
    if (box == nullptr) return nullptr;
  }
  return box;
}

std::uint32_t description_number(OutputTrack& track, const Mp4Box& stsd) {
  Bytes block(stsd.payload.begin() + std::min<std::size_t>(8, stsd.payload.size()), stsd.payload.end());
  auto found = std::find(track.descriptions.begin(), track.descriptions.end(), block);
  if (found != track.descriptions.end()) return static_cast<std::uint32_t>(found - track.descriptions.begin() + 1);
  track.descriptions.push_back(std::move(block));
  return static_cast<std::uint32_t>(track.descriptions.size());
}

// Every output track's samples in the output's timescales, before anything is written.
std::expected<std::vector<OutputTrack>, std::string> gather_tracks(std::span<const Mp4Index> sources,
                                                                   std::span<const std::vector<CopySegment>> plan) {
  std::vector<OutputTrack> tracks(plan.size());
  for (std::size_t t = 0; t < plan.size(); ++t) {
    OutputTrack& out = tracks[t];
    double start_time = 0;
    for (std::size_t s = 0; s < plan[t].size(); ++s) {
      const CopySegment& segment = plan[t][s];
      if (segment.source >= sources.size() || segment.track >= sources[segment.source].tracks.size()) {
        return std::unexpected("The copy plan names a track that doesn’t exist.");
      }
      const Mp4Track& source = sources[segment.source].tracks[segment.track];
      // A timescale of 0 gives no way to convert the segment's times.
      if (source.timescale == 0) return std::unexpected("A track has no timescale.");
      if (s == 0) out.timescale = source.timescale;
      const Mp4Box* stsd = sample_description(source.trak);
      if (stsd == nullptr) return std::unexpected("A track has no sample description.");
      std::uint32_t description = description_number(out, *stsd);

      std::size_t end = std::min(segment.end, source.samples.size());
      std::size_t first = std::min(segment.first, end);
      bool convert = source.timescale != out.timescale;
      out.gathered.reserve(out.gathered.size() + (end - first));
      for (std::size_t i = first; i < end; ++i) {
        const Mp4Sample& sample = source.samples[i];
        GatheredSample gathered;
        gathered.source_offset = sample.offset;
        gathered.size = sample.size;
        gathered.duration = sample.duration;
        gathered.composition_offset = sample.composition_offset;
        if (convert) {
          gathered.duration = static_cast<std::uint32_t>(std::uint64_t{sample.duration} * out.timescale /
                                                         source.timescale);
          gathered.composition_offset = static_cast<std::int32_t>(
              std::int64_t{sample.composition_offset} * out.timescale / std::int64_t{source.timescale});
        }
        gathered.sync = sample.sync;
        gathered.description = description;
        gathered.source = segment.source;
        gathered.start_time = start_time;
        start_time += static_cast<double>(gathered.duration) / out.timescale;
        out.gathered.push_back(gathered);
      }
    }
  }
  return tracks;
}

// Reads samples [first, end) of one chunk from their sources into the output. Runs of
// samples that follow each other in one source are read at once, in pieces of whatever
// room the output buffer has.
std::expected<void, std::string> copy_chunk_samples(OutputTrack& track, std::size_t first, std::size_t end,
                                                    std::span<const int> source_files, OutputFile& out) {
  std::size_t i = first;
  while (i < end) {
    const GatheredSample& head = track.gathered[i];
    std::uint64_t run_bytes = head.size;
    std::size_t run_end = i + 1;
    while (run_end < end) {
      const GatheredSample& next = track.gathered[run_end];
      if (next.source != head.source || next.source_offset != head.source_offset + run_bytes) break;
      run_bytes += next.size;
      ++run_end;
    }
    std::uint64_t position = out.position();
    for (std::size_t k = i; k < run_end; ++k) {
      const GatheredSample& sample = track.gathered[k];
      track.written.push_back({position, sample.size, sample.duration, sample.composition_offset, sample.sync});
      position += sample.size;
    }
    const int fd = source_files[head.source];
    std::uint64_t read_at = head.source_offset;
    std::uint64_t remaining = run_bytes;
    while (remaining > 0) {
      auto room = out.room();
      if (!room) return std::unexpected(room.error());
      const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(remaining, room->size()));
      ssize_t got = ::pread(fd, room->data(), want, static_cast<off_t>(read_at));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return std::unexpected(os_error_text(errno));
      if (got == 0) return std::unexpected(end_of_file_error());
      out.commit(static_cast<std::size_t>(got));
      read_at += static_cast<std::uint64_t>(got);
      remaining -= static_cast<std::uint64_t>(got);
    }
    i = run_end;
  }
  return {};
}

Mp4Box default_ftyp() {
  Bytes payload;
  append_fourcc(payload, "isom");
  append_u32(payload, 512);
  for (FourCC brand : {FourCC("isom"), FourCC("iso2"), FourCC("avc1"), FourCC("mp41")}) append_fourcc(payload, brand);
  return Mp4Box{"ftyp", std::move(payload), std::nullopt};
}

// (a × b) ÷ c in integers, without overflowing on the way.
std::uint64_t scale_ticks(std::uint64_t a, std::uint64_t b, std::uint64_t c) {
  unsigned __int128 result = static_cast<unsigned __int128>(a) * b / (c == 0 ? 1 : c);
  return result > std::numeric_limits<std::uint64_t>::max() ? std::numeric_limits<std::uint64_t>::max()
                                                            : static_cast<std::uint64_t>(result);
}

Mp4Box build_stsd(const OutputTrack& track) {
  Mp4Box stsd{"stsd", full_box_header(0, 0), std::nullopt};
  append_u32(stsd.payload, static_cast<std::uint32_t>(track.descriptions.size()));
  for (const Bytes& block : track.descriptions) stsd.payload.insert(stsd.payload.end(), block.begin(), block.end());
  return stsd;
}

std::size_t position_of_first(const Mp4Box& box, FourCC type, std::size_t fallback) {
  const std::vector<Mp4Box>& children = *box.children;
  for (std::size_t i = 0; i < children.size(); ++i) {
    if (children[i].type == type) return i;
  }
  return std::min(fallback, children.size());
}

// The output track's `trak`: the first segment's source `trak` with new timing boxes and
// sample tables.
Mp4Box build_output_trak(const Mp4Track& source, const CopySegment& first_segment, const OutputTrack& track,
                         std::uint32_t track_id, std::uint32_t movie_timescale, std::uint64_t& movie_duration) {
  Mp4Box trak = source.trak;
  if (!trak.children) trak.children.emplace();
  box_remove_children(trak, "tref");
  box_remove_children(trak, "udta");

  std::uint64_t total_ticks = 0;
  for (const Mp4Sample& sample : track.written) total_ticks += sample.duration;
  std::int64_t media_time = std::max<std::int64_t>(first_segment.media_time, 0);
  std::uint64_t presented = total_ticks > static_cast<std::uint64_t>(media_time)
                                ? total_ticks - static_cast<std::uint64_t>(media_time) : 0;
  std::uint64_t track_duration = scale_ticks(presented, movie_timescale, track.timescale);
  movie_duration = std::max(movie_duration, track_duration);

  if (Mp4Box* tkhd = first_child(trak, "tkhd")) {
    set_box_duration(*tkhd, track_duration);
    bool wide = !tkhd->payload.empty() && tkhd->payload[0] == 1;
    store_u32(tkhd->payload, wide ? 20 : 12, track_id);
  }
  box_remove_children(trak, "edts");
  std::size_t at = position_of_first(trak, "mdia", 1);
  trak.children->insert(trak.children->begin() + static_cast<std::ptrdiff_t>(at),
                        build_edts(track_duration, media_time));

  if (Mp4Box* mdia = first_child(trak, "mdia")) {
    if (Mp4Box* mdhd = first_child(*mdia, "mdhd")) set_box_duration(*mdhd, total_ticks);
    if (Mp4Box* minf = first_child(*mdia, "minf"); minf != nullptr && minf->children) {
      box_remove_children(*minf, "stbl");
      minf->children->push_back(build_sample_table(build_stsd(track), track.written, track.chunks));
    }
  }
  return trak;
}

std::expected<void, std::string> write_samples(std::vector<OutputTrack>& tracks, std::span<const int> source_files,
                                               OutputFile& out, const std::atomic<bool>& cancel,
                                               const std::function<void(double)>& progress) {
  std::size_t total = 0;
  for (const OutputTrack& track : tracks) total += track.gathered.size();
  if (total == 0) total = 1;
  std::size_t done = 0;
  while (true) {
    OutputTrack* chosen = nullptr;
    for (OutputTrack& track : tracks) {
      if (track.next >= track.gathered.size()) continue;
      if (chosen == nullptr || track.gathered[track.next].start_time < chosen->gathered[chosen->next].start_time) {
        chosen = &track;
      }
    }
    if (chosen == nullptr) return {};
    if (cancel.load(std::memory_order_relaxed)) return std::unexpected(cancelled_error());

    const GatheredSample& head = chosen->gathered[chosen->next];
    std::size_t end = chosen->next;
    while (end < chosen->gathered.size() && chosen->gathered[end].start_time < head.start_time + chunk_seconds &&
           chosen->gathered[end].description == head.description) {
      ++end;
    }
    Mp4Chunk chunk{chosen->written.size(), end - chosen->next, out.position(), head.description};
    if (auto copied = copy_chunk_samples(*chosen, chosen->next, end, source_files, out); !copied) {
      return copied;
    }
    chosen->chunks.push_back(chunk);
    done += end - chosen->next;
    chosen->next = end;
    if (progress) progress(static_cast<double>(done) / static_cast<double>(total) * 0.98);
  }
}

std::expected<void, std::string> write_copy(const std::filesystem::path& output, std::span<const Mp4Index> sources,
                                            std::span<const std::vector<CopySegment>> plan,
                                            const std::atomic<bool>& cancel,
                                            const std::function<void(double)>& progress) {
  std::deque<core::FileDescriptor> source_files;  // closed on every way out
  std::vector<int> source_fds;
  for (const Mp4Index& source : sources) {
    int fd = ::open(source.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::unexpected(os_error_text(errno));
    source_files.emplace_back(fd);
    source_fds.push_back(fd);
  }
  auto tracks = gather_tracks(sources, plan);
  if (!tracks) return std::unexpected(tracks.error());
  // A file without a single sample would play as nothing at all.
  if (std::all_of(tracks->begin(), tracks->end(), [](const OutputTrack& track) { return track.gathered.empty(); })) {
    return std::unexpected(kNothingToCopy);
  }

  auto out = create_output(output);
  if (!out) return std::unexpected(out.error());
  const Mp4Index& first_source = sources.front();
  Bytes ftyp = box_to_bytes(first_source.ftyp ? *first_source.ftyp : default_ftyp());
  Bytes mdat_header;
  append_u32(mdat_header, 1);
  append_fourcc(mdat_header, "mdat");
  append_u64(mdat_header, 0);
  if (auto written = out->write(ftyp); !written) return written;
  if (auto written = out->write(mdat_header); !written) return written;
  std::uint64_t data_start = out->position();

  if (auto written = write_samples(*tracks, source_fds, *out, cancel, progress); !written) return written;
  std::uint64_t sample_bytes = out->position() - data_start;

  Mp4Box moov = first_source.moov;
  if (!moov.children) moov.children.emplace();
  // The copy keeps every sample in its own tables: it has no fragments to extend.
  for (FourCC type : {FourCC("udta"), FourCC("meta"), FourCC("trak"), FourCC("mvex")}) box_remove_children(moov, type);
  std::uint32_t movie_timescale = first_source.movie_timescale == 0 ? 1 : first_source.movie_timescale;
  std::uint64_t movie_duration = 0;
  for (std::size_t t = 0; t < plan.size(); ++t) {
    if (plan[t].empty()) continue;
    const CopySegment& first_segment = plan[t].front();
    const Mp4Track& source = sources[first_segment.source].tracks[first_segment.track];
    moov.children->push_back(build_output_trak(source, first_segment, (*tracks)[t], static_cast<std::uint32_t>(t + 1),
                                               movie_timescale, movie_duration));
  }
  if (Mp4Box* mvhd = first_child(moov, "mvhd")) {
    set_box_duration(*mvhd, movie_duration);
    if (mvhd->payload.size() >= 4) {
      store_u32(mvhd->payload, mvhd->payload.size() - 4, static_cast<std::uint32_t>(plan.size() + 1));
    }
  }
  if (auto written = out->write(box_to_bytes(moov)); !written) return written;
  if (auto flushed = out->flush(); !flushed) return flushed;

  Bytes mdat_size;
  append_u64(mdat_size, 16 + sample_bytes);
  if (auto written = out->write_at(ftyp.size() + 8, mdat_size); !written) return written;
  if (auto finished = out->finish(output); !finished) return finished;
  if (progress) progress(1.0);
  return {};
}

}  // namespace

std::expected<void, std::string> mp4_copy_write(const std::filesystem::path& output,
                                                std::span<const Mp4Index> sources,
                                                std::span<const std::vector<CopySegment>> plan,
                                                const std::atomic<bool>& cancel,
                                                const std::function<void(double)>& progress) {
  if (sources.empty()) return std::unexpected(kNothingToCopy);
  // The tables of a long copy take memory in proportion to its samples; memory that
  // cannot be had ends the copy like any other failure, and its output goes with it.
  return with_memory_failure_as_error([&] { return write_copy(output, sources, plan, cancel, progress); });
}

Bytes full_box_header(std::uint8_t version, std::uint32_t flags) {
  return Bytes{version, static_cast<std::uint8_t>(flags >> 16), static_cast<std::uint8_t>(flags >> 8),
               static_cast<std::uint8_t>(flags)};
}

Mp4Box build_stsz(std::span<const Mp4Sample> samples) {
  Mp4Box stsz{"stsz", full_box_header(0, 0), std::nullopt};
  stsz.payload.reserve(12 + 4 * samples.size());
  append_u32(stsz.payload, 0);
  append_u32(stsz.payload, static_cast<std::uint32_t>(samples.size()));
  for (const Mp4Sample& sample : samples) append_u32(stsz.payload, sample.size);
  return stsz;
}

Mp4Box build_sample_table(const Mp4Box& stsd, std::span<const Mp4Sample> samples, std::span<const Mp4Chunk> chunks) {
  Mp4Box stbl{"stbl", {}, std::vector<Mp4Box>{stsd}};

  // Run-length tables: (count, value) per run of equal consecutive values.
  auto runs = [&](auto value_of) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> result;
    for (const Mp4Sample& sample : samples) {
      std::uint32_t value = value_of(sample);
      if (!result.empty() && result.back().second == value) ++result.back().first;
      else result.push_back({1, value});
    }
    return result;
  };
  auto run_table = [](FourCC type, std::uint8_t version, const auto& entries) {
    Mp4Box box{type, full_box_header(version, 0), std::nullopt};
    append_u32(box.payload, static_cast<std::uint32_t>(entries.size()));
    for (const auto& [count, value] : entries) {
      append_u32(box.payload, count);
      append_u32(box.payload, value);
    }
    return box;
  };

  stbl.children->push_back(run_table("stts", 0, runs([](const Mp4Sample& s) { return s.duration; })));

  bool any_offset = std::any_of(samples.begin(), samples.end(), [](const Mp4Sample& s) { return s.composition_offset != 0; });
  if (any_offset) {
    bool negative = std::any_of(samples.begin(), samples.end(), [](const Mp4Sample& s) { return s.composition_offset < 0; });
    stbl.children->push_back(run_table("ctts", negative ? 1 : 0, runs([](const Mp4Sample& s) {
                                         return static_cast<std::uint32_t>(s.composition_offset);
                                       })));
  }

  if (std::any_of(samples.begin(), samples.end(), [](const Mp4Sample& s) { return !s.sync; })) {
    Mp4Box stss{"stss", full_box_header(0, 0), std::nullopt};
    std::uint32_t count = 0;
    for (const Mp4Sample& sample : samples) count += sample.sync ? 1 : 0;
    append_u32(stss.payload, count);
    for (std::size_t i = 0; i < samples.size(); ++i) {
      if (samples[i].sync) append_u32(stss.payload, static_cast<std::uint32_t>(i + 1));
    }
    stbl.children->push_back(std::move(stss));
  }

  Mp4Box stsc{"stsc", full_box_header(0, 0), std::nullopt};
  std::vector<std::size_t> run_starts;
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    if (i == 0 || chunks[i].sample_count != chunks[i - 1].sample_count ||
        chunks[i].description != chunks[i - 1].description) {
      run_starts.push_back(i);
    }
  }
  append_u32(stsc.payload, static_cast<std::uint32_t>(run_starts.size()));
  for (std::size_t i : run_starts) {
    append_u32(stsc.payload, static_cast<std::uint32_t>(i + 1));
    append_u32(stsc.payload, static_cast<std::uint32_t>(chunks[i].sample_count));
    append_u32(stsc.payload, chunks[i].description);
  }
  stbl.children->push_back(std::move(stsc));

  stbl.children->push_back(build_stsz(samples));

  Mp4Box co64{"co64", full_box_header(0, 0), std::nullopt};
  append_u32(co64.payload, static_cast<std::uint32_t>(chunks.size()));
  for (const Mp4Chunk& chunk : chunks) append_u64(co64.payload, chunk.offset);
  stbl.children->push_back(std::move(co64));
  return stbl;
}

Mp4Box build_edts(std::uint64_t segment_duration, std::int64_t media_time) {
  Mp4Box elst{"elst", full_box_header(1, 0), std::nullopt};
  append_u32(elst.payload, 1);
  append_u64(elst.payload, segment_duration);
  append_u64(elst.payload, static_cast<std::uint64_t>(media_time));
  append_u16(elst.payload, 1);
  append_u16(elst.payload, 0);
  return Mp4Box{"edts", {}, std::vector<Mp4Box>{std::move(elst)}};
}

void set_box_duration(Mp4Box& box, std::uint64_t duration) {
  // The duration lies 4 bytes further in `tkhd`, after its track id.
  const std::size_t shift = box.type == FourCC("tkhd") ? 4 : 0;
  Bytes& p = box.payload;
  if (!p.empty() && p[0] == 1) {
    if (p.size() >= 32 + shift) store_u64(p, 24 + shift, duration);
    return;
  }
  if (duration <= 0xFFFF'FFFFull) {
    if (p.size() >= 20 + shift) store_u32(p, 16 + shift, static_cast<std::uint32_t>(duration));
    return;
  }
  if (p.size() < 20 + shift) return;
  Bytes wide = full_box_header(1, load_u32(p, 0) & 0x00FF'FFFF);
  append_u64(wide, load_u32(p, 4));  // creation time
  append_u64(wide, load_u32(p, 8));  // modification time
  wide.insert(wide.end(), p.begin() + 12, p.begin() + 12 + 4 + static_cast<std::ptrdiff_t>(shift));
  append_u64(wide, duration);
  wide.insert(wide.end(), p.begin() + 20 + static_cast<std::ptrdiff_t>(shift), p.end());
  p = std::move(wide);
}

}  // namespace fotarium::media
