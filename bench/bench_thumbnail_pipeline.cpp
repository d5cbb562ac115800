// Thumbnails through the application's own workers: 2,000 JPEG files of 12 megapixels
// (one picture made by the benchmark, reached through 2,000 hard links, so every path is
// a file of its own to the pipeline) asked for at size class 256 in one frame.
// BENCH_SCALE shrinks the count.
//
// Prints:
//   first_visit_ms        every thumbnail decoded from its file and written to the cache
//   vips_ms               vipsthumbnail -s 256 over the same files, as many processes at
//                         once as the pipeline has workers
//   first_vs_vips         first_visit_ms / vips_ms
//   second_visit_ms       every thumbnail again, now from the cache
//   second_per_second     thumbnails a second on the second visit
//   workers, files
#include <chrono>
#include <cstdio>
#include <thread>

#include <fmt/format.h>

#include "app/state/thumbnails.h"
#include "bench/bench_support.h"
#include "media/encode.h"
#include "media/picture_decoding.h"
#include "media/runtime.h"
#include "testing/temp_folder.h"

using namespace fotarium;
using Clock = std::chrono::steady_clock;

namespace {

// Every request answered, from a queue that the workers drain; the milliseconds it took.
double visit(const std::vector<std::filesystem::path>& files, unsigned workers, const std::filesystem::path& cache) {
  auto [tx, rx] = core::make_channel<app::ThumbnailResult>();
  auto queue = std::make_shared<app::ThumbnailQueue>();
  auto frame = std::make_shared<std::atomic<std::uint64_t>>(1);
  for (const auto& file : files) {
    queue->waiting.push_back(app::ThumbnailRequest{file.string(), 0, 256, "3000000|1", std::nullopt, 1});
  }
  auto start = Clock::now();
  std::vector<std::jthread> threads;
  for (unsigned i = 0; i < workers; ++i) {
    threads.emplace_back([context = app::ThumbnailWorkerContext{tx, queue, frame, cache, {}, {}}]() mutable {
      app::thumbnail_worker(std::move(context));
    });
  }
  std::size_t answered = 0, failed = 0;
  while (answered < files.size()) {
    auto result = rx.recv_timeout(std::chrono::seconds(120));
    if (!result) break;
    ++answered;
    failed += result->image ? 0 : 1;
  }
  double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  {
    std::lock_guard lock(queue->mutex);
    queue->stop = true;
  }
  queue->wake.notify_all();
  if (answered != files.size() || failed != 0) {
    std::fprintf(stderr, "%zu of %zu answered, %zu without a picture\n", answered, files.size(), failed);
    std::exit(1);
  }
  return ms;
}

}  // namespace

int main() {
  core::TempFolder folder;
  std::size_t count = static_cast<std::size_t>(2000 * core::bench_scale());
  unsigned workers = app::thumbnail_thread_count(std::thread::hardware_concurrency());
  std::filesystem::create_directories(folder / "pictures");
  std::filesystem::create_directories(folder / "cache");
  std::filesystem::create_directories(folder / "vips");
  {
    auto runtime = media::media_runtime_start();
    media::RgbaImage picture;
    picture.width = 4000;
    picture.height = 3000;
    picture.pixels.resize(std::size_t{4000} * 3000 * 4);
    for (std::uint32_t y = 0; y < 3000; ++y) {
      for (std::uint32_t x = 0; x < 4000; ++x) {
        std::uint8_t* p = &picture.pixels[(std::size_t{y} * 4000 + x) * 4];
        p[0] = static_cast<std::uint8_t>(x * 255 / 4000);
        p[1] = static_cast<std::uint8_t>(y * 255 / 3000);
        p[2] = static_cast<std::uint8_t>((x ^ y) & 0xff);
        p[3] = 255;
      }
    }
    auto saved = media::wic_save_picture(picture, folder / "source.jpg", media::ContainerFormat::jpeg,
                                         media::PixelFormat::bgr24, 0.9f);
    if (!saved) {
      std::fprintf(stderr, "%s\n", saved.error().c_str());
      return 1;
    }
  }
  std::vector<std::filesystem::path> files;
  for (std::size_t i = 0; i < count; ++i) {
    files.push_back(folder / "pictures" / fmt::format("IMG_{:04}.jpg", i));
    std::filesystem::create_hard_link(folder / "source.jpg", files.back());
  }

  double first = visit(files, workers, folder / "cache");
  double vips = core::best_ms(1, [&] {
    core::run_or_exit(fmt::format("cd {}/pictures && ls | xargs -P {} -n 50 vipsthumbnail -s 256 -o ../vips/%s.jpg",
                                  core::shell_quoted(folder.path()), workers));
  });
  double second = visit(files, workers, folder / "cache");

  core::print_ms("first_visit_ms", first);
  core::print_ms("vips_ms", vips);
  fmt::print("first_vs_vips: {:.2f} x\n", first / vips);
  core::print_ms("second_visit_ms", second);
  fmt::print("second_per_second: {:.0f} thumbnails/s\n", static_cast<double>(count) / (second / 1000.0));
  fmt::print("workers: {}\nfiles: {}\n", workers, count);
  return 0;
}
