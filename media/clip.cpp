// The synthetic test clip (see clip.h).
#include "media/clip.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/parallel.h"
#include "media/band_threads.h"
#include "media/video_writer.h"

namespace fotarium::media {

namespace {

constexpr std::uint32_t kToneRate = 48000;

struct Disc {
  double x = 0, y = 0, radius = 0;
};

std::uint32_t clip_side(std::uint32_t side) { return side <= 16 ? 16 : side & ~1u; }

std::uint8_t channel_byte(double value) { return static_cast<std::uint8_t>(std::floor(std::clamp(value, 0.0, 1.0) * 255.0)); }

}  // namespace

std::uint32_t clip_bitrate(std::uint32_t width, std::uint32_t height, std::uint32_t fps) {
  double wanted = static_cast<double>(width) * height * fps * 0.12;
  wanted = std::clamp(wanted, 0.0, 4294967295.0);
  return std::clamp<std::uint32_t>(static_cast<std::uint32_t>(wanted), 500000, 40000000);
}

void paint_clip_rows(std::span<std::uint8_t> rgba, std::uint32_t width, std::uint32_t height, std::uint32_t fps,
                     std::uint64_t index, std::uint32_t first_row, std::uint32_t end_row) {
  const double w = width, h = height;
  const double t = static_cast<double>(index) / fps;
  const double m = std::min(w, h);
  const std::array<double, 5> speeds = {0.4, 0.51, 0.62, 0.73, 0.84};
  const std::array<double, 5> radii = {0.06 * m, 0.08 * m, 0.1 * m, 0.06 * m, 0.08 * m};
  std::array<Disc, 5> discs;
  for (std::size_t k = 0; k < discs.size(); ++k) {
    const double phase = t * speeds[k] + static_cast<double>(k);
    discs[k] = Disc{(0.5 + 0.4 * std::sin(phase)) * w, (0.45 + 0.3 * std::cos(1.3 * phase)) * h, radii[k]};
  }
  const double wobble = 0.1 * std::sin(0.6 * t);
  const double sweep = t * 0.25;
  const auto bar_start = static_cast<std::int64_t>(std::floor((sweep - std::trunc(sweep)) * w));
  const std::int64_t bar_width = std::max<std::int64_t>(2, width / 40);
  for (std::uint32_t y = first_row; y < end_row; ++y) {
    const double v = y / h;
    std::uint8_t* row = rgba.data() + std::size_t{y} * width * 4;
    for (std::uint32_t x = 0; x < width; ++x) {
      double red = 0.1 + 0.85 * v, green = 0.12 + (0.4 + wobble) * v, blue = 0.32 - 0.05 * v;
      for (const Disc& disc : discs) {
        const double dx = x - disc.x, dy = y - disc.y;
        if (disc.radius * disc.radius > dx * dx + dy * dy) {
          red += (1.0 - red) * 0.3;
          green += (0.95 - green) * 0.3;
          blue += (0.85 - blue) * 0.3;
        }
      }
      if (bar_start <= x && x < bar_start + bar_width) red = green = blue = 0.95;
      row[4 * x] = channel_byte(red);
      row[4 * x + 1] = channel_byte(green);
      row[4 * x + 2] = channel_byte(blue);
      row[4 * x + 3] = 255;
    }
  }
}

std::expected<void, std::string> render_clip_file(const std::filesystem::path& path, double length_seconds,
                                                  std::uint32_t width, std::uint32_t height, std::uint32_t fps,
                                                  bool with_sound, bool hevc, std::optional<std::uint32_t> video_bitrate) {
  if (!(length_seconds > 0)) return std::unexpected("A test clip needs a length.");
  const std::uint32_t w = clip_side(width), h = clip_side(height), f = fps == 0 ? 1 : fps;
  VideoWriterSettings settings;
  settings.with_sound = with_sound;
  settings.sample_rate = kToneRate;
  settings.channels = 2;
  settings.sound_bitrate = 128000;
  settings.width = w;
  settings.height = h;
  settings.fps = f;
  settings.bitrate = video_bitrate.value_or(clip_bitrate(w, h, f));
  settings.hevc = hevc;
  auto opened = video_writer_open(path, settings);
  if (!opened) return std::unexpected(opened.error());
  VideoWriter writer = std::move(*opened);
  const std::uint64_t frames = std::max<std::uint64_t>(static_cast<std::uint64_t>(std::round(length_seconds * f)), 1);
  const auto sample_count = static_cast<std::uint64_t>(std::round(length_seconds * kToneRate));
  std::vector<std::uint8_t> rgba(std::size_t{w} * h * 4);
  std::uint64_t samples_made = 0;
  for (std::uint64_t i = 0; i < frames; ++i) {
    if (with_sound) {
      const std::uint64_t due = std::min<std::uint64_t>((i + 1) * kToneRate / f, sample_count);
      for (; samples_made < due; ++samples_made) {
        const double s = std::sin(2.0 * std::numbers::pi * 440.0 * static_cast<double>(samples_made) / kToneRate) * 6000.0;
        const auto value = static_cast<std::int16_t>(std::clamp(s, -32768.0, 32767.0));
        if (writer.has_sound_stream) {
          writer.pending_sound.push_back(value);
          writer.pending_sound.push_back(value);
        }
      }
      if (writer.has_sound_stream) {
        auto sound = video_writer_write_sound(writer, true, static_cast<double>(writer.frames_written) / f + 0.5);
        if (!sound) return sound;
      }
    }
    run_row_bands(h, core::processor_threads(8), [&](std::uint32_t first, std::uint32_t end) {
      paint_clip_rows(rgba, w, h, f, i, first, end);
    });
    if (auto written = video_writer_write_frames(writer, rgba); !written) return written;
  }
  return video_writer_finish(std::move(writer));
}

}  // namespace fotarium::media
