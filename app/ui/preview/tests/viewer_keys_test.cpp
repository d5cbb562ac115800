#include "app/ui/preview/viewer_keys.h"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include "app/state/undo.h"
#include "app/ui/preview/tests/viewer_fixture.h"
#include "app/cull/photo_stage.h"
#include "app/ui/preview/viewer_bar.h"
#include "app/ui/preview_info/preview_info.h"

namespace fotarium::app::ui {
namespace {

using testing::ViewerFixture;
namespace fs = std::filesystem;

std::vector<std::string> view_names(ViewerFixture& f) {
  std::vector<std::string> names;
  for (const std::string& id : view_file_ids(f.state)) names.push_back(f.name_of(id));
  return names;
}

TEST(ViewerKeys, StepsThroughTheViewWithoutWrappingAndSkipsSidecars) {
  struct Case {
    std::string from;
    kit::Key key;
    bool ctrl, shift, alt;
    std::string to;
    bool handled;
  };
  const Case cases[] = {
      {"a.jpg", SDLK_RIGHT, false, false, false, "b.jpg", true},  // a.xmp is skipped
      {"a.jpg", SDLK_DOWN, false, false, false, "b.jpg", true},
      {"b.jpg", SDLK_LEFT, false, false, false, "a.jpg", true},
      {"b.jpg", SDLK_UP, false, false, false, "a.jpg", true},
      {"a.jpg", SDLK_LEFT, false, false, false, "a.jpg", true},  // no wrap at the start
      {"c.jpg", SDLK_RIGHT, false, false, false, "c.jpg", true},  // z.xmp is skipped: the end
      {"a.jpg", SDLK_END, false, false, false, "z.xmp", true},    // the view's ends count sidecars
      {"c.jpg", SDLK_HOME, false, false, false, "a.jpg", true},
      {"a.xmp", SDLK_RIGHT, false, false, false, "b.jpg", true},  // an open sidecar keeps its place
      {"a.xmp", SDLK_LEFT, false, false, false, "a.jpg", true},
      {"z.xmp", SDLK_LEFT, false, false, false, "c.jpg", true},
      {"a.jpg", SDLK_RIGHT, true, false, false, "a.jpg", false},  // Ctrl with an arrow
      {"a.jpg", SDLK_RIGHT, false, true, false, "a.jpg", false},
      {"a.jpg", SDLK_RIGHT, false, false, true, "a.jpg", false},
      {"a.jpg", SDLK_END, true, false, false, "a.jpg", false},
  };
  for (const Case& c : cases) {
    ViewerFixture f({"a.jpg", "a.xmp", "b.jpg", "c.jpg", "z.xmp"});
    ASSERT_EQ(view_names(f), (std::vector<std::string>{"a.jpg", "a.xmp", "b.jpg", "c.jpg", "z.xmp"}));
    f.open(c.from);
    const std::string label = c.from + " key " + std::to_string(c.key) + (c.ctrl ? " ctrl" : "") +
                              (c.shift ? " shift" : "") + (c.alt ? " alt" : "");
    EXPECT_EQ(f.key(c.key, c.ctrl, c.shift, c.alt), c.handled) << label;
    EXPECT_EQ(f.open_name(), c.to) << label;
    // The file moved to is the only selected one, and the views bring it into sight.
    EXPECT_EQ(f.state.selection, (std::unordered_set<std::string>{f.id(c.to)})) << label;
    EXPECT_EQ(f.state.focused_file, f.id(c.to)) << label;
  }
}

TEST(ViewerKeys, TheViewersListLeavesOutSidecarsButTheOpenOne) {
  ViewerFixture f({"a.jpg", "a.xmp", "b.jpg"});
  ViewerFileList list = viewer_file_list(f.state, f.id("b.jpg"));
  EXPECT_EQ(list.ids, (std::vector<std::string>{f.id("a.jpg"), f.id("b.jpg")}));
  EXPECT_TRUE(list.found);
  EXPECT_EQ(list.position, 1u);
  list = viewer_file_list(f.state, f.id("a.xmp"));
  EXPECT_EQ(list.ids, (std::vector<std::string>{f.id("a.jpg"), f.id("a.xmp"), f.id("b.jpg")}));
  EXPECT_EQ(list.position, 1u);
  list = viewer_file_list(f.state, "gone");
  EXPECT_FALSE(list.found);
  EXPECT_EQ(list.ids.size(), 2u);
}

TEST(ViewerKeys, SpaceAndEscapeCloseTheViewerOntoTheFile) {
  for (kit::Key key : {SDLK_SPACE, SDLK_ESCAPE}) {
    ViewerFixture f({"a.jpg", "b.jpg"});
    f.open("b.jpg");
    f.state.scroll_to_focused = false;
    EXPECT_TRUE(f.key(key));
    EXPECT_FALSE(f.state.viewer_file);
    EXPECT_EQ(f.state.focused_file, f.id("b.jpg"));
    EXPECT_TRUE(f.state.scroll_to_focused);
    // The player stops and a copy-area selection ends with the viewer.
    EXPECT_EQ(f.host.log, (std::vector<std::string>{"stop", "end selection"}));
  }
}

TEST(ViewerKeys, DeleteMovesOnFirstThenTrashesTheFile) {
  struct Case {
    std::vector<std::string> files;
    std::string open;
    bool ctrl;
    kit::Key key;
    std::string then_open;
    std::vector<std::string> left_on_disk;
  };
  const Case cases[] = {
      {{"a.jpg", "b.jpg", "c.jpg"}, "b.jpg", false, SDLK_DELETE, "c.jpg", {"a.jpg", "c.jpg"}},
      {{"a.jpg", "b.jpg", "c.jpg"}, "c.jpg", false, SDLK_DELETE, "b.jpg", {"a.jpg", "b.jpg"}},
      {{"a.jpg", "b.jpg", "c.jpg"}, "a.jpg", true, SDLK_DELETE, "b.jpg", {"b.jpg", "c.jpg"}},
      {{"a.jpg", "b.jpg", "c.jpg"}, "a.jpg", true, SDLK_BACKSPACE, "b.jpg", {"b.jpg", "c.jpg"}},
      {{"only.jpg"}, "only.jpg", false, SDLK_DELETE, "(closed)", {}},
      // The stacked RAW partner goes to the Trash too, and the viewer never lands on it.
      {{"IMG_1.cr2", "IMG_1.jpg", "IMG_2.jpg"}, "IMG_2.jpg", false, SDLK_DELETE, "IMG_1.jpg", {"IMG_1.cr2", "IMG_1.jpg"}},
      {{"IMG_1.cr2", "IMG_1.jpg", "IMG_2.jpg"}, "IMG_1.jpg", false, SDLK_DELETE, "IMG_2.jpg", {"IMG_2.jpg"}},
      // A sidecar left of the last file is not where the viewer goes.
      {{"a.jpg", "b.xmp", "c.jpg"}, "c.jpg", false, SDLK_DELETE, "a.jpg", {"a.jpg", "b.xmp"}},
  };
  for (const Case& c : cases) {
    ViewerFixture f(c.files);
    f.open(c.open);
    EXPECT_TRUE(f.key(c.key, c.ctrl)) << c.open;
    EXPECT_EQ(f.open_name(), c.then_open) << c.open;
    if (c.then_open == "(closed)") {
      EXPECT_EQ(f.state.focused_file, f.id(c.open));
    }
    EXPECT_EQ(f.host.log.front(), "stop");
    f.wait_for_jobs();
    std::vector<std::string> on_disk;
    for (const auto& entry : fs::directory_iterator(f.folder())) on_disk.push_back(entry.path().filename().string());
    std::sort(on_disk.begin(), on_disk.end());
    EXPECT_EQ(on_disk, c.left_on_disk) << c.open;
  }
}

TEST(ViewerKeys, RatingsFlagsAndMarksFlashWhatTheyDid) {
  struct Case {
    std::string name;
    std::function<void(ViewerFixture&)> before;
    kit::Key key;
    std::string flash;
    kit::Color color;
    Icon icon;
    std::optional<std::uint8_t> rating;
    std::optional<core::Flag> flag;
  };
  const kit::Color gold = kit::rgba(255, 210, 74, 255), white = kit::rgba(255, 255, 255, 255);
  auto rate = [](std::uint8_t stars) {
    return [stars](ViewerFixture& f) { set_rating_or_flag(f.state, {f.id("a.jpg")}, true, stars); };
  };
  auto flag = [](std::uint8_t value) {
    return [value](ViewerFixture& f) { set_rating_or_flag(f.state, {f.id("a.jpg")}, false, value); };
  };
  const Case cases[] = {
      {"3 on unrated", {}, SDLK_3, "3 stars", gold, 8, 3, {}},
      {"1 on unrated", {}, SDLK_1, "1 star", gold, 8, 1, {}},
      {"3 on rated 3 clears", rate(3), SDLK_3, "Rating cleared", white, 7, {}, {}},
      {"5 on rated 3", rate(3), SDLK_5, "5 stars", gold, 8, 5, {}},
      {"0 on unrated", {}, SDLK_0, "Rating cleared", white, 7, {}, {}},
      {"0 on rated 4", rate(4), SDLK_0, "Rating cleared", white, 7, {}, {}},
      {"P picks", {}, SDLK_p, "Picked", kit::rgba(74, 224, 106, 255), 9, {}, core::Flag::Pick},
      {"P on a pick keeps it", flag(0), SDLK_p, "Picked", kit::rgba(74, 224, 106, 255), 9, {}, core::Flag::Pick},
      {"X on a pick rejects", flag(0), SDLK_x, "Rejected", kit::rgba(255, 107, 94, 255), 10, {}, core::Flag::Reject},
      {"U clears", flag(1), SDLK_u, "Flag cleared", white, 9, {}, {}},
  };
  for (const Case& c : cases) {
    ViewerFixture f({"a.jpg", "b.jpg"});
    f.state.settings.cull.auto_advance = false;
    if (c.before) c.before(f);
    f.open("a.jpg");
    EXPECT_TRUE(f.key(c.key, false, false, false, 42)) << c.name;
    ASSERT_TRUE(f.viewer.flash) << c.name;
    EXPECT_EQ(f.viewer.flash->text, c.flash) << c.name;
    EXPECT_EQ(f.viewer.flash->color, c.color) << c.name;
    EXPECT_EQ(f.viewer.flash->icon, c.icon) << c.name;
    EXPECT_EQ(f.viewer.flash->time, 42) << c.name;
    EXPECT_EQ(f.record("a.jpg").rating, c.rating) << c.name;
    EXPECT_EQ(f.record("a.jpg").flag, c.flag) << c.name;
    EXPECT_EQ(f.open_name(), "a.jpg") << c.name;
  }
}

TEST(ViewerKeys, AutoAdvanceMovesOnAfterEveryRatingOfAPhotoOnly) {
  ViewerFixture f({"a.jpg", "b.jpg", "c.mp4", "d.jpg"});
  f.state.settings.cull.auto_advance = true;
  f.open("a.jpg");
  EXPECT_TRUE(f.key(SDLK_4));
  EXPECT_EQ(f.open_name(), "b.jpg");
  EXPECT_EQ(f.record("a.jpg").rating, std::optional<std::uint8_t>(4));
  // Nothing changes, yet the viewer still moves on.
  set_rating_or_flag(f.state, {f.id("b.jpg")}, false, 0);
  EXPECT_TRUE(f.key(SDLK_p));
  EXPECT_EQ(f.open_name(), "c.mp4");
  // A video takes no rating: no change, no flash, no move.
  f.viewer.flash.reset();
  EXPECT_TRUE(f.key(SDLK_3));
  EXPECT_EQ(f.open_name(), "c.mp4");
  EXPECT_FALSE(f.viewer.flash);
  EXPECT_FALSE(f.record("c.mp4").rating);
  // Marks never advance.
  EXPECT_TRUE(f.key(SDLK_m));
  EXPECT_EQ(f.open_name(), "c.mp4");
}

TEST(ViewerKeys, MarkToggleFlashesAndUndoRedoFollow) {
  ViewerFixture f({"a.mp3", "b.jpg"});
  f.open("a.mp3");
  EXPECT_TRUE(f.key(SDLK_m, false, false, false, 7));
  EXPECT_TRUE(f.record("a.mp3").marked);
  ASSERT_TRUE(f.viewer.flash);
  EXPECT_EQ(f.viewer.flash->text, "Marked");
  EXPECT_EQ(f.viewer.flash->color, kit::rgba(201, 155, 242, 255));
  EXPECT_EQ(f.viewer.flash->icon, 35);
  EXPECT_TRUE(f.key(SDLK_m));
  EXPECT_FALSE(f.record("a.mp3").marked);
  EXPECT_EQ(f.viewer.flash->text, "Unmarked");

  struct Step {
    kit::Key key;
    bool shift;
    bool marked_after;
  };
  // Marked then unmarked: undo steps back to marked, redo (either form) forward again.
  const Step steps[] = {{SDLK_z, false, true}, {SDLK_z, false, false}, {SDLK_z, true, true},
                        {SDLK_y, false, false}, {SDLK_y, false, false}};
  for (const Step& s : steps) {
    EXPECT_TRUE(f.key(s.key, true, s.shift));
    EXPECT_EQ(f.record("a.mp3").marked, s.marked_after) << s.key << (s.shift ? " shift" : "");
  }
}

TEST(ViewerKeys, KindDecidesEnterEditAndThePlayerKeys) {
  struct Case {
    std::string file;
    kit::Key key;
    bool ctrl;
    bool handled;
    std::vector<std::string> log;  // "{id}" stands for the file's id
  };
  const Case cases[] = {
      {"p.jpg", SDLK_RETURN, false, false, {}},
      {"v.mp4", SDLK_RETURN, false, true, {"toggle"}},
      {"v.avi", SDLK_RETURN, false, true, {"open v.avi"}},
      {"s.wav", SDLK_RETURN, false, true, {"open s.wav"}},
      // Anything that is not a picture, video or sound never goes to the desktop.
      {"run.sh", SDLK_RETURN, false, true, {}},
      {"launcher.desktop", SDLK_KP_ENTER, false, true, {}},
      {"p.jpg", SDLK_e, false, true, {"photo editor {id}"}},
      {"v.mp4", SDLK_e, false, true, {"video editor {id}"}},
      {"v.avi", SDLK_e, false, false, {}},
      {"s.wav", SDLK_e, false, false, {}},
      {"v.mp4", SDLK_j, false, true, {"skip -5"}},
      {"v.mp4", SDLK_k, false, true, {"toggle"}},
      {"v.mp4", SDLK_l, false, true, {"skip 5"}},
      {"p.jpg", SDLK_j, false, false, {}},
      {"v.avi", SDLK_k, false, false, {}},
      {"v.mp4", SDLK_e, true, false, {}},
      {"v.mp4", SDLK_RETURN, true, false, {}},
      {"p.jpg", SDLK_3, true, false, {}},
      {"p.jpg", SDLK_BACKSPACE, false, false, {}},
      {"p.jpg", SDLK_MINUS, false, false, {}},
      {"p.jpg", SDLK_9, false, false, {}},
      {"p.jpg", SDLK_y, false, false, {}},
  };
  for (const Case& c : cases) {
    ViewerFixture f({c.file, "zz.jpg"});
    f.open(c.file);
    const std::string label = c.file + " key " + std::to_string(c.key) + (c.ctrl ? " ctrl" : "");
    EXPECT_EQ(f.key(c.key, c.ctrl), c.handled) << label;
    std::vector<std::string> expected;
    for (std::string line : c.log) {
      if (auto at = line.find("{id}"); at != std::string::npos) line.replace(at, 4, f.id(c.file));
      expected.push_back(line);
    }
    EXPECT_EQ(f.host.log, expected) << label;
    EXPECT_EQ(f.open_name(), c.file) << label;
    EXPECT_FALSE(f.record(c.file).rating) << label;
  }
}

TEST(ViewerKeys, InfoKeyTurnsThePanelFromItsShownState) {
  ViewerFixture f({"a.jpg"});
  f.open("a.jpg");
  ASSERT_TRUE(preview_info_counts_shown(f.state));  // missing counts as shown
  EXPECT_TRUE(f.key(SDLK_i));
  EXPECT_FALSE(preview_info_counts_shown(f.state));
  EXPECT_TRUE(f.state.settings.extra.contains("previewInfoShown"));
  EXPECT_TRUE(f.key(SDLK_i, true));
  EXPECT_TRUE(preview_info_counts_shown(f.state));
}

TEST(ViewerZoom, StopsFollowTheLadderFromTheFitScale) {
  struct Case {
    float zoom, fit;
    bool up;
    float next;
  };
  const Case cases[] = {
      {0.25f, 0.25f, true, 0.333f},  {0.25f, 0.25f, false, 0.25f}, {1, 0.25f, true, 1.5f},
      {1, 0.25f, false, 0.667f},     {8, 0.25f, true, 8},          {0.3f, 0.3f, true, 0.333f},
      {0.3f, 0.3f, false, 0.3f},     {1, 1, true, 1.5f},           {1, 1, false, 1},
      {0.05f, 0.05f, true, 0.1f},    {0.1f, 0.05f, false, 0.05f},  {2, 12, false, 1.5f},
      {6, 12, true, 8},              {0.7f, 0.7f, true, 1},       {1.5f, 0.7f, false, 1},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(cull::zoom_ladder_step(c.zoom, c.fit, c.up ? cull::ZoomDirection::in : cull::ZoomDirection::out), c.next, 1e-4)
        << c.zoom << " fit " << c.fit << (c.up ? " up" : " down");
  }
}

TEST(ViewerZoom, CommandsActOnlyOnTheStageAndKeepTheFitScaleInView) {
  struct Case {
    std::string name;
    kit::Vec2 picture;
    ViewZoom start;
    kit::Key key;
    bool ctrl;
    bool fitted;
    float factor;  // read when not fitted
  };
  const kit::Vec2 big{4000, 3000}, small{500, 400};
  const ViewZoom fitted{}, actual{1, 0.5f, 0.5f, false}, at8{8, 0.5f, 0.5f, false};
  const Case cases[] = {
      {"Ctrl+Plus from fit", big, fitted, SDLK_PLUS, true, false, 0.333f},
      {"Ctrl+Equals from fit", big, fitted, SDLK_EQUALS, true, false, 0.333f},
      {"Ctrl+Minus at fit stays fitted", big, fitted, SDLK_MINUS, true, true, 0},
      {"Ctrl+Minus from 100 %", big, actual, SDLK_MINUS, true, false, 0.667f},
      {"Ctrl+Plus at the ceiling", big, at8, SDLK_PLUS, true, false, 8},
      {"Ctrl+0 fits", big, actual, SDLK_0, true, true, 0},
      {"Ctrl+9 actual size", big, fitted, SDLK_9, true, false, 1},
      {"Z from fit", big, fitted, SDLK_z, false, false, 1},
      {"Z from 100 %", big, actual, SDLK_z, false, true, 0},
      {"Z on a photo that fits at actual size", small, fitted, SDLK_z, false, false, 2},
  };
  for (const Case& c : cases) {
    ViewerFixture f({"a.jpg"});
    f.open("a.jpg");
    f.viewer.stage_shown = true;
    f.viewer.picture_rect = kit::Rect(0, 60, 1000, 860);
    f.viewer.picture_size = c.picture;
    f.viewer.zoom = c.start;
    EXPECT_TRUE(f.key(c.key, c.ctrl)) << c.name;
    EXPECT_EQ(f.viewer.zoom.fitted, c.fitted) << c.name;
    if (!c.fitted) {
      EXPECT_NEAR(f.viewer.zoom.factor, c.factor, 1e-3) << c.name;
    }

    // Off the stage (a video, the 360° view, a placeholder) the same key changes nothing.
    f.viewer.stage_shown = false;
    f.viewer.zoom = c.start;
    EXPECT_TRUE(f.key(c.key, c.ctrl)) << c.name;
    EXPECT_EQ(f.viewer.zoom, c.start) << c.name;
  }
}

}  // namespace
}  // namespace fotarium::app::ui
