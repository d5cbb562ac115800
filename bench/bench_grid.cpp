// The library grid scrolled from top to bottom through a project of 100,000 photos
// (BENCH_SCALE shrinks it), drawn by the program under a display (xvfb-run) and moved by
// its automation driver's wheel steps, one step a frame.
//
// The photos are small real JPEG files (160 × 120), catalogued with their sizes as a
// library opened before holds them, made once into a folder of
// BENCH_GRID_DIR (default /tmp/fotarium-bench-grid) and kept for later runs, and their grid thumbnails are
// made into the program's cache folder through the program's own thumbnail pipeline
// before it starts, newest last. The program keeps at most 30,000 cached thumbnails, so
// the rows beyond those are made again by its workers while the grid scrolls.
//
// A first run of the program scrolls straight to the end to learn the grid's height; the
// second scrolls there in steps of 600 points and times its frames.
//
// Prints, from the program's frame-time summaries of every 100 steps:
//   scroll_frames   frames timed during the scroll
//   scroll_median   the median of the parts' medians, weighted by their frames (ms)
//   scroll_p95      the highest 95th percentile of a part (ms), an upper bound
//   scroll_max      the longest frame (ms)
//   grid_bottom     the grid's scroll position at the end (points)
//   steps, files
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <optional>
#include <regex>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "app/state/thumbnails.h"
#include "app/tests/program_process.h"
#include "bench/bench_support.h"
#include "core/catalogue/library.h"
#include "core/scan/scan.h"
#include "core/settings.h"
#include "media/encode.h"
#include "media/runtime.h"
#include "testing/temp_folder.h"

using namespace fotarium;

namespace {

constexpr float kStep = 600;
constexpr std::size_t kStepsPerPart = 100;
constexpr std::uint32_t kPhotoWidth = 160;
constexpr std::uint32_t kPhotoHeight = 120;

std::string photo_name(std::size_t i) { return fmt::format("IMG_{:06}.jpg", i); }

// A gradient whose colours differ from photo to photo, so no two thumbnails are alike.
media::RgbaImage photo_pixels(std::size_t i) {
  media::RgbaImage image;
  image.width = kPhotoWidth;
  image.height = kPhotoHeight;
  image.pixels.resize(std::size_t{kPhotoWidth} * kPhotoHeight * 4);
  auto tint = static_cast<std::uint8_t>(i * 37 % 256);
  for (std::uint32_t y = 0; y < kPhotoHeight; ++y) {
    for (std::uint32_t x = 0; x < kPhotoWidth; ++x) {
      std::uint8_t* p = &image.pixels[(std::size_t{y} * kPhotoWidth + x) * 4];
      p[0] = static_cast<std::uint8_t>(x * 255 / kPhotoWidth);
      p[1] = static_cast<std::uint8_t>(y * 255 / kPhotoHeight);
      p[2] = tint;
      p[3] = 255;
    }
  }
  return image;
}

// Runs `work(i)` for i in [0, count) on the processor's threads.
template <typename Work>
void parallel_for(std::size_t count, Work work) {
  std::atomic<std::size_t> next{0};
  unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back([&] {
      auto runtime = media::media_runtime_start();  // the picture codecs of this thread
      for (std::size_t i = next++; i < count; i = next++) work(i);
    });
  }
  for (std::thread& thread : pool) thread.join();
}

// The file's record as a scan makes it: size and modification time from the file system.
core::MediaFile scanned_record(const core::MediaProject& project, const std::filesystem::path& file,
                               std::string_view name) {
  struct stat info {};
  ::stat(file.c_str(), &info);
  double modified = static_cast<double>(info.st_mtim.tv_sec) * 1000.0 + static_cast<double>(info.st_mtim.tv_nsec) / 1e6;
  return core::make_media_file(project, name, static_cast<std::uint64_t>(info.st_size), modified);
}

// Runs the program with `script` and returns its output lines.
std::vector<std::string> run_program(const std::filesystem::path& root, const std::string& script) {
  std::filesystem::path file = root / "script.txt";
  std::ofstream(file) << script;
  app::Program program(root, file);
  std::vector<std::string> lines;
  bool verbose = std::getenv("BENCH_VERBOSE") != nullptr;
  while (auto line = program.line(std::chrono::steady_clock::now() + std::chrono::minutes(30))) {
    if (verbose) std::fprintf(stderr, "%s\n", line->c_str());
    lines.push_back(*line);
  }
  if (program.wait() != 0) {
    std::fprintf(stderr, "the script did not run to its end\n");
    for (const std::string& line : lines) std::fprintf(stderr, "%s\n", line.c_str());
    std::exit(1);
  }
  return lines;
}

std::optional<double> grid_top(const std::vector<std::string>& lines) {
  static const std::regex top("\"gridTop\":([-0-9.eE+]+)");
  std::optional<double> found;
  std::smatch match;
  for (const std::string& line : lines) {
    if (std::regex_search(line, match, top)) found = std::stod(match[1].str());
  }
  return found;
}

}  // namespace

int main() {
  const std::size_t files = static_cast<std::size_t>(100'000 * core::bench_scale(1.0));
  const char* kept = std::getenv("BENCH_GRID_DIR");
  // The program lists the whole folder, so each project size has a folder of its own.
  std::filesystem::path photos = std::filesystem::path(kept && *kept ? kept : "/tmp/fotarium-bench-grid") /
                                 fmt::format("photos-{}", files);
  std::filesystem::create_directories(photos);

  // The photos, made once.
  parallel_for(files, [&](std::size_t i) {
    std::filesystem::path file = photos / photo_name(i);
    std::error_code error;
    if (std::filesystem::file_size(file, error) > 0 && !error) return;
    auto saved = media::wic_save_picture(photo_pixels(i), file, platform::imaging::ContainerFormat::jpeg,
                                         media::PixelFormat::bgr24, 0.8f);
    if (!saved) std::fprintf(stderr, "%s: %s\n", file.c_str(), saved.error().c_str());
  });

  core::TempFolder root;
  core::MediaProject project;
  project.id = "p";
  project.name = "Photos";
  project.path = photos.string();
  for (std::size_t i = 0; i < files; ++i) {
    std::string name = photo_name(i);
    // The library as a second run finds it: the photos' sizes are already read, so no
    // metadata reading competes with the scroll (as the thumbnails, their facts are cached).
    core::MediaFile file = scanned_record(project, photos / name, name);
    file.width = kPhotoWidth;
    file.height = kPhotoHeight;
    project.files.push_back(std::move(file));
  }

  // The grid's thumbnails through the program's pipeline, the first rows written last so
  // that the cache's trim of the oldest keeps them.
  std::filesystem::path cache = root / "cache/thumbnails";
  if (!app::create_thumbnail_folder(cache)) return 1;
  auto started = std::chrono::steady_clock::now();
  for (std::size_t done = 0; done < files;) {
    std::size_t batch = std::min<std::size_t>(2000, files - done);
    parallel_for(batch, [&](std::size_t k) {
      const core::MediaFile& file = project.files[files - 1 - (done + k)];
      app::ThumbnailRequest request;
      request.path = file.path;
      request.size_class = 256;
      request.version = app::thumbnail_version(file);
      app::make_thumbnail_picture(request, cache, {});
    });
    done += batch;
  }
  std::chrono::duration<double> made = std::chrono::steady_clock::now() - started;

  if (!core::write_one_project_data(root.path(), std::move(project))) return 1;

  const std::string start = "window 1400 900\nwait-scan\nwait 1\n";
  const std::string at = " 900 480\n";
  std::vector<std::string> first =
      run_program(root.path(), start + "scroll 100000000" + at + "wait 1\nprint-state\nquit\n");
  std::optional<double> bottom = grid_top(first);
  if (!bottom || *bottom <= 0) {
    std::fprintf(stderr, "the grid did not scroll\n");
    return 1;
  }
  auto steps = static_cast<std::size_t>(std::ceil(*bottom / kStep));

  // The program keeps its last 240 frame times: the scroll is summed up in parts short
  // enough for that.
  std::string script = start + "wait-thumbnails 20\nframe-times\n";
  for (std::size_t i = 0; i < steps; ++i) {
    script += fmt::format("scroll {}{}wait 0.001\n", kStep, at);
    if ((i + 1) % kStepsPerPart == 0 || i + 1 == steps) script += "frame-times\n";
  }
  script += "print-state\nquit\n";
  std::vector<std::string> second = run_program(root.path(), script);
  static const std::regex summary(
      R"(frame times over (\d+) frames: median ([0-9.]+) ms, 95% ([0-9.]+) ms, max ([0-9.]+) ms)");
  struct Part {
    double frames, median, p95, max;
  };
  std::vector<Part> parts;
  std::smatch match;
  for (const std::string& line : second) {
    if (std::regex_search(line, match, summary)) {
      parts.push_back({std::stod(match[1].str()), std::stod(match[2].str()), std::stod(match[3].str()),
                       std::stod(match[4].str())});
    }
  }
  if (!parts.empty()) parts.erase(parts.begin());  // the frames before the scroll
  if (parts.empty()) {
    std::fprintf(stderr, "no frame times\n");
    return 1;
  }
  double frames = 0, max = 0, worst_p95 = 0;
  std::size_t over_p95 = 0, over_median = 0, over_max = 0;
  for (const Part& part : parts) {
    over_max += part.max > 16;
    frames += part.frames;
    max = std::max(max, part.max);
    worst_p95 = std::max(worst_p95, part.p95);
    over_p95 += part.p95 > 8;
    over_median += part.median > 4;
  }
  // The median of the parts' medians, each weighted by its frames.
  std::vector<Part> by_median = parts;
  std::ranges::sort(by_median, {}, &Part::median);
  double seen = 0, median = 0;
  for (const Part& part : by_median) {
    seen += part.frames;
    median = part.median;
    if (seen >= frames / 2) break;
  }
  fmt::print("scroll_frames: {:.0f} frames in {} parts of {} steps\n", frames, parts.size(), kStepsPerPart);
  fmt::print("scroll_median: {:.1f} ms (median of the parts' medians; {} parts above 4 ms)\n", median, over_median);
  fmt::print("scroll_p95: {:.1f} ms (the highest part's 95th percentile; {} parts above 8 ms)\n", worst_p95,
             over_p95);
  fmt::print("scroll_max: {:.1f} ms ({} parts hold a frame above 16 ms)\n", max, over_max);
  fmt::print("grid_bottom: {:.0f} points (of {:.0f})\n", grid_top(second).value_or(-1), *bottom);
  fmt::print("steps: {}\nfiles: {}\n", steps, files);
  fmt::print("thumbnails_made: {:.1f} s\n", made.count());
  return 0;
}
