// Movie fragments read into an index's tracks (see mp4_fragments.h).
#include "media/mp4_fragments.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <optional>
#include <utility>

namespace fotarium::media {

namespace {

// `tfhd` flags: which optional fields follow the track id, and where data is counted from.
constexpr std::uint32_t tfhd_base_data_offset = 0x000001;
constexpr std::uint32_t tfhd_description_index = 0x000002;
constexpr std::uint32_t tfhd_default_duration = 0x000008;
constexpr std::uint32_t tfhd_default_size = 0x000010;
constexpr std::uint32_t tfhd_default_flags = 0x000020;
constexpr std::uint32_t tfhd_base_is_moof = 0x020000;

// `trun` flags: the optional header fields, then the per-sample fields.
constexpr std::uint32_t trun_data_offset = 0x000001;
constexpr std::uint32_t trun_first_sample_flags = 0x000004;
constexpr std::uint32_t trun_duration = 0x000100;
constexpr std::uint32_t trun_size = 0x000200;
constexpr std::uint32_t trun_flags = 0x000400;
constexpr std::uint32_t trun_composition = 0x000800;

// Sample flags: a sample that is not a sync sample, or that depends on others (not an
// intra picture), is no random access point.
constexpr std::uint32_t sample_is_non_sync = 0x0001'0000;
constexpr std::uint32_t sample_depends_on_mask = 0x0300'0000;
constexpr std::uint32_t sample_depends_on_others = 0x0100'0000;

std::uint32_t flags_of(const Bytes& payload) { return load_u32(payload, 0) & 0x00FF'FFFF; }

bool is_sync(std::uint32_t sample_flags) {
  return (sample_flags & sample_is_non_sync) == 0 &&
         (sample_flags & sample_depends_on_mask) != sample_depends_on_others;
}

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return b > std::numeric_limits<std::uint64_t>::max() - a ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// One `trun` as its header states it.
struct Run {
  std::uint32_t flags = 0;
  std::uint64_t count = 0;
  std::optional<std::int32_t> data_offset;
  std::optional<std::uint32_t> first_sample_flags;
  std::size_t entries = 0;     // where the per-sample entries start in the payload
  std::size_t entry_size = 0;  // 4 bytes per per-sample field present
  bool whole = false;          // the payload holds every entry it promises
};

Run read_run(const Bytes& p) {
  Run run;
  if (p.size() < 8) return run;
  run.flags = flags_of(p);
  run.count = load_u32(p, 4);
  std::size_t pos = 8;
  if (run.flags & trun_data_offset) {
    run.data_offset = static_cast<std::int32_t>(load_u32(p, pos));
    pos += 4;
  }
  if (run.flags & trun_first_sample_flags) {
    run.first_sample_flags = load_u32(p, pos);
    pos += 4;
  }
  run.entries = pos;
  run.entry_size = 4 * static_cast<std::size_t>(
                           std::popcount(run.flags & (trun_duration | trun_size | trun_flags | trun_composition)));
  const std::uint64_t held = pos > p.size() ? 0 : run.entry_size == 0 ? run.count : (p.size() - pos) / run.entry_size;
  run.whole = pos <= p.size() && run.count <= held;
  return run;
}

// Sample i of a run, its fields taken from the entry where present, else the defaults.
struct RunSample {
  std::uint32_t duration;
  std::uint32_t size;
  std::uint32_t flags;
  std::int32_t composition_offset;
};

RunSample run_sample(const Bytes& p, const Run& run, std::uint64_t i, std::uint32_t duration, std::uint32_t size,
                     std::uint32_t flags) {
  RunSample sample{duration, size, i == 0 ? run.first_sample_flags.value_or(flags) : flags, 0};
  std::size_t pos = run.entries + static_cast<std::size_t>(i) * run.entry_size;
  if (run.flags & trun_duration) sample.duration = load_u32(p, std::exchange(pos, pos + 4));
  if (run.flags & trun_size) sample.size = load_u32(p, std::exchange(pos, pos + 4));
  if (run.flags & trun_flags) sample.flags = load_u32(p, std::exchange(pos, pos + 4));
  // Version 0 says unsigned, but writers put negative offsets there too; read as signed
  // in both, as players do.
  if (run.flags & trun_composition) sample.composition_offset = static_cast<std::int32_t>(load_u32(p, pos));
  return sample;
}

}  // namespace

FragmentReader::FragmentReader(const Mp4Box& moov, std::vector<Mp4Track>& tracks, std::uint64_t file_length,
                               SampleBudget& budget)
    : file_length_(file_length), budget_(budget) {
  for (Mp4Track& track : tracks) {
    TrackState state;
    state.track = &track;
    for (const Mp4Sample& sample : track.samples) state.decode_end += sample.duration;
    tracks_.try_emplace(track.track_id, state);
  }
  const Mp4Box* mvex = first_child(moov, "mvex");
  if (mvex == nullptr || !mvex->children) return;
  for (const Mp4Box& trex : *mvex->children) {
    if (trex.type != FourCC("trex")) continue;
    auto found = tracks_.find(load_u32(trex.payload, 4));
    if (found == tracks_.end()) continue;
    found->second.defaults = {load_u32(trex.payload, 12), load_u32(trex.payload, 16), load_u32(trex.payload, 20)};
  }
}

void FragmentReader::add(std::span<const std::uint8_t> moof, std::uint64_t offset) {
  std::vector<Mp4Box> boxes = parse_boxes(moof);
  if (boxes.empty() || boxes.front().type != FourCC("moof")) return;
  // Without a base of their own, a fragment's first track counts from the `moof` and
  // each later one from the end of the data before it.
  std::uint64_t implicit_base = offset;
  for (const Mp4Box& traf : parse_boxes(boxes.front().payload)) {
    if (traf.type == FourCC("traf")) add_traf(traf.payload, offset, implicit_base);
  }
}

void FragmentReader::add_traf(std::span<const std::uint8_t> traf, std::uint64_t moof_offset,
                              std::uint64_t& implicit_base) {
  const std::vector<Mp4Box> boxes = parse_boxes(traf);
  auto first = [&](FourCC type) -> const Mp4Box* {
    auto found = std::find_if(boxes.begin(), boxes.end(), [&](const Mp4Box& box) { return box.type == type; });
    return found != boxes.end() ? &*found : nullptr;
  };
  const Mp4Box* tfhd = first("tfhd");
  if (tfhd == nullptr || tfhd->payload.size() < 8) return;
  const Bytes& header = tfhd->payload;
  const std::uint32_t flags = flags_of(header);
  auto found = tracks_.find(load_u32(header, 4));
  TrackState* state = found != tracks_.end() ? &found->second : nullptr;

  Defaults defaults = state != nullptr ? state->defaults : Defaults{};
  std::size_t pos = 8;
  std::uint64_t base = flags & tfhd_base_is_moof ? moof_offset : implicit_base;
  if (flags & tfhd_base_data_offset) base = load_u64(header, std::exchange(pos, pos + 8));
  if (flags & tfhd_description_index) pos += 4;
  if (flags & tfhd_default_duration) defaults.duration = load_u32(header, std::exchange(pos, pos + 4));
  if (flags & tfhd_default_size) defaults.size = load_u32(header, std::exchange(pos, pos + 4));
  if (flags & tfhd_default_flags) defaults.flags = load_u32(header, pos);

  bool taking = state != nullptr && !state->ended;
  if (const Mp4Box* tfdt = first("tfdt"); taking && tfdt != nullptr && tfdt->payload.size() >= 8) {
    const Bytes& p = tfdt->payload;
    const std::uint64_t time = p[0] == 1 ? load_u64(p, 4) : load_u32(p, 4);
    // A fragment that starts after the samples before it end leaves a gap, which the
    // last sample before it fills, as its decode time says. Earlier starts are not
    // representable in a list of durations and are taken as following on.
    std::vector<Mp4Sample>& samples = state->track->samples;
    if (time > state->decode_end && !samples.empty() &&
        time - state->decode_end <= std::numeric_limits<std::uint32_t>::max() - samples.back().duration) {
      samples.back().duration += static_cast<std::uint32_t>(time - state->decode_end);
      state->decode_end = time;
    }
  }

  std::uint64_t next_start = base;
  for (const Mp4Box& box : boxes) {
    if (box.type != FourCC("trun")) continue;
    const Bytes& p = box.payload;
    const Run run = read_run(p);
    std::uint64_t start = next_start;
    bool placed = true;
    if (run.data_offset) {
      const std::int64_t offset = *run.data_offset;
      placed = offset >= 0 || base >= static_cast<std::uint64_t>(-offset);
      start = base + static_cast<std::uint64_t>(offset);
    }
    if (!run.whole || !placed) {
      // A damaged run leaves the place of everything after it unknown.
      if (state != nullptr) state->ended = true;
      implicit_base = std::numeric_limits<std::uint64_t>::max();
      return;
    }
    // Samples of one default size must fit in the file before any record is made.
    const bool default_sizes = (run.flags & trun_size) == 0;
    if (taking && ((default_sizes && defaults.size != 0 && run.count > file_length_ / defaults.size) ||
                   !budget_.take(run.count))) {
      state->ended = true;
      taking = false;
    }
    std::uint64_t position = start;
    if (!taking && default_sizes) {
      position = saturating_add(start, run.count * std::uint64_t{defaults.size});
    } else {
      std::vector<Mp4Sample>* samples = taking ? &state->track->samples : nullptr;
      if (samples != nullptr && samples->size() + run.count > samples->capacity()) {
        // Grow geometrically, but never past what the budget still allows the index.
        const std::uint64_t needed = samples->size() + run.count;
        samples->reserve(static_cast<std::size_t>(
            std::min(std::max<std::uint64_t>(needed, 2 * samples->capacity()), needed + budget_.remaining())));
      }
      for (std::uint64_t i = 0; i < run.count; ++i) {
        const RunSample sample = run_sample(p, run, i, defaults.duration, defaults.size, defaults.flags);
        if (samples != nullptr && (position > file_length_ || sample.size > file_length_ - position)) {
          state->ended = true;
          samples = nullptr;
        }
        if (samples != nullptr) {
          samples->push_back({position, sample.size, sample.duration, sample.composition_offset, is_sync(sample.flags)});
          state->decode_end += sample.duration;
        }
        position = saturating_add(position, sample.size);
      }
      taking = samples != nullptr;
    }
    next_start = position;
    implicit_base = position;
  }
}

bool has_fragments(std::span<const TopBox> top_boxes) {
  return std::any_of(top_boxes.begin(), top_boxes.end(), [](const TopBox& box) { return box.type == FourCC("moof"); });
}

std::expected<void, std::string> read_fragments(int fd, std::span<const TopBox> top_boxes, const Mp4Box& moov,
                                                std::vector<Mp4Track>& tracks, std::uint64_t file_length,
                                                SampleBudget& budget) {
  if (!has_fragments(top_boxes)) return {};
  FragmentReader reader(moov, tracks, file_length, budget);
  for (const TopBox& box : top_boxes) {
    if (box.type != FourCC("moof")) continue;
    // A fragment header larger than any index is no fragment a writer made; what
    // follows it is not read.
    if (box.size > max_index_bytes) break;
    auto bytes = read_file_range(fd, box.offset, box.size);
    if (!bytes) return std::unexpected(bytes.error());
    reader.add(*bytes, box.offset);
  }
  return {};
}

}  // namespace fotarium::media
