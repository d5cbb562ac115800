// Loading and saving a large library.json: 100,000 file records (about 35 MB) spread
// over a few projects, generated in a temporary folder. BENCH_SCALE (a factor, e.g. 0.1)
// shrinks the library.
//
// Prints:
//   load_ms            read the file, check/decode its UTF-8, library_from_json
//   save_ms            library_write_json (text, temporary file, flush, rename)
//   simdjson_parse_ms  a plain parse of the same text with simdjson's DOM parser, for scale
//   files              the number of file records loaded
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include <fmt/format.h>

#include "bench/bench_support.h"
#include "core/catalogue/library_json.h"
#include "core/catalogue/model.h"
#include "core/persist/atomic_write.h"
#include "core/persist/huge_pages.h"
#include "core/text/unicode.h"
#include "testing/temp_folder.h"

#if FOTARIUM_HAVE_SIMDJSON
#include <simdjson.h>
#endif

using namespace fotarium::core;

namespace {

constexpr int runs = 5;

// A catalogue as a photographer's would look: dated trip folders of camera and phone
// pictures, some clips, a few documents; some files rated, flagged, placed, edited.
Library make_library(std::size_t file_count) {
  std::mt19937_64 random(20240611);
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  const char* places[] = {"Lisbon", "Kyoto", "Reykjavík", "Bergen", "Córdoba", "Tromsø", "Oaxaca", "Hallstatt"};
  const char* prefixes[] = {"IMG_", "DSC", "PXL_", "VID_", "GOPR", "_MG_"};
  struct KindExtension {
    const char* extension;
    MediaKind kind;
  };
  const KindExtension types[] = {{".jpg", MediaKind::Image}, {".jpg", MediaKind::Image}, {".heic", MediaKind::Image},
                                 {".cr3", MediaKind::Image}, {".nef", MediaKind::Image}, {".png", MediaKind::Image},
                                 {".mp4", MediaKind::Video}, {".mov", MediaKind::Video}, {".m4a", MediaKind::Audio},
                                 {".pdf", MediaKind::Document}};

  Library library;
  const std::size_t shares[] = {6, 3, 1};  // tenths of the files per project
  const char* roots[] = {"/home/anna/Pictures", "/media/anna/Archive 2019-2023/Camera", "/home/anna/Phone backup"};
  std::size_t made = 0;
  for (int p = 0; p < 3; ++p) {
    MediaProject project;
    project.id = random_hex_id();
    project.name = std::filesystem::path(roots[p]).filename().string();
    project.path = roots[p];
    project.created_at = 1.6e12 + static_cast<double>(pick(1'000'000'000));
    project.last_scanned = 1.7e12 + static_cast<double>(pick(1'000'000'000));
    std::size_t count = p == 2 ? file_count - made : file_count * shares[p] / 10;
    project.folders.push_back({"f" + std::to_string(p) + "a", "Best of", std::nullopt, FolderType::Manual, {}, false});
    project.folders.push_back({"f" + std::to_string(p) + "b", "Clips", std::nullopt, FolderType::Smart,
                               FolderRule{MediaKind::Video, std::vector<std::string>{"mp4", "mov"}, std::nullopt,
                                          "2020-01-01", std::nullopt},
                               false});
    std::string folder;
    for (std::size_t i = 0; i < count; ++i) {
      if (i % 300 == 0) {
        folder = fmt::format("{}/{:02} {} {}", 2015 + pick(10), 1 + pick(12), places[pick(8)], i / 300);
        project.disk_folders.push_back(folder);
      }
      const auto& type = types[pick(std::size(types))];
      MediaFile file;
      file.name = fmt::format("{}{}_{:06}{}", prefixes[pick(6)], 20150101 + pick(100000), pick(1000000), type.extension);
      file.relative_path = folder + "/" + file.name;
      file.path = project.path + "/" + file.relative_path;
      file.id = fmt::format("{:x}", random());
      file.extension = type.extension;
      file.kind = type.kind;
      file.size = 200'000 + pick(60'000'000);
      // File systems give sub-millisecond times; some copies keep whole seconds.
      file.modified = pick(3) == 0 ? 1.5e12 + static_cast<double>(pick(300'000'000)) * 1000.0
                                   : 1.5e12 + static_cast<double>(random() % 300'000'000'000'000ull) / 1000.0;
      file.favorite = pick(20) == 0;
      if (pick(10) == 0) file.flag = pick(2) ? Flag::Pick : Flag::Reject;
      if (pick(5) == 0) file.rating = static_cast<std::uint8_t>(1 + pick(5));
      file.marked = pick(50) == 0;
      if (type.kind == MediaKind::Image || type.kind == MediaKind::Video) {
        if (pick(4) != 0) file.captured = file.modified - static_cast<double>(pick(86'400'000));
        if (pick(3) != 0) {
          file.width = pick(2) ? 6000 : 4032;
          file.height = pick(2) ? 4000 : 3024;
        }
        if (pick(4) == 0) file.gps = GpsPosition{-60 + static_cast<double>(pick(120'000'000)) / 1e6,
                                                 -170 + static_cast<double>(pick(340'000'000)) / 1e6};
      }
      if (type.kind == MediaKind::Video || type.kind == MediaKind::Audio) {
        file.duration = static_cast<double>(pick(600'000)) / 1000.0;
      }
      if (type.kind == MediaKind::Image && pick(8) == 0) file.panorama = pick(10) == 0;
      if (type.kind == MediaKind::Image && pick(200) == 0) {
        file.image_edit = Json(JsonObject{{"exposure", Json(0.35)},
                                          {"contrast", Json(12)},
                                          {"crop", Json(JsonArray{Json(0.05), Json(0.1), Json(0.9), Json(0.95)})},
                                          {"look", Json("Warm film")}});
      }
      if (pick(15) == 0) file.folder_ids.push_back(project.folders[0].id);
      project.files.push_back(std::move(file));
    }
    made += count;
    library.projects.push_back(std::move(project));
  }
  return library;
}

// The whole file, read into a buffer advised for huge pages before it is touched.
std::string read_advised_for_huge_pages(const std::filesystem::path& path) {
  std::string bytes;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return bytes;
  struct stat info {};
  ::fstat(fd, &info);
  auto size = static_cast<std::size_t>(info.st_size);
  reserve_with_huge_pages(bytes, size);
  bytes.resize_and_overwrite(size, [&](char* data, std::size_t capacity) {
    std::size_t done = 0;
    while (done < capacity) {
      ssize_t got = ::read(fd, data + done, capacity - done);
      if (got <= 0) break;
      done += static_cast<std::size_t>(got);
    }
    return done;
  });
  ::close(fd);
  return bytes;
}

}  // namespace

int main() {
  TempFolder folder;
  auto path = folder / "library.json";

  std::size_t file_count = static_cast<std::size_t>(100'000 * bench_scale());
  Library library = make_library(file_count);
  if (!library_write_json(path, library)) {
    std::fprintf(stderr, "could not write %s\n", path.c_str());
    return 1;
  }

  std::size_t loaded_files = 0;
  std::expected<Library, std::string> loaded;
  double load = best_ms(runs, [&] {
    std::string bytes = read_advised_for_huge_pages(path);
    // As the library's loader does: valid UTF-8 is taken as it is, else decoded lossily.
    std::string text = is_valid_utf8(bytes) ? std::move(bytes) : decode_utf8_lossy(bytes);
    loaded = library_from_json(std::move(text));
  }, [&] {
    loaded_files = 0;
    if (loaded) {
      for (const auto& project : loaded->projects) loaded_files += project.files.size();
    }
    loaded = Library();
  });

  double save = best_ms(runs, [&] {
    if (!library_write_json(path, library)) std::fprintf(stderr, "save failed\n");
  });

  std::string text = read_advised_for_huge_pages(path);
  fmt::print("files: {}\n", loaded_files);
  print_ms("load_ms", load);
  print_ms("save_ms", save);

#if FOTARIUM_HAVE_SIMDJSON
  simdjson::dom::parser parser;
  simdjson::padded_string padded(text);
  double simdjson_parse = best_ms(runs, [&] {
    auto document = parser.parse(padded);
    if (document.error()) std::fprintf(stderr, "simdjson: %s\n", simdjson::error_message(document.error()));
  });
  print_ms("simdjson_parse_ms", simdjson_parse);
#endif
  return 0;
}
