// The copy-area selection driven by pointer and keys on the window-less harness, the pixel
// arithmetic of the crop, the notices of finished jobs, and the copied part read back from
// the clipboard by another program and compared with ImageMagick's own crop.
#include "app/ui/preview/copy_area.h"

#include <gtest/gtest.h>

#include <SDL_keycode.h>

#include <fstream>

#include "app/state/activity.h"
#include "app/state/app_state.h"
#include "app/ui/tests/ui_harness.h"
#include "platform/window/tests/private_display.h"
#include "testing/run_command.h"
#include "testing/temp_folder.h"

namespace fotarium::app::ui {
namespace {

using core::shell_quoted;
using kit::Rect;
using kit::Vec2;
using testing::UiHarness;

TEST(CopyAreaPixels, EdgesRoundOutwardsAndThePartStaysInsideThePicture) {
  struct Case {
    NormalRect rect;
    std::uint32_t w, h;
    PixelRect expected;
  } cases[] = {
      {{0, 0, 1, 1}, 640, 480, {0, 0, 640, 480}},                // the whole picture at its size
      {{0.25f, 0.5f, 0.75f, 1}, 640, 480, {160, 240, 480, 480}},  // exact pixel edges
      {{0.15f, 0.15f, 0.25f, 0.25f}, 10, 10, {1, 1, 3, 3}},     // 1.5 … 2.5 rounds out to 1 … 3
      {{0.5f, 0.5f, 0.5001f, 0.5001f}, 100, 100, {50, 50, 51, 51}},  // narrower than a pixel: one pixel
      {{0.3f, 0.3f, 0.3f, 0.3f}, 10, 10, {3, 3, 4, 4}},           // no width at all: one pixel
      {{1, 1, 1, 1}, 10, 8, {9, 7, 10, 8}},                       // at the far edges: the last pixel
      {{-0.5f, -1, 2, 3}, 10, 8, {0, 0, 10, 8}},                  // beyond the picture: clamped
  };
  for (const Case& c : cases) {
    EXPECT_EQ(copy_area_pixels(c.rect, c.w, c.h), c.expected)
        << c.rect[0] << " " << c.rect[1] << " " << c.rect[2] << " " << c.rect[3] << " of " << c.w << "x" << c.h;
  }
}

TEST(CopyAreaPixels, TheCropCopiesTheRowsAndColumnsOfThePart) {
  media::RgbaImage picture{std::vector<std::uint8_t>(4 * 3 * 4), 4, 3};
  for (std::size_t i = 0; i < picture.pixels.size(); ++i) picture.pixels[i] = static_cast<std::uint8_t>(i);
  media::RgbaImage part = copy_area_crop(picture, {0.5f, 1.0f / 3, 1, 1});
  ASSERT_EQ(part.width, 2u);
  ASSERT_EQ(part.height, 2u);
  // Rows 1 and 2, columns 2 and 3: bytes from (1 × 4 + 2) × 4 = 24 and (2 × 4 + 2) × 4 = 40.
  std::vector<std::uint8_t> expected;
  for (int start : {24, 40}) {
    for (int i = 0; i < 8; ++i) expected.push_back(static_cast<std::uint8_t>(start + i));
  }
  EXPECT_EQ(part.pixels, expected);
}

TEST(CopyAreaGeometry, ScreenPointsMapToThePhotoAtAnyZoom) {
  const Rect area(0, 0, 800, 600);
  // A 1600 × 1200 photo fitted at one pixel per point fills the area.
  ViewZoom fitted;
  Rect photo = copy_area_photo_rect(area, Vec2(1600, 1200), 1, fitted);
  EXPECT_FLOAT_EQ(photo.Min.x, 0);
  EXPECT_FLOAT_EQ(photo.Max.x, 800);
  // At actual size, centred on the photo's middle, the area shows its middle half.
  ViewZoom actual{1, 0.5f, 0.5f, false};
  photo = copy_area_photo_rect(area, Vec2(1600, 1200), 1, actual);
  EXPECT_FLOAT_EQ(photo.Min.x, -400);
  EXPECT_FLOAT_EQ(photo.Min.y, -300);
  Vec2 n = copy_area_normalised(photo, Vec2(400, 300));
  EXPECT_FLOAT_EQ(n.x, 0.5f);
  EXPECT_FLOAT_EQ(n.y, 0.5f);
  // Points beyond the photo clamp to its edges.
  Rect small(100, 50, 700, 550);
  n = copy_area_normalised(small, Vec2(20, 900));
  EXPECT_FLOAT_EQ(n.x, 0);
  EXPECT_FLOAT_EQ(n.y, 1);
}

// The selection over a photo drawn at (100, 50)–(700, 550) in an 800 × 600 picture area.
class CopyAreaSelecting : public ::testing::Test {
 protected:
  void SetUp() override {
    copy_area_select();
    copy_command_pending = false;
    std::lock_guard lock(copy_area_jobs().mutex);
    copy_area_jobs().entries.clear();
  }
  void TearDown() override {
    copy_area_end();
    state.threads.join_all();
    std::lock_guard lock(copy_area_jobs().mutex);
    copy_area_jobs().entries.clear();
  }
  void frame(std::vector<kit::KeyEvent> keys = {}) {
    ui.frame([&](kit::Ui& u) { copy_area_frame(u, state, area, photo, folder / "missing.jpg", "missing.jpg"); },
             std::move(keys));
  }
  void drag(Vec2 from, Vec2 to) {
    ui.move_to(from);
    frame();
    ui.press();
    frame();
    ui.move_to(Vec2((from.x + to.x) / 2, (from.y + to.y) / 2));
    frame();
    ui.move_to(to);
    frame();
    ui.release();
    frame();
  }
  void click(Vec2 at) { drag(at, at); }
  CopyAreaSelection selection() {
    std::lock_guard lock(copy_area_selection_mutex());
    return copy_area_selection();
  }
  std::size_t jobs() {
    std::lock_guard lock(copy_area_jobs().mutex);
    return copy_area_jobs().entries.size();
  }

  UiHarness ui{false, Vec2(800, 600)};
  AppState state;
  core::TempFolder folder;
  const Rect area{0, 0, 800, 600};
  const Rect photo{100, 50, 700, 550};
  // The hint bar is 360 × 48 with its top 10 points below the area's: Copy Area and Cancel.
  const Vec2 copy_button{458, 34};
  const Vec2 cancel_button{541, 34};
};

TEST_F(CopyAreaSelecting, ADragSpansTheRectangleAndANewDragReplacesIt) {
  drag(Vec2(250, 175), Vec2(550, 425));
  CopyAreaSelection s = selection();
  EXPECT_TRUE(s.has_rect);
  EXPECT_EQ(s.rect, (NormalRect{0.25f, 0.25f, 0.75f, 0.75f}));

  // Dragged up and to the left, beyond the photo: the smaller value first, clamped.
  drag(Vec2(400, 300), Vec2(20, 10));
  s = selection();
  EXPECT_EQ(s.rect, (NormalRect{0, 0, 0.5f, 0.5f}));
  EXPECT_EQ(s.mode, CopyAreaSelection::dragging);
  EXPECT_EQ(jobs(), 0u) << "dragging copies nothing";
}

TEST_F(CopyAreaSelecting, ClicksAndUnusableRectanglesCopyNothingAndTheSelectionStaysOn) {
  click(Vec2(300, 300));
  EXPECT_FALSE(selection().has_rect) << "a click without movement is no rectangle";
  click(copy_button);
  frame({UiHarness::key(SDLK_c, true)});
  copy_command_pending = true;
  frame();
  EXPECT_EQ(jobs(), 0u);
  EXPECT_TRUE(copy_area_selecting());

  // One point of 600 is less than 0.2 % of the photo's width.
  drag(Vec2(300, 200), Vec2(301, 400));
  ASSERT_TRUE(selection().has_rect);
  click(copy_button);
  EXPECT_EQ(jobs(), 0u);
  EXPECT_TRUE(copy_area_selecting());
}

TEST_F(CopyAreaSelecting, CancelEndsTheSelectionWithoutCopyingAndKeepsTheRectangle) {
  drag(Vec2(250, 175), Vec2(550, 425));
  click(cancel_button);
  EXPECT_FALSE(copy_area_selecting());
  EXPECT_EQ(jobs(), 0u);
  EXPECT_TRUE(selection().has_rect);
  // Off, the frame draws and senses nothing: a drag changes nothing.
  drag(Vec2(110, 60), Vec2(690, 540));
  EXPECT_EQ(selection().rect, (NormalRect{0.25f, 0.25f, 0.75f, 0.75f}));
  // Turned on again, the old rectangle is gone.
  copy_area_select();
  EXPECT_FALSE(selection().has_rect);
}

TEST_F(CopyAreaSelecting, EachWayOfCopyingStartsOneJobWhoseFailureIsReported) {
  struct Way {
    const char* name;
    std::function<void()> copy;
  } ways[] = {
      {"the button", [&] { click(copy_button); }},
      {"Ctrl+C in the pane", [&] { frame({UiHarness::key(SDLK_c, true)}); }},
      {"Ctrl+C from the main frame", [&] {
         copy_command_pending = true;
         frame();
       }},
      {"Ctrl+C handed to the viewer's call", [&] {
         // A 600 × 500 photo fitted in the area lies where the other frames draw it.
         ui.frame([&](kit::Ui& u) {
           copy_area_viewer_frame(u, state, area, Vec2(600, 500), 1, ViewZoom{}, folder / "missing.jpg",
                                  "missing.jpg", true);
         });
       }},
  };
  std::size_t started = 0;
  for (const Way& way : ways) {
    copy_area_select();
    drag(Vec2(250, 175), Vec2(550, 425));
    way.copy();
    ++started;
    EXPECT_EQ(jobs(), started) << way.name;
    EXPECT_FALSE(copy_area_selecting()) << way.name;
    EXPECT_FALSE(copy_command_pending) << way.name;
  }
  // Four jobs, each reported as it ends; the notice of the latest stays.
  state.threads.join_all();
  copy_area_poll_all(state);
  EXPECT_EQ(jobs(), 0u);
  ASSERT_EQ(state.activities.notices.size(), 1u);
  EXPECT_EQ(state.activities.notices[0].key, "copy-photo");
  EXPECT_EQ(state.activities.notices[0].title, "Couldn’t copy the photo");
  EXPECT_EQ(state.activities.notices[0].detail, "This file can’t be found.");
  EXPECT_TRUE(state.activities.notices[0].error);
}

TEST(CopyAreaPoll, ARunningJobStaysAndAFinishedOneBecomesItsNotice) {
  AppState state;
  PendingCopy entry{"harbour.jpg", std::make_shared<CopyResultSlot>()};
  EXPECT_TRUE(copy_area_poll(state, entry));
  EXPECT_TRUE(state.activities.notices.empty());

  entry.result->result = std::expected<void, std::string>();
  EXPECT_FALSE(copy_area_poll(state, entry));
  ASSERT_EQ(state.activities.notices.size(), 1u);
  EXPECT_EQ(state.activities.notices[0].title, "Copied the photo");
  EXPECT_EQ(state.activities.notices[0].detail, "harbour.jpg");
  EXPECT_FALSE(state.activities.notices[0].error);
  EXPECT_FALSE(entry.result->result) << "the result is taken";
}

// The copied part as another program pastes it, against ImageMagick's crop of the file.
class CopyAreaClipboard : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(display.ready()); }

  // Noise of `channels` bytes a pixel, written raw and turned into `name` by ImageMagick.
  std::filesystem::path make_picture(const std::string& name, int width, int height, int channels,
                                     const std::string& options = "") {
    std::string raw(static_cast<std::size_t>(width) * height * channels, '\0');
    std::uint32_t seed = 987654321u;
    for (char& byte : raw) {
      seed = seed * 1664525u + 1013904223u;
      byte = static_cast<char>(seed >> 24);
    }
    std::ofstream(folder / "source.raw", std::ios::binary) << raw;
    std::filesystem::path out = folder / name;
    auto made = core::run_command("/usr/bin/convert -size " + std::to_string(width) + "x" + std::to_string(height) +
                                  " -depth 8 " + (channels == 4 ? "rgba:" : "rgb:") +
                                  shell_quoted(folder / "source.raw") + " " + options + " " + shell_quoted(out));
    EXPECT_EQ(made.status, 0);
    return out;
  }
  // RGBA bytes of a picture file as ImageMagick decodes it, after `operations`.
  std::string rgba_of(const std::filesystem::path& file, const std::string& operations = "") {
    return core::run_command("/usr/bin/convert " + shell_quoted(file) + " " + operations + " -depth 8 rgba:-").output;
  }
  std::string size_of(const std::filesystem::path& file) {
    return core::run_command("/usr/bin/identify -format '%wx%h' " + shell_quoted(file)).output;
  }

  platform::window::PrivateDisplay display;
  core::TempFolder folder;
};

TEST_F(CopyAreaClipboard, ThePastedPngIsImageMagicksCropPixelForPixel) {
  // A JPEG stored lying on its side (EXIF orientation 6: shown turned a quarter clockwise)
  // and a PNG with alpha of every value; each cut at a few rectangles.
  std::filesystem::path jpeg = make_picture("turned.jpg", 90, 60, 3, "-quality 92");
  ASSERT_EQ(core::run_command("exiftool -q -overwrite_original -Orientation#=6 " + shell_quoted(jpeg)).status, 0);
  std::filesystem::path png = make_picture("alpha.png", 50, 30, 4);
  struct Case {
    std::filesystem::path source;
    NormalRect rect;
    const char* crop;  // W×H+X+Y of the same part of the upright picture
  } cases[] = {
      {jpeg, {0, 0, 1, 1}, "60x90+0+0"},
      {jpeg, {0.25f, 0.1f, 0.75f, 0.5f}, "30x36+15+9"},
      {jpeg, {0.51f, 0.9f, 0.51f, 0.9f}, "1x1+30+80"},
      {png, {0.1f, 0.2f, 0.55f, 0.9f}, "23x21+5+6"},
      {png, {0, 0, 1, 1}, "50x30+0+0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source.filename().string() + " " + c.crop);
    auto slot = std::make_shared<CopyResultSlot>();
    int repaints = 0;
    copy_area_job(CopyAreaRequest{c.source, c.rect, slot, [&] { ++repaints; }});
    ASSERT_TRUE(slot->result);
    ASSERT_TRUE(*slot->result) << slot->result->error();
    EXPECT_EQ(repaints, 1);

    std::filesystem::path pasted = folder / "pasted.png";
    EXPECT_EQ(core::run_command("xclip -selection clipboard -t TARGETS -o").output,
              "TARGETS\nTIMESTAMP\nimage/png\nimage/bmp\n");
    ASSERT_EQ(core::run_command("xclip -selection clipboard -t image/png -o > " + shell_quoted(pasted)).status, 0);
    std::string expected = rgba_of(c.source, std::string("-auto-orient -crop ") + c.crop + " +repage");
    ASSERT_FALSE(expected.empty());
    std::string crop_size = std::string(c.crop).substr(0, std::string(c.crop).find('+'));
    EXPECT_EQ(size_of(pasted), crop_size);
    EXPECT_TRUE(rgba_of(pasted) == expected) << "the pasted pixels differ from ImageMagick's crop";
  }
  // Nothing was left in a shared place for another job to read.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::temp_directory_path() / "copy-area.png"));
}

TEST_F(CopyAreaClipboard, APictureThatCannotBeReadIsTheFailure) {
  std::ofstream(folder / "broken.jpg") << "not a picture";
  auto slot = std::make_shared<CopyResultSlot>();
  copy_area_job(CopyAreaRequest{folder / "broken.jpg", {0, 0, 1, 1}, slot, {}});
  ASSERT_TRUE(slot->result);
  ASSERT_FALSE(*slot->result);
  EXPECT_EQ(slot->result->error(), "This file can’t be read as a picture.");
}

}  // namespace
}  // namespace fotarium::app::ui
