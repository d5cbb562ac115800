// Times the folder scan of a project of 100,000 files against `find` listing the same
// tree with sizes and times, on a warm tree. BENCH_SCALE (0 to 1) shrinks the tree.
//
// Figures: scan_ms (read XMP off, the new-project scan), rescan_ms (the same folder
// scanned again with the catalogue of the first scan), find_ms, vs_find (scan_ms /
// find_ms), scan_with_xmp_ms (read XMP on: every new picture is opened), files.
#include <fcntl.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/bench_support.h"
#include "core/catalogue/model.h"
#include "core/persist/file_io.h"
#include "core/scan/scan.h"
#include "testing/temp_folder.h"

namespace fs = std::filesystem;
using namespace fotarium::core;

namespace {

void write_small_file(const fs::path& path, std::size_t bytes) {
  FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (file.get() < 0) {
    std::perror(path.c_str());
    std::exit(1);
  }
  if (auto written = write_all(file.get(), std::string(bytes, 'x')); !written) {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), written.error().message().c_str());
  }
}

// Ten years of event folders, each with an "Edited" folder below it, 200 files in each
// folder: camera JPEGs and RAW files with a few sidecars, phone HEICs, clips, screenshots.
std::size_t build_tree(const fs::path& root, std::size_t total_files) {
  constexpr std::size_t per_folder = 200;
  std::size_t folders = std::max<std::size_t>(1, (total_files + per_folder - 1) / per_folder);
  std::size_t made = 0;
  for (std::size_t folder = 0; folder < folders && made < total_files; ++folder) {
    std::size_t event = folder / 2;
    fs::path event_folder =
        root / fmt::format("{}", 2015 + event % 10) /
        fmt::format("{}-{:02}-{:02} Trip {}", 2015 + event % 10, 1 + event % 12, 1 + event % 28, event);
    fs::path dir = folder % 2 == 0 ? event_folder : event_folder / "Edited";
    fs::create_directories(dir);
    for (std::size_t i = 0; i < per_folder && made < total_files; ++i, ++made) {
      std::size_t n = folder * per_folder + i;
      std::string name;
      switch (i % 20) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
        case 8:
        case 9:
        case 10:
        case 11:
          name = fmt::format("IMG_{:04}.JPG", n % 10000);
          break;
        case 12:
        case 13:
        case 14:
          name = fmt::format("DSC{:05}.CR2", n);
          break;
        case 15:
          name = fmt::format("DSC{:05}.xmp", n - 1);
          break;
        case 16:
          name = fmt::format("VID_{}.MP4", n);
          break;
        case 17:
          name = fmt::format("PXL_{}_{}.heic", 20200101 + n % 300, n);
          break;
        case 18:
          name = fmt::format("Screenshot {}.png", n);
          break;
        default:
          name = fmt::format("clip{}.mov", n);
          break;
      }
      write_small_file(dir / name, 16 + n % 48);
    }
  }
  return made;
}

// The best time of `scan_project_folder` alone: the snapshot is copied before the clock
// starts (the scan thread is handed its copy), and the result is dropped after it stops.
double best_scan_ms(int runs, const MediaProject& project, bool read_xmp, std::size_t& files) {
  MediaProject snapshot = project;
  std::expected<MediaProject, ScanError> scanned;
  return best_ms(
      runs,
      [&] {
        std::atomic<bool> stop{false};
        scanned = scan_project_folder(std::move(snapshot), {}, read_xmp, stop);
      },
      [&] {
        if (!scanned) {
          std::fprintf(stderr, "scan failed: %s\n", scanned.error().message.c_str());
          std::exit(1);
        }
        files = scanned->files.size();
        scanned = MediaProject();
        snapshot = project;
      });
}

}  // namespace

int main() {
  std::size_t wanted = static_cast<std::size_t>(100'000 * bench_scale(1.0));
  TempFolder root;
  std::size_t made = build_tree(root / "Photos", wanted);

  MediaProject project;
  project.id = "0123456789abcdef0123456789abcdef";
  project.name = "Photos";
  project.path = (root / "Photos").string();

  // Warm the tree: every folder listed and every entry described once.
  std::atomic<bool> stop{false};
  MediaProject first = *scan_project_folder(project, {}, false, stop);

  std::size_t files = 0;
  double scan_ms = best_scan_ms(5, project, false, files);
  std::size_t rescanned = 0;
  double rescan_ms = best_scan_ms(5, first, false, rescanned);
  std::string command = fmt::format("find '{}' -type f -printf '%s %T@\\n' > /dev/null", project.path);
  double find_ms = best_ms(5, [&] {
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "find failed\n");
  });
  std::size_t with_xmp = 0;
  double xmp_ms = best_scan_ms(3, project, true, with_xmp);

  fmt::print("files: {}\n", files);
  print_ms("scan_ms", scan_ms);
  print_ms("rescan_ms", rescan_ms);
  print_ms("find_ms", find_ms);
  fmt::print("vs_find: {:.2f} x\n", scan_ms / find_ms);
  print_ms("scan_with_xmp_ms", xmp_ms);
  if (made != files) fmt::print(stderr, "made {} files, scanned {}\n", made, files);

  return 0;
}
