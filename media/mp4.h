// The index of an MP4 or QuickTime (MOV) file read without any media framework: the
// top-level boxes with their positions, the `moov` box as a tree, the `ftyp` box, and
// every track's sample table expanded into one record per sample; and the ISO base media
// box structure that every MP4 operation of the program reads, edits and writes.
//
// Fragmented files (`moov` with `mvex`, media described by `moof` boxes) are read into
// the same per-track sample lists, after the samples of the `moov` tables.
//
// The files are outside input. Every size, entry count and offset is bounded by the bytes
// that back it: a table that claims more samples than its payload (or, for samples of
// one default size, the file) could hold refuses its track; all tracks together hold no
// more samples than the file has bytes; a track ends before its first sample that does
// not lie wholly inside the file; and nesting deeper than `max_box_depth` containers is
// kept as raw bytes rather than parsed.
#pragma once

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <new>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace fotarium::media {

using Bytes = std::vector<std::uint8_t>;

// A four-character box code, held as its four bytes in file order.
struct FourCC {
  std::array<char, 4> code{' ', ' ', ' ', ' '};

  constexpr FourCC() = default;
  constexpr FourCC(const char (&text)[5]) : code{text[0], text[1], text[2], text[3]} {}
  static FourCC from_bytes(const std::uint8_t* bytes) {
    FourCC result;
    for (std::size_t i = 0; i < 4; ++i) result.code[i] = static_cast<char>(bytes[i]);
    return result;
  }

  std::string_view view() const { return std::string_view(code.data(), code.size()); }
  friend bool operator==(const FourCC&, const FourCC&) = default;
};

// One box in memory. Containers read from a file have children and no payload; leaves
// have a payload and no children. A box a writer builds may carry both (payload first).
// Boxes are plain values: a copy copies the whole subtree.
struct Mp4Box {
  FourCC type;
  Bytes payload;
  std::optional<std::vector<Mp4Box>> children;

  friend bool operator==(const Mp4Box&, const Mp4Box&) = default;
};

// One top-level box of a file: where its header starts, its type and its whole size.
struct TopBox {
  std::uint64_t offset = 0;
  FourCC type;
  std::uint64_t size = 0;

  friend bool operator==(const TopBox&, const TopBox&) = default;
};

// One sample, in decode order.
struct Mp4Sample {
  std::uint64_t offset = 0;             // file position of its first byte
  std::uint32_t size = 0;               // bytes
  std::uint32_t duration = 0;           // media timescale ticks
  std::int32_t composition_offset = 0;  // ticks from decode to presentation time
  bool sync = false;                    // a random access point
};

struct Mp4Track {
  std::vector<Mp4Sample> samples;
  Mp4Box trak;                      // the whole `trak` box, for writers that rebuild it
  std::int64_t edit_media_time = 0; // media time of the first non-empty edit, never negative
  std::uint32_t track_id = 0;
  FourCC handler;                   // four spaces without a usable `hdlr`
  std::uint32_t timescale = 0;
};

struct Mp4Index {
  std::filesystem::path path;  // as the caller gave it; writers open the source through it
  std::vector<TopBox> top_boxes;
  Mp4Box moov;                 // the first top-level `moov`
  std::optional<Mp4Box> ftyp;  // the first top-level `ftyp`
  std::vector<Mp4Track> tracks;
  std::uint32_t movie_timescale = 0;
};

// Sample indices [first, end).
struct SampleRange {
  std::size_t first = 0;
  std::size_t end = 0;
};

// Sample indices [first, end) aligned to sync samples, and their times in seconds.
struct KeyframeRange {
  std::size_t first = 0;
  std::size_t end = 0;
  double start_time = 0;
  double end_time = 0;
};

// Containers nested deeper than this are held as leaves with their bytes unchanged, so
// that a crafted file cannot recurse the reader (or the box's copies) off the stack.
inline constexpr int max_box_depth = 64;

// The largest `moov` or `ftyp` read into memory.
inline constexpr std::uint64_t max_index_bytes = 536'870'912;

// Reads the file's index. Fails with the system's error on opening, seeking and reading
// (memory that cannot be had included), or with "This file has no index (moov).", "The
// index is too large.", "The index can't be read." or "No movie header.". Tracks that
// cannot be read are left out.
std::expected<Mp4Index, std::string> mp4_read_index(const std::filesystem::path& path);

// How many more sample records an index may take. One budget serves all tracks of a
// file, moov tables and fragments alike, so that what the whole index allocates stays
// within what the file's bytes can describe.
class SampleBudget {
 public:
  explicit SampleBudget(std::uint64_t records) : remaining_(records) {}
  // Every sample takes at least one byte of the file: its table entry or its data.
  static SampleBudget for_file(std::uint64_t file_length) { return SampleBudget(file_length); }

  // Takes `count` records; false, taking nothing, when fewer remain.
  bool take(std::uint64_t count) {
    if (count > remaining_) return false;
    remaining_ -= count;
    return true;
  }
  std::uint64_t remaining() const { return remaining_; }

 private:
  std::uint64_t remaining_;
};

// A byte range as consecutive boxes. A malformed header ends the walk and keeps the boxes
// before it.
std::vector<Mp4Box> parse_boxes(std::span<const std::uint8_t> bytes);

// The encoded size of a box, and of a list of boxes.
std::uint64_t box_encoded_size(const Mp4Box& box);
std::uint64_t boxes_encoded_size(std::span<const Mp4Box> boxes);
// Appends the encoded box: a 32-bit size, or size 1 and a 64-bit size when it would not
// fit, then the type, the payload and the children.
void box_write_to(const Mp4Box& box, Bytes& buffer);
Bytes box_to_bytes(const Mp4Box& box);

// Removes every child of that type; a leaf is left as it is.
void box_remove_children(Mp4Box& box, FourCC type);

// The first child of that type; none for a leaf or when there is no such child.
Mp4Box* first_child(Mp4Box& box, FourCC type);
const Mp4Box* first_child(const Mp4Box& box, FourCC type);

// The next `trak` at or after `cursor` whose first `mdia` has a first `hdlr` naming
// "vide"; the cursor moves past it (to the end when there is none).
Mp4Box* next_video_trak(std::span<Mp4Box> boxes, std::size_t& cursor);
const Mp4Box* next_video_trak(std::span<const Mp4Box> boxes, std::size_t& cursor);

// The top-level boxes of an open file, in file order, up to the first malformed header.
std::expected<std::vector<TopBox>, std::string> list_top_boxes(int fd);

// `size` bytes of an open file from `offset`. Above `max_index_bytes` fails with "The
// index is too large."; a range past the end of the file fails before anything is
// allocated.
std::expected<Bytes, std::string> read_file_range(int fd, std::uint64_t offset, std::uint64_t size);

// The track in a `trak` box, or nothing when it lacks a required box, its tables do not
// describe the same samples, or it claims more samples than the budget (or, for samples
// of one default size, the file) could hold. Its samples end before the first one that
// does not lie wholly within `file_length` bytes.
std::optional<Mp4Track> parse_track(const Mp4Box& trak, std::uint64_t file_length, SampleBudget& budget);
std::optional<Mp4Track> parse_track(const Mp4Box& trak, std::uint64_t file_length);

// Cuts the samples from the first one that does not lie wholly within the file's bytes:
// a recording cut short keeps what it has, and no later pass reads past the end.
void keep_samples_within(std::vector<Mp4Sample>& samples, std::uint64_t file_length);

// The samples whose decode span covers [start, end) seconds; composition offsets play no
// part.
SampleRange track_sample_range(const Mp4Track& track, double start, double end);
// The samples from the sync sample at or before `start` up to the first sync sample at or
// after `end`, by presentation time.
KeyframeRange track_keyframe_range(const Mp4Track& track, double start, double end);
// The presentation time in seconds of every sync sample, in sample order.
std::vector<double> track_sync_times(const Mp4Track& track);

// Big-endian numbers inside a payload. A value that would reach past the end of the
// bytes reads as 0, as every short table of a damaged file does.
std::uint16_t load_u16(std::span<const std::uint8_t> bytes, std::size_t offset);
std::uint32_t load_u32(std::span<const std::uint8_t> bytes, std::size_t offset);
std::uint64_t load_u64(std::span<const std::uint8_t> bytes, std::size_t offset);
void append_u16(Bytes& bytes, std::uint16_t value);
void append_u32(Bytes& bytes, std::uint32_t value);
void append_u64(Bytes& bytes, std::uint64_t value);
void append_fourcc(Bytes& bytes, FourCC type);
// Overwrites a value in place when the bytes reach that far; does nothing otherwise.
void store_u32(std::span<std::uint8_t> bytes, std::size_t offset, std::uint32_t value);
void store_u64(std::span<std::uint8_t> bytes, std::size_t offset, std::uint64_t value);

// "This file has no index (moov)."
std::string no_index_error();
// "No movie header."
std::string no_movie_header_error();

// A system error as the MP4 operations report it: "{message} (os error {n})".
std::string os_error_text(int error_number);

// Runs `job`, which returns an std::expected with a text error or an std::optional, and
// turns memory that cannot be had on the way into its error ("Cannot allocate memory (os
// error 12)") or into nothing: a file's claims must not end the program, and what the job
// made is undone by its own destructors as the failure passes.
namespace detail {
template <typename T>
struct is_optional : std::false_type {};
template <typename T>
struct is_optional<std::optional<T>> : std::true_type {};
}  // namespace detail

template <typename Job>
std::invoke_result_t<Job&> with_memory_failure_as_error(Job&& job) {
  using Result = std::invoke_result_t<Job&>;
  try {
    return job();
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  if constexpr (detail::is_optional<Result>::value) {
    return Result{};
  } else {
    return std::unexpected(os_error_text(ENOMEM));
  }
}
// A read that found the file shorter than its boxes said.
std::string end_of_file_error();
// Reads exactly `size` bytes at `offset` (pread until they have all come); a file that
// ends first gives end_of_file_error().
std::expected<void, std::string> read_exactly(int fd, std::uint64_t offset, std::uint8_t* out, std::size_t size);
// Writes all of `bytes` at `offset` (pwrite until they have all gone).
std::expected<void, std::string> write_exactly(int fd, std::uint64_t offset, std::span<const std::uint8_t> bytes);

}  // namespace fotarium::media
