// The viewer's "next" key: the time from the frame whose request makes photo N+1 the
// current one to the frame in which its screen-sized picture (2560 pixels on the long
// side) is there to draw, measured with the real photo loader and its two threads, as
// the viewer drives it: each frame it polls, then asks for the current photo, the next,
// the previous and the one after the next, all at screen size, and looks for the
// current photo's texture. Frames come every millisecond here (a window frame polls
// once per repaint); textures are made by a stand-in that keeps no GPU busy, so the
// upload to the GPU is not in these figures.
//
// The folder: 200 JPEGs of 6000 × 4000 (fine detail and noise, as camera pictures have)
// and 50 camera RAW files, DNGs of a 6000 × 4000 16-bit mosaic with a full-size JPEG
// preview inside, as cameras write them. They are made once and kept in a cache folder
// (BENCH_VIEWER_FOLDER, else /tmp/fotarium-bench-viewer-next), because making them
// takes minutes. BENCH_SCALE (0 to 1) shrinks the number of photos used.
//
// Figures, in milliseconds, {kind} being jpeg or raw:
//   {kind}_prefetched_median_ms, {kind}_prefetched_p95_ms
//       stepping to a photo whose picture the loader prepared while the photo before was
//       shown (the user looked at it until its neighbours had arrived)
//   {kind}_cold_median_ms, {kind}_cold_p95_ms
//       jumping to a photo nothing was asked of before, the loader idle
//   vips_{kind}_median_ms
//       `vipsthumbnail -s 2560` of the same files, one process per file, its start-up
//       included (vips_startup_median_ms: the same of a 16 × 16 picture)
//   vs_vips_{kind}_cold      the cold median over the vips median
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "app/cull/photo_loader.h"
#include "bench/bench_support.h"
#include "platform/imaging/encoder.h"
#include "platform/imaging/tests/dng_fixture.h"
#include "testing/file_fixtures.h"
#include "testing/run_command.h"

namespace fs = std::filesystem;
using namespace fotarium;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::uint32_t photo_width = 6000;
constexpr std::uint32_t photo_height = 4000;
constexpr std::size_t jpeg_count = 200;
constexpr std::size_t raw_count = 50;
constexpr std::uint32_t screen_size = 2560;

// Smooth light and colour with fine texture and sensor-like noise; `seed` makes each
// picture its own.
platform::imaging::Pixels photo_pixels(std::uint32_t width, std::uint32_t height, std::uint32_t seed) {
  platform::imaging::Pixels pixels{std::vector<std::uint8_t>(std::size_t{width} * height * 4), width, height};
  std::uint32_t state = seed * 2654435761u + 1;
  for (std::uint32_t y = 0; y < height; ++y) {
    std::uint8_t* row = pixels.rgba.data() + std::size_t{y} * width * 4;
    for (std::uint32_t x = 0; x < width; ++x) {
      state ^= state << 13, state ^= state >> 17, state ^= state << 5;
      int noise = static_cast<int>(state % 25) - 12;
      int u = static_cast<int>(x * 1024 / width), v = static_cast<int>(y * 1024 / height);
      int texture = ((x * 7 + y * 3 + seed) % 23 < 5) ? 30 : 0;
      row[x * 4] = static_cast<std::uint8_t>(std::clamp(40 + u * 170 / 1024 + texture + noise, 0, 255));
      row[x * 4 + 1] = static_cast<std::uint8_t>(
          std::clamp(60 + v * 150 / 1024 + static_cast<int>((x / 37 + y / 41 + seed) % 2) * 20 + noise, 0, 255));
      row[x * 4 + 2] = static_cast<std::uint8_t>(std::clamp(200 - (u + v) * 120 / 2048 + texture / 2 + noise, 0, 255));
      row[x * 4 + 3] = 255;
    }
  }
  return pixels;
}

std::string jpeg_of(const platform::imaging::Pixels& pixels) {
  auto jpeg = platform::imaging::encode_picture(platform::imaging::ContainerFormat::jpeg, pixels.rgba,
                                                {pixels.width, pixels.height}, platform::imaging::PixelFormat::bgr24,
                                                0.9f);
  if (!jpeg) {
    std::fprintf(stderr, "could not encode a test picture\n");
    std::exit(1);
  }
  return *jpeg;
}

// Makes the missing files of the folder on four threads; a file is written under a
// temporary name first, so that an interrupted run leaves no half file behind.
std::vector<fs::path> make_folder(const fs::path& folder) {
  fs::create_directories(folder);
  std::vector<fs::path> paths;
  for (std::size_t i = 0; i < jpeg_count; ++i) paths.push_back(folder / fmt::format("IMG_{:04}.JPG", i + 1));
  for (std::size_t i = 0; i < raw_count; ++i) paths.push_back(folder / fmt::format("RAW_{:04}.DNG", i + 1));
  std::atomic<std::size_t> next = 0;
  auto work = [&] {
    for (std::size_t i; (i = next++) < paths.size();) {
      if (fs::exists(paths[i])) continue;
      auto pixels = photo_pixels(photo_width, photo_height, static_cast<std::uint32_t>(i + 1));
      std::string bytes = i < jpeg_count ? jpeg_of(pixels)
                                         : platform::imaging::make_dng(pixels, 1, jpeg_of(pixels), photo_width,
                                                                       photo_height);
      fs::path part = paths[i];
      part += ".part";
      core::write_bytes(part, bytes);
      fs::rename(part, paths[i]);
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) threads.emplace_back(work);
  for (auto& thread : threads) thread.join();
  return paths;
}

core::MediaFile record_of(const fs::path& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  core::MediaFile file;
  file.path = path.string();
  file.size = static_cast<std::uint64_t>(info.st_size);
  file.modified = static_cast<double>(info.st_mtim.tv_sec) * 1000.0 + info.st_mtim.tv_nsec / 1e6;
  file.kind = core::MediaKind::Image;
  return file;
}

class BenchTexture final : public app::Texture {
 public:
  std::uintptr_t id() const override { return 1; }
};

std::unique_ptr<app::PhotoLoader> new_loader() {
  auto loader = app::cull_loader_new(
      [](const std::string&, const app::ColorImage&) -> app::TextureHandle { return std::make_shared<BenchTexture>(); });
  loader->reduced_size = screen_size;
  return loader;
}

// One viewer frame with `current` shown: poll, ask for it and its neighbours, look for
// its picture.
bool frame(app::PhotoLoader& loader, const std::vector<core::MediaFile>& files, std::size_t current) {
  app::cull_loader_poll(loader);
  std::vector<app::LoaderWish> wishes = {{files[current], app::Quality::Display}};
  if (current + 1 < files.size()) wishes.emplace_back(files[current + 1], app::Quality::Display);
  if (current > 0) wishes.emplace_back(files[current - 1], app::Quality::Display);
  if (current + 2 < files.size()) wishes.emplace_back(files[current + 2], app::Quality::Display);
  app::cull_loader_request(loader, wishes);
  return app::loader_texture(loader, files[current]).has_value();
}

// Frames until the current photo's picture is there; its time in milliseconds.
double show(app::PhotoLoader& loader, const std::vector<core::MediaFile>& files, std::size_t current) {
  const auto start = Clock::now();
  while (!frame(loader, files, current)) {
    if (app::loader_failure(loader, files[current])) {
      std::fprintf(stderr, "%s: %s\n", files[current].path.c_str(), app::loader_failure(loader, files[current])->c_str());
      std::exit(1);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(1000));
  }
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Frames until nothing is queued or being decoded.
void settle(app::PhotoLoader& loader, const std::vector<core::MediaFile>& files, std::size_t current) {
  while (true) {
    frame(loader, files, current);
    if (app::loader_pending_count(loader) == 0) return;
    std::this_thread::sleep_for(std::chrono::microseconds(1000));
  }
}

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(index, values.size() - 1)];
}

double vips_ms(const fs::path& path, const fs::path& out) {
  const auto start = Clock::now();
  core::run_or_exit(fmt::format("vipsthumbnail -s {} -o {} {}", screen_size, core::shell_quoted(out.string() + "[Q=90]"),
                                core::shell_quoted(path)));
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void measure(std::string_view kind, const std::vector<core::MediaFile>& files, const fs::path& scratch) {
  // Stepping through with prefetch: each photo is shown until its neighbours are in.
  std::vector<double> prefetched;
  {
    auto loader = new_loader();
    show(*loader, files, 0);
    for (std::size_t i = 0; i + 1 < files.size(); ++i) {
      settle(*loader, files, i);
      prefetched.push_back(show(*loader, files, i + 1));
    }
  }
  // Jumps to photos nothing was asked of: every fifth, the loader idle before each.
  std::vector<double> cold;
  {
    auto loader = new_loader();
    for (std::size_t i = 0; i < files.size(); i += 5) {
      cold.push_back(show(*loader, files, i));
      settle(*loader, files, i);
    }
  }
  std::vector<double> vips;
  for (std::size_t i = 0; i < files.size(); i += 5) vips.push_back(vips_ms(files[i].path, scratch / "out.jpg"));

  core::print_ms(fmt::format("{}_prefetched_median_ms", kind), percentile(prefetched, 0.5));
  core::print_ms(fmt::format("{}_prefetched_p95_ms", kind), percentile(prefetched, 0.95));
  core::print_ms(fmt::format("{}_cold_median_ms", kind), percentile(cold, 0.5));
  core::print_ms(fmt::format("{}_cold_p95_ms", kind), percentile(cold, 0.95));
  core::print_ms(fmt::format("vips_{}_median_ms", kind), percentile(vips, 0.5));
  fmt::print("vs_vips_{}_cold: {:.2f}\n", kind, percentile(cold, 0.5) / percentile(vips, 0.5));
}

}  // namespace

int main() {
  const char* folder_text = std::getenv("BENCH_VIEWER_FOLDER");
  const fs::path folder = folder_text && *folder_text ? fs::path(folder_text) : fs::path("/tmp/fotarium-bench-viewer-next");
  std::vector<fs::path> paths = make_folder(folder);
  const double scale = core::bench_scale(1.0);
  const auto jpegs = static_cast<std::size_t>(std::max(10.0, jpeg_count * scale));
  const auto raws = static_cast<std::size_t>(std::max(10.0, raw_count * scale));
  std::vector<core::MediaFile> jpeg_files, raw_files;
  for (std::size_t i = 0; i < jpegs; ++i) jpeg_files.push_back(record_of(paths[i]));
  for (std::size_t i = 0; i < raws; ++i) raw_files.push_back(record_of(paths[jpeg_count + i]));

  const fs::path scratch = fs::temp_directory_path() / fmt::format("fotarium-bench-viewer-next-{}", ::getpid());
  fs::create_directories(scratch);
  std::vector<double> startup;
  core::run_or_exit(fmt::format("/usr/bin/convert -size 16x16 xc:gray {}", core::shell_quoted(scratch / "tiny.jpg")));
  for (int i = 0; i < 5; ++i) startup.push_back(vips_ms(scratch / "tiny.jpg", scratch / "tiny_out.jpg"));
  core::print_ms("vips_startup_median_ms", percentile(startup, 0.5));

  measure("jpeg", jpeg_files, scratch);
  measure("raw", raw_files, scratch);
  std::error_code ignored;
  fs::remove_all(scratch, ignored);
  return 0;
}
