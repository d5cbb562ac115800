// The samples of a fragmented MP4 file, as screen recorders, phones and streaming tools
// write it: the `moov` holds no samples (or only the first ones) and carries an `mvex`
// with each track's defaults (`trex`), and every movie fragment (a top-level `moof`)
// describes a run of samples per track: `traf` boxes with a header (`tfhd`: track id,
// base data offset, defaults), a decode time (`tfdt`) and runs (`trun`: data offset and
// per-sample durations, sizes, flags and composition offsets).
//
// The fragments are read in file order and appended to the sample lists of the index's
// tracks, after the samples of the `moov` tables, so that copying, time queries and text
// tracks treat a fragmented file like any other. A fragment that a track cannot take
// (a run that claims more samples than its payload holds or the index's budget allows,
// or data outside the file) ends that track's samples there; the other tracks go on.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "media/mp4.h"

namespace fotarium::media {

// Reads the fragments of one file into its index's tracks, one `moof` at a time.
class FragmentReader {
 public:
  FragmentReader(const Mp4Box& moov, std::vector<Mp4Track>& tracks, std::uint64_t file_length,
                 SampleBudget& budget);

  // Appends the samples of one `moof` box, given whole (header included), whose header
  // lies at `offset` in the file.
  void add(std::span<const std::uint8_t> moof, std::uint64_t offset);

 private:
  // What `trex` gives a track's samples when neither `tfhd` nor `trun` says otherwise.
  struct Defaults {
    std::uint32_t duration = 0;
    std::uint32_t size = 0;
    std::uint32_t flags = 0;
  };
  struct TrackState {
    Mp4Track* track = nullptr;
    Defaults defaults;
    std::uint64_t decode_end = 0;  // decode time after the track's last sample
    bool ended = false;            // a fragment it could not take ends its samples
  };

  void add_traf(std::span<const std::uint8_t> traf, std::uint64_t moof_offset, std::uint64_t& implicit_base);

  std::unordered_map<std::uint32_t, TrackState> tracks_;  // by track id
  std::uint64_t file_length_;
  SampleBudget& budget_;
};

// Whether the file holds movie fragments.
bool has_fragments(std::span<const TopBox> top_boxes);

// Reads every top-level `moof` of an open file into the tracks. Fails with the system's
// error when a fragment cannot be read.
std::expected<void, std::string> read_fragments(int fd, std::span<const TopBox> top_boxes, const Mp4Box& moov,
                                                std::vector<Mp4Track>& tracks, std::uint64_t file_length,
                                                SampleBudget& budget);

}  // namespace fotarium::media
