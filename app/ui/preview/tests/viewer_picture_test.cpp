#include "app/ui/preview/viewer_display.h"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include "app/ui/preview/tests/viewer_fixture.h"
#include "app/ui/preview/viewer_pane.h"
#include "app/ui/preview_info/preview_info.h"
#include "app/ui/tests/ui_harness.h"

namespace fotarium::app::ui {
namespace {

using testing::ViewerFixture;
namespace fs = std::filesystem;

// The loader and the stage, answering as told and writing down what they were asked.
struct FakePictures : ViewerPictures {
  std::optional<ViewerPicture> found;
  StageShown stage;
  std::vector<std::string> stage_calls;  // the file each stage call drew
  std::vector<std::pair<std::string, int>> wanted;  // (name, tag) of the last request
  std::uint32_t screen_size = 0;
  std::uint32_t texture_limit = 16384;
  std::vector<ViewerBarGroup> last_bar;
  std::optional<StageFlash> last_flash;
  // Items of the bar (flat index) reported clicked in the next frame.
  std::vector<std::size_t> click;

  std::optional<ViewerPicture> lookup(const core::MediaFile&) override { return found; }
  StageShown show_photo(Ui&, AppState&, ViewerState&, const StageCall& call) override {
    stage_calls.push_back(call.file.name);
    return stage;
  }
  void request(const std::vector<ViewerRequest>& list, std::uint32_t size) override {
    wanted.clear();
    for (const ViewerRequest& r : list) wanted.emplace_back(r.file.name, r.tag);
    screen_size = size;
  }
  std::uint32_t max_texture_side() override { return texture_limit; }
  std::vector<ViewerBarResponse> bar(Ui&, const Rect&, const std::vector<ViewerBarGroup>& groups) override {
    last_bar = groups;
    std::vector<ViewerBarResponse> out;
    for (const ViewerBarGroup& g : groups) {
      for (std::size_t i = 0; i < g.size(); ++i) {
        ViewerBarResponse r;
        r.response.clicked = std::find(click.begin(), click.end(), out.size()) != click.end();
        out.push_back(r);
      }
    }
    click.clear();
    return out;
  }
  void paint_flash(Ui&, const Rect&, const std::optional<StageFlash>& flash) override { last_flash = flash; }
};

struct PaneRun {
  explicit PaneRun(ViewerFixture& fixture) : f(fixture) {}
  ViewerFixture& f;
  FakePictures pictures;
  ui::testing::UiHarness harness{true, {1200, 800}};
  ViewerPaneOutputs out;

  // One frame of the pane for the open file, with neighbours found as the frame finds them.
  void frame(float info_width = 0) {
    ViewerPaneInputs in;
    in.central = Rect(0, 0, 1200, 800);
    in.viewer = Rect(0, 0, 1200 - info_width, 800);
    in.file = f.open_file();
    in.list = viewer_file_list(f.state, in.file.id);
    if (in.list.found && in.list.position > 0)
      in.previous = *current_project_file(f.state, in.list.ids[in.list.position - 1]);
    if (in.list.found && in.list.position + 1 < in.list.ids.size())
      in.next = *current_project_file(f.state, in.list.ids[in.list.position + 1]);
    out = {};
    harness.raw_frame([&](kit::Context& ctx) { photo_viewer_pane(ctx, f.state, f.viewer, f.host, pictures, in, out); });
  }
};

TEST(ViewerDisplay, ScreenSizeStepsBy256WithinTheTextureLimit) {
  struct Case {
    float density, width, height;
    std::uint32_t limit, size;
  };
  const Case cases[] = {
      {1.5f, 1000, 700, 16384, 1536},  // 1500 px rounds up to 1536
      {1, 1000, 700, 16384, 1024},     {1, 1024, 700, 16384, 1024}, {1, 1025, 700, 16384, 1280},
      {1, 600, 900, 16384, 1024},      // the picture area's height is the larger
      {2, 2000, 1000, 1024, 1024},     // the texture limit caps it
      {1, 50, 40, 16384, 256},         // never below 256
      {1, 50, 40, 100, 256},           // nor below 256 for a tiny limit
  };
  for (const Case& c : cases) {
    EXPECT_EQ(viewer_screen_size(c.density, c.width, c.height, c.limit), c.size)
        << c.density << " " << c.width << "x" << c.height << " limit " << c.limit;
  }
}

TEST(ViewerDisplay, SwipesMoveOnlyWhenLongAndLevel) {
  struct Case {
    Vec2 drag;
    int step;
  };
  const Case cases[] = {{{-80, 0}, 1},   {{80, 0}, -1},   {{-79, 0}, 0},  {{120, 80}, 0},
                        {{120, 79}, -1}, {{-300, -150}, 1}, {{0, -300}, 0}, {{-90, 60}, 0}};
  for (const Case& c : cases) EXPECT_EQ(viewer_swipe_step(c.drag), c.step) << c.drag.x << "," << c.drag.y;
}

TEST(ViewerDisplay, TheLoaderIsAskedForTheScreenSizeFirstThenTheNeighbours) {
  struct Case {
    std::string name;
    std::vector<std::string> files;
    std::string open;
    bool full_wanted;
    std::vector<std::pair<std::string, int>> wanted;
  };
  const std::vector<std::string> photos = {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"};
  const Case cases[] = {
      {"middle photo", photos, "b.jpg", false, {{"b.jpg", 1}, {"c.jpg", 1}, {"a.jpg", 1}, {"d.jpg", 1}}},
      {"full wanted", photos, "b.jpg", true, {{"b.jpg", 1}, {"b.jpg", 2}, {"c.jpg", 1}, {"a.jpg", 1}, {"d.jpg", 1}}},
      {"first photo", photos, "a.jpg", false, {{"a.jpg", 1}, {"b.jpg", 1}, {"c.jpg", 1}}},
      {"last photo", photos, "e.jpg", false, {{"e.jpg", 1}, {"d.jpg", 1}}},
      {"next but one after the end", photos, "d.jpg", false, {{"d.jpg", 1}, {"e.jpg", 1}, {"c.jpg", 1}}},
      // Videos, sounds and sidecars are never prepared; the one after next counts in the
      // viewer's list, where the sidecar is not.
      {"neighbours of other kinds", {"a.mp3", "b.jpg", "c.mp4", "c.xmp", "d.wav"}, "b.jpg", false, {{"b.jpg", 1}}},
      {"a video asks only for photos around it", {"a.jpg", "b.avi", "c.jpg", "d.jpg"}, "b.avi", false,
       {{"c.jpg", 1}, {"a.jpg", 1}, {"d.jpg", 1}}},
  };
  for (const Case& c : cases) {
    ViewerFixture f(c.files);
    f.open(c.open);
    PaneRun run(f);
    run.pictures.stage.full_wanted = c.full_wanted;
    run.pictures.stage.loaded = 1;
    run.frame();
    EXPECT_EQ(run.pictures.wanted, c.wanted) << c.name;
    // 1200 points wide at one pixel per point.
    EXPECT_EQ(run.pictures.screen_size, 1280u) << c.name;
  }
}

TEST(ViewerDisplay, WhatTheStageReportsIsKeptForTheKeysAndTheSubtitle) {
  ViewerFixture f({"a.jpg", "b.jpg", "c.wav"});
  f.open("a.jpg");
  PaneRun run(f);
  run.pictures.stage = StageShown{1, nullptr, Vec2(4000, 3000), 0.2f, 0, false};
  run.frame();
  EXPECT_EQ(run.pictures.stage_calls, std::vector<std::string>{"a.jpg"});
  EXPECT_TRUE(f.viewer.stage_shown);
  EXPECT_EQ(f.viewer.picture_rect.Min.y, 60);
  EXPECT_EQ(f.viewer.picture_rect.Max.y, 800 - 76);
  EXPECT_EQ(f.viewer.picture_size.x, 4000);
  EXPECT_EQ(f.viewer.fit_scale, 0.2f);
  EXPECT_EQ(run.out.step, 1) << "the stage's swipe";
  EXPECT_EQ(viewer_subtitle(f.state, f.viewer, f.open_file(), viewer_file_list(f.state, f.id("a.jpg"))),
            "1 of 3   Loading…");
  run.pictures.stage.loaded = 2;
  run.frame();
  EXPECT_EQ(viewer_subtitle(f.state, f.viewer, f.open_file(), viewer_file_list(f.state, f.id("a.jpg"))), "1 of 3");

  // A sound leaves the stage: the zoom keys stop working and nothing says it is loading.
  f.open("c.wav");
  viewer_state_follow(f.viewer, f.id("c.wav"));
  run.frame();
  EXPECT_FALSE(f.viewer.stage_shown);
  EXPECT_EQ(f.viewer.loaded, viewer_not_a_photo);
  EXPECT_EQ(run.pictures.stage_calls.size(), 2u);
  EXPECT_EQ(viewer_subtitle(f.state, f.viewer, f.open_file(), viewer_file_list(f.state, f.id("c.wav"))), "3 of 3");
  EXPECT_EQ(f.host.log, std::vector<std::string>{"stop"}) << "the player stops off the player";
}

TEST(ViewerDisplay, ANewFileFitsAgainAndKeepsTheLook) {
  ViewerState viewer;
  viewer_state_follow(viewer, "a");
  viewer.zoom = ViewZoom{2, 0.2f, 0.3f, false};
  viewer.loaded = 2;
  viewer.look = LookAngles{30, 10, 70};
  viewer.flat = true;
  viewer_state_follow(viewer, "a");
  EXPECT_EQ(viewer.loaded, 2) << "the same file keeps its zoom";
  EXPECT_FALSE(viewer.zoom.fitted);
  viewer_state_follow(viewer, "b");
  EXPECT_EQ(viewer.zoom, ViewZoom{});
  EXPECT_EQ(viewer.loaded, viewer_not_a_photo);
  EXPECT_EQ(viewer.look, (LookAngles{30, 10, 70}));
  EXPECT_TRUE(viewer.flat);
}

TEST(ViewerDisplay, APendingLookIsTakenOnTheNextFrame) {
  ViewerFixture f({"a.jpg"});
  f.open("a.jpg");
  PaneRun run(f);
  pending_look_set(LookAngles{120, -20, 60});
  run.frame();
  EXPECT_EQ(f.viewer.look, (LookAngles{120, -20, 60}));
  EXPECT_FALSE(pending_look_take());
}

struct PanoramaHost : testing::ViewerRecordingHost {
  bool has_panorama_view() override { return true; }
  void panorama_view(Ui&, const Rect&, std::uint64_t, Vec2 size, LookAngles&) override {
    log.push_back("look around " + std::to_string(static_cast<int>(size.x)));
  }
};

TEST(ViewerDisplay, A360PhotoLooksAroundUntilTheButtonShowsItFlat) {
  ViewerFixture f({"a.jpg", "pano.jpg"});
  for (core::MediaFile& file : f.state.library.projects[0].files) {
    if (file.name == "pano.jpg") file.panorama = true;
  }
  f.open("pano.jpg");
  PaneRun run(f);
  PanoramaHost host;
  auto frame = [&] {
    ViewerPaneInputs in;
    in.central = in.viewer = Rect(0, 0, 1200, 800);
    in.file = f.open_file();
    in.list = viewer_file_list(f.state, in.file.id);
    in.previous = *current_project_file(f.state, f.id("a.jpg"));
    run.out = {};
    run.harness.raw_frame(
        [&](kit::Context& ctx) { photo_viewer_pane(ctx, f.state, f.viewer, host, run.pictures, in, run.out); });
  };
  // Not ready: both sizes are asked for at once, and the stage is not drawn.
  frame();
  EXPECT_TRUE(run.pictures.stage_calls.empty());
  EXPECT_FALSE(f.viewer.stage_shown);
  EXPECT_EQ(run.pictures.wanted, (std::vector<std::pair<std::string, int>>{{"pano.jpg", 1}, {"pano.jpg", 2}, {"a.jpg", 1}}));
  EXPECT_TRUE(host.log.empty());

  run.pictures.found = ViewerPicture{nullptr, Vec2(4096, 2048), 2};
  frame();
  EXPECT_TRUE(host.log.empty()) << "a picture without a texture is not ready";
  run.pictures.found->texture = std::make_shared<app::testing::FakeTexture>(7);
  frame();
  EXPECT_EQ(host.log, std::vector<std::string>{"look around 4096"});
  EXPECT_EQ(f.viewer.loaded, 2);

  // A click on the look button shows the photo flat on the stage from the next frame.
  const Rect button = viewer_look_button_rect(Rect(0, 0, 1200, 800), viewer_picture_area(Rect(0, 0, 1200, 800)));
  EXPECT_EQ(button.GetWidth(), 116);
  EXPECT_EQ(button.GetHeight(), 44);
  run.harness.move_to(button.GetCenter());
  frame();
  run.harness.press();
  frame();
  run.harness.release();
  frame();
  EXPECT_TRUE(f.viewer.flat);
  run.pictures.stage.loaded = 1;
  frame();
  EXPECT_EQ(run.pictures.stage_calls, std::vector<std::string>{"pano.jpg"});
  EXPECT_TRUE(f.viewer.stage_shown);
  EXPECT_EQ(run.pictures.wanted, (std::vector<std::pair<std::string, int>>{{"pano.jpg", 1}, {"a.jpg", 1}}));
}

TEST(ViewerDisplay, AThumbnailSwipesAndAVideoPlaysInTheDefaultPlayer) {
  struct Case {
    std::string file;
    Vec2 from, to;
    int step;
    std::vector<std::string> opened;
  };
  const Rect picture = viewer_picture_area(Rect(0, 0, 1200, 800));
  const Vec2 c = picture.GetCenter();
  const Case cases[] = {
      {"b.wav", {700, 300}, {600, 310}, 1, {}},
      {"b.wav", {600, 300}, {700, 300}, -1, {}},
      {"b.wav", {700, 300}, {621, 300}, 0, {}},
      {"b.wav", {700, 300}, {600, 380}, 0, {}},
      {"b.avi", {c.x, c.y}, {c.x, c.y}, 0, {"open b.avi"}},  // the play button
      {"b.avi", {300, 300}, {300, 300}, 0, {}},              // beside it
      {"b.wav", {c.x, c.y}, {c.x, c.y}, 0, {}},              // no button for a sound
  };
  for (const Case& case_ : cases) {
    ViewerFixture f({"a.jpg", case_.file, "c.jpg"});
    f.open(case_.file);
    PaneRun run(f);
    run.harness.move_to(case_.from);
    run.frame();
    run.harness.press();
    run.frame();
    run.harness.move_to(case_.to);
    run.frame();
    run.harness.release();
    run.frame();
    const std::string label = case_.file + " " + std::to_string(case_.to.x - case_.from.x) + "," +
                              std::to_string(case_.to.y - case_.from.y);
    EXPECT_EQ(run.out.step, case_.step) << label;
    std::vector<std::string> opened;
    for (const std::string& line : f.host.log)
      if (line.rfind("open ", 0) == 0) opened.push_back(line);
    EXPECT_EQ(opened, case_.opened) << label;
    EXPECT_FALSE(f.viewer.stage_shown) << label;
    EXPECT_TRUE(run.pictures.stage_calls.empty()) << label;
  }
}

TEST(ViewerPane, BarActionsActOnTheOpenFile) {
  struct Case {
    std::string name;
    std::string file;
    ViewerBarAction action;
    std::function<void(ViewerFixture&)> check;
  };
  const Case cases[] = {
      {"Pick on a picked photo clears the flag", "p.jpg", ViewerBarAction::pick,
       [](ViewerFixture& f) { EXPECT_FALSE(f.record("p.jpg").flag); }},
      {"Reject on a picked photo rejects it", "p.jpg", ViewerBarAction::reject,
       [](ViewerFixture& f) { EXPECT_EQ(f.record("p.jpg").flag, core::Flag::Reject); }},
      {"Watermark closes the viewer, then opens the sheet", "p.jpg", ViewerBarAction::watermark,
       [](ViewerFixture& f) {
         EXPECT_FALSE(f.state.viewer_file);
         EXPECT_EQ(f.state.focused_file, f.id("p.jpg"));
         EXPECT_EQ(f.host.log, (std::vector<std::string>{"stop", "end selection", "watermark " + f.id("p.jpg")}));
       }},
      {"Delete moves on and trashes", "p.jpg", ViewerBarAction::recycle,
       [](ViewerFixture& f) {
         EXPECT_EQ(f.open_name(), "q.jpg");
         f.wait_for_jobs();
         EXPECT_FALSE(fs::exists(f.folder() / "p.jpg"));
       }},
      {"Info hides the shown panel", "p.jpg", ViewerBarAction::info,
       [](ViewerFixture& f) { EXPECT_FALSE(preview_info_counts_shown(f.state)); }},
      {"Show in File Manager", "p.jpg", ViewerBarAction::show_in_file_manager,
       [](ViewerFixture& f) { EXPECT_EQ(f.host.log, std::vector<std::string>{"show p.jpg"}); }},
      {"Play opens a video the player does not take", "v.avi", ViewerBarAction::open_default,
       [](ViewerFixture& f) { EXPECT_EQ(f.host.log, std::vector<std::string>{"open v.avi"}); }},
      {"Open never hands a script to the desktop", "run.sh", ViewerBarAction::open_default,
       [](ViewerFixture& f) { EXPECT_TRUE(f.host.log.empty()); }},
      {"Edit Video", "v.mp4", ViewerBarAction::edit_video,
       [](ViewerFixture& f) { EXPECT_EQ(f.host.log, std::vector<std::string>{"video editor " + f.id("v.mp4")}); }},
  };
  for (const Case& c : cases) {
    ViewerFixture f({c.file, "q.jpg"});
    f.state.settings.cull.auto_advance = false;
    if (c.file == "p.jpg") set_rating_or_flag(f.state, {f.id("p.jpg")}, false, 0);
    f.open(c.file);
    ViewerPaneOutputs out;
    SCOPED_TRACE(c.name);
    viewer_bar_act(f.state, f.viewer, f.host, f.open_file(), c.action, 0, 1, 1, out);
    c.check(f);
  }
}

TEST(ViewerPane, BarClicksAndTheInfoPanel) {
  ViewerFixture f({"a.jpg", "b.jpg", "c.jpg"});
  f.state.settings.cull.auto_advance = false;
  f.open("b.jpg");
  PaneRun run(f);
  run.frame(300);
  ASSERT_FALSE(run.pictures.last_bar.empty());
  EXPECT_EQ(run.pictures.last_bar[0][1].label, "2 of 3");
  EXPECT_TRUE(run.pictures.last_bar[0][0].enabled);
  EXPECT_TRUE(run.pictures.last_bar[0][2].enabled);
  // 900 points wide: narrow, so Pick shows its icon alone.
  EXPECT_EQ(run.pictures.last_bar[1][0].label, "");

  run.pictures.click = {2};  // Next
  run.frame(300);
  EXPECT_EQ(run.out.step, 1);
  EXPECT_EQ(f.open_name(), "b.jpg") << "the caller applies the step";

  run.pictures.click = {6};  // the mark toggle, after Pick, Reject and the stars
  run.frame();
  EXPECT_TRUE(f.record("b.jpg").marked);
  ASSERT_TRUE(f.viewer.flash);
  EXPECT_EQ(f.viewer.flash->text, "Marked");
  run.frame();
  EXPECT_EQ(run.pictures.last_flash->text, "Marked") << "the flash is painted over the picture";
  EXPECT_EQ(run.pictures.last_bar[3][0].label, "Marked");
}

}  // namespace
}  // namespace fotarium::app::ui
