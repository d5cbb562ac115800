#include "app/state/thumbnails.h"

#include <fcntl.h>
#include <unistd.h>

#include "app/state/tests/state_fixtures.h"
#include "app/state/thumbnail_textures.h"
#include "core/scan/scan.h"
#include "media/runtime.h"

namespace fotarium::app {
namespace {

using namespace testing;
using namespace std::chrono_literals;

core::MediaFile file_at(const std::string& path, std::uint64_t size = 1234, double modified = 1.7e12) {
  return image_record(path, size, modified);
}

TEST(Thumbnails, CacheNamesAreFnv1a64OfTheIdentity) {
  // The published FNV-1a 64 vectors.
  EXPECT_EQ(fnv1a_64(""), 0xcbf29ce484222325ull);
  EXPECT_EQ(fnv1a_64("a"), 0xaf63dc4c8601ec8cull);
  EXPECT_EQ(fnv1a_64("foobar"), 0x85944171f73967e8ull);

  ThumbnailRequest plain{"/p/IMG_1.JPG", 0, 256, "1234|1700000000000", std::nullopt, 0};
  EXPECT_EQ(thumbnail_cache_name(plain),
            fmt::format("{:x}.jpg", fnv1a_64("/p/IMG_1.JPG|1234|1700000000000|256")));
  ThumbnailRequest edited = plain;
  edited.edit_hash = 0xabc1;
  EXPECT_EQ(thumbnail_cache_name(edited),
            fmt::format("{:x}.jpg", fnv1a_64("/p/IMG_1.JPG|1234|1700000000000|256|editabc1")));
  ThumbnailRequest other_case = plain;
  other_case.path = "/p/img_1.jpg";
  EXPECT_NE(thumbnail_cache_name(other_case), thumbnail_cache_name(plain)) << "names that differ in case are two files";
  std::string leading_zero;
  for (int i = 0; leading_zero.empty() && i < 100000; ++i) {
    ThumbnailRequest r = plain;
    r.version = std::to_string(i);
    if (fnv1a_64(r.path + "|" + r.version + "|256") >> 60 == 0) leading_zero = thumbnail_cache_name(r);
  }
  ASSERT_FALSE(leading_zero.empty());
  EXPECT_LT(leading_zero.size(), 16u + 4u) << "no leading zeros: " << leading_zero;
}

TEST(Thumbnails, SizeClassesVersionsAndEditHashes) {
  struct Case {
    float displayed;
    std::uint32_t size_class;
  } cases[] = {{1, 256}, {256, 256}, {256.5f, 512}, {512, 512}, {513, 1280}, {4000, 1280}};
  for (const Case& c : cases) EXPECT_EQ(thumbnail_size_class(c.displayed), c.size_class) << c.displayed;
  EXPECT_EQ(thumbnail_version(file_at("/a", 10, 1700000000999.9)), "10|1700000000999");
  EXPECT_EQ(thumbnail_version(file_at("/a", 10, std::nan(""))), "10|0");
  EXPECT_EQ(thumbnail_version(file_at("/a", 10, 1e300)), "10|9223372036854775807");

  core::MediaFile file = file_at("/a");
  EXPECT_EQ(edit_recipe_hash(file), 0u);
  file.image_edit = core::parse_json(R"({"exposure": 0})").value();
  EXPECT_EQ(edit_recipe_hash(file), 0u) << "nothing visible";
  file.image_edit = core::parse_json(R"({"exposure": 0.5})").value();
  std::uint64_t edited = edit_recipe_hash(file);
  EXPECT_EQ(edited & 1, 1u);
  file.image_edit = core::parse_json(R"({"exposure": 0.6})").value();
  EXPECT_NE(edit_recipe_hash(file), edited);
}

TEST(Thumbnails, TheFramesRequestsAreQueuedNewestLastAndReplaceWaitingOnesOfTheSameKey) {
  ThumbnailState state;
  state.frame->store(5);
  for (const char* path : {"/a", "/b", "/a"}) request_thumbnail(state, file_at(path), 100);
  thumbnail_dispatch(state);
  auto paths = [&] {
    std::vector<std::string> out;
    for (const ThumbnailRequest& r : state.queue->waiting) out.push_back(r.path);
    return out;
  };
  EXPECT_EQ(paths(), (std::vector<std::string>{"/a", "/b", "/a"})) << "asked twice, queued twice";
  state.frame->store(6);
  for (const char* path : {"/c", "/a"}) request_thumbnail(state, file_at(path), 100);
  thumbnail_dispatch(state);
  EXPECT_EQ(paths(), (std::vector<std::string>{"/b", "/a", "/c"})) << "the first asked is taken first, from the end";
  EXPECT_EQ(state.queue->waiting[1].stamp, 6u) << "renewed with this frame's stamp";
  EXPECT_EQ(state.pending.size(), 3u);
  EXPECT_TRUE(state.frame_requests.empty());
  thumbnail_dispatch(state);
  EXPECT_EQ(state.queue->waiting.size(), 3u) << "a frame without requests leaves the queue alone";
}

TEST(Thumbnails, AWorkerTakesTheNewestAndDropsRequestsNotRenewedFor30Frames) {
  TempStorage storage;
  std::filesystem::path folder = storage / "pictures";
  for (const char* name : {"old.jpg", "new1.jpg", "new2.jpg"}) make_jpeg(folder / name, 40, 30);
  auto [tx, rx] = core::make_channel<ThumbnailResult>();
  auto queue = std::make_shared<ThumbnailQueue>();
  auto frame = std::make_shared<std::atomic<std::uint64_t>>(100);
  auto request = [&](const char* name, std::uint64_t stamp) {
    return ThumbnailRequest{(folder / name).string(), 0, 256, "1|1", std::nullopt, stamp};
  };
  queue->waiting = {request("old.jpg", 70), request("new1.jpg", 71), request("new2.jpg", 99)};
  std::filesystem::create_directories(storage.cache());
  std::jthread worker([context = ThumbnailWorkerContext{tx, queue, frame, storage.cache(), {}, {}}]() mutable {
    thumbnail_worker(std::move(context));
  });
  std::vector<ThumbnailResult> results;
  while (results.size() < 3) {
    auto result = rx.recv_timeout(10s);
    ASSERT_TRUE(result);
    results.push_back(std::move(*result));
  }
  EXPECT_TRUE(results[0].dropped);
  EXPECT_EQ(results[0].key.path, (folder / "old.jpg").string()) << "30 frames old";
  EXPECT_FALSE(results[0].image);
  EXPECT_EQ(results[1].key.path, (folder / "new2.jpg").string()) << "newest first";
  ASSERT_TRUE(results[1].image);
  EXPECT_EQ(results[1].image->width, 40u);
  EXPECT_EQ(results[2].key.path, (folder / "new1.jpg").string());
  EXPECT_FALSE(results[2].dropped) << "29 frames old";
  {
    std::lock_guard lock(queue->mutex);
    queue->stop = true;
  }
  queue->wake.notify_all();
}

TEST(Thumbnails, APictureWhoseMakingThrowsFailsAloneAndTheWorkerGoesOn) {
  TempStorage storage;
  for (const char* name : {"edited.jpg", "plain.jpg"}) make_jpeg(storage / name, 40, 30);
  std::filesystem::create_directories(storage.cache());
  auto [tx, rx] = core::make_channel<ThumbnailResult>();
  auto queue = std::make_shared<ThumbnailQueue>();
  auto frame = std::make_shared<std::atomic<std::uint64_t>>(0);
  queue->waiting = {ThumbnailRequest{(storage / "plain.jpg").string(), 0, 256, "1|1", std::nullopt, 0},
                    ThumbnailRequest{(storage / "edited.jpg").string(), 0x11, 256, "1|1", core::Json(core::JsonObject{}), 0}};
  RecipeRender out_of_memory = [](const media::RgbaImage&, const core::Json&) -> std::optional<media::RgbaImage> {
    throw std::bad_alloc();
  };
  std::jthread worker([context = ThumbnailWorkerContext{tx, queue, frame, storage.cache(), {}, out_of_memory}]() mutable {
    thumbnail_worker(std::move(context));
  });
  // Dropped before the worker, so that it is let go even when an assertion ends the test.
  std::unique_ptr<ThumbnailQueue, void (*)(ThumbnailQueue*)> stop_at_end(queue.get(), [](ThumbnailQueue* q) {
    {
      std::lock_guard lock(q->mutex);
      q->stop = true;
    }
    q->wake.notify_all();
  });
  std::vector<ThumbnailResult> results;
  while (results.size() < 2) {
    auto result = rx.recv_timeout(10s);
    ASSERT_TRUE(result) << "a request without a result";
    results.push_back(std::move(*result));
  }
  EXPECT_EQ(results[0].key.path, (storage / "edited.jpg").string());
  EXPECT_FALSE(results[0].image) << "failed";
  EXPECT_FALSE(results[0].dropped);
  EXPECT_EQ(results[1].key.path, (storage / "plain.jpg").string());
  ASSERT_TRUE(results[1].image);
  EXPECT_EQ(results[1].image->width, 40u);
}

TEST(Thumbnails, ACacheFileIsUsedWhenItDecodesAndMadeAgainWhenItDoesNot) {
  TempStorage storage;
  make_jpeg(storage / "p.jpg", 2000, 1000);
  std::filesystem::create_directories(storage.cache());
  auto guard = media::media_runtime_start();
  ThumbnailRequest request{(storage / "p.jpg").string(), 0, 512, "1|1", std::nullopt, 0};
  auto first = make_thumbnail_picture(request, storage.cache(), {});
  ASSERT_TRUE(first);
  EXPECT_EQ(first->width, 512u);
  EXPECT_EQ(first->height, 256u);
  std::filesystem::path cached = storage.cache() / thumbnail_cache_name(request);
  auto identify = core::command_output("identify -format '%m %w %h %[channels] %Q' " + core::shell_quoted(cached));
  ASSERT_TRUE(identify);
  EXPECT_EQ(*identify, "JPEG 512 256 srgb 85");
  std::filesystem::remove(storage / "p.jpg");
  EXPECT_TRUE(make_thumbnail_picture(request, storage.cache(), {})) << "the source is not read again";
  std::ofstream(cached, std::ios::trunc) << "damaged";
  EXPECT_FALSE(make_thumbnail_picture(request, storage.cache(), {})) << "a damaged cache file is not used";

  // An edit that cannot be rendered is not cached under the edit's name.
  make_jpeg(storage / "e.jpg", 100, 100);
  ThumbnailRequest edited{(storage / "e.jpg").string(), 0x11, 256, "1|1", core::Json(core::JsonObject{}), 0};
  EXPECT_TRUE(make_thumbnail_picture(edited, storage.cache(), {}));
  EXPECT_FALSE(std::filesystem::exists(storage.cache() / thumbnail_cache_name(edited)));
}

void make_file(const std::filesystem::path& path, std::uint64_t size, int age_seconds) {
  int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);  // sparse: no disk is used
  ::close(fd);
  std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - std::chrono::seconds(age_seconds));
}

TEST(Thumbnails, TheDiskTrimDeletesTheOldestDownTo30000FilesAnd2GiB) {
  TempStorage storage;
  std::filesystem::path folder = storage / "thumbnails";
  std::filesystem::create_directories(folder);
  std::atomic<bool> stop{false};
  for (int i = 0; i < 30'001; ++i) make_file(folder / (std::to_string(i) + ".jpg"), 1, 40'000 - i);
  thumbnail_cache_trim(folder, stop);
  EXPECT_FALSE(std::filesystem::exists(folder / "0.jpg")) << "the oldest";
  EXPECT_TRUE(std::filesystem::exists(folder / "1.jpg"));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder / "a folder");
  for (int i = 0; i < 10; ++i) make_file(folder / (std::to_string(i) + ".jpg"), 300'000'000, 100 - i);
  std::filesystem::create_symlink(folder / "9.jpg", folder / "link.jpg");
  thumbnail_cache_trim(folder, stop);
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) left.push_back(entry.path().filename());
  std::ranges::sort(left);
  EXPECT_EQ(left, (std::vector<std::string>{"3.jpg", "4.jpg", "5.jpg", "6.jpg", "7.jpg", "8.jpg", "9.jpg",
                                            "a folder", "link.jpg"}))
      << "2,100,000,000 bytes remain; folders and links are not cache files";
}

TEST(Thumbnails, TheTextureBudgetKeepsTheMostRecentlyUsed) {
  struct Case {
    std::size_t count;
    float side;
    std::size_t left;
  } cases[] = {{900, 8, 900}, {901, 8, 675}, {200, 1280, 61}, {80, 1280, 80}};
  for (const Case& c : cases) {
    ThumbnailState state;
    for (std::size_t i = 0; i < c.count; ++i) {
      state.textures[ThumbnailKey{std::to_string(i), 0, 1280}] = CachedTexture{nullptr, c.side, c.side, i};
    }
    trim_texture_cache(state);
    EXPECT_EQ(state.textures.size(), c.left) << c.count << " of " << c.side;
    for (std::size_t i = c.count - c.left; i < c.count; ++i) {
      EXPECT_TRUE(state.textures.contains(ThumbnailKey{std::to_string(i), 0, 1280})) << "newest kept";
    }
  }
}

TEST(Thumbnails, AtMostTwelveResultsAreUploadedAFrameAndTheRestFollowAtOnce) {
  ThumbnailState state;
  state.upload = fake_uploader();
  auto [tx, rx] = core::make_channel<ThumbnailResult>();
  state.results = std::move(rx);
  for (int i = 0; i < 30; ++i) {
    ThumbnailKey key{"/f" + std::to_string(i), 0, 256};
    state.pending.insert(key);
    std::optional<ColorImage> image;
    if (i != 3) image = ColorImage{2, 2, std::vector<std::uint8_t>(16, 255)};
    tx.send(ThumbnailResult{key, image, i == 4});
  }
  int repaints = 0;
  std::vector<std::size_t> pending_left;
  for (int frame = 0; frame < 3; ++frame) {
    upload_thumbnails(state, [&] { ++repaints; });
    pending_left.push_back(state.pending.size());
  }
  EXPECT_EQ(pending_left, (std::vector<std::size_t>{18, 6, 0}));
  EXPECT_EQ(repaints, 2);
  EXPECT_EQ(state.frame->load(), 3u);
  EXPECT_EQ(state.textures.size(), 28u);
  EXPECT_TRUE(state.failed.contains(ThumbnailKey{"/f3", 0, 256}));
  EXPECT_FALSE(state.failed.contains(ThumbnailKey{"/f4", 0, 256})) << "a dropped request may be asked again";

  // The texture of the asked size, else another size of the same picture.
  auto found = request_thumbnail(state, file_at("/f7"), 600);
  ASSERT_TRUE(found) << "the 256 texture stands in for the 1280 one";
  EXPECT_EQ(state.frame_requests.size(), 1u);
  EXPECT_EQ(state.frame_requests[0].size_class, 1280u);
  EXPECT_FALSE(request_thumbnail(state, file_at("/f3"), 100));
  EXPECT_EQ(state.frame_requests.size(), 1u) << "a failed key is not asked again";
  thumbnails_forget_path(state, "/f3");
  request_thumbnail(state, file_at("/f3"), 100);
  EXPECT_EQ(state.frame_requests.size(), 2u);
}

TEST(Thumbnails, ThreadCountFollowsTheProcessors) {
  struct Case {
    unsigned processors, threads;
  } cases[] = {{0, 4}, {1, 2}, {2, 2}, {3, 3}, {4, 4}, {16, 4}};
  for (const Case& c : cases) EXPECT_EQ(thumbnail_thread_count(c.processors), c.threads) << c.processors;
}

TEST(Thumbnails, PicturesBecomePremultiplied) {
  media::RgbaImage image{{200, 100, 50, 128, 10, 20, 30, 255, 9, 9, 9, 0}, 3, 1};
  auto color = to_color_image(image);
  ASSERT_TRUE(color);
  EXPECT_EQ(color->pixels, (std::vector<std::uint8_t>{100, 50, 25, 128, 10, 20, 30, 255, 0, 0, 0, 0}));
  image.pixels.resize(8);
  EXPECT_FALSE(to_color_image(image)) << "a short buffer gives no picture";
}

}  // namespace
}  // namespace fotarium::app
