// Opens the real window under a virtual X server and draws the library sidebar: projects
// named in several scripts, the current project's library entries and folders on disk, a
// phone, and a folder's context menu open; in both looks at one and two pixels per point.
// Saves the screenshots to build/test-artifacts/ and checks the sidebar's colours in place.
#include <gtest/gtest.h>

#include <filesystem>
#include <stb/stb_image_write.h>

#include "app/state/app_state.h"
#include "app/tests/display_window.h"
#include "app/tests/screen_colors.h"
#include "app/ui/sidebar/folder_tree.h"
#include "app/ui/sidebar/sidebar.h"
#include "app/ui/sidebar/sidebar_rows.h"
#include "app/ui/theme.h"
#include "core/scan/scan.h"

namespace fotarium::app {
namespace {

using testing::Rgb;
using ui::kit::Rect;
using ui::kit::Vec2;

void add_project(AppState& state, std::string id, std::string name, std::string path,
                 const std::vector<std::string>& files) {
  core::MediaProject project;
  project.id = std::move(id);
  project.name = std::move(name);
  project.path = std::move(path);
  for (std::size_t i = 0; i < files.size(); ++i) {
    project.files.push_back(core::make_media_file(project, files[i], 1000, 1.6e12));
    std::string folder = project.files.back().relative_path;
    while (folder.find('/') != std::string::npos) {
      folder = folder.substr(0, folder.rfind('/'));
      if (std::ranges::find(project.disk_folders, folder) == project.disk_folders.end()) {
        project.disk_folders.push_back(folder);
      }
    }
  }
  state.library.projects.push_back(std::move(project));
  ++state.library.structure_revision;
}

// Stands in for the folders panel and the phones.
class GalleryHost : public ui::SidebarHost {
 public:
  void folders_panel(ui::kit::Ui& u, AppState&, std::vector<ui::ManualFolderRow>& rows) override {
    const ui::ThemeColors& c = ui::theme_colors(u);
    ui::sidebar_section_header(u, "Folders", ui::SectionButton{"New Folder", 18});
    ui::SidebarRow best = ui::sidebar_row(u, u.make_id("v1"), c, {2, c.accent, "Лучшие кадры", "24", false, 0, {}});
    rows.push_back({best.rect, "v1"});
    ui::sidebar_row(u, u.make_id("s1"), c, {22, c.accent, "ビデオ", "7", false, 0, {}});
    u.add_space(12);
  }
  std::vector<ui::SidebarPhone> connected_phones() override {
    return {{"ph1", "Pixel 8", core::PhoneState{core::PhoneState::Ready{}}, false, 1204, false},
            {"ph2", "iPhone de Léa", core::PhoneState{core::PhoneState::Busy{"Shotwell"}}, true, {}, false}};
  }
  bool signed_in() override { return false; }
  ui::FolderLockState folder_lock_state(const std::string&) override { return ui::FolderLockState::not_locked; }
};

class SidebarOnScreen : public ::testing::TestWithParam<const char*> {};

TEST_P(SidebarOnScreen, ProjectsFoldersAndAMenuInBothLooks) {
  std::unique_ptr<Window> window = testing::open_test_window(560, 1080, GetParam());
  ASSERT_NE(window, nullptr);
  const std::string scale = GetParam();
  AppState state;
  add_project(state, "p1", "Holiday 2024", "/photos/holiday",
              {"Beach/Day 1/a.jpg", "Beach/Day 1/b.jpg", "Beach/c.mp4", "Город/d.jpg", "家族/e.jpg", "الرحلة/f.jpg",
               "g.jpg"});
  state.library.projects[0].files[0].marked = true;
  state.library.projects[0].files[1].favorite = true;
  add_project(state, "p2", "رحلة الصيف", "/photos/rihla", {"1.jpg", "2.jpg"});
  add_project(state, "p3", "東京の夏休み", "/photos/tokyo", {});
  add_project(state, "p4", "Отпуск на Байкале с семьёй и друзьями", "/photos/baikal", {"x.jpg"});
  state.scanning.insert("p3");
  state.current_project = "p1";
  GalleryHost host;
  const float width = 260;

  for (bool dark : {false, true}) {
    window->context().use_dark(dark);
    const ui::ThemeColors& c = ui::theme_colors(dark);
    auto draw = [&](ui::kit::Context& ctx) {
      Rect panel(0, 0, width, ctx.screen_size().y);
      ctx.area("backdrop", ui::kit::Layer::background, ctx.screen_rect(), [&](ui::kit::Ui& u) {
        u.painter().rect_filled(ctx.screen_rect(), 0, c.background);
        u.painter().rect_filled(panel, 0, c.sidebar);
      });
      ctx.area("sidebar", ui::kit::Layer::middle, panel, [&](ui::kit::Ui& u) {
        u.layout() = ui::kit::Layout(panel, ui::kit::Direction::top_down);
        ui::sidebar_panel(u, state, host);
      });
    };
    window->context().close_popup(ui::sidebar_folder_menu);
    for (int i = 0; i < 4; ++i) window->frame(draw, false);
    // The menu of the folder "Beach", as a secondary click on its row opens it.
    const std::vector<ui::SidebarDropTarget>* targets = ui::sidebar_drop_targets(window->context());
    ASSERT_NE(targets, nullptr);
    Rect beach;
    for (const ui::SidebarDropTarget& t : *targets)
      if (t.text == "/photos/holiday/Beach") beach = t.rect;
    ASSERT_GT(beach.GetHeight(), 0);
    Vec2 at(beach.Min.x + 140, beach.GetCenter().y);
    window->context().memory().kept<ui::DiskFolderMenuTarget>(ui::sidebar_folder_menu) =
        ui::DiskFolderMenuTarget{Rect(at.x, at.y - 4, at.x, at.y - 4), "/photos/holiday/Beach", "Beach", false};
    window->context().open_popup(ui::sidebar_folder_menu);
    for (int i = 0; i < 4; ++i) window->frame(draw, false);
    window->capture_next_frame();
    window->frame(draw, false);
    Screenshot shot = window->last_frame_pixels();
    ASSERT_GT(shot.width, 0);
    std::string file = std::string("sidebar-") + (dark ? "dark" : "light") + "-" + scale + "x.png";
    EXPECT_TRUE(testing::save_test_artifact(shot, file));

    float s = window->ui_scale();
    auto at_point = [&](Vec2 p) { return testing::pixel_at_point(shot, s, p); };
    auto as_rgb = [](ui::kit::Color color) { return Rgb{color.r, color.g, color.b}; };
    targets = ui::sidebar_drop_targets(window->context());
    ASSERT_NE(targets, nullptr);
    ASSERT_GE(targets->size(), 5u);
    const Rect& current = (*targets)[1].rect;  // "Holiday 2024", the current project
    const Rect& other = (*targets)[2].rect;
    // The current project's bar at the row's left edge; no bar and no fill on another row.
    EXPECT_LE(testing::distance(at_point(Vec2(current.Min.x + 1.5f, current.GetCenter().y)), as_rgb(c.accent)), 6)
        << file;
    EXPECT_LE(testing::distance(at_point(Vec2(current.Min.x + 150, current.GetCenter().y)), as_rgb(c.sidebar)), 3)
        << file << ": the current project is not drawn as selected";
    EXPECT_LE(testing::distance(at_point(Vec2(other.Min.x + 1.5f, other.GetCenter().y)), as_rgb(c.sidebar)), 3)
        << file;
    // "All Files", the current collection, below the projects and the "Library" header.
    float all_files = (*targets)[4].rect.Max.y + 12 + 32 + 22;
    EXPECT_LE(testing::distance(at_point(Vec2(150, all_files)), as_rgb(c.accent_fill)), 6) << file;

    // The "On Disk options" menu with two excluded folders, one of them shown dimmed in the tree.
    window->context().close_popup(ui::sidebar_folder_menu);
    state.library.projects[0].excluded_paths = {"/photos/holiday/Beach/Day 1", "/photos/holiday/Город"};
    ++state.library.structure_revision;
    window->context().open_popup(ui::sidebar_on_disk_menu);
    for (int i = 0; i < 4; ++i) window->frame(draw, false);
    window->capture_next_frame();
    window->frame(draw, false);
    Screenshot menu = window->last_frame_pixels();
    std::string menu_file = std::string("sidebar-on-disk-") + (dark ? "dark" : "light") + "-" + scale + "x.png";
    EXPECT_TRUE(testing::save_test_artifact(menu, menu_file));
    window->context().close_popup(ui::sidebar_on_disk_menu);
    state.library.projects[0].excluded_paths.clear();
    ++state.library.structure_revision;
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, SidebarOnScreen, ::testing::Values("1", "2"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string("x") + info.param;
                         });

}  // namespace
}  // namespace fotarium::app
