// Thumbnails of 24-megapixel JPEGs (6000 × 4000, with fine detail and noise, as camera
// pictures have) at 256, 512 and 1280 pixels, the way the thumbnail threads make them:
// open, decode fitted with embedded previews allowed (reduced decoding by DCT scaling,
// or the EXIF thumbnail where it is large enough and of the picture's shape), save as
// a JPEG. A third of the pictures has no EXIF block, a third a 160 × 107 EXIF thumbnail
// (what cameras store; too small for every size here) and a third a 480 × 320 one
// (enough for 256 pixels only). vipsthumbnail makes the same thumbnails of the same
// files. BENCH_SCALE (0 to 1) shrinks the number of pictures (12 at 1).
//
// Figures, in milliseconds per thumbnail:
//   thumb_{size}_ms, vips_{size}_ms, vs_vips_{size}        one picture at a time
//   thumb_{size}_many_ms, vips_{size}_many_ms, vs_vips_{size}_many
//                                                          all processors at once (our
//                                                          threads; as many vipsthumbnail
//                                                          processes)
//   thumb_256_frame_ms, vips_256_frame_ms                  256 pixels, only the pictures
//                                                          whose thumbnail is decoded
//                                                          from the picture itself
//   peak_mb_256     the peak memory of making one 256-pixel thumbnail of a 24-megapixel
//                   JPEG decoded from the picture itself, above the process's memory
//                   just before (a fresh process of its own)
// and for a 16000 × 16000 PNG of about 1 MB and a TIFF of the same picture (pictures
// that inflate to a gigabyte and have no reduced decoding; BENCH_SCALE shrinks their
// sides), {kind} being png or tif:
//   thumb_{kind}_16k_256_ms, vips_{kind}_16k_256_ms, vs_vips_{kind}_16k_256
//                   one 256-pixel thumbnail's time
//   {kind}_16k_{size}_peak_mb, vips_{kind}_16k_{size}_peak_mb           the peak resident
//                   memory of a fresh process that makes a thumbnail of 256 or 1280
//                   pixels, the whole process (ours: this program, started for that alone)
//   {kind}_16k_{size}_peak_above_start_mb                               ours above the
//                   process's memory just before, as peak_mb_256
//   thumb_{kind}_16k_256_8_at_once_ms, vips_{kind}_16k_256_8_at_once_ms  eight 256-pixel
//                   thumbnails of eight copies at once (our threads; eight vipsthumbnail
//                   processes), the wall time of all eight
//   {kind}_16k_256_8_at_once_budget_peak_mpx   what our eight threads held of the
//                   process's picture budget at once
//   {kind}_16k_256_8_at_once_peak_mb           the peak resident memory of a fresh
//                   process of ours making the eight
// vipsthumbnail's start-up (hundreds of milliseconds here) is taken out: its figure is
// the difference between running it on all pictures and on one, per picture. For the
// figures of many at a time, each of the processors' worth of vipsthumbnail processes
// gets four pictures (links to the pictures under other names, so that nothing is
// served from a cache), against one picture each.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "bench/bench_support.h"
#include "media/encode.h"
#include "media/picture_decoding.h"
#include "media/runtime.h"
#include "platform/imaging/encoder.h"
#include "platform/imaging/pixel_budget.h"
#include "platform/imaging/tests/large_picture_fixtures.h"
#include "testing/file_fixtures.h"
#include "testing/run_command.h"
#include "testing/temp_folder.h"

namespace fs = std::filesystem;
using namespace fotarium;
using platform::imaging::ContainerFormat;

namespace {

constexpr std::uint32_t photo_width = 6000;
constexpr std::uint32_t photo_height = 4000;
constexpr int runs = 5;
constexpr std::uint32_t sizes[] = {256, 512, 1280};

enum class ExifThumbnail { none, camera, large };

struct Photo {
  fs::path path;
  ExifThumbnail thumbnail;
};

// Smooth light and colour with fine texture and sensor-like noise; `seed` makes each
// picture its own.
std::vector<std::uint8_t> photo_pixels(std::uint32_t width, std::uint32_t height, std::uint32_t seed) {
  std::vector<std::uint8_t> rgba(std::size_t{width} * height * 4);
  std::uint32_t state = seed * 2654435761u + 1;
  for (std::uint32_t y = 0; y < height; ++y) {
    std::uint8_t* row = rgba.data() + std::size_t{y} * width * 4;
    for (std::uint32_t x = 0; x < width; ++x) {
      state ^= state << 13, state ^= state >> 17, state ^= state << 5;
      int noise = static_cast<int>(state % 25) - 12;
      int u = static_cast<int>(x * 1024 / width), v = static_cast<int>(y * 1024 / height);
      int texture = ((x * 7 + y * 3 + seed) % 23 < 5) ? 30 : 0;
      int r = 40 + u * 170 / 1024 + texture + noise;
      int g = 60 + v * 150 / 1024 + ((x / 37 + y / 41 + seed) % 2) * 20 + noise;
      int b = 200 - (u + v) * 120 / 2048 + texture / 2 + noise;
      row[x * 4] = static_cast<std::uint8_t>(std::clamp(r, 0, 255));
      row[x * 4 + 1] = static_cast<std::uint8_t>(std::clamp(g, 0, 255));
      row[x * 4 + 2] = static_cast<std::uint8_t>(std::clamp(b, 0, 255));
      row[x * 4 + 3] = 255;
    }
  }
  return rgba;
}

std::string jpeg_of(std::uint32_t width, std::uint32_t height, std::uint32_t seed, float quality) {
  auto pixels = photo_pixels(width, height, seed);
  auto jpeg = platform::imaging::encode_picture(ContainerFormat::jpeg, pixels, {width, height},
                                                platform::imaging::PixelFormat::bgr24, quality);
  if (!jpeg) {
    std::fprintf(stderr, "could not encode a test picture\n");
    std::exit(1);
  }
  return *jpeg;
}

std::string le16(std::uint32_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
std::string le32(std::uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); }

// An APP1 EXIF segment whose second directory holds `thumbnail` as a JPEG, as cameras
// write it.
std::string exif_segment(const std::string& thumbnail) {
  std::string tiff = std::string("II*\0", 4) + le32(8);
  tiff += le16(1) + le16(0x0112) + le16(3) + le32(1) + le16(1) + le16(0) + le32(26);  // IFD0: Orientation 1
  tiff += le16(3);                                                                    // IFD1
  tiff += le16(0x0103) + le16(3) + le32(1) + le16(6) + le16(0);
  tiff += le16(0x0201) + le16(4) + le32(1) + le32(68);
  tiff += le16(0x0202) + le16(4) + le32(1) + le32(static_cast<std::uint32_t>(thumbnail.size()));
  tiff += le32(0) + thumbnail;
  std::string payload = std::string("Exif\0\0", 6) + tiff;
  std::uint32_t length = static_cast<std::uint32_t>(payload.size() + 2);
  return std::string("\xFF\xE1", 2) + static_cast<char>(length >> 8) + static_cast<char>(length & 0xFF) + payload;
}

// `count` entries that cycle through the photos; beyond the photos themselves, links to
// them under names of their own.
std::vector<Photo> cycled(const std::vector<Photo>& photos, std::size_t count, const fs::path& folder) {
  std::vector<Photo> entries;
  for (std::size_t i = 0; i < count; ++i) {
    const Photo& photo = photos[i % photos.size()];
    if (i < photos.size()) {
      entries.push_back(photo);
      continue;
    }
    fs::path link = folder / fmt::format("LINK_{:04}.JPG", i + 1);
    fs::create_symlink(photo.path, link);
    entries.push_back(Photo{link, photo.thumbnail});
  }
  return entries;
}

std::vector<Photo> make_photos(const fs::path& folder, std::size_t count) {
  std::vector<Photo> photos(count);
  std::atomic<std::size_t> next{0};
  std::vector<std::jthread> workers;
  for (unsigned t = 0; t < std::max(1u, std::thread::hardware_concurrency()); ++t) {
    workers.emplace_back([&] {
      for (std::size_t i; (i = next++) < count;) {
        auto seed = static_cast<std::uint32_t>(i + 1);
        std::string jpeg = jpeg_of(photo_width, photo_height, seed, 0.92f);
        ExifThumbnail kind = static_cast<ExifThumbnail>(i % 3);
        if (kind == ExifThumbnail::camera) {
          jpeg.insert(2, exif_segment(jpeg_of(160, 107, seed, 0.8f)));
        } else if (kind == ExifThumbnail::large) {
          jpeg.insert(2, exif_segment(jpeg_of(480, 320, seed, 0.6f)));
        }
        photos[i] = Photo{folder / fmt::format("IMG_{:04}.JPG", i + 1), kind};
        core::write_bytes(photos[i].path, jpeg);
      }
    });
  }
  workers.clear();
  return photos;
}

fs::path thumbnail_path(const fs::path& folder, const Photo& photo, std::uint32_t size) {
  return folder / fmt::format("{}_{}.jpg", photo.path.stem().string(), size);
}

// What a thumbnail thread does for a picture.
bool make_thumbnail(const fs::path& photo, const fs::path& out, std::uint32_t size) {
  auto picture = media::wic_open_picture(photo);
  if (!picture) return false;
  auto image = media::wic_decode_frame(*picture, media::DecodeSize::fit(size), true);
  if (!image) return false;
  std::uint32_t longest = std::max(image->width, image->height);
  if (longest > size) {
    double scale = static_cast<double>(size) / longest;
    *image = media::resize_image(*image, std::max(1u, static_cast<std::uint32_t>(std::lround(image->width * scale))),
                                 std::max(1u, static_cast<std::uint32_t>(std::lround(image->height * scale))));
  }
  return media::wic_save_picture(*image, out, ContainerFormat::jpeg, platform::imaging::PixelFormat::bgr24, 0.9f)
      .has_value();
}

// Milliseconds per thumbnail of `photos`, on `threads` threads (each with its media
// runtime), best of a few runs.
double our_ms(const std::vector<Photo>& photos, const fs::path& out, std::uint32_t size, unsigned threads) {
  std::atomic<bool> failed{false};
  double best = core::best_ms(runs, [&] {
    std::atomic<std::size_t> next{0};
    std::vector<std::jthread> workers;
    for (unsigned t = 0; t < threads; ++t) {
      workers.emplace_back([&] {
        auto guard = media::media_runtime_start();
        for (std::size_t i; (i = next++) < photos.size();) {
          if (!make_thumbnail(photos[i].path, thumbnail_path(out, photos[i], size), size)) failed = true;
        }
      });
    }
  });
  if (failed) std::fprintf(stderr, "a thumbnail failed\n");
  return best / static_cast<double>(photos.size());
}

// Wall time of `processes` vipsthumbnail processes sharing `photos`, best of a few runs.
std::optional<double> vips_wall_ms(const std::vector<Photo>& photos, const fs::path& out, std::uint32_t size,
                                   std::size_t processes) {
  std::string command;
  for (std::size_t p = 0; p < processes; ++p) {
    std::string files;
    for (std::size_t i = p; i < photos.size(); i += processes) files += " '" + photos[i].path.string() + "'";
    if (files.empty()) continue;
    command += fmt::format("vipsthumbnail -s {0} -o '{1}/%s_{0}.jpg[Q=90]'{2} & ", size, out.string(), files);
  }
  command += "wait";
  bool failed = false;
  double best = core::best_ms(runs, [&] {
    if (std::system(command.c_str()) != 0) failed = true;
  });
  if (failed) return std::nullopt;
  return best;
}

// vipsthumbnail's milliseconds per thumbnail without its start-up: all pictures against
// one picture per process.
std::optional<double> vips_ms(const std::vector<Photo>& photos, const fs::path& out, std::uint32_t size,
                              std::size_t processes) {
  if (photos.size() <= processes) return std::nullopt;
  std::vector<Photo> one_each(photos.begin(), photos.begin() + static_cast<std::ptrdiff_t>(processes));
  auto all = vips_wall_ms(photos, out, size, processes);
  auto start_up = vips_wall_ms(one_each, out, size, processes);
  if (!all || !start_up) return std::nullopt;
  return std::max(0.0, *all - *start_up) / static_cast<double>(photos.size() - processes);
}

void print_figures(const std::string& name, double ours, std::optional<double> vips) {
  core::print_ms(fmt::format("thumb_{}_ms", name), ours);
  if (!vips) {
    fmt::print("vips_{}_ms: n/a (vipsthumbnail from libvips-tools did not run)\n", name);
    return;
  }
  core::print_ms(fmt::format("vips_{}_ms", name), *vips);
  fmt::print("vs_vips_{}: {:.2f} x\n", name, ours / *vips);
}

long status_kb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
  }
  return -1;
}

// Run in a fresh process: the peak resident memory of one thumbnail above what the
// process held just before it, in KiB.
int measure_peak(const fs::path& photo, const fs::path& out, std::uint32_t size) {
  auto guard = media::media_runtime_start();
  std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
  long before = status_kb("VmRSS:");
  bool made = make_thumbnail(photo, out, size);
  long peak = status_kb("VmHWM:");
  if (!made || before < 0 || peak < 0) return 1;
  std::printf("%ld\n", peak - before);
  return 0;
}

// A child process run to its end: whether it succeeded and its wall time.
struct ChildRun {
  bool ok = false;
  double ms = 0;
};

ChildRun run_child(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  ChildRun run;
  if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    if (::waitpid(child, &status, 0) == child) {
      run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
      run.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
  }
  posix_spawn_file_actions_destroy(&actions);
  return run;
}

// Runs a program to its end in a child of this (small, freshly started) process and
// prints the most memory the child held, in KiB. A process keeps the high-water mark of
// the process it was started from, so a child of the benchmark itself would report the
// benchmark's own memory; a child of this one reports its own.
int print_child_peak(char** arguments) {
  pid_t child = ::fork();
  if (child < 0) return 1;
  if (child == 0) {
    ::execvp(arguments[0], arguments);
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  if (::wait4(child, &status, 0, &usage) != child) return 1;
  std::printf("%ld\n", usage.ru_maxrss);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

// Thumbnails of `photos` at once, one thread each (with its media runtime), into `out`.
bool thumbnails_at_once(const std::vector<fs::path>& photos, const fs::path& out, std::uint32_t size) {
  std::atomic<bool> failed{false};
  {
    std::vector<std::jthread> workers;
    for (const fs::path& photo : photos) {
      workers.emplace_back([&, photo] {
        auto guard = media::media_runtime_start();
        if (!make_thumbnail(photo, out / (photo.stem().string() + ".jpg"), size)) failed = true;
      });
    }
  }
  return !failed;
}

// A fresh process of this program that makes thumbnails and nothing else:
// --thumbnails <size> <out folder> <photo>...
int thumbnails_only(int argc, char** argv) {
  std::vector<fs::path> photos(argv + 4, argv + argc);
  return thumbnails_at_once(photos, argv[3], static_cast<std::uint32_t>(std::atoi(argv[2]))) ? 0 : 1;
}

// The peak resident memory of a fresh process running `command`, in MB: measured by a
// small fresh process of this program that starts it (--child-peak).
std::optional<double> child_peak_mb(const std::string& command) {
  auto printed = core::command_output(fmt::format("'/proc/{}/exe' --child-peak {}", ::getpid(), command));
  if (!printed) return std::nullopt;
  return std::atof(printed->c_str()) / 1024.0;
}

void print_mb(const std::string& name, std::optional<double> mb, const char* missing = "") {
  if (mb) {
    fmt::print("{}: {:.1f} MB\n", name, *mb);
  } else {
    fmt::print("{}: n/a{}\n", name, missing);
  }
}

// A picture of hundreds of megapixels in a file of a few megabytes, in a format without
// reduced decoding of its own.
struct HugePicture {
  const char* kind;  // "png" or "tif", the figures' prefix and the files' extension
  bool (*write)(const fs::path&, std::uint32_t, std::uint32_t);
};

bool write_png(const fs::path& path, std::uint32_t width, std::uint32_t height) {
  return platform::imaging::write_ramp_png(path, width, height);
}

// The figures of thumbnails of a huge picture, ours and vipsthumbnail's: the time of a
// 256-pixel one, and the peak memory of a 256- and a 1280-pixel one.
void huge_picture_figures(const fs::path& folder, const HugePicture& picture) {
  const auto side = static_cast<std::uint32_t>(16000 * std::sqrt(core::bench_scale(1.0)));
  fs::path huge = folder / fmt::format("huge.{}", picture.kind);
  fs::path tiny = folder / fmt::format("tiny.{}", picture.kind);
  if (!picture.write(huge, side, side) || !picture.write(tiny, 64, 64)) {
    std::fprintf(stderr, "could not write the %s pictures\n", picture.kind);
    std::exit(1);
  }
  const std::string name = fmt::format("{}_16k", picture.kind);
  fmt::print("{}_side: {} px, {:.2f} MB\n", name, side, static_cast<double>(fs::file_size(huge)) / 1e6);
  fs::path out = folder / "ours" / "huge.jpg";
  const std::string vips_out = (folder / "vips" / "%s.jpg[Q=90]").string();
  bool failed = false;
  double ours = core::best_ms(3, [&] {
    auto guard = media::media_runtime_start();
    if (!make_thumbnail(huge, out, 256)) failed = true;
  });
  if (failed) std::fprintf(stderr, "the thumbnail of the huge %s failed\n", picture.kind);

  std::optional<double> vips;
  std::vector<std::string> vips_huge = {"vipsthumbnail", "-s", "256", "-o", vips_out, huge.string()};
  std::vector<std::string> vips_tiny = vips_huge;
  vips_tiny.back() = tiny.string();
  double huge_ms = std::numeric_limits<double>::max(), tiny_ms = std::numeric_limits<double>::max();
  bool vips_ran = true;
  for (int run = 0; run < 3 && vips_ran; ++run) {
    ChildRun huge_run = run_child(vips_huge), tiny_run = run_child(vips_tiny);
    vips_ran = huge_run.ok && tiny_run.ok;
    huge_ms = std::min(huge_ms, huge_run.ms);
    tiny_ms = std::min(tiny_ms, tiny_run.ms);
  }
  if (vips_ran) vips = std::max(0.0, huge_ms - tiny_ms);
  print_figures(name + "_256", ours, vips);

  const std::string self = fmt::format("/proc/{}/exe", ::getpid());
  for (std::uint32_t size : {256u, 1280u}) {
    const std::string sized = fmt::format("{}_{}", name, size);
    print_mb(sized + "_peak_mb", child_peak_mb(fmt::format("'{}' --thumbnails {} '{}' '{}'", self, size,
                                                             out.parent_path().string(), huge.string())));
    print_mb(fmt::format("vips_{}_peak_mb", sized),
             child_peak_mb(fmt::format("vipsthumbnail -s {} -o '{}' '{}'", size, vips_out, huge.string())),
             " (vipsthumbnail from libvips-tools did not run)");
    auto above = core::command_output(fmt::format("'{}' --peak '{}' '{}' {}", self, huge.string(), out.string(), size));
    print_mb(sized + "_peak_above_start_mb",
             above ? std::optional<double>(std::atof(above->c_str()) / 1024.0) : std::nullopt);
  }

  // Eight at once, each thread its own copy of the picture: the time, what the threads
  // held of the process's picture budget together, and the process's peak memory;
  // vipsthumbnail as eight processes at once.
  constexpr int at_once = 8;
  std::vector<fs::path> copies;
  std::string listed;
  std::vector<Photo> vips_copies, vips_tinies;
  for (int i = 0; i < at_once; ++i) {
    copies.push_back(folder / fmt::format("copy-{}.{}", i, picture.kind));
    fs::copy_file(huge, copies.back(), fs::copy_options::overwrite_existing);
    listed += fmt::format(" '{}'", copies.back().string());
    vips_copies.push_back(Photo{copies.back(), ExifThumbnail::none});
    vips_tinies.push_back(Photo{tiny, ExifThumbnail::none});
  }
  auto& budget = platform::imaging::process_pixel_budget();
  budget.restart_peak();
  failed = false;
  double eight = core::best_ms(2, [&] {
    if (!thumbnails_at_once(copies, folder / "ours", 256)) failed = true;
  });
  if (failed) std::fprintf(stderr, "a thumbnail of the huge %s copies failed\n", picture.kind);
  std::optional<double> vips_eight;
  auto vips_all = vips_wall_ms(vips_copies, folder / "vips", 256, at_once);
  auto vips_start_up = vips_wall_ms(vips_tinies, folder / "vips", 256, at_once);
  if (vips_all && vips_start_up) vips_eight = std::max(0.0, *vips_all - *vips_start_up);
  print_figures(fmt::format("{}_256_{}_at_once", name, at_once), eight, vips_eight);
  fmt::print("{}_256_{}_at_once_budget_peak_mpx: {:.1f} Mpx of {:.1f}\n", name, at_once,
             static_cast<double>(budget.peak()) / 1e6, static_cast<double>(budget.capacity()) / 1e6);
  print_mb(fmt::format("{}_256_{}_at_once_peak_mb", name, at_once),
           child_peak_mb(fmt::format("'{}' --thumbnails 256 '{}'{}", self, (folder / "ours").string(), listed)));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--peak") {
    return measure_peak(argv[2], argv[3], static_cast<std::uint32_t>(std::atoi(argv[4])));
  }
  if (argc >= 3 && std::string(argv[1]) == "--child-peak") return print_child_peak(argv + 2);
  if (argc >= 5 && std::string(argv[1]) == "--thumbnails") return thumbnails_only(argc, argv);
  core::TempFolder folder;
  fs::create_directories(folder / "ours");
  fs::create_directories(folder / "vips");
  auto count = std::max<std::size_t>(3, static_cast<std::size_t>(12 * core::bench_scale(1.0)));
  std::vector<Photo> photos = make_photos(folder.path(), count);
  std::vector<Photo> frame_only;
  for (const Photo& photo : photos) {
    if (photo.thumbnail != ExifThumbnail::large) frame_only.push_back(photo);
  }
  unsigned processors = std::max(1u, std::thread::hardware_concurrency());
  fs::create_directories(folder / "links");
  std::vector<Photo> many = cycled(photos, std::max<std::size_t>(photos.size(), 4 * processors), folder / "links");

  (void)our_ms(photos, folder / "ours", 256, 1);  // warm-up: caches, allocator, codecs
  for (std::uint32_t size : sizes) {
    print_figures(std::to_string(size), our_ms(photos, folder / "ours", size, 1),
                  vips_ms(photos, folder / "vips", size, 1));
    print_figures(fmt::format("{}_many", size), our_ms(many, folder / "ours", size, processors),
                  vips_ms(many, folder / "vips", size, processors));
  }
  print_figures("256_frame", our_ms(frame_only, folder / "ours", 256, 1), vips_ms(frame_only, folder / "vips", 256, 1));

  auto peak = core::command_output(fmt::format("'/proc/{}/exe' --peak '{}' '{}' 256", ::getpid(),
                                                frame_only.front().path.string(),
                                                (folder / "ours" / "peak.jpg").string()));
  if (peak) {
    fmt::print("peak_mb_256: {:.1f} MB\n", std::atof(peak->c_str()) / 1024.0);
  } else {
    fmt::print("peak_mb_256: n/a\n");
  }
  huge_picture_figures(folder.path(), {"png", write_png});
  huge_picture_figures(folder.path(), {"tif", platform::imaging::write_ramp_tiff});
  fmt::print("files: {}\n", photos.size());
  return 0;
}
