// What the MP4 tests share: boxes built by hand, small video files made by ffmpeg, what
// ffprobe says about a file's packets, and a child process with a bounded address space
// for reading hostile files.
#pragma once

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "media/mp4.h"
#include "testing/run_command.h"

namespace fotarium::media::fixtures {

inline Mp4Box leaf(FourCC type, Bytes payload = {}) { return Mp4Box{type, std::move(payload), std::nullopt}; }

inline Mp4Box container(FourCC type, std::vector<Mp4Box> children) {
  return Mp4Box{type, {}, std::move(children)};
}

// A payload of big-endian 32-bit values.
inline Bytes words(std::initializer_list<std::uint32_t> values) {
  Bytes bytes;
  for (std::uint32_t value : values) append_u32(bytes, value);
  return bytes;
}

inline Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes bytes;
  for (const Bytes& part : parts) bytes.insert(bytes.end(), part.begin(), part.end());
  return bytes;
}

inline Bytes text_bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

// A version 0 `mvhd` of 100 bytes with the timescale and duration; next track id last.
inline Mp4Box mvhd_box(std::uint32_t timescale, std::uint32_t duration = 0, std::uint32_t next_track_id = 2) {
  Bytes payload = words({0, 0, 0, timescale, duration});
  payload.resize(96, 0);
  append_u32(payload, next_track_id);
  return leaf("mvhd", payload);
}

// A version 0 `tkhd` of 84 bytes with the track id and the 16.16 width and height.
inline Mp4Box tkhd_box(std::uint32_t track_id, std::uint32_t width = 0, std::uint32_t height = 0) {
  Bytes payload = words({0x00000003, 0, 0, track_id, 0, 0});
  payload.resize(76, 0);
  append_u32(payload, width << 16);
  append_u32(payload, height << 16);
  return leaf("tkhd", payload);
}

inline Mp4Box mdhd_box(std::uint32_t timescale, std::uint32_t duration = 0) {
  Bytes payload = words({0, 0, 0, timescale, duration});
  append_u32(payload, 0x55C40000);
  return leaf("mdhd", payload);
}

inline Mp4Box hdlr_box(FourCC handler) {
  Bytes payload = words({0, 0});
  append_fourcc(payload, handler);
  payload.resize(24, 0);
  payload.push_back(0);
  return leaf("hdlr", payload);
}

// A `trak` with the given sample table boxes (children of `stbl`) and optional `edts`.
inline Mp4Box trak_box(std::uint32_t track_id, FourCC handler, std::uint32_t timescale,
                       std::vector<Mp4Box> tables, std::optional<Mp4Box> edts = std::nullopt) {
  std::vector<Mp4Box> trak_children{tkhd_box(track_id, 320, 240)};
  if (edts) trak_children.push_back(*edts);
  trak_children.push_back(container(
      "mdia", {mdhd_box(timescale), hdlr_box(handler),
               container("minf", {leaf("vmhd", words({1, 0, 0})), container("stbl", std::move(tables))})}));
  return container("trak", std::move(trak_children));
}

// A file of the given top-level boxes.
inline void write_boxes(const std::filesystem::path& path, const std::vector<Mp4Box>& boxes,
                        const Bytes& tail = {}) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (const Mp4Box& box : boxes) {
    Bytes bytes = box_to_bytes(box);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  out.write(reinterpret_cast<const char*>(tail.data()), static_cast<std::streamsize>(tail.size()));
}

inline Bytes read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_bytes(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

using core::shell_quoted;

// Runs ffmpeg with the given arguments (after "-v error -y"); the test fails when it
// does not succeed.
inline bool run_ffmpeg(const std::string& arguments) {
  core::CommandResult result = core::run_command("ffmpeg -nostdin -hide_banner -v error -y " + arguments + " 2>&1");
  if (!result.started || result.status != 0) {
    ADD_FAILURE() << "ffmpeg failed (is the Debian package ffmpeg installed?): " << arguments << "\n"
                  << result.output;
    return false;
  }
  return true;
}

// One packet as ffprobe reads it.
struct ProbedPacket {
  int stream = 0;
  std::int64_t pts = 0;
  std::int64_t dts = 0;
  std::int64_t duration = 0;  // -1 when ffprobe gives none
  std::uint64_t size = 0;
  std::uint64_t pos = 0;
  bool key = false;
};

// The packets of a file in file order, as ffprobe demuxes them.
inline std::vector<ProbedPacket> probe_packets(const std::filesystem::path& path) {
  std::vector<ProbedPacket> packets;
  auto output = core::command_output(
      "ffprobe -v error -show_entries packet=stream_index,pts,dts,duration,size,pos,flags -of csv=p=0 " +
      shell_quoted(path));
  if (!output) {
    ADD_FAILURE() << "ffprobe failed on " << path;
    return packets;
  }
  for (const std::string& line : core::lines_of(*output)) {
    std::vector<std::string> fields;
    std::size_t field_start = 0;
    while (true) {
      std::size_t comma = line.find(',', field_start);
      fields.push_back(line.substr(field_start, comma == std::string::npos ? std::string::npos : comma - field_start));
      if (comma == std::string::npos) break;
      field_start = comma + 1;
    }
    // Side data (skip samples of sound priming) adds lines of their own.
    if (fields.size() < 7 || fields[0].empty()) continue;
    ProbedPacket packet;
    packet.stream = std::stoi(fields[0]);
    packet.pts = std::stoll(fields[1]);
    packet.dts = std::stoll(fields[2]);
    packet.duration = fields[3] == "N/A" ? -1 : std::stoll(fields[3]);
    packet.size = std::stoull(fields[4]);
    packet.pos = std::stoull(fields[5]);
    packet.key = !fields[6].empty() && fields[6][0] == 'K';
    packets.push_back(packet);
  }
  return packets;
}

// The packets of one stream, in the order ffprobe gives them (decode order).
inline std::vector<ProbedPacket> stream_packets(const std::vector<ProbedPacket>& packets, int stream) {
  std::vector<ProbedPacket> result;
  for (const ProbedPacket& packet : packets) {
    if (packet.stream == stream) result.push_back(packet);
  }
  return result;
}

// Runs `work` in a child process once `limit` has set the child's limits; true when the
// child ended normally because `work` returned true. An exception or a crash in the
// child fails this, and never carries the child back into the test runner.
template <typename Limit, typename Work>
bool holds_in_child(Limit limit, Work work) {
  ::fflush(nullptr);
  pid_t child = ::fork();
  if (child == 0) {
    limit();
    bool ok = false;
    try {
      ok = work();
    } catch (...) {
      ::_exit(4);
    }
    ::_exit(ok ? 0 : 3);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Whether a child under an address-space limit sees its allocations fail. With
// AddressSanitizer it does not: the sanitizer's own bookkeeping needs room too, and a
// child at its limit dies or hangs inside the sanitizer instead.
inline constexpr bool allocation_failures_testable =
#ifdef __SANITIZE_ADDRESS__
    false;
#else
    true;
#endif

// Runs `work` in a child process whose address space may grow by at most `budget` bytes
// beyond what it has at the start; true when the child ended normally with status 0.
// A reader that allocates what a hostile table claims, or crashes, fails this.
template <typename Work>
bool runs_within_memory(std::uint64_t budget, Work work) {
  return holds_in_child(
      [&] {
        auto address_space = [] {
          std::ifstream statm("/proc/self/statm");
          std::uint64_t pages = 0;
          statm >> pages;
          return pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
        };
        rlimit limit{};
        ::getrlimit(RLIMIT_AS, &limit);
        // Blocks of a MiB or more come from the system. Room of that size that the heap
        // kept from earlier work would serve them unseen by the limit: with no room to
        // grow, it is taken first. (AddressSanitizer's allocator reserves its space up
        // front, where no limit sees it.)
        ::mallopt(M_MMAP_THRESHOLD, 1 << 20);
        ::malloc_trim(0);
#ifndef __SANITIZE_ADDRESS__
        limit.rlim_cur = address_space();
        ::setrlimit(RLIMIT_AS, &limit);
        // Through a pointer the compiler cannot see through, so that no call is left out.
        void* (*volatile allocate)(std::size_t) = ::malloc;
        for (int taken = 0; taken < 65536 && allocate(1 << 20) != nullptr; ++taken) {
        }
#endif
        limit.rlim_cur = address_space() + budget;
        ::setrlimit(RLIMIT_AS, &limit);
      },
      work);
}

}  // namespace fotarium::media::fixtures
