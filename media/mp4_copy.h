// New MP4 files made of samples copied byte for byte from other MP4 and QuickTime files,
// with nothing decoded or re-encoded: trims, joins, a file's sound alone or its video
// alone, one file's video with another's sound. Each output track is a list of segments,
// each a run of samples of one track of one source; the writer interleaves the tracks in
// chunks of about half a second, rebuilds every sample table and timing box, and lays the
// file out as `ftyp`, `mdat`, `moov`.
//
// The file is written under a hidden temporary name beside the output and renamed over
// it only when complete: a failure or a cancel leaves no output behind and leaves any
// earlier file of that name as it was.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "media/mp4.h"

namespace fotarium::media {

// One input run of samples.
struct CopySegment {
  std::size_t source = 0;       // position in the list of sources
  std::size_t track = 0;        // position in that source's tracks
  std::size_t first = 0;        // first sample copied
  std::size_t end = 0;          // sample after the last one; at most the track's sample count
  std::int64_t media_time = 0;  // the output track's edit media time (first segment only; < 0 counts as 0)
};

// A run of output samples stored together in the file.
struct Mp4Chunk {
  std::size_t first_sample = 0;
  std::size_t sample_count = 0;
  std::uint64_t offset = 0;       // file position of the chunk's first byte
  std::uint32_t description = 1;  // sample description number, from 1
};

// Writes `output` from the plan: one list of segments per output track, in track order.
// Progress goes from 0 to 0.98 as chunks are written, then to 1 when the file is done.
// Sample bytes pass through one buffer of a fixed size, whatever a sample's size.
// Fails with "Nothing to copy." (no sources, or no samples in the plan), "A track has no
// sample description.", "A track has no timescale.", "Cancelled" (the cancel flag was
// seen set before a chunk), or the system's error on opening, creating, reading or
// writing, or on memory that cannot be had.
std::expected<void, std::string> mp4_copy_write(const std::filesystem::path& output,
                                                std::span<const Mp4Index> sources,
                                                std::span<const std::vector<CopySegment>> plan,
                                                const std::atomic<bool>& cancel,
                                                const std::function<void(double)>& progress);

// A full box's first 4 payload bytes: the version, then the 24-bit flags.
Bytes full_box_header(std::uint8_t version, std::uint32_t flags);

// An `stbl` holding a copy of `stsd` and the sample tables of the samples and chunks.
Mp4Box build_sample_table(const Mp4Box& stsd, std::span<const Mp4Sample> samples,
                          std::span<const Mp4Chunk> chunks);
// An `stsz` with one 32-bit size per sample.
Mp4Box build_stsz(std::span<const Mp4Sample> samples);
// An `edts` with one version 1 `elst` entry at rate 1.
Mp4Box build_edts(std::uint64_t segment_duration, std::int64_t media_time);
// Writes a duration into an `mvhd`, `mdhd` or `tkhd`, widening the box to version 1 when
// the duration does not fit in 32 bits. Payloads too short for the field stay unchanged.
void set_box_duration(Mp4Box& box, std::uint64_t duration);

}  // namespace fotarium::media
