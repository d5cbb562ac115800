// Times a sample copy of a whole 1 GB MP4 (H.264 720p and AAC, every track, nothing
// re-encoded) against `ffmpeg -i src -c copy` of the same file, both from a warm page
// cache. The source is ten seconds encoded by ffmpeg and repeated with -stream_loop until
// it reaches the size. BENCH_SCALE (0 to 1) shrinks the size.
//
// Figures: copy_ms (reading the index and mp4_copy_write), ffmpeg_copy_ms, vs_ffmpeg
// (copy_ms / ffmpeg_copy_ms), size_mb (the source).
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/bench_support.h"
#include "media/mp4.h"
#include "media/mp4_copy.h"
#include "testing/run_command.h"
#include "testing/temp_folder.h"

namespace fs = std::filesystem;
using namespace fotarium;

namespace {

using core::shell_quoted;
using core::run_or_exit;

// Ten seconds of busy 720p video and sound, repeated until the file has about `bytes`.
void make_source(const fs::path& folder, const fs::path& source, double bytes) {
  fs::path piece = folder / "piece.mp4";
  run_or_exit("ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=1280x720:rate=30 "
              "-f lavfi -i sine=frequency=440:sample_rate=48000 -t 10 -c:v libx264 -preset ultrafast -qp 0 "
              "-pix_fmt yuv420p -c:a aac -b:a 128k " + shell_quoted(piece));
  double piece_bytes = static_cast<double>(fs::file_size(piece));
  int loops = std::max(0, static_cast<int>(std::lround(bytes / piece_bytes)) - 1);
  run_or_exit(fmt::format("ffmpeg -nostdin -v error -y -stream_loop {} -i {} -map 0 -c copy {}", loops,
                          shell_quoted(piece), shell_quoted(source)));
  fs::remove(piece);
}

}  // namespace

int main() {
  core::TempFolder folder;
  fs::path source = folder / "source.mp4";
  fs::path ours = folder / "ours.mp4";
  fs::path theirs = folder / "ffmpeg.mp4";
  make_source(folder.path(), source, 1e9 * core::bench_scale(1.0));

  std::atomic<bool> cancel{false};
  auto copy = [&] {
    auto index = media::mp4_read_index(source);
    if (!index) {
      std::fprintf(stderr, "index: %s\n", index.error().c_str());
      std::exit(1);
    }
    std::vector<std::vector<media::CopySegment>> plan;
    for (std::size_t t = 0; t < index->tracks.size(); ++t) {
      plan.push_back({{0, t, 0, index->tracks[t].samples.size(), index->tracks[t].edit_media_time}});
    }
    auto written = media::mp4_copy_write(ours, std::span(&*index, 1), plan, cancel, {});
    if (!written) {
      std::fprintf(stderr, "copy: %s\n", written.error().c_str());
      std::exit(1);
    }
  };
  auto ffmpeg_copy = [&] {
    run_or_exit("ffmpeg -nostdin -v error -y -i " + shell_quoted(source) + " -map 0 -c copy " + shell_quoted(theirs));
  };

  // Warm the page cache with one untimed run of each, then take the best of three.
  copy();
  ffmpeg_copy();
  double copy_ms = core::best_ms(3, copy, [&] { fs::remove(ours); });
  double ffmpeg_ms = core::best_ms(3, ffmpeg_copy, [&] { fs::remove(theirs); });

  core::print_ms("copy_ms", copy_ms);
  core::print_ms("ffmpeg_copy_ms", ffmpeg_ms);
  fmt::print("vs_ffmpeg: {:.2f} x\n", copy_ms / ffmpeg_ms);
  fmt::print("size_mb: {:.1f} MB\n", static_cast<double>(fs::file_size(source)) / 1e6);
  return 0;
}
