#include "app/cull/photo_loader.h"

#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include <gtest/gtest.h>

#include "app/state/tests/state_fixtures.h"
#include "core/persist/json.h"
#include "platform/imaging/tests/dng_fixture.h"
#include "platform/imaging/tests/picture_fixtures.h"
#include "testing/file_fixtures.h"
#include "testing/sanitizers.h"
#include "testing/temp_folder.h"

namespace fotarium::app {
namespace {

using namespace std::chrono_literals;
using core::TempFolder;

using testing::FakeTexture;

// Records every upload by name; never touches a GPU.
struct Uploads {
  std::vector<std::string> names;
  TextureUploader uploader() {
    return [this](const std::string& name, const ColorImage&) -> TextureHandle {
      names.push_back(name);
      return std::make_shared<FakeTexture>(names.size());
    };
  }
};

core::MediaFile record(const std::string& path, std::uint64_t size = 100, double modified = 1.7e12) {
  return testing::image_record(path, size, modified);
}

// The record a scan would make of a real file: its size and modification time.
core::MediaFile record_of(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  double modified = static_cast<double>(info.st_mtim.tv_sec) * 1000.0 + info.st_mtim.tv_nsec / 1e6;
  return record(path.string(), static_cast<std::uint64_t>(info.st_size), modified);
}

LoaderResult picture_result(const core::MediaFile& file, Quality quality, std::uint32_t width = 4,
                            std::uint32_t height = 3) {
  LoaderResult result;
  result.key = photo_key(file);
  result.quality = quality;
  result.path = file.path;
  result.pixels = ColorImage{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4, 255)};
  result.source_width = width * 10;
  result.source_height = height * 10;
  return result;
}

std::vector<std::string> queued_keys(const PhotoLoader& loader) {
  std::lock_guard lock(loader.shared->mutex);
  std::vector<std::string> out;
  for (const LoaderJob& job : loader.shared->queue) out.push_back(fmt::format("{}:{}", job.path, quality_name(job.quality)));
  return out;
}

// A loader whose workers never run: what the window's side does is seen alone.
std::unique_ptr<PhotoLoader> idle_loader(Uploads& uploads) {
  auto loader = cull_loader_new(uploads.uploader());
  loader->threads_started = true;
  return loader;
}

bool make_jpeg(const std::filesystem::path& path, std::uint32_t width, std::uint32_t height) {
  return platform::imaging::run_tool(fmt::format("/usr/bin/convert -size {}x{} gradient:orange-navy -quality 80 {}", width,
                                                 height, core::shell_quoted(path)),
                                     "imagemagick");
}

double channel_mean(const ColorImage& image, int channel) {
  double sum = 0;
  for (std::size_t i = static_cast<std::size_t>(channel); i < image.pixels.size(); i += 4) sum += image.pixels[i];
  return sum / (std::size_t{image.width} * image.height);
}

TEST(PhotoLoader, KeysNameThePathSizeTimeAndEdits) {
  struct Case {
    std::string path;
    std::uint64_t size;
    double modified;
    std::string key;
  } cases[] = {
      {"/p/IMG_1.JPG", 1234, 1700000000999.9, "/p/IMG_1.JPG|1234|1700000000999|0"},
      {"/p/img_1.jpg", 1234, 1700000000999.9, "/p/img_1.jpg|1234|1700000000999|0"},
      {"/p/a|b.jpg", 0, -1.9, "/p/a|b.jpg|0|-1|0"},
      {"/p/\xff\xfe.jpg", 7, std::nan(""), "/p/\xff\xfe.jpg|7|0|0"},
      {"/p/x.jpg", 7, 1e300, "/p/x.jpg|7|9223372036854775807|0"},
      {"/p/x.jpg", 7, -1e300, "/p/x.jpg|7|-9223372036854775808|0"},
  };
  for (const Case& c : cases) EXPECT_EQ(photo_key(record(c.path, c.size, c.modified)), c.key) << c.path;

  core::MediaFile edited = record("/p/x.jpg", 7, 5);
  edited.image_edit = core::parse_json(R"({"exposure": 0.5})").value();
  EXPECT_EQ(photo_key(edited), fmt::format("/p/x.jpg|7|5|{}", edit_recipe_hash(edited)));
  EXPECT_NE(edit_recipe_hash(edited), 0u);
  edited.image_edit = core::parse_json(R"({"exposure": 0})").value();
  EXPECT_EQ(photo_key(edited), "/p/x.jpg|7|5|0") << "an edit that changes nothing shares the unedited pictures";
}

TEST(PhotoLoader, TargetSizesFollowTheScreenForDisplayAndThePhotoForFull) {
  Uploads uploads;
  auto loader = idle_loader(uploads);
  loader->photo_sizes["/known.jpg"] = {5000, 7000};
  struct Case {
    const char* name;
    std::optional<std::uint32_t> width, height;
    std::uint32_t reduced, max_side;
    Quality quality;
    std::uint32_t target;
  } cases[] = {
      {"/a.jpg", 6000, 4000, 2560, 8192, Quality::Display, 2560},
      {"/a.jpg", 6000, 4000, 9000, 8192, Quality::Display, 8192},
      {"/a.jpg", 6000, 4000, 2560, 2048, Quality::Display, 2048},
      {"/a.jpg", 9000, 6000, 2560, 8192, Quality::Full, 8192},
      {"/a.jpg", 4000, 3000, 2560, 8192, Quality::Full, 4000},
      {"/a.jpg", 3000, 4000, 2560, 8192, Quality::Full, 4000},
      {"/unknown.jpg", std::nullopt, std::nullopt, 2560, 8192, Quality::Full, 8192},
      {"/unknown.jpg", 0, 4000, 2560, 16384, Quality::Full, 16384},
      {"/known.jpg", std::nullopt, std::nullopt, 2560, 8192, Quality::Full, 7000},
  };
  for (const Case& c : cases) {
    core::MediaFile file = record(c.name);
    file.width = c.width;
    file.height = c.height;
    loader->reduced_size = c.reduced;
    loader->max_texture_side = c.max_side;
    EXPECT_EQ(loader_target_size(*loader, file, c.quality), c.target)
        << c.name << " " << c.width.value_or(0) << "x" << c.height.value_or(0) << " " << quality_name(c.quality);
  }
  core::MediaFile zero = record("/known.jpg");
  zero.width = 0;
  zero.height = 10;
  ASSERT_TRUE(loader_photo_size(*loader, zero).has_value());
  EXPECT_EQ(*loader_photo_size(*loader, zero), (std::pair<float, float>{5000, 7000})) << "a record's 0 size is unknown";
  EXPECT_FALSE(loader_photo_size(*loader, record("/unknown.jpg")).has_value());
}

TEST(PhotoLoader, RequestsQueueEachWishOnceInOrderAndSkipWhatIsCachedOrFailed) {
  Uploads uploads;
  auto loader = idle_loader(uploads);
  const core::MediaFile a = record("/a.jpg"), b = record("/b.jpg"), c = record("/c.jpg"), d = record("/d.jpg");
  loader->failures[{photo_key(d), Quality::Display}] = "This file can’t be read as a picture.";
  loader->textures[{photo_key(c), Quality::Display}] = CachedPhoto{nullptr, "x", ColorImage{1, 1, {0, 0, 0, 255}}, 1, 1, 1, 1, 0};
  loader->frame = 7;
  std::vector<LoaderWish> wishes = {{a, Quality::Display}, {b, Quality::Thumbnail}, {a, Quality::Display},
                                    {c, Quality::Display}, {d, Quality::Display},   {a, Quality::Full},
                                    {b, Quality::Display}};
  cull_loader_request(*loader, wishes);
  EXPECT_EQ(queued_keys(*loader), (std::vector<std::string>{"/a.jpg:Display", "/a.jpg:Full", "/b.jpg:Display"}));
  EXPECT_EQ(loader->textures.at({photo_key(c), Quality::Display}).last_used, 7u) << "a cached wish is refreshed";
  EXPECT_EQ(loader_pending_count(*loader), 3u);
  EXPECT_TRUE(loader_full_pending(*loader, a));
  EXPECT_FALSE(loader_full_pending(*loader, b));
  EXPECT_EQ(loader_failure(*loader, d), "This file can’t be read as a picture.");
  EXPECT_TRUE(loader_failed(*loader, photo_key(d), Quality::Display));
  EXPECT_FALSE(loader_failed(*loader, photo_key(d), Quality::Full));

  // The failed photo changed on disk: a new key, tried afresh.
  core::MediaFile d_changed = record("/d.jpg", 101);
  std::vector<LoaderWish> again = {{d_changed, Quality::Display}};
  cull_loader_request(*loader, again);
  EXPECT_EQ(queued_keys(*loader), (std::vector<std::string>{"/d.jpg:Display"}));

  // A pair a worker holds is not queued a second time.
  {
    std::lock_guard lock(loader->shared->mutex);
    loader->shared->in_flight.insert({photo_key(a), Quality::Display});
  }
  std::vector<LoaderWish> with_busy = {{a, Quality::Display}, {b, Quality::Display}};
  cull_loader_request(*loader, with_busy);
  EXPECT_EQ(queued_keys(*loader), (std::vector<std::string>{"/b.jpg:Display"}));
  EXPECT_EQ(loader_pending_count(*loader), 2u);

  std::vector<LoaderWish> thumbnails = {{a, Quality::Thumbnail}, {b, Quality::Thumbnail}};
  cull_loader_request(*loader, thumbnails);
  EXPECT_TRUE(queued_keys(*loader).empty()) << "thumbnail wishes empty the queue";
}

TEST(PhotoLoader, RequestTimesLastOnlyWhileThePairIsWanted) {
  Uploads uploads;
  auto loader = idle_loader(uploads);
  const core::MediaFile a = record("/a.jpg"), b = record("/b.jpg");
  std::vector<LoaderWish> first = {{a, Quality::Display}};
  cull_loader_request(*loader, first);
  const auto asked = loader->requested_at.at({photo_key(a), Quality::Display});
  cull_loader_request(*loader, first);
  EXPECT_EQ(loader->requested_at.at({photo_key(a), Quality::Display}), asked) << "a repeated wish keeps its first time";

  // Flicking through photos: every photo left behind loses its time, so the map stays
  // as small as the wishes and a later return is timed from the new request.
  for (int i = 0; i < 50; ++i) {
    std::vector<LoaderWish> step = {{record(fmt::format("/flick{}.jpg", i)), Quality::Display}, {b, Quality::Display}};
    cull_loader_request(*loader, step);
  }
  EXPECT_EQ(loader->requested_at.size(), 2u);
  EXPECT_FALSE(loader->requested_at.contains({photo_key(a), Quality::Display}));

  // A pair in flight keeps its time until its result arrives.
  {
    std::lock_guard lock(loader->shared->mutex);
    loader->shared->queue.clear();
    loader->shared->in_flight.insert({photo_key(b), Quality::Display});
  }
  std::vector<LoaderWish> none;
  cull_loader_request(*loader, none);
  ASSERT_TRUE(loader->requested_at.contains({photo_key(b), Quality::Display}));
  ASSERT_TRUE(loader->sender.send(picture_result(b, Quality::Display)));
  cull_loader_poll(*loader);
  EXPECT_TRUE(loader->requested_at.empty());
  ASSERT_EQ(loader->decode_timings.size(), 1u);
  EXPECT_GE(loader->decode_timings[0], 0.0f);
  EXPECT_EQ(loader_pending_count(*loader), 0u);
  EXPECT_EQ(*loader_photo_size(*loader, b), (std::pair<float, float>{40, 30}));
}

TEST(PhotoLoader, PollsKeepTenDisplayPicturesAndTheFullOnesDrawnLately) {
  Uploads uploads;
  auto loader = idle_loader(uploads);
  auto file = [](int i) { return record(fmt::format("/p{}.jpg", i)); };
  auto has = [&](int i, Quality q) { return loader->textures.contains({photo_key(file(i)), q}); };

  // Frame 1 brings two pictures; frame 3 nine more, after a request refreshed one of the first.
  ASSERT_TRUE(loader->sender.send(picture_result(file(0), Quality::Display)));
  ASSERT_TRUE(loader->sender.send(picture_result(file(1), Quality::Display)));
  cull_loader_poll(*loader);
  cull_loader_poll(*loader);
  std::vector<LoaderWish> refresh = {{file(0), Quality::Display}};
  cull_loader_request(*loader, refresh);
  for (int i = 2; i < 11; ++i) ASSERT_TRUE(loader->sender.send(picture_result(file(i), Quality::Display)));
  cull_loader_poll(*loader);
  EXPECT_EQ(loader->textures.size(), 10u);
  EXPECT_TRUE(has(0, Quality::Display)) << "still wanted";
  EXPECT_FALSE(has(1, Quality::Display)) << "the least recently used";

  // A poll that receives nothing evicts nothing.
  for (int i = 20; i < 35; ++i) {
    loader->textures[{photo_key(file(i)), Quality::Display}] = CachedPhoto{nullptr, "x", ColorImage{1, 1, {0, 0, 0, 255}}, 1, 1, 1, 1, 0};
  }
  cull_loader_poll(*loader);
  EXPECT_EQ(loader->textures.size(), 25u);
  loader->textures.clear();

  // Three full-size pictures drawn side by side stay when a fourth arrives; one that was
  // never drawn and no longer asked for goes.
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(loader->sender.send(picture_result(file(i), Quality::Full)));
  cull_loader_poll(*loader);
  EXPECT_EQ(loader->textures.size(), 4u) << "all arrived in this frame";
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(loader_texture(*loader, file(i)).has_value());
  cull_loader_poll(*loader);
  cull_loader_poll(*loader);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(loader_texture(*loader, file(i)).has_value());
  ASSERT_TRUE(loader->sender.send(picture_result(file(5), Quality::Full)));
  cull_loader_poll(*loader);
  for (int i : {0, 1, 2, 5}) EXPECT_TRUE(has(i, Quality::Full)) << i;
  EXPECT_FALSE(has(3, Quality::Full)) << "never drawn";
  EXPECT_EQ(uploads.names.size(), 3u) << "pictures become textures when drawn, once";
}

TEST(PhotoLoader, TexturesPreferFullAndAreMadeOnFirstDraw) {
  Uploads uploads;
  auto loader = idle_loader(uploads);
  const core::MediaFile a = record("/a.jpg"), b = record("/b.jpg");
  EXPECT_FALSE(loader_texture(*loader, a).has_value());
  ASSERT_TRUE(loader->sender.send(picture_result(a, Quality::Display, 8, 6)));
  ASSERT_TRUE(loader->sender.send(picture_result(b, Quality::Full, 4, 3)));
  cull_loader_poll(*loader);
  auto display = loader_texture(*loader, a);
  ASSERT_TRUE(display.has_value());
  EXPECT_EQ(display->quality, Quality::Display);
  EXPECT_EQ(display->width, 8.0f);
  EXPECT_EQ(display->height, 6.0f);
  EXPECT_EQ(display->source_width, 80u);
  EXPECT_FALSE(loader->textures.at({photo_key(a), Quality::Display}).pending.has_value()) << "the pixels left";

  // The full-size picture of `a` arrives in the next frame: preferred, and its upload
  // lets go of the other full-size picture, which nobody drew.
  ASSERT_TRUE(loader->sender.send(picture_result(a, Quality::Full, 40, 30)));
  cull_loader_poll(*loader);
  ASSERT_TRUE(loader->textures.contains({photo_key(b), Quality::Full})) << "arrived in the frame before";
  cull_loader_poll(*loader);
  auto full = loader_texture(*loader, a);
  ASSERT_TRUE(full.has_value());
  EXPECT_EQ(full->quality, Quality::Full);
  EXPECT_EQ(full->width, 40.0f);
  EXPECT_FALSE(loader->textures.contains({photo_key(b), Quality::Full}));
  EXPECT_EQ(loader_texture(*loader, a)->texture_id, full->texture_id) << "uploaded once";
  EXPECT_EQ(uploads.names, (std::vector<std::string>{"photo-Display-" + photo_key(a), "photo-Full-" + photo_key(a)}));
}

TEST(PhotoLoader, WaitingEndsOnAFailureAndGivesUpAtTheLimit) {
  Uploads uploads;
  auto loader = idle_loader(uploads);
  const core::MediaFile a = record("/a.jpg");
  EXPECT_FALSE(loader_wait(*loader, a, Quality::Display, 30ms));
  LoaderResult failed;
  failed.key = photo_key(a);
  failed.quality = Quality::Display;
  failed.path = a.path;
  failed.failure = "This file can’t be found.";
  ASSERT_TRUE(loader->sender.send(std::move(failed)));
  EXPECT_TRUE(loader_wait(*loader, a, Quality::Display, 30ms));
  EXPECT_EQ(loader_failure(*loader, a), "This file can’t be found.");
  ASSERT_TRUE(loader->sender.send(picture_result(a, Quality::Full)));
  EXPECT_TRUE(loader_wait(*loader, a, Quality::Display, 30ms)) << "a full-size picture answers a wait for any quality";
}

// The real workers, on files written by ImageMagick and exiftool.
class PhotoLoaderFiles : public ::testing::Test {
 protected:
  TempFolder folder;
  Uploads uploads;
  int repaints = 0;
  std::mutex repaint_mutex;
  std::unique_ptr<PhotoLoader> loader = cull_loader_new(uploads.uploader(), [this] {
    std::lock_guard lock(repaint_mutex);
    ++repaints;
  });

  const CachedPhoto* arrived(const core::MediaFile& file, Quality quality) {
    std::vector<LoaderWish> wishes = {{file, quality}};
    cull_loader_request(*loader, wishes);
    if (!loader_wait(*loader, file, quality)) return nullptr;
    auto found = loader->textures.find({photo_key(file), quality});
    return found == loader->textures.end() ? nullptr : &found->second;
  }
};

TEST_F(PhotoLoaderFiles, ScreenPicturesAreFittedAndTurnedUpright) {
  ASSERT_TRUE(make_jpeg(folder / "big.jpg", 6000, 4000));
  ASSERT_TRUE(make_jpeg(folder / "turned.jpg", 4000, 3000));
  ASSERT_TRUE(platform::imaging::exiftool_write(folder / "turned.jpg", "-Orientation#=6"));
  ASSERT_TRUE(make_jpeg(folder / "small.jpg", 300, 200));
  struct Case {
    const char* name;
    std::uint32_t reduced;
    std::uint32_t width, height, source_width, source_height;
  } cases[] = {
      {"big.jpg", 2560, 2560, 1707, 6000, 4000},
      {"turned.jpg", 2560, 1920, 2560, 3000, 4000},
      {"small.jpg", 2560, 300, 200, 300, 200},
      {"small.jpg", 256, 256, 171, 300, 200},
  };
  for (const Case& c : cases) {
    loader->reduced_size = c.reduced;
    const core::MediaFile file = record_of(folder / c.name);
    loader->textures.clear();
    const CachedPhoto* cached = arrived(file, Quality::Display);
    ASSERT_NE(cached, nullptr) << c.name << " " << loader_failure(*loader, file).value_or("");
    ASSERT_TRUE(cached->pending.has_value());
    EXPECT_EQ(cached->pending->width, c.width) << c.name << " at " << c.reduced;
    EXPECT_EQ(cached->pending->height, c.height) << c.name << " at " << c.reduced;
    EXPECT_EQ(cached->source_width, c.source_width) << c.name;
    EXPECT_EQ(cached->source_height, c.source_height) << c.name;
  }
  std::lock_guard lock(repaint_mutex);
  EXPECT_GE(repaints, 4) << "each result asks for a frame";
}

TEST_F(PhotoLoaderFiles, UnreadableFilesFailWithTheirTextAndAreRetriedOnlyOnceChanged) {
  ASSERT_TRUE(make_jpeg(folder / "whole.jpg", 600, 400));
  std::string whole = core::read_bytes(folder / "whole.jpg");
  core::write_bytes(folder / "truncated.jpg", std::string_view(whole).substr(0, 120));
  core::write_bytes(folder / "garbage.jpg", std::string(5000, '\x5a'));
  core::write_bytes(folder / "empty.jpg", "");
  for (const char* name : {"truncated.jpg", "garbage.jpg", "empty.jpg", "missing.jpg"}) {
    const core::MediaFile file = record(fmt::format("{}/{}", folder.path().string(), name));
    std::vector<LoaderWish> wishes = {{file, Quality::Display}};
    cull_loader_request(*loader, wishes);
    ASSERT_TRUE(loader_wait(*loader, file, Quality::Display)) << name;
    std::optional<std::string> failure = loader_failure(*loader, file);
    ASSERT_TRUE(failure.has_value()) << name << " decoded";
    EXPECT_FALSE(failure->empty()) << name;
    cull_loader_request(*loader, wishes);
    EXPECT_EQ(loader_pending_count(*loader), 0u) << name << " is not tried again";
  }
  EXPECT_EQ(loader_failure(*loader, record((folder / "missing.jpg").string())), "This file can’t be found.");

  // The truncated file is written whole: its record changes and it is read afresh.
  core::write_bytes(folder / "truncated.jpg", whole);
  const CachedPhoto* cached = arrived(record_of(folder / "truncated.jpg"), Quality::Display);
  ASSERT_NE(cached, nullptr);
  EXPECT_EQ(cached->pending->width, 600u);

  // A file cut off in its picture data shows what arrived, as a camera card pulled out
  // too early would.
  core::write_bytes(folder / "half.jpg", std::string_view(whole).substr(0, whole.size() / 2));
  const CachedPhoto* half = arrived(record_of(folder / "half.jpg"), Quality::Display);
  ASSERT_NE(half, nullptr) << loader_failure(*loader, record_of(folder / "half.jpg")).value_or("");
  EXPECT_EQ(half->pending->height, 400u);
}

TEST_F(PhotoLoaderFiles, AFullPictureIsPendingFromItsRequestUntilItsResultIsTaken) {
  ASSERT_TRUE(make_jpeg(folder / "big.jpg", 6000, 4000));
  const core::MediaFile file = record_of(folder / "big.jpg");
  EXPECT_FALSE(loader_full_pending(*loader, file));
  std::vector<LoaderWish> wishes = {{file, Quality::Full}};
  cull_loader_request(*loader, wishes);
  EXPECT_TRUE(loader_full_pending(*loader, file));
  // Without a poll the result waits in the channel and the pair stays in flight.
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < 10s) {
    std::lock_guard lock(loader->shared->mutex);
    if (loader->shared->queue.empty()) break;
  }
  std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(loader_full_pending(*loader, file));
  ASSERT_TRUE(loader_wait(*loader, file, Quality::Full));
  EXPECT_FALSE(loader_full_pending(*loader, file));
  const CachedPhoto& full = loader->textures.at({photo_key(file), Quality::Full});
  EXPECT_EQ(full.pending->width, 6000u);
  EXPECT_EQ(full.pending->height, 4000u);
}

TEST_F(PhotoLoaderFiles, ADroppedLoaderEndsItsWorkersMidDecode) {
  ASSERT_TRUE(make_jpeg(folder / "big.jpg", 6000, 4000));
  const core::MediaFile file = record_of(folder / "big.jpg");
  std::vector<LoaderWish> wishes = {{file, Quality::Full}, {file, Quality::Display}};
  cull_loader_request(*loader, wishes);
  const auto asked = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - asked < 10s) {
    std::lock_guard lock(loader->shared->mutex);
    if (loader->shared->in_flight.size() == 2) break;
  }
  const auto dropped = std::chrono::steady_clock::now();
  loader.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - dropped, core::kUnderSanitizer ? 20s : 3s);
}

TEST_F(PhotoLoaderFiles, RawScreenPicturesComeFromTheEmbeddedPreviewWhenLargeEnough) {
  // A DNG whose mosaic is a test pattern and whose 120 × 80 preview is plain blue.
  ASSERT_TRUE(platform::imaging::run_tool(
      "/usr/bin/convert -size 120x80 xc:blue -quality 95 " + core::shell_quoted(folder / "preview.jpg"), "imagemagick"));
  core::write_bytes(folder / "IMG_0001.dng",
                    platform::imaging::make_dng(platform::imaging::test_pattern(240, 160, false), 1,
                                                core::read_bytes(folder / "preview.jpg"), 120, 80));
  // And one whose preview is as large as the photo, as many cameras store it.
  ASSERT_TRUE(platform::imaging::run_tool(
      "/usr/bin/convert -size 240x160 xc:blue -quality 95 " + core::shell_quoted(folder / "large.jpg"), "imagemagick"));
  core::write_bytes(folder / "IMG_0002.dng",
                    platform::imaging::make_dng(platform::imaging::test_pattern(240, 160, false), 1,
                                                core::read_bytes(folder / "large.jpg"), 240, 160));
  struct Case {
    const char* name;
    Quality quality;
    std::uint32_t reduced;
    std::uint32_t width;
    bool from_preview;
  } cases[] = {
      {"IMG_0001.dng", Quality::Display, 100, 100, true},
      {"IMG_0001.dng", Quality::Display, 120, 120, true},
      {"IMG_0001.dng", Quality::Display, 200, 200, false},
      {"IMG_0001.dng", Quality::Full, 100, 240, false},
      {"IMG_0002.dng", Quality::Display, 100, 100, true},
      {"IMG_0002.dng", Quality::Display, 240, 240, true},
      {"IMG_0002.dng", Quality::Full, 100, 240, false},
  };
  for (const Case& c : cases) {
    const core::MediaFile file = record_of(folder / c.name);
    loader->textures.clear();
    loader->reduced_size = c.reduced;
    const CachedPhoto* cached = arrived(file, c.quality);
    ASSERT_NE(cached, nullptr) << loader_failure(*loader, file).value_or("");
    ASSERT_TRUE(cached->pending.has_value());
    EXPECT_EQ(cached->pending->width, c.width) << c.name << " " << quality_name(c.quality) << " at " << c.reduced;
    EXPECT_EQ(channel_mean(*cached->pending, 2) > 200, c.from_preview)
        << c.name << " " << quality_name(c.quality) << " at " << c.reduced;
    EXPECT_EQ(cached->source_width, 240u);
  }
}

TEST_F(PhotoLoaderFiles, EditedPhotosAreRenderedAndReportTheirEditedSize) {
  ASSERT_TRUE(make_jpeg(folder / "big.jpg", 6000, 4000));
  core::MediaFile file = record_of(folder / "big.jpg");
  file.image_edit = core::parse_json(R"({"exposure": 0.5})").value();
  for (bool with_render : {true, false}) {
    // Keeps the left half, as a crop would.
    RecipeRender left_half = [](const media::RgbaImage& in, const core::Json&) -> std::optional<media::RgbaImage> {
      media::RgbaImage out{{}, in.width / 2, in.height};
      for (std::uint32_t y = 0; y < in.height; ++y) {
        auto row = in.pixels.begin() + std::ptrdiff_t{y} * in.width * 4;
        out.pixels.insert(out.pixels.end(), row, row + std::ptrdiff_t{out.width} * 4);
      }
      return out;
    };
    loader = cull_loader_new(uploads.uploader(), {}, with_render ? left_half : RecipeRender{});
    const CachedPhoto* cached = arrived(file, Quality::Display);
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(cached->pending->width, with_render ? 1280u : 2560u);
    EXPECT_EQ(cached->pending->height, 1707u);
    EXPECT_EQ(cached->source_width, with_render ? 3000u : 6000u);
    EXPECT_EQ(cached->source_height, with_render ? 4001u : 4000u);
  }
}

}  // namespace
}  // namespace fotarium::app
