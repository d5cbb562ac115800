// The stage fed by the real photo loader and the thumbnail cache: which picture it draws,
// when it asks for a thumbnail and when it wants the full-size decode.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/cull/photo_loader.h"
#include "app/cull/photo_stage.h"
#include "app/state/app_state.h"
#include "app/ui/tests/ui_harness.h"

namespace fotarium::app::cull {
namespace {

using kit::Rect;
using kit::Vec2;

class CountedTexture : public Texture {
 public:
  std::uintptr_t id() const override { return 9; }
};

core::MediaFile photo(const std::string& name, std::uint32_t width, std::uint32_t height) {
  core::MediaFile f;
  f.name = name;
  f.path = "/photos/" + name;
  f.size = 1000;
  f.modified = 1.7e9;
  f.kind = core::MediaKind::Image;
  if (width) f.width = width;
  if (height) f.height = height;
  return f;
}

// Puts a decoded picture of `width` × `height` pixels in the loader's cache, not uploaded yet.
void cache(PhotoLoader& loader, const core::MediaFile& f, Quality quality, std::uint32_t width, std::uint32_t height) {
  CachedPhoto cached;
  cached.texture_name = "photo-" + f.name;
  cached.pending = ColorImage{2, 2, std::vector<std::uint8_t>(16, 255)};
  cached.width = width;
  cached.height = height;
  loader.textures.insert_or_assign(PhotoPair{photo_key(f), quality}, std::move(cached));
}

TEST(StageWithLoader, PicksTheLoadersPictureAndAsksForThumbnailsOnlyWithoutAFailure) {
  int uploads = 0;
  std::unique_ptr<PhotoLoader> loader = cull_loader_new([&](const std::string&, const ColorImage&) -> TextureHandle {
    ++uploads;
    return std::make_shared<CountedTexture>();
  });
  AppState state;
  core::MediaFile shown = photo("harbour.jpg", 6000, 4000), full = photo("full.jpg", 6000, 4000),
                  broken = photo("broken.jpg", 0, 0), waiting = photo("waiting.jpg", 0, 0);
  cache(*loader, shown, Quality::Display, 2000, 1333);
  cache(*loader, full, Quality::Display, 2000, 1333);
  cache(*loader, full, Quality::Full, 6000, 4000);
  loader->failures[PhotoPair{photo_key(broken), Quality::Display}] = "“broken.jpg” can’t be read.";

  struct Case {
    const core::MediaFile* file;
    ViewZoom view;
    Quality quality;
    Vec2 texture_size, picture_size;
    bool thumbnail_asked, wants_full;
  };
  const ViewZoom fitted, actual{1, 0.5f, 0.5f, false};
  const std::vector<Case> cases = {
      {&shown, fitted, Quality::Display, {2000, 1333}, {6000, 4000}, false, false},
      {&shown, actual, Quality::Display, {2000, 1333}, {6000, 4000}, false, true},
      {&full, actual, Quality::Full, {6000, 4000}, {6000, 4000}, false, false},
      {&broken, fitted, Quality::Thumbnail, {0, 0}, {4, 3}, false, false},
      {&waiting, fitted, Quality::Thumbnail, {0, 0}, {4, 3}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file->name + (c.view.fitted ? " fitted" : " actual size"));
    ui::testing::UiHarness h(true);
    state.thumbnails.frame_requests.clear();
    ViewZoom view = c.view;
    SwipeState swipe;
    StageRequest request;
    request.rect = Rect(0, 0, 1000, 700);
    request.id = 3;
    request.file = c.file;
    StageOutput out;
    h.frame([&](kit::Ui& ui) { out = photo_stage(ui, state, *loader, view, swipe, request); });
    EXPECT_EQ(out.source_quality, c.quality);
    EXPECT_EQ(out.texture_size.x, c.texture_size.x);
    EXPECT_EQ(out.texture_size.y, c.texture_size.y);
    EXPECT_EQ(out.picture_size.x, c.picture_size.x);
    EXPECT_EQ(out.picture_size.y, c.picture_size.y);
    EXPECT_EQ(out.wants_full, c.wants_full);
    bool asked = false;
    for (const ThumbnailRequest& r : state.thumbnails.frame_requests)
      asked |= r.path == c.file->path && r.size_class == 512;
    EXPECT_EQ(asked, c.thumbnail_asked);
  }
  // Uploaded when first drawn: the display picture of the shown photo and the full one.
  EXPECT_EQ(uploads, 2);

  // Once the full-size decode of the shown photo has failed, it is not wanted again.
  loader->failures[PhotoPair{photo_key(shown), Quality::Full}] = "too large";
  ui::testing::UiHarness h(true);
  ViewZoom view = actual;
  SwipeState swipe;
  StageRequest request;
  request.rect = Rect(0, 0, 1000, 700);
  request.file = &shown;
  StageOutput out;
  h.frame([&](kit::Ui& ui) { out = photo_stage(ui, state, *loader, view, swipe, request); });
  EXPECT_EQ(out.source_quality, Quality::Display);
  EXPECT_FALSE(out.wants_full);
}

// While a swipe shows the stage shifted, only the neighbour sliding into view is looked up.
TEST(StageWithLoader, LooksUpOnlyTheNeighbourInView) {
  std::unique_ptr<PhotoLoader> loader = cull_loader_new({});
  AppState state;
  core::MediaFile previous = photo("a.jpg", 0, 0), current = photo("b.jpg", 0, 0), next = photo("c.jpg", 0, 0);
  struct Case {
    float offset;
    bool previous_asked, next_asked;
  };
  const std::vector<Case> cases = {
      {0, false, false}, {0.4f, false, false}, {-500, false, true}, {500, true, false}, {-31, false, false},
      {-33, false, true},  // the next photo's left edge, 32 beyond the stage, has just come in
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    ui::testing::UiHarness h(true);
    h.time = 5;
    state.thumbnails.frame_requests.clear();
    ViewZoom view;
    SwipeState swipe;
    swipe.offset = c.offset;
    swipe.settle_start = 5.0;  // the settle starts now: the whole offset shows
    StageRequest request;
    request.rect = Rect(0, 0, 1000, 700);
    request.file = &current;
    request.previous = &previous;
    request.next = &next;
    h.frame([&](kit::Ui& ui) { photo_stage(ui, state, *loader, view, swipe, request); });
    auto asked = [&](const core::MediaFile& f) {
      for (const ThumbnailRequest& r : state.thumbnails.frame_requests)
        if (r.path == f.path) return true;
      return false;
    };
    EXPECT_TRUE(asked(current));
    EXPECT_EQ(asked(previous), c.previous_asked);
    EXPECT_EQ(asked(next), c.next_asked);
  }
}

}  // namespace
}  // namespace fotarium::app::cull
