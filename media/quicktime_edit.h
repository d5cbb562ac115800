// Changes to a QuickTime or MP4 file's index that leave its media untouched: the video
// track's rotation, a location in the movie's user data, the removal of user data and
// metadata, and moving a trailing index in front of the media data.
//
// These edit the only copy of someone's video, so none of them may leave a broken file:
// - writes inside the index (rotation, removal) overwrite fields of the same length;
// - a location added at the end of the file is written so that the file reads at every
//   moment: the new bytes are written past the old index before one size field or one
//   type field makes them count (or, when that cannot be arranged, a whole new index is
//   appended and the old one retired with a single 4-byte write);
// - a location added anywhere else, and moving the index, write a new file beside the
//   old one and rename it over the old one, so the old file stays whole until then.
//
// Failures are short lower-case phrases ("the index isn’t last", "a box runs past the
// end", "the file got shorter") or the system's message followed by " (os error {n})";
// callers put them into their own sentences.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "media/mp4.h"

namespace fotarium::media {

// Writes the matrix for a rotation of 90, 180 or 270 degrees (any other value, after
// reduction modulo 360, writes the identity) into the first video track's header. The
// frame's width and height place the turned picture. Fails with "no video track matrix"
// when the file has no loadable index or no such track.
std::expected<void, std::string> write_video_rotation(const std::filesystem::path& path, std::int32_t rotation,
                                                      std::uint32_t width, std::uint32_t height);

// A `moov` box with a `©xyz` location item added as the last child of its first `udta`
// (a new `udta` at the end when it has none). An earlier `©xyz` stays.
Bytes moov_with_location(std::span<const std::uint8_t> moov, std::string_view location);

// Adds a location to a file whose last box is its index (a freshly encoded MP4). Fails
// with "empty file", "the index isn’t last" or the scan's "a box runs past the end".
// No chunk offset changes: no media data follows the index.
std::expected<void, std::string> write_location_at_end(const std::filesystem::path& path, std::string_view location);

// Adds a location to any file by writing it again beside itself and renaming it over
// the old one; every file position that points past the index (chunk offsets, and the
// positions that movie fragments, their random access table and a segment index hold;
// see `shift_chunk_offsets`) moves with the data. Fails with "no index", "the index is
// too large", or "a chunk offset would overflow" when a 32-bit position cannot hold its
// moved value (the file is then left as it was).
std::expected<void, std::string> write_location_by_rewrite(const std::filesystem::path& path,
                                                           std::string_view location);

// Turns every movie and picture- or sound-track `udta` and `meta`, and every track that
// is neither picture nor sound, into `free` boxes of the same size, and takes the
// references to the removed tracks (such as a chapter track's `tref`/`chap`) out of the
// tracks that stay. In a fragmented file the removed tracks' runs (`traf`), defaults
// (`trex`), random access tables (`tfra`) and segment indexes (`sidx`) become `free`
// too. True when anything was removed. Fails, changing nothing, with "no index", "no
// picture or sound track", "a removed track’s fragments can’t be taken out" (the next
// run of a fragment counts its data from the end of a removed track's run), or the
// system's error.
std::expected<bool, std::string> blank_metadata_boxes(const std::filesystem::path& path);

// `blank_metadata_boxes`, with every failure worded for the user.
std::expected<bool, std::string> remove_video_location(const std::filesystem::path& path);

// File positions [from, to) of media data that moves; chunk offsets outside it stay.
struct MovedData {
  std::uint64_t from = 0;
  std::uint64_t to = std::numeric_limits<std::uint64_t>::max();
};

// Adds `distance` to every absolute file position in buffer[start, end) that points
// into `moved`: the chunk offsets (`stco`, `co64`) and sample information offsets
// (`saio`) of sample tables in `moov`/`trak`/`mdia`/`minf`/`stbl`, the base data offsets
// of fragment headers (`tfhd` in `moof`/`traf`), and the fragment positions of random
// access tables (`tfra` in `mfra`). A top-level segment index (`sidx`, whose positions
// count from its own end) that lies before data moving to the file's end and refers
// into it has its first reference moved or the reference that holds the start of the
// moved data grown. False when a 32-bit field cannot hold its new value (the fields
// before it are already changed), a segment index cannot be followed, or the boxes
// nest deeper than any real file's do. The buffer's positions are file positions
// when it holds the whole file.
bool shift_chunk_offsets(std::span<std::uint8_t> buffer, std::size_t start, std::size_t end, std::int64_t distance,
                         MovedData moved = {});

// Moves a `moov` that follows the first `mdat` in front of it, through a hidden copy
// beside the file that is renamed over it. Files whose index already comes first, that
// lack either box, whose index is too large, that hold movie fragments or whose 32-bit
// chunk offsets would overflow are left unchanged. Fails with the scan's, the copy's and the rename's errors; the
// copy is deleted on failure and the file itself is unchanged until the rename.
std::expected<void, std::string> move_index_to_front(const std::filesystem::path& path);

// Writes the index-first copy of `file` (open as `source`, with its top-level boxes and
// its shifted `moov`) to ".{name without leading dots}.index-first" beside it, created
// exclusively and never through a link (another free name when that one exists), with
// the file's permissions, flushed to the disk. Returns the copy's path. Fails with "the
// file got shorter" when the source ends early, or a system error; the copy is then
// deleted.
std::expected<std::filesystem::path, std::string> write_index_first_copy(int source,
                                                                         const std::filesystem::path& file,
                                                                         std::span<const TopBox> boxes,
                                                                         std::span<const std::uint8_t> moov);

// A hidden file: one that exists and whose name begins with '.'.
bool is_hidden_file(const std::filesystem::path& path);

// The last step for an encoded file: its rotation (when not 0), its location (when
// given), then the index moved to the front. The first failure ends it, worded for the
// user; what the steps before wrote stays.
std::expected<void, std::string> finish_video_file(const std::filesystem::path& path, std::int32_t rotation,
                                                   std::uint32_t width, std::uint32_t height,
                                                   std::optional<std::string_view> location);

// Appends `boxes` (whole top-level boxes, the last a new `moov`) at `at`, the end of the
// file, and makes that `moov` the file's index without moving media data: the new bytes
// are written and flushed, and only then is the old index retyped `free` with one 4-byte
// write, so that until then the old index (readers take the first `moov`) stays in
// force. Every writer that appends to a user's file goes through here. Files that the
// new index would not be read in are refused, unchanged: "The file doesn’t end with a
// complete box." (bytes after the last box, or a last box that runs to the end of the
// file or past it, or a file that no longer ends at `at`), "This file has no index
// (moov).", "The file has more than one index (moov).", and "The file is stored in
// fragments (moof)." (movie fragments after the index, which players would meet before
// an index at the end). When writing fails, the file is cut back to `at`.
std::expected<void, std::string> append_index(int fd, std::uint64_t at, std::span<const std::uint8_t> boxes);

}  // namespace fotarium::media
