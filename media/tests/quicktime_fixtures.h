// What the QuickTime metadata tests share: short clips made by ffmpeg, and what ffmpeg,
// ffprobe and exiftool say about a file.
#pragma once

#include <signal.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "media/tests/mp4_fixtures.h"
#include "testing/run_command.h"

namespace fotarium::media::fixtures {

// A one-second 64 × 48 H.264 clip; `arguments` go before the output name (metadata,
// "-f mov", a sound track through a second input, ...). The index comes last, as the
// encoder leaves it, unless the arguments ask for faststart.
inline bool make_clip(const std::filesystem::path& path, const std::string& arguments = "") {
  return run_ffmpeg("-f lavfi -i testsrc=size=64x48:rate=10:duration=1 -c:v libx264 -preset ultrafast "
                    "-pix_fmt yuv420p " + arguments + " " + shell_quoted(path));
}

// The same clip with a sine tone as a second track.
inline bool make_clip_with_sound(const std::filesystem::path& path, const std::string& arguments = "") {
  return run_ffmpeg("-f lavfi -i testsrc=size=64x48:rate=10:duration=1 -f lavfi -i sine=frequency=440:duration=1 "
                    "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -shortest " + arguments + " " +
                    shell_quoted(path));
}

// The hash of every packet, as ffmpeg demuxes the file: equal before and after an edit
// when the edit left the media untouched.
inline std::string packet_hashes(const std::filesystem::path& path) {
  auto output = core::command_output("ffmpeg -nostdin -v error -i " + shell_quoted(path) +
                                     " -map 0 -c copy -f framemd5 - 2>&1");
  if (!output) {
    ADD_FAILURE() << "ffmpeg could not read the packets of " << path;
    return {};
  }
  // The header names the input's streams only; the packet lines follow it.
  return *output;
}

// What ffmpeg complains about while decoding the whole file; empty for a sound file.
inline std::string decode_complaints(const std::filesystem::path& path) {
  core::CommandResult result =
      core::run_command("ffmpeg -nostdin -v error -i " + shell_quoted(path) + " -f null - 2>&1");
  if (!result.started || result.status != 0) return "ffmpeg failed: " + result.output;
  return result.output;
}

// One tag as exiftool reads it (`-s3 -n`: the bare value, numbers unformatted).
inline std::string exiftool_tag(const std::filesystem::path& path, const std::string& tag) {
  core::CommandResult result = core::run_command("exiftool -s3 -n -" + tag + " " + shell_quoted(path) + " 2>&1");
  if (!result.started || result.status != 0) {
    ADD_FAILURE() << "exiftool (Debian package libimage-exiftool-perl) failed on " << path << ": " << result.output;
    return {};
  }
  std::string value = result.output;
  while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
  return value;
}

// Writes tags with exiftool, in place (`arguments` as on its command line).
inline bool exiftool_write(const std::filesystem::path& path, const std::string& arguments) {
  core::CommandResult result =
      core::run_command("exiftool -q -q -overwrite_original " + arguments + " " + shell_quoted(path) + " 2>&1");
  if (result.status == 0) return true;
  ADD_FAILURE() << "exiftool (Debian package libimage-exiftool-perl) failed: " << arguments << ": " << result.output;
  return false;
}

// ffprobe's reading of one entry (`-show_entries` form), bare values one per line.
inline std::string ffprobe_entry(const std::filesystem::path& path, const std::string& entries,
                                 const std::string& select = "") {
  auto output = core::command_output("ffprobe -v error " + select + " -show_entries " + entries +
                                     " -of default=nw=1:nk=1 " + shell_quoted(path));
  if (!output) {
    ADD_FAILURE() << "ffprobe failed on " << path;
    return {};
  }
  while (!output->empty() && output->back() == '\n') output->pop_back();
  return *output;
}

// What every edit must leave: a file that ffmpeg decodes whole without a complaint, and
// whose index our reader finds with the picture and sound samples that ffprobe lists
// (compressed sound: ffprobe hands PCM out a chunk at a time).
inline void expect_readable(const std::filesystem::path& path) {
  SCOPED_TRACE(path.filename().string());
  EXPECT_EQ(decode_complaints(path), "");
  auto index = mp4_read_index(path);
  ASSERT_TRUE(index.has_value()) << index.error();
  std::vector<std::pair<std::uint64_t, std::uint64_t>> ours;
  for (const Mp4Track& track : index->tracks) {
    if (track.handler != FourCC("vide") && track.handler != FourCC("soun")) continue;
    for (const Mp4Sample& sample : track.samples) ours.emplace_back(sample.offset, sample.size);
  }
  const std::vector<std::string> types = core::lines_of(ffprobe_entry(path, "stream=codec_type"));
  std::vector<std::pair<std::uint64_t, std::uint64_t>> theirs;
  for (const ProbedPacket& packet : probe_packets(path)) {
    const std::size_t stream = static_cast<std::size_t>(packet.stream);
    if (stream < types.size() && (types[stream] == "video" || types[stream] == "audio")) {
      theirs.emplace_back(packet.pos, packet.size);
    }
  }
  std::sort(ours.begin(), ours.end());
  std::sort(theirs.begin(), theirs.end());
  EXPECT_FALSE(ours.empty());
  EXPECT_EQ(ours, theirs);
}

// The top-level box types of a file in order, such as "ftyp free mdat moov".
inline std::string top_box_types(const std::filesystem::path& path) {
  Bytes bytes = read_bytes(path);
  std::string types;
  std::size_t p = 0;
  while (bytes.size() - p >= 8) {
    std::uint64_t size = load_u32(bytes, p);
    if (size == 1) size = load_u64(bytes, p + 8);
    if (size == 0) size = bytes.size() - p;
    if (size < 8 || size > bytes.size() - p) break;
    if (!types.empty()) types += ' ';
    types.append(reinterpret_cast<const char*>(bytes.data()) + p + 4, 4);
    p += size;
  }
  return types;
}

// Runs `edit` in a child process that may not make any file larger than `limit` bytes,
// as when the disk fills up; true when the child ran and the edit reported a failure.
template <typename Edit>
bool fails_when_files_cannot_grow_past(std::uint64_t limit, Edit edit) {
  return holds_in_child(
      [&] {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit rule{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &rule);
      },
      edit);
}

}  // namespace fotarium::media::fixtures
