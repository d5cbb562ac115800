// The inspector panel on the window-less toolkit: what its controls do to the library and
// the selection, found on the panel by their tooltips as a user would.
#include "app/ui/inspector/inspector_panel.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <optional>
#include <string>
#include <vector>

#include "app/state/app_state.h"
#include "app/state/selection.h"
#include "app/ui/tests/ui_harness.h"
#include "core/scan/scan.h"

namespace fotarium::app::ui {
namespace {

struct RecordingHost : InspectorHost {
  void photo_editor_open(AppState&, const std::string& file_id) override { edited.push_back(file_id); }
  void show_in_file_manager(const std::vector<std::string>& paths) override { shown.push_back(paths); }
  std::vector<std::string> edited;
  std::vector<std::vector<std::string>> shown;
};

// A current project of a picked photo rated 3, an unflagged photo and a video, in that
// view order, and an inspector 320 points wide at the screen's left edge.
struct PanelFixture {
  PanelFixture() {
    core::MediaProject project;
    project.id = "p";
    project.path = "/p";
    for (const char* name : {"a.jpg", "b.jpg", "c.mp4"}) project.files.push_back(core::make_media_file(project, name, 100, 1.7e12));
    project.files[0].flag = core::Flag::Pick;
    project.files[0].rating = 3;
    state.library.projects.push_back(project);
    state.current_project = "p";
  }
  std::string id(std::size_t i) const { return state.library.projects.front().files[i].id; }
  const core::MediaFile& file(std::size_t i) const { return state.library.projects.front().files[i]; }

  void frame() {
    ui.raw_frame([&](kit::Context& ctx) {
      ctx.area("inspector", kit::Layer::background, Rect(0, 0, 320, 1200),
               [&](Ui& panel) { library_inspector_panel(panel, state, 320, host); });
    });
  }
  // Where, on the vertical line at `x`, the pointer shows `tooltip`.
  std::optional<Vec2> find(float x, std::string_view tooltip) {
    for (float y = 10; y < 900; y += 4) {
      ui.move_to(Vec2(x, y));
      frame();
      ui.time += 0.7;
      frame();
      if (ui.ctx.shown_tooltip() == tooltip) return Vec2(x, y);
    }
    return std::nullopt;
  }
  void click(Vec2 at) {
    ui.move_to(at);
    frame();
    ui.press();
    frame();
    ui.release();
    frame();
  }
  bool click_on(float x, std::string_view tooltip) {
    std::optional<Vec2> at = find(x, tooltip);
    if (at) click(*at);
    return at.has_value();
  }

  AppState state;
  RecordingHost host;
  testing::UiHarness ui;
};

// Inside the panel's 18-point margins: the flag buttons start after the 52-point label.
constexpr float kPickX = 18 + 52 + 8 + 20, kFavoriteX = 320 - 18 - 20;
constexpr float star_x(int i) { return 18 + 52 + 8 + (i - 0.5f) * 28; }

TEST(InspectorPanel, PreviewOpensTheViewerOnTheFirstSelectedFileAlone) {
  PanelFixture f;
  select_by_names(f.state, {"c.mp4", "b.jpg"});
  ASSERT_TRUE(f.click_on(160, "Open the viewer (Space)"));  // b.jpg comes first in the view
  EXPECT_EQ(f.state.viewer_file, f.id(1));
  EXPECT_EQ(selected_files(f.state), std::vector<std::string>{f.id(1)});

  PanelFixture video;
  select_by_names(video.state, {"c.mp4"});
  ASSERT_TRUE(video.click_on(160, "Play (Space)"));
  EXPECT_EQ(video.state.viewer_file, video.id(2));
}

TEST(InspectorPanel, FlagButtonsSetTheirFlagAndClearItWhenSet) {
  struct Case {
    std::vector<std::string> selected;
    std::string button;
    std::optional<core::Flag> a, b;  // the two photos afterwards
  };
  const std::vector<Case> cases = {
      {{"a.jpg"}, "Pick (P)", std::nullopt, std::nullopt},              // picked: Pick clears
      {{"a.jpg"}, "Reject (X)", core::Flag::Reject, std::nullopt},      // Reject rejects
      {{"a.jpg", "b.jpg"}, "Pick (P)", core::Flag::Pick, core::Flag::Pick},  // differing: Pick picks both
      {{"a.jpg", "b.jpg", "c.mp4"}, "Reject (X)", core::Flag::Reject, core::Flag::Reject},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button + " on " + std::to_string(c.selected.size()));
    PanelFixture f;
    select_by_names(f.state, c.selected);
    float x = c.button == "Pick (P)" ? kPickX : kPickX + 90;
    ASSERT_TRUE(f.click_on(x, c.button));
    EXPECT_EQ(f.file(0).flag, c.a);
    EXPECT_EQ(f.file(1).flag, c.b);
    EXPECT_FALSE(f.file(2).flag);  // the video is never flagged
  }
}

TEST(InspectorPanel, StarsRateAndTheCurrentStarClears) {
  struct Case {
    int star;
    std::optional<std::uint8_t> after;
  };
  for (Case c : {Case{3, std::nullopt}, Case{5, 5}, Case{1, 1}}) {
    PanelFixture f;
    select_by_names(f.state, {"a.jpg"});
    ASSERT_TRUE(f.click_on(star_x(c.star), std::to_string(c.star) + (c.star == 1 ? " star" : " stars")));
    EXPECT_EQ(f.file(0).rating, c.after) << c.star;
  }
}

TEST(InspectorPanel, FavouriteStarTogglesWithItsUndoStep) {
  PanelFixture f;
  select_by_names(f.state, {"b.jpg"});
  ASSERT_TRUE(f.click_on(kFavoriteX, "Add to Favorites"));
  EXPECT_TRUE(f.file(1).favorite);
  ASSERT_FALSE(f.state.undo_stack.empty());
  EXPECT_EQ(f.state.undo_stack.back().label, "Favorite");
  ASSERT_TRUE(f.click_on(kFavoriteX, "Remove from Favorites"));
  EXPECT_FALSE(f.file(1).favorite);
  EXPECT_EQ(f.state.undo_stack.back().label, "Unfavorite");
}

TEST(InspectorPanel, ALongNameIsCutAndShownWholeOnHover) {
  PanelFixture f;
  core::MediaFile& file = f.state.library.projects.front().files[1];
  file.name = "a name far too long for the inspector's narrow panel to show on one line.jpg";
  select_only(f.state, file.id);
  EXPECT_TRUE(f.find(100, file.name));
  EXPECT_TRUE(f.find(kFavoriteX, "Add to Favorites"));  // the star stays at the row's end
}

TEST(InspectorPanel, EditAndExportActOnTheSelectedPhoto) {
  PanelFixture f;
  select_by_names(f.state, {"a.jpg"});
  ASSERT_TRUE(f.click_on(60, "Edit the photo (E)"));
  EXPECT_EQ(f.host.edited, std::vector<std::string>{f.id(0)});
  std::optional<Vec2> out;
  for (float x = 80; x < 300 && !out; x += 20) out = f.find(x, "Save full-resolution copies with the edits");
  ASSERT_TRUE(out);
  f.click(*out);
  ASSERT_EQ(f.state.tool_requests.size(), 1u);
  EXPECT_EQ(f.state.tool_requests.front().sheet, "export-images");
  EXPECT_EQ(f.state.tool_requests.front().ids, std::vector<std::string>{f.id(0)});
}

TEST(InspectorPanel, NoFlagOrStarRowsForVideosAlone) {
  PanelFixture f;
  select_by_names(f.state, {"c.mp4"});
  EXPECT_FALSE(f.find(kPickX, "Pick (P)"));
  EXPECT_FALSE(f.find(star_x(1), "1 star"));
}

}  // namespace
}  // namespace fotarium::app::ui
