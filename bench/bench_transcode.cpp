// Times a re-encoded copy of a generated 1080p, 30-second clip with sound (H.264 and
// AAC in, H.264 High at 8 Mbit/s constant bit rate, key frames every two seconds, the
// encoder's preset, AAC at 128 kbit/s out, index in front) through transcode_video,
// against the ffmpeg command line that makes the same copy from the same file.
// BENCH_SCALE (0 to 1) shrinks the length.
//
// Figures: transcode_ms, ffmpeg_transcode_ms, vs_ffmpeg (transcode_ms /
// ffmpeg_transcode_ms), seconds (the clip's length).
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <fmt/format.h>

#include "bench/bench_support.h"
#include "media/transcode.h"
#include "platform/av/sink_writer.h"
#include "testing/run_command.h"
#include "testing/temp_folder.h"

namespace fs = std::filesystem;
using namespace fotarium;

namespace {

constexpr std::uint32_t kBitrate = 8'000'000;
constexpr std::uint32_t kSoundBitrate = 128'000;

using core::shell_quoted;
using core::run_or_exit;

}  // namespace

int main() {
  core::TempFolder folder;
  fs::path source = folder / "source.mp4";
  fs::path ours = folder / "ours.mp4";
  fs::path theirs = folder / "ffmpeg.mp4";
  const double seconds = std::max(1.0, std::round(30 * core::bench_scale(1.0)));
  run_or_exit(fmt::format("ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=30 "
                          "-f lavfi -i sine=frequency=440:sample_rate=48000 -t {} -c:v libx264 -preset ultrafast "
                          "-crf 18 -pix_fmt yuv420p -c:a aac -b:a 192k {}",
                          seconds, shell_quoted(source)));

  media::TranscodeSettings settings;
  settings.width = 1920;
  settings.height = 1080;
  settings.video_bitrate = kBitrate;
  settings.sound_bitrate = kSoundBitrate;
  std::atomic<bool> cancel{false};
  auto transcode = [&] {
    auto done = media::transcode_video(source, ours, settings, cancel, {});
    if (!done) {
      std::fprintf(stderr, "transcode: %s\n", done.error().c_str());
      std::exit(1);
    }
  };
  // The same encoder settings the writer gives libx264 and FFmpeg's AAC encoder.
  const std::string ffmpeg_command = fmt::format(
      "ffmpeg -nostdin -v error -y -i {} -map 0:v:0 -map 0:a:0 -c:v libx264 -preset {} -profile:v high "
      "-b:v {} -maxrate {} -minrate {} -bufsize {} -g 60 -keyint_min 60 "
      "-x264-params scenecut=0:nal-hrd=cbr:force-cfr=1 -color_primaries bt709 -color_trc bt709 -colorspace bt709 "
      "-color_range tv -c:a aac -b:a {} -movflags +faststart {}",
      shell_quoted(source), platform::av::kVideoEncoderPreset, kBitrate, kBitrate, kBitrate, kBitrate, kSoundBitrate,
      shell_quoted(theirs));
  auto ffmpeg_transcode = [&] { run_or_exit(ffmpeg_command); };

  const int runs = 2;
  double ours_ms = core::best_ms(runs, transcode, [&] { fs::remove(ours); });
  double ffmpeg_ms = core::best_ms(runs, ffmpeg_transcode, [&] { fs::remove(theirs); });

  core::print_ms("transcode_ms", ours_ms);
  core::print_ms("ffmpeg_transcode_ms", ffmpeg_ms);
  fmt::print("vs_ffmpeg: {:.2f} x\n", ours_ms / ffmpeg_ms);
  fmt::print("seconds: {:.0f} s\n", seconds);
  return 0;
}
