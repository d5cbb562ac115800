// Rebuilding the library view of a large project: 100,000 files (BENCH_SCALE shrinks
// them) in dated trip folders, with RAW+JPEG pairs, clips, marks, places, virtual
// folders and an excluded folder. The headline views show every file (the pairs
// stacked): sorted by capture time (newest first) and grouped by day, and sorted by
// name. The goal is 30 ms or less for each at 100,000 files.
//
// Prints:
//   files               the number of files in the project
//   view_day_ms         every file, by capture time, grouped by day; best of several runs
//   view_day_shown      files that view shows, and view_day_groups its day groups
//   view_name_ms        every file, by name (natural order), in one group
//   view_filtered_ms    photos of two stars or more, by capture time, grouped by day
//   view_filtered_shown files the filtered view shows
//   view_dates_ms       every file of the last 12 months of the project, by capture time
//   view_folder_ms      every file, by name, grouped by folder
#include <cstdio>
#include <random>
#include <string>

#include <fmt/format.h>

#include "bench/bench_support.h"
#include "core/persist/huge_pages.h"
#include "core/text/calendar.h"
#include "core/view/view.h"

using namespace fotarium::core;

namespace {

constexpr int runs = 7;

MediaProject make_project(std::size_t file_count) {
  std::mt19937_64 random(20250301);
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  const char* places[] = {"Lisbon", "Kyoto", "Reykjavík", "Bergen", "Córdoba", "Tromsø", "Oaxaca", "Hallstatt"};
  const double place_points[][2] = {{38.72, -9.14}, {35.01, 135.77}, {64.15, -21.94}, {60.39, 5.32},
                                    {37.88, -4.78}, {69.65, 18.96},  {17.07, -96.73}, {47.56, 13.65}};

  MediaProject project;
  project.id = "p1";
  project.name = "Pictures";
  project.path = "/home/anna/Pictures";
  project.folders.push_back({"best", "Best of", std::nullopt, FolderType::Manual, {}, false});
  project.folders.push_back({"hidden", "Private", std::nullopt, FolderType::Manual, {}, true});
  project.folders.push_back({"clips", "Clips", std::nullopt, FolderType::Smart,
                             FolderRule{MediaKind::Video, std::vector<std::string>{"mp4", "mov"}, std::nullopt,
                                        "2018-01-01", std::nullopt},
                             false});
  project.excluded_paths.push_back(project.path + "/2016/03 Scans 0");
  // The library loader keeps the records on huge pages; so does this project.
  reserve_with_huge_pages(project.files, file_count + 1);

  std::string folder;
  double clock = 0;  // capture time of the next file, local ms
  std::size_t place = 0;
  while (project.files.size() < file_count) {
    const std::size_t i = project.files.size();
    if (i % 300 == 0) {
      const std::size_t year = 2015 + pick(10);
      const std::size_t month = 1 + pick(12);
      place = pick(8);
      folder = i == 300 ? "2016/03 Scans 0" : fmt::format("{}/{:02} {} {}", year, month, places[place], i / 300);
      if (pick(3) == 0) folder += "/Day " + std::to_string(1 + pick(4));
      clock = static_cast<double>(days_from_civil(static_cast<std::int64_t>(year), static_cast<std::uint32_t>(month),
                                                  static_cast<std::uint32_t>(1 + pick(28))) *
                                  ms_per_day) +
              static_cast<double>(8 + pick(4)) * 3'600'000.0;
      project.disk_folders.push_back(folder);
    }
    // A session of pictures: a few seconds to a few minutes apart.
    clock += static_cast<double>(1 + pick(240)) * 1000.0;
    const std::size_t roll = pick(100);
    const std::string stem = fmt::format("IMG_{:05}", i % 100'000);
    auto add = [&](std::string extension, MediaKind kind) {
      MediaFile file;
      file.name = stem + extension;
      file.relative_path = folder + "/" + file.name;
      file.path = project.path + "/" + file.relative_path;
      file.id = "p1:" + file.relative_path;
      file.extension = extension;
      file.kind = kind;
      file.size = 1'000'000 + pick(30'000'000);
      // Modification times are UTC; the capture time is the camera's local clock.
      file.modified = clock - 3'600'000.0 + static_cast<double>(pick(100'000));
      if (kind == MediaKind::Image || pick(2) == 0) file.captured = clock;
      if (pick(10) != 0) file.width = 4000;
      if (kind == MediaKind::Image || kind == MediaKind::Video) {
        if (pick(10) < 3) file.rating = static_cast<std::uint8_t>(1 + pick(5));
        const std::size_t flag = pick(20);
        if (flag < 2) file.flag = Flag::Pick;
        if (flag == 2) file.flag = Flag::Reject;
        if (pick(10) < 4) {
          file.gps = GpsPosition{place_points[place][0] + static_cast<double>(pick(1000)) * 1e-4,
                                 place_points[place][1] + static_cast<double>(pick(1000)) * 1e-4};
        }
      }
      file.favorite = pick(20) == 0;
      if (pick(100) == 0) file.panorama = true;
      if (pick(50) == 0) file.folder_ids.push_back("best");
      if (pick(500) == 0) file.folder_ids.push_back("hidden");
      project.files.push_back(std::move(file));
    };
    if (roll < 15) {  // a RAW+JPEG pair
      add(".cr3", MediaKind::Image);
      add(".jpg", MediaKind::Image);
    } else if (roll < 70) {
      add(".jpg", MediaKind::Image);
    } else if (roll < 80) {
      add(".heic", MediaKind::Image);
    } else if (roll < 92) {
      add(roll % 2 == 0 ? ".mp4" : ".mov", MediaKind::Video);
    } else if (roll < 96) {
      add(".m4a", MediaKind::Audio);
    } else {
      add(".pdf", MediaKind::Document);
    }
  }
  project.files.resize(file_count);
  return project;
}

// Every file, the pairs stacked, by capture time (newest first) and grouped by day.
ViewQuery unfiltered_query() {
  ViewQuery query;
  query.now = static_cast<double>(days_from_civil(2025, 3, 1) * ms_per_day);
  query.radius = 500;
  query.stack_raw_pairs = true;
  query.sort = SortKey::Captured;
  query.ascending = false;
  query.group = GroupBy::Day;
  return query;
}

}  // namespace

int main() {
  const auto file_count = static_cast<std::size_t>(100'000 * bench_scale(10));
  const MediaProject project = make_project(file_count);
  fmt::print("files: {}\n", project.files.size());

  LibraryView view;
  auto time_view = [&](const ViewQuery& query) {
    return best_ms(runs, [&] { view = evaluate_view_files(project, query); });
  };

  const ViewQuery by_day = unfiltered_query();
  print_ms("view_day_ms", time_view(by_day));
  fmt::print("view_day_shown: {}\n", view.order.size());
  fmt::print("view_day_groups: {}\n", view.groups.size());

  ViewQuery by_name = by_day;
  by_name.sort = SortKey::Name;
  by_name.ascending = true;
  by_name.group = GroupBy::None;
  print_ms("view_name_ms", time_view(by_name));

  ViewQuery filtered = by_day;
  filtered.filters.kind = FilterKind::Images;
  filtered.filters.min_rating = 2;
  print_ms("view_filtered_ms", time_view(filtered));
  fmt::print("view_filtered_shown: {}\n", view.order.size());

  ViewQuery dates = by_day;
  dates.filters.dates.value = DateRange::Last{12, DateUnit::Months};
  print_ms("view_dates_ms", time_view(dates));

  ViewQuery folders = by_name;
  folders.group = GroupBy::Folder;
  print_ms("view_folder_ms", time_view(folders));
  return 0;
}
