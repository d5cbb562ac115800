// Times the thumbnail of a 4K video at 256 pixels (make_thumbnail: probe, seek, decode up
// to the frame at 1 s, scale) against ffmpeg's `-ss 1 -frames:v 1 -vf scale=256:-1` and
// ffmpegthumbnailer at the same second, each the best of five runs on a warm page cache.
// The clip is four seconds of 3840 × 2160 H.264 with a key frame every two seconds.
// BENCH_SCALE (0 to 1) shrinks the picture.
//
// Figures: thumbnail_ms, ffmpeg_ms, vs_ffmpeg (thumbnail_ms / ffmpeg_ms),
// ffmpegthumbnailer_ms, vs_ffmpegthumbnailer.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <fmt/format.h>

#include "bench/bench_support.h"
#include "media/runtime.h"
#include "media/thumbnail.h"
#include "testing/run_command.h"
#include "testing/temp_folder.h"

namespace fs = std::filesystem;
using namespace fotarium;

namespace {

using core::shell_quoted;
using core::run_or_exit;

}  // namespace

int main() {
  core::TempFolder folder;
  fs::path source = folder / "source.mp4";
  double scale = core::bench_scale(1.0);
  int width = static_cast<int>(3840 * scale) & ~1;
  int height = static_cast<int>(2160 * scale) & ~1;
  run_or_exit(fmt::format("ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size={}x{}:rate=30 -t 4 -c:v libx264 "
                          "-preset veryfast -g 60 -pix_fmt yuv420p {}",
                          width, height, shell_quoted(source)));

  auto guard = media::media_runtime_start();
  if (!guard) return 1;
  bool failed = false;
  double ours = core::best_ms(5, [&] {
    auto thumbnail = media::make_thumbnail(source, 256);
    if (!thumbnail || thumbnail->width != 256) failed = true;
  });
  if (failed) {
    std::fprintf(stderr, "the thumbnail could not be made\n");
    return 1;
  }
  fs::path theirs = folder / "ffmpeg.png";
  double ffmpeg = core::best_ms(5, [&] {
    run_or_exit("ffmpeg -nostdin -v error -y -ss 1 -i " + shell_quoted(source) + " -frames:v 1 -vf scale=256:-1 " +
                shell_quoted(theirs));
  });
  core::print_ms("thumbnail_ms", ours);
  core::print_ms("ffmpeg_ms", ffmpeg);
  fmt::print("vs_ffmpeg: {:.2f} ratio\n", ours / ffmpeg);
  if (core::run_command("command -v ffmpegthumbnailer >/dev/null").status == 0) {
    fs::path other = folder / "thumbnailer.png";
    double thumbnailer = core::best_ms(5, [&] {
      run_or_exit("ffmpegthumbnailer -i " + shell_quoted(source) + " -o " + shell_quoted(other) + " -s 256 -t 00:00:01");
    });
    core::print_ms("ffmpegthumbnailer_ms", thumbnailer);
    fmt::print("vs_ffmpegthumbnailer: {:.2f} ratio\n", ours / thumbnailer);
  }
  return 0;
}
