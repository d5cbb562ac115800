// Times copies through the file-job queue against `cp` of the same files in the same run:
// 2,000 files of 2 MB and one file of 2 GB, within the disk and from the disk to a tmpfs
// (/dev/shm). Each copy runs twice, the tools taking turns, and the faster run counts;
// the copies are removed and the disk synced between runs, outside the clock. During the
// large file's copies the job's byte progress is read as the window would read it, every
// 5 ms, and the rate of its changes is reported. BENCH_SCALE (0 to 1) shrinks the files.
//
// Figures, for each of small_disk, big_disk, small_tmpfs, big_tmpfs: {case}_ms (the
// queue), {case}_cp_ms, {case}_vs_cp (the first over the second); then
// progress_updates_per_s (the slowest of the large copies) and progress_max_gap_ms (the
// longest time the reported bytes stood still while the large file was copied).
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "app/fileops/file_ops.h"
#include "bench/bench_support.h"
#include "core/persist/file_io.h"
#include "testing/run_command.h"
#include "testing/temp_folder.h"

namespace fs = std::filesystem;
using namespace fotarium;
using Clock = std::chrono::steady_clock;

namespace {

void write_file(const fs::path& path, std::uint64_t bytes, const std::string& block) {
  core::FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (file.get() < 0) {
    std::perror(path.c_str());
    std::exit(1);
  }
  for (std::uint64_t written = 0; written < bytes;) {
    std::uint64_t chunk = std::min<std::uint64_t>(block.size(), bytes - written);
    if (!core::write_all(file.get(), std::string_view(block).substr(0, chunk))) {
      std::fprintf(stderr, "%s: cannot write\n", path.c_str());
      std::exit(1);
    }
    written += chunk;
  }
}

struct Progress {
  std::uint64_t changes = 0;
  double seconds = 0;
  double longest_still_ms = 0;
};

struct Timed {
  double ms = 0;
  Progress progress;
};

// One copy job of the sources into the destination, waited for as the window waits:
// reading the snapshot, here every 5 ms, and noting when its byte count moves.
Timed copy_through_queue(app::FileOps& ops, const std::vector<fs::path>& sources, const fs::path& destination) {
  const Clock::time_point start = Clock::now();
  const std::uint64_t id = app::fileops_queue_copy(ops, sources, destination, "bench");
  Progress progress;
  std::uint64_t last_bytes = 0;
  Clock::time_point last_change = start;
  for (;;) {
    std::vector<app::FileJobView> jobs = app::fileops_snapshot(ops);
    auto job = std::find_if(jobs.begin(), jobs.end(), [id](const app::FileJobView& each) { return each.id == id; });
    const Clock::time_point now = Clock::now();
    if (job == jobs.end() || app::is_finished(job->state)) {
      if (job != jobs.end() && (!job->failures.empty() || job->state != app::FileJobState::Done)) {
        std::fprintf(stderr, "the copy failed: %s\n", job->message.c_str());
        std::exit(1);
      }
      progress.seconds = std::chrono::duration<double>(now - start).count();
      app::fileops_remove(ops, id);
      return {std::chrono::duration<double, std::milli>(now - start).count(), progress};
    }
    if (job->done_bytes != last_bytes) {
      progress.longest_still_ms =
          std::max(progress.longest_still_ms, std::chrono::duration<double, std::milli>(now - last_change).count());
      progress.changes += 1;
      last_bytes = job->done_bytes;
      last_change = now;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

double copy_with_cp(const std::vector<fs::path>& sources, const fs::path& destination) {
  std::string command = "cp --";
  for (const fs::path& source : sources) command += " " + core::shell_quoted(source);
  command += " " + core::shell_quoted(destination);
  const Clock::time_point start = Clock::now();
  core::run_or_exit(command);
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void empty_folder(const fs::path& folder) {
  fs::remove_all(folder);
  fs::create_directories(folder);
  core::run_command("sync");
}

struct Best {
  double queue_ms = 1e300;
  double cp_ms = 1e300;
};

// The byte progress over every copy of the large file: the lowest rate of changes and
// the longest stand-still.
struct ProgressFigures {
  double slowest_per_second = 1e300;
  double longest_still_ms = 0;
};

// Two runs of each, taking turns (cp, queue, queue, cp), so that neither always meets the
// cache as the other left it.
Best compare(app::FileOps& ops, const std::vector<fs::path>& sources, const fs::path& destination,
             ProgressFigures* progress) {
  Best best;
  auto run_cp = [&] {
    empty_folder(destination);
    best.cp_ms = std::min(best.cp_ms, copy_with_cp(sources, destination));
  };
  auto run_queue = [&] {
    empty_folder(destination);
    Timed timed = copy_through_queue(ops, sources, destination);
    best.queue_ms = std::min(best.queue_ms, timed.ms);
    if (progress != nullptr) {
      progress->slowest_per_second = std::min(progress->slowest_per_second,
                                              static_cast<double>(timed.progress.changes) / timed.progress.seconds);
      progress->longest_still_ms = std::max(progress->longest_still_ms, timed.progress.longest_still_ms);
    }
  };
  run_cp();
  run_queue();
  run_queue();
  run_cp();
  empty_folder(destination);
  return best;
}

void print_case(const std::string& name, const Best& best) {
  core::print_ms(name + "_ms", best.queue_ms);
  core::print_ms(name + "_cp_ms", best.cp_ms);
  fmt::print("{}_vs_cp: {:.2f} x\n", name, best.queue_ms / best.cp_ms);
}

}  // namespace

int main() {
  const double scale = core::bench_scale(1.0);
  const int small_count = std::max(10, static_cast<int>(2000 * scale));
  const std::uint64_t small_bytes = 2'000'000;
  const std::uint64_t big_bytes = std::max<std::uint64_t>(64'000'000, static_cast<std::uint64_t>(2e9 * scale));

  core::TempFolder temp;
  std::string shm_pattern = "/dev/shm/fotarium-bench-XXXXXX";
  if (::mkdtemp(shm_pattern.data()) == nullptr) {
    std::perror("/dev/shm");
    return 1;
  }
  const fs::path tmpfs(shm_pattern);

  // Bytes that no file system could compress or share.
  std::string block(8u << 20, '\0');
  std::mt19937_64 random(42);
  for (std::size_t i = 0; i + 8 <= block.size(); i += 8) {
    std::uint64_t value = random();
    std::memcpy(block.data() + i, &value, 8);
  }
  std::vector<fs::path> small;
  fs::create_directories(temp / "source/small");
  for (int i = 0; i < small_count; ++i) {
    small.push_back(temp / fmt::format("source/small/IMG_{:05}.JPG", i));
    std::memcpy(block.data(), &i, sizeof i);
    write_file(small.back(), small_bytes, block);
  }
  const std::vector<fs::path> big = {temp / "source/clip.mov"};
  write_file(big.front(), big_bytes, block);
  core::run_command("sync");

  std::shared_ptr<app::FileOps> ops = app::fileops_start({});
  fmt::print("small_files: {}\nsmall_file_bytes: {}\nbig_file_bytes: {}\n", small_count, small_bytes, big_bytes);
  ProgressFigures progress;
  print_case("small_disk", compare(*ops, small, temp / "copy", nullptr));
  print_case("big_disk", compare(*ops, big, temp / "copy", &progress));
  print_case("small_tmpfs", compare(*ops, small, tmpfs / "copy", nullptr));
  print_case("big_tmpfs", compare(*ops, big, tmpfs / "copy", &progress));
  fmt::print("progress_updates_per_s: {:.1f} /s\n", progress.slowest_per_second);
  core::print_ms("progress_max_gap_ms", progress.longest_still_ms);

  app::fileops_shutdown(*ops);
  fs::remove_all(tmpfs);
  return 0;
}
