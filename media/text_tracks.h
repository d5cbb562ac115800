// Chapters and subtitles as timed-text tracks (3GPP `tx3g`) added to an existing MP4 file
// without rewriting its media, and read back. A subtitle track has the handler `sbtl`; a
// chapter track has the handler `text`, is disabled, and is named by a `tref`/`chap`
// reference from the video track, as QuickTime chapter tracks are.
//
// Adding appends a new `mdat` and `moov` at the end of the file and only then turns the
// old `moov` into `free`: until that last 4-byte write the old index stays in force, and
// a failed append is cut off again.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "media/mp4.h"

namespace fotarium::media {

struct TextCue {
  double start = 0;  // seconds
  double end = 0;    // seconds
  std::string text;  // UTF-8
};

struct ChapterEntry {
  double start = 0;   // seconds
  std::string title;  // UTF-8
};

enum class TextTrackKind { subtitle, chapter };

// What building the text tracks of one file shares.
struct TextTrackContext {
  double movie_duration = 0;          // seconds
  std::uint64_t file_length = 0;      // before anything is appended
  std::uint64_t mdat_header_size = 16;
  std::uint32_t next_track_id = 1;    // advanced by each track built
  std::vector<std::pair<TextTrackKind, Mp4Box>> new_traks;
  std::uint32_t movie_timescale = 1;
  std::uint32_t video_width = 1920;
  std::uint32_t video_height = 1080;
};

// The cues of a text track, one per sample in sample order, empty texts included. Fails
// with the system's error when the file cannot be opened or read.
std::expected<std::vector<TextCue>, std::string> read_text_samples(const Mp4Index& index, const Mp4Track& track);

// The chapters that the first video track's `chap` reference names; empty when there are
// none or anything fails.
std::vector<ChapterEntry> read_chapters(const Mp4Index& index);

// The non-empty cues of the first subtitle or text track that is not a chapter track;
// empty when there is none or anything fails.
std::vector<TextCue> read_subtitles(const Mp4Index& index);

// Adds a subtitle track and a chapter track (each only when its list is not empty) to the
// file in place, through `append_index`. Fails with the index reader's errors, "No movie
// header.", the refusals of `append_index` ("The file doesn’t end with a complete box.",
// "The file has more than one index (moov).", "The file is stored in fragments (moof).")
// or the system's error; the file then reads as before.
std::expected<void, std::string> add_text_tracks(const std::filesystem::path& path,
                                                 std::span<const TextCue> subtitles,
                                                 std::span<const ChapterEntry> chapters);

// Builds one text track from the cues: its samples go to the end of `mdat_payload`, its
// `trak` to the context's new tracks. Returns the new track's id.
std::uint32_t build_text_track(TextTrackContext& context, TextTrackKind kind, std::vector<TextCue> cues,
                               Bytes& mdat_payload);

// Appends one text sample (16-bit byte count, then the text, cut to 65535 bytes) and its
// duration; nothing for a duration of 0 or less.
void push_text_sample(std::string_view text, std::int64_t duration_ms, std::vector<Bytes>& samples,
                      std::vector<std::uint32_t>& durations);

// An `stsd` holding one `tx3g` sample entry: centred at the bottom, white 18-point
// Sans-Serif on a transparent background.
Mp4Box build_tx3g_stsd();

}  // namespace fotarium::media
