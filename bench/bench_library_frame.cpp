// The library window's frames with a project of 100,000 files, 2,000 virtual folders (a
// tree up to four deep, each holding some files) and 200 smart folders (BENCH_SCALE shrinks
// the files), drawn by the program under a display (xvfb-run) and timed by its automation
// driver.
//
// Prints the program's own frame-time lines ("frame times over …: median, 95%, max"), in ms:
//   idle            frames while nothing happens
//   scrolling       frames while the sidebar's folders scroll, 40 points a step
//   filter change   the frames around a filter change; the change's own frame is the max
//   files, virtual_folders, smart_folders
#include <fstream>

#include <fmt/format.h>

#include "app/tests/program_process.h"
#include "bench/bench_support.h"
#include "core/catalogue/library.h"
#include "core/scan/scan.h"
#include "core/settings.h"
#include "testing/temp_folder.h"

using namespace fotarium;

int main() {
  core::TempFolder root;
  std::size_t files = static_cast<std::size_t>(100'000 * core::bench_scale());
  constexpr std::size_t manual_folders = 2000;
  constexpr std::size_t smart_folders = 200;
  std::filesystem::path photos = root / "photos";
  std::filesystem::create_directories(photos);
  core::MediaProject project;
  project.id = "p";
  project.name = "Pictures";
  project.path = photos.string();
  for (std::size_t i = 0; i < manual_folders; ++i) {
    core::VirtualFolder folder;
    folder.id = fmt::format("f{:04}", i);
    folder.name = fmt::format("Folder {}", i);
    // Every tenth folder starts a branch; the nine after it nest up to four deep.
    if (i % 10 != 0) folder.parent_id = fmt::format("f{:04}", i % 10 < 4 ? i - 1 : i - i % 10);
    project.folders.push_back(std::move(folder));
  }
  for (std::size_t i = 0; i < smart_folders; ++i) {
    core::VirtualFolder folder;
    folder.id = fmt::format("s{:03}", i);
    folder.name = fmt::format("Smart {}", i);
    folder.type = core::FolderType::Smart;
    folder.rules.kind = i % 2 == 0 ? core::MediaKind::Image : core::MediaKind::Video;
    if (i % 3 == 0) folder.rules.extensions = std::vector<std::string>{"jpg"};
    project.folders.push_back(std::move(folder));
  }
  for (std::size_t i = 0; i < files; ++i) {
    std::string name = fmt::format("IMG_{:06}.{}", i, i % 10 == 0 ? "mp4" : "jpg");
    std::ofstream(photos / name);
    core::MediaFile file = core::make_media_file(project, name, 0, 1.6e12);
    file.folder_ids.push_back(fmt::format("f{:04}", i % manual_folders));
    project.files.push_back(std::move(file));
  }
  if (!core::write_one_project_data(root.path(), std::move(project))) return 1;

  {
    std::ofstream script(root / "script.txt");
    script << "wait-scan\nwait 1\nframe-times\necho idle\nwait 2\nframe-times\necho scrolling\n";
    for (int i = 0; i < 60; ++i) script << "scroll 40 120 600\nwait 0.05\n";
    script << "frame-times\necho filter change\nwait 0.5\nframe-times\nfilter kind images\nwait 0.3\nframe-times\n"
              "quit\n";
  }

  app::Program program(root.path(), root / "script.txt");
  std::string label;
  int shown = 0;
  while (auto line = program.line(std::chrono::steady_clock::now() + std::chrono::minutes(10))) {
    if (line->starts_with("automation: echo ")) label = line->substr(17);
    if (!line->starts_with("frame times over ") || label.empty()) continue;
    // The filter's lines print two summaries: the quiet half second before, then the change.
    if (label == "filter change" && shown++ == 0) continue;
    fmt::print("{}: {}\n", label, *line);
  }
  if (program.wait() != 0) {
    std::fprintf(stderr, "the script did not run to its end\n");
    return 1;
  }
  fmt::print("files: {}\nvirtual_folders: {}\nsmart_folders: {}\n", files, manual_folders, smart_folders);
  return 0;
}
