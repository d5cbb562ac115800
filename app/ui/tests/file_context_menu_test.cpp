// The file context menu on a catalogued project folder: which rows each kind of target list
// shows and enables, what the chosen rows do to the selection, the sheets and the library,
// and the menu drawn in a popup on a window-less toolkit context.
#include "app/ui/menus/file_context_menu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/photo_editor/photo_edits.h"
#include "app/service/service_menu_access.h"
#include "app/state/app_state.h"
#include "app/state/selection.h"
#include "app/state/sheet.h"
#include "app/state/view_cache.h"
#include "app/ui/menus/file_menu_entries.h"
#include "app/ui/tests/file_menu_fixture.h"
#include "app/ui/tests/ui_harness.h"
#include "core/catalogue/library.h"
#include "core/persist/json.h"
#include "testing/scoped_env.h"

namespace fotarium::app::ui {
namespace {

namespace fs = std::filesystem;
using testing::MenuFixture;
using testing::UiHarness;

// "+" enabled, "-" dim, ">" a submenu, "---" a separator.
std::vector<std::string> outline(const std::vector<FileMenuRow>& rows) {
  std::vector<std::string> out;
  for (const FileMenuRow& r : rows) {
    if (r.entry == FileMenuEntry::separator) out.push_back("---");
    else out.push_back((r.submenu ? ">" : r.enabled ? "+" : "-") + r.label);
  }
  return out;
}

// The rows every menu ends with, for a signed-out user, after "Add to Favorites".
std::vector<std::string> with_tail(std::vector<std::string> head, bool video) {
  std::vector<std::string> tail = {">Virtual Folders"};
  if (video) tail.push_back(">Convert With");
  tail.insert(tail.end(), {"---", video ? "+Add to Video Editor" : "-Add to Video Editor"});
  if (video) tail.push_back(">Video Tools");
  tail.insert(tail.end(), {"+Make a Reel…", ">Make Smaller to Send", ">Send to Phone"});
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

TEST(FileContextMenu, RowsFollowTheTargetsKinds) {
  struct Case {
    std::string what;
    std::vector<std::string_view> selected;
    std::string_view clicked;
    bool stack_pairs;
    std::vector<std::string> rows;
  };
  const std::vector<Case> cases = {
      {"one photo, nothing selected", {}, "a.jpg", true,
       with_tail({"+Edit Photo…", ">Edits", "+Open", "+Open with Default App", "+Show in File Manager", "+Get Info",
                  "+Set Dates to Capture Time", "+Export Image…", "+Add Watermark…", "+Remove Private Info…",
                  "+Make a Cinematic Clip…", "+Copy to Pictures", "+Open in Default Viewer", "---", "+Rename…",
                  "+Copy To…", "+Move To…", "+Move to Trash…", "---", ">Flag and Rating", "+Mark",
                  "+Add to Favorites"},
                 false)},
      {"a RAW+JPEG pair shown as two tiles, both selected", {"IMG_1.JPG", "IMG_1.CR2"}, "IMG_1.CR2", false,
       with_tail({">Edits", "+Open", "+Open with Default App", "+Show in File Manager", "+Get Info",
                  "+Set Dates to Capture Time", "+Export 2 Images…", "+Add Watermark…", "+Remove Private Info…",
                  "+Copy to Pictures", "---", "-Rename…", "+Copy To…", "+Move To…", "+Move to Trash…", "---",
                  ">Flag and Rating", "+Mark", "+Add to Favorites"},
                 false)},
      {"two videos", {"clip.mp4", "clip2.mov"}, "clip.mp4", true,
       with_tail({"+Open", "+Open with Default App", "+Show in File Manager", "+Get Info",
                  "+Set Dates to Capture Time", "+Add Watermark…", "+Remove Private Info…", "+Copy to Pictures",
                  "---", "-Rename…", "+Copy To…", "+Move To…", "+Move to Trash…", "---", "+Mark",
                  "+Add to Favorites"},
                 true)},
      {"a photo, a video, a sound and a document", {"a.jpg", "clip.mp4", "song.mp3", "notes.pdf"}, "song.mp3", true,
       with_tail({">Edits", "+Open", "+Open with Default App", "+Show in File Manager", "+Get Info",
                  "+Set Dates to Capture Time", "+Export Image…", "+Add Watermark…", "+Remove Private Info…",
                  "+Copy to Pictures", "---", "-Rename…", "+Copy To…", "+Move To…", "+Move to Trash…", "---",
                  ">Flag and Rating", "+Mark", "+Add to Favorites"},
                 true)},
      {"a photo and a sound: one cinematic candidate", {"b.jpg", "song.mp3"}, "b.jpg", true,
       with_tail({">Edits", "+Open", "+Open with Default App", "+Show in File Manager", "+Get Info",
                  "+Set Dates to Capture Time", "+Export Image…", "+Add Watermark…", "+Remove Private Info…",
                  "+Make a Cinematic Clip…", "+Copy to Pictures", "---", "-Rename…", "+Copy To…", "+Move To…",
                  "+Move to Trash…", "---", ">Flag and Rating", "+Mark", "+Add to Favorites"},
                 false)},
      {"one sound file clicked while other files are selected", {"a.jpg", "b.jpg"}, "song.mp3", true,
       with_tail({"+Open", "+Open with Default App", "+Show in File Manager", "+Get Info",
                  "-Set Dates to Capture Time", "-Add Watermark…", "-Remove Private Info…", "-Copy to Pictures",
                  "-Open in Default Viewer", "---", "+Rename…", "+Copy To…", "+Move To…", "+Move to Trash…",
                  "---", "+Mark", "+Add to Favorites"},
                 false)},
  };
  for (const Case& c : cases) {
    MenuFixture f;
    f.state.settings.library.stack_raw_pairs = c.stack_pairs;
    ++f.state.view_revision;
    for (std::string_view name : c.selected) f.state.selection.insert(f.id(name));
    EXPECT_EQ(outline(f.rows(c.clicked)), c.rows) << c.what;
  }
  // A folder locked while the menu is open takes the files off the disk, not out of the
  // catalogue: the rows stay those of the catalogue, and the sheets check the files again.
  MenuFixture locked;
  fs::remove_all(locked.folder());
  EXPECT_EQ(outline(locked.rows("a.jpg")), cases.front().rows);
}

TEST(FileContextMenu, ViewerProjectsSignInAndMissingFilesChangeOnlyTheirRows) {
  // The viewer's own project is a current project like any other.
  MenuFixture viewer(true);
  auto rows = outline(viewer.rows("clip.mp4"));
  EXPECT_NE(std::ranges::find(rows, ">Virtual Folders"), rows.end());
  EXPECT_NE(std::ranges::find(rows, ">Convert With"), rows.end());

  // Signed in, the service's rows end the menu.
  MenuFixture f;
  set_signed_in(true);
  rows = outline(f.rows("a.jpg"));
  set_signed_in(false);
  std::vector<std::string> end(rows.end() - 4, rows.end());
  EXPECT_EQ(end, (std::vector<std::string>{">Send to Phone", "+Pending Uploads…", "+Upload to velporas.com…",
                                           ">Add to Existing"}));

  // Nothing is drawn for a file the current project does not hold, or without a project.
  EXPECT_FALSE(file_menu_targets(f.state, "p9:gone.jpg"));
  std::string a = f.id("a.jpg");
  f.state.current_project.reset();
  EXPECT_FALSE(file_menu_targets(f.state, a));
}

TEST(FileContextMenu, TargetsAreTheSelectionInViewOrderOnlyWhenTheClickedFileIsSelected) {
  MenuFixture f;
  f.select({"notes.pdf", "a.jpg", "clip.mp4"});
  auto targets = file_menu_targets(f.state, f.id("clip.mp4"));
  ASSERT_TRUE(targets);
  EXPECT_EQ(targets->target_ids, selected_files(f.state));
  EXPECT_EQ(targets->target_ids.size(), 3u);
  EXPECT_EQ(targets->target_paths.size(), 3u);
  EXPECT_TRUE(targets->any_photo);
  targets = file_menu_targets(f.state, f.id("song.mp3"));
  ASSERT_TRUE(targets);
  EXPECT_EQ(targets->target_ids, std::vector<std::string>{f.id("song.mp3")});
  EXPECT_FALSE(targets->any_photo);
  EXPECT_EQ(targets->clicked_file.name, "song.mp3");
}

TEST(FileContextMenu, ExportLabelsGroupTheirCount) {
  EXPECT_EQ(export_images_label(1), "Export Image…");
  EXPECT_EQ(export_images_label(2), "Export 2 Images…");
  EXPECT_EQ(export_images_label(12), "Export 12 Images…");
  EXPECT_EQ(export_images_label(1234), "Export 1,234 Images…");
}

TEST(FileContextMenu, CopyEditedPhotoNeedsOnePhotoWhoseRecipeChangesThePicture) {
  struct Case {
    std::string what;
    std::optional<core::Json> recipe;
    bool shown;
  };
  auto parse = [](std::string_view text) { return *core::parse_json(text); };
  const std::vector<Case> cases = {
      {"no recipe", std::nullopt, false},
      {"only a switched-off group", parse(R"({"exposure": 1.5, "off": ["light"]})"), false},
      {"a crop only", parse(R"({"crop": {"x": 0, "y": 0, "w": 0.5, "h": 0.5}})"), true},
      {"an exposure", parse(R"({"exposure": 1.5})"), true},
  };
  for (const Case& c : cases) {
    MenuFixture f;
    f.file("a.jpg").image_edit = c.recipe;
    auto rows = outline(f.rows("a.jpg"));
    EXPECT_EQ(std::ranges::find(rows, "+Copy Edited Photo") != rows.end(), c.shown) << c.what;
  }
  // Never for a video, nor for one edited photo among two targets.
  MenuFixture f;
  f.file("a.jpg").image_edit = parse(R"({"exposure": 1.5})");
  f.select({"a.jpg", "b.jpg"});
  auto rows = outline(f.rows("a.jpg"));
  EXPECT_EQ(std::ranges::find(rows, "+Copy Edited Photo"), rows.end());
}

TEST(FileContextMenu, SheetEntriesCarryTheTargetsAndReplaceTheOpenSheet) {
  MenuFixture f;
  f.select({"b.jpg", "a.jpg"});
  f.state.sheet = sheet::Settings{};
  auto targets = *file_menu_targets(f.state, f.id("a.jpg"));
  transfer_entry(f.state, targets, true);
  const auto* transfer = std::get_if<sheet::Transfer>(&f.state.sheet);
  ASSERT_NE(transfer, nullptr);
  EXPECT_TRUE(transfer->move);
  EXPECT_EQ(*transfer->ids, selected_files(f.state));
  trash_entry(f.state, targets);
  const auto* trash = std::get_if<sheet::TrashFiles>(&f.state.sheet);
  ASSERT_NE(trash, nullptr);
  EXPECT_EQ(*trash->ids, targets.target_ids);
  // Rename acts on one file only, and never changes the selection.
  rename_entry(f.state, targets);
  EXPECT_NE(std::get_if<sheet::TrashFiles>(&f.state.sheet), nullptr);
  auto single = *file_menu_targets(f.state, f.id("song.mp3"));
  rename_entry(f.state, single);
  const auto* rename = std::get_if<sheet::Rename>(&f.state.sheet);
  ASSERT_NE(rename, nullptr);
  EXPECT_EQ(rename->file_id, f.id("song.mp3"));
  EXPECT_EQ(f.state.selection.size(), 2u);
}

TEST(FileContextMenu, ToolsAndInfoFirstMakeAnUnselectedClickedFileTheSelection) {
  MenuFixture f;
  f.select({"a.jpg", "b.jpg", "clip.mp4"});
  auto targets = *file_menu_targets(f.state, f.id("clip2.mov"));
  tool_entry(f.state, targets, FileMenuTool::watermark);
  EXPECT_EQ(f.state.selection, (std::unordered_set<std::string>{f.id("clip2.mov")}));
  ASSERT_EQ(f.state.tool_requests.size(), 1u);
  EXPECT_EQ(f.state.tool_requests.front().sheet, "watermark");
  EXPECT_EQ(f.state.tool_requests.front().ids, std::vector<std::string>{f.id("clip2.mov")});

  // A selected clicked file keeps the selection.
  f.select({"a.jpg", "b.jpg"});
  f.state.settings.window.inspector_shown = false;
  get_info_entry(f.state, *file_menu_targets(f.state, f.id("b.jpg")));
  EXPECT_EQ(f.state.selection.size(), 2u);
  EXPECT_TRUE(f.state.settings.window.inspector_shown);

  // Open on one photo opens the viewer on it as the only selection.
  open_entry(f.state, *file_menu_targets(f.state, f.id("song.mp3")));
  EXPECT_FALSE(f.state.viewer_file);
  open_entry(f.state, *file_menu_targets(f.state, f.id("IMG_1.JPG")));
  EXPECT_EQ(f.state.viewer_file, f.id("IMG_1.JPG"));
  EXPECT_EQ(f.state.selection, (std::unordered_set<std::string>{f.id("IMG_1.JPG")}));

  const std::pair<FileMenuTool, FileMenuToolAction> actions[] = {
      {FileMenuTool::export_images, {"Export Images", "export-images"}},
      {FileMenuTool::watermark, {"Add Watermark", "watermark"}},
      {FileMenuTool::private_info, {"Remove Private Info", "private-info"}},
      {FileMenuTool::cinematic, {"Make a Cinematic Clip", "cinematic"}},
  };
  for (const auto& [tool, action] : actions) {
    EXPECT_EQ(file_menu_tool_action(tool).title, action.title);
    EXPECT_EQ(file_menu_tool_action(tool).sheet, action.sheet);
  }
}

TEST(FileContextMenu, TheDefaultViewerLinkEncodesEachComponent) {
  // As Python's urllib.parse.quote(path, safe='/') gives them.
  const std::pair<std::string, std::string> cases[] = {
      {"/home/ann/Trip 2024/IMG 1.jpg", "file:///home/ann/Trip%202024/IMG%201.jpg"},
      {"/p/caf\xC3\xA9 #1/100%+.jpg", "file:///p/caf%C3%A9%20%231/100%25%2B.jpg"},
      {"/p/\xFF.jpg", "file:///p/%FF.jpg"},
  };
  for (const auto& [path, link] : cases) EXPECT_EQ(default_viewer_link(path), link) << path;
}

TEST(FileContextMenu, CopyToPicturesPostsWhyNothingWasCopied) {
  MenuFixture f;
  core::ScopedEnv pictures("FOTARIUM_PICTURES_DIR", (f.storage / "Pictures").string());
  copy_to_pictures_entry(f.state, *file_menu_targets(f.state, f.id("song.mp3")));
  const auto& notices = f.state.activities.notices;
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_TRUE(notices.front().error);
  EXPECT_EQ(notices.front().key, "photos-copy");
  EXPECT_EQ(notices.front().title, "Not copied");
  EXPECT_EQ(notices.front().detail, "Select photos or videos first.");
}

TEST(FileContextMenu, ChosenRowsActInTheFrameTheyAreClicked) {
  MenuFixture f;
  f.select({"a.jpg", "b.jpg"});
  UiHarness h;
  kit::Id menu_id = 91;
  const std::string clicked = f.id("a.jpg");
  auto rows = outline(f.rows("a.jpg"));
  float top = 0;
  auto draw = [&](kit::Context& c) {
    c.popup(menu_id, Rect(10, 10, 10, 10), 250, [&](kit::Ui& ui) {
      ui.layout().spacing(Vec2(ui.layout().spacing().x, 0));
      top = ui.layout().cursor().y;
      file_context_menu(f.state, ui, clicked);
    });
  };
  auto row_center = [&](std::string_view label) {
    float y = top;
    for (const std::string& row : rows) {
      float height = row == "---" ? 9 : 34;
      if (row.substr(1) == label) return y + height / 2;
      y += height;
    }
    ADD_FAILURE() << "no row " << label;
    return 0.0f;
  };
  auto choose = [&](std::string_view label) {
    h.ctx.open_popup(menu_id);
    h.raw_frame(draw);
    h.move_to({100, row_center(label)});
    h.raw_frame(draw);
    h.press();
    h.raw_frame(draw);
    h.release();
    h.raw_frame(draw);
  };
  choose("Mark");
  EXPECT_FALSE(h.ctx.popup_open(menu_id));
  EXPECT_TRUE(f.file("a.jpg").marked && f.file("b.jpg").marked);
  rows = outline(f.rows("a.jpg"));
  EXPECT_NE(std::ranges::find(rows, "+Unmark"), rows.end());
  choose("Unmark");
  EXPECT_FALSE(f.file("a.jpg").marked || f.file("b.jpg").marked);
  // A dim row does nothing and leaves the menu open.
  choose("Rename…");
  EXPECT_TRUE(h.ctx.popup_open(menu_id));
  EXPECT_TRUE(std::holds_alternative<sheet::None>(f.state.sheet));
  h.ctx.close_popup(menu_id);
  choose("Copy To…");
  const auto* transfer = std::get_if<sheet::Transfer>(&f.state.sheet);
  ASSERT_NE(transfer, nullptr);
  EXPECT_FALSE(transfer->move);
  EXPECT_EQ(transfer->ids->size(), 2u);
}

}  // namespace
}  // namespace fotarium::app::ui
