// The folders panel and the virtual-folder editor sheet in the real window under a virtual X
// server, in both looks and at one and two pixels per point: screenshots go to the test
// artifacts, and a few pixels are checked against the palette.
#include <gtest/gtest.h>

#include <filesystem>
#include <stb/stb_image_write.h>

#include "app/automation/tests/state_fixture.h"
#include "app/state/library_edits.h"
#include "app/tests/display_window.h"
#include "app/ui/folders/folder_editor.h"
#include "app/ui/folders/folder_sheet.h"
#include "app/ui/folders/folders_panel.h"
#include "core/catalogue/library.h"

namespace fotarium::app {
namespace {

using ui::kit::Rect;
using ui::kit::Ui;
using ui::kit::Vec2;

// A project with manual and smart folders, names in several scripts, an excluded folder and
// a deep branch; the folder "Trips" is the one shown.
void make_folders(AppState& state) {
  add_project(state, {"a.jpg", "b.jpg", "c.mp4", "d.mov", "e.png"});
  core::MediaProject& project = *core::find_project(state.library, "p1");
  auto add = [&](std::string id, std::string name, std::optional<std::string> parent, core::FolderType type,
                 bool excluded = false) {
    core::VirtualFolder f;
    f.id = std::move(id);
    f.name = std::move(name);
    f.parent_id = std::move(parent);
    f.type = type;
    f.excluded = excluded;
    if (type == core::FolderType::Smart) f.rules.kind = core::MediaKind::Video;
    ASSERT_TRUE(core::project_create_folder(state.library, "p1", f));
  };
  add("trips", "Trips", std::nullopt, core::FolderType::Manual);
  add("rome", "Rome 2024", "trips", core::FolderType::Manual);
  add("tokyo", "東京の旅", "trips", core::FolderType::Manual);
  add("clips", "Clips", std::nullopt, core::FolderType::Smart);
  add("moscow", "Москва", std::nullopt, core::FolderType::Manual, true);
  add("arabic", "رحلة إلى مراكش", std::nullopt, core::FolderType::Manual);
  add("long", "A folder with a name far too long for the sidebar row", std::nullopt, core::FolderType::Manual);
  std::vector<std::string> ids;
  for (const core::MediaFile& f : project.files) ids.push_back(f.id);
  folder_add_or_remove_files(state, "trips", {ids[0], ids[1], ids[4]}, true);
  folder_add_or_remove_files(state, "tokyo", {ids[0]}, true);
  set_collection(state, Collection{Collection::Kind::folder, "trips"});
}

void sidebar(ui::kit::Context& ctx, AppState& state, std::vector<ui::ManualFolderRow>& targets) {
  const ui::ThemeColors& c = ui::theme_colors(ctx.dark());
  ctx.area("sidebar", ui::kit::Layer::background, ctx.screen_rect(), [&](Ui& ui) {
    ui.painter().rect_filled(ctx.screen_rect(), 0, c.background);
    ui.painter().rect_filled(Rect(0, 0, 260, ctx.screen_size().y), 0, c.sidebar);
    ui.layout() = ui::kit::Layout(Rect(8, 12, 252, ctx.screen_size().y), ui::kit::Direction::top_down, Vec2(8, 6));
    targets.clear();
    ui::folders_panel(ui, state, targets);
  });
}

class FoldersOnScreen : public ::testing::TestWithParam<const char*> {};

TEST_P(FoldersOnScreen, ThePanelAndTheEditorSheetInBothLooks) {
  std::unique_ptr<Window> window = testing::open_test_window(900, 1000, GetParam());
  ASSERT_NE(window, nullptr);
  AppState state;
  make_folders(state);
  std::vector<ui::ManualFolderRow> targets;
  std::string scale = std::string(GetParam()) + "x";
  auto capture = [&](const std::function<void(ui::kit::Context&)>& fn, const std::string& file) {
    for (int i = 0; i < 3; ++i) window->frame(fn, false);
    window->capture_next_frame();
    window->frame(fn, false);
    Screenshot shot = window->last_frame_pixels();
    EXPECT_TRUE(testing::save_test_artifact(shot, file));
    return shot;
  };
  for (bool dark : {false, true}) {
    window->context().use_dark(dark);
    const ui::ThemeColors& c = ui::theme_colors(dark);
    std::string look = dark ? "dark" : "light";
    Screenshot panel = capture([&](ui::kit::Context& ctx) { sidebar(ctx, state, targets); },
                               "folders-panel-" + look + "-" + scale + ".png");
    ASSERT_GT(panel.width, 0);
    // Manual rows only, in tree order; the shown folder's row is filled with the accent.
    ASSERT_EQ(targets.size(), 6u);
    EXPECT_EQ(targets[1].folder_id, "trips");
    float s = window->ui_scale();
    Vec2 inside(targets[1].rect.Min.x + 4, targets[1].rect.GetCenter().y);
    const std::uint8_t* p = panel.rgba.data() +
                            (static_cast<std::size_t>(inside.y * s) * panel.width + static_cast<std::size_t>(inside.x * s)) * 4;
    EXPECT_NEAR(p[0], c.accent_fill.r, 4);
    EXPECT_NEAR(p[1], c.accent_fill.g, 4);
    EXPECT_NEAR(p[2], c.accent_fill.b, 4);

    ui::virtual_folder_editor_open(state, true, false);
    ui::folder_editor_change([](ui::FolderEditor& e) {
      e.name = "Videos of October";
      e.kind = core::MediaKind::Video;
      e.extensions = "mp4, MOV";
      e.from = "1.10.2026";
      e.until = "31.10.26";
      e.save_error = "Project not found.";
    });
    capture([&](ui::kit::Context& ctx) {
      sidebar(ctx, state, targets);
      if (sheet_open(state.sheet)) ui::virtual_folder_sheet(state, ctx);
    }, "folder-sheet-smart-" + look + "-" + scale + ".png");
    ui::virtual_folder_editor_edit(state, "rome");
    capture([&](ui::kit::Context& ctx) {
      sidebar(ctx, state, targets);
      if (sheet_open(state.sheet)) ui::virtual_folder_sheet(state, ctx);
    }, "folder-sheet-manual-" + look + "-" + scale + ".png");
    ui::folder_editor_store(std::nullopt);
    state.sheet = sheet::None{};
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, FoldersOnScreen, ::testing::Values("1", "2"));

}  // namespace
}  // namespace fotarium::app
