// The project, "On Disk options" and folder menus of the sidebar, opened and clicked on a
// window-less toolkit, and adding a folder as a project through the picker.
#include <gtest/gtest.h>

#include "app/state/tests/state_fixtures.h"
#include "app/ui/sidebar/tests/sidebar_fixture.h"
#include "core/catalogue/library.h"

namespace fotarium::app::ui {
namespace {

using testing::add_memory_project;
using testing::RecordingHost;
using testing::SidebarDriver;
using Kind = SidebarDropTarget::Kind;
using Action = SidebarMenuAction;

std::vector<std::string> labels(const std::vector<SidebarMenuRow>& rows) {
  std::vector<std::string> out;
  for (const SidebarMenuRow& row : rows) {
    out.push_back(row.kind == SidebarMenuRow::Kind::separator ? "—"
                  : row.kind == SidebarMenuRow::Kind::heading ? "# " + row.label
                                                              : row.label);
  }
  return out;
}

std::size_t index_of(const std::vector<SidebarMenuRow>& rows, std::string_view label) {
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].label == label) return i;
  ADD_FAILURE() << "no row " << label;
  return 0;
}

TEST(SidebarMenuRows, FolderMenuFollowsTheRootExclusionAndTheLockState) {
  using L = FolderLockState;
  struct Case {
    std::string relative;
    bool excluded;
    L lock;
    std::vector<std::string> labels;
  };
  const Case cases[] = {
      {"", false, L::not_locked, {"Show in File Manager"}},
      {"", true, L::open, {"Show in File Manager"}},
      {"a", false, L::not_locked, {"Show in File Manager", "—", "Exclude Folder", "—", "Lock with Password…"}},
      {"a/b", true, L::not_locked, {"Show in File Manager", "—", "Include Folder", "—", "Lock with Password…"}},
      {"a", false, L::open, {"Show in File Manager", "—", "—", "Lock Now"}},
      {"a", true, L::locked, {"Show in File Manager", "—", "—", "Unlock…"}},
  };
  for (const Case& c : cases) {
    std::vector<SidebarMenuRow> rows = disk_folder_menu_rows(c.relative, c.excluded, c.lock);
    EXPECT_EQ(labels(rows), c.labels) << c.relative;
  }
  std::vector<SidebarMenuRow> normal = disk_folder_menu_rows("a", false, L::not_locked);
  EXPECT_EQ(normal[2].tooltip, "Hide its files from the project; they stay on disk");
  EXPECT_EQ(normal[2].icon, 10);
  std::vector<SidebarMenuRow> excluded = disk_folder_menu_rows("a", true, L::not_locked);
  EXPECT_EQ(excluded[2].tooltip, "Show its files in the project again");
  EXPECT_EQ(excluded[2].icon, 18);
}

TEST(SidebarMenuRows, OnDiskOptionsListTheExcludedFolders) {
  std::vector<SidebarMenuRow> plain = on_disk_menu_rows(true, {});
  EXPECT_EQ(labels(plain), (std::vector<std::string>{"Include Subfolders", "—", "Rescan Folder"}));
  EXPECT_TRUE(plain[0].check_column);
  EXPECT_TRUE(plain[0].checked);
  EXPECT_FALSE(on_disk_menu_rows(false, {})[0].checked);
  std::vector<SidebarMenuRow> two = on_disk_menu_rows(true, {"2024/Trash", "Отпуск"});
  EXPECT_EQ(labels(two), (std::vector<std::string>{"Include Subfolders", "—", "# Excluded Folders",
                                                   "Include 2024/Trash", "Include Отпуск", "—", "Rescan Folder"}));
  EXPECT_EQ(two[4].argument, "Отпуск");
  EXPECT_EQ(two[4].tooltip, "Show this folder's files again");
  EXPECT_EQ(labels(project_menu_rows()),
            (std::vector<std::string>{"Show in File Manager", "Rescan", "—", "Remove Project…"}));
}

struct MenuFixture {
  MenuFixture() {
    add_memory_project(state, "p1", "Holiday", "/photos/holiday", {"a/1.jpg", "a/b/2.jpg", "c/3.jpg"});
    add_memory_project(state, "p2", "夏休み", "/photos/natsu", {"x.jpg"});
    driver.settle(state, host);
  }
  Rect target(Kind kind, std::string_view text) {
    for (const SidebarDropTarget& t : driver.targets())
      if (t.kind == kind && t.text == text) return t.rect;
    ADD_FAILURE() << "no target " << text;
    return Rect();
  }
  // Opens the menu of the row at `row` with a secondary click and clicks its entry `label`.
  void choose(const Rect& row, const std::vector<SidebarMenuRow>& rows, std::string_view label) {
    Vec2 at(row.Min.x + 60, row.GetCenter().y);
    driver.secondary_click(state, host, at);
    driver.click(state, host, testing::menu_row_center(driver.h.ctx, at, rows, index_of(rows, label)));
  }
  AppState state;
  RecordingHost host;
  SidebarDriver driver;
};

TEST(ProjectContextMenu, ShowsRescansAndRemovesTheProjectItWasOpenedOn) {
  MenuFixture f;
  Rect other = f.target(Kind::disk_folder, "/photos/natsu");
  f.driver.secondary_click(f.state, f.host, Vec2(other.Min.x + 60, other.GetCenter().y));
  EXPECT_TRUE(f.driver.h.ctx.popup_open(sidebar_project_menu));
  EXPECT_EQ(f.state.current_project, "p1") << "a secondary click chooses nothing";
  f.driver.click(f.state, f.host, Vec2(other.Min.x + 60, other.GetCenter().y + 300));  // outside: closes
  EXPECT_FALSE(f.driver.h.ctx.popup_open(sidebar_project_menu));

  std::vector<SidebarMenuRow> rows = project_menu_rows();
  f.choose(other, rows, "Show in File Manager");
  EXPECT_EQ(f.host.shown_in_file_manager, std::vector<std::string>{"/photos/natsu"});
  EXPECT_FALSE(f.driver.h.ctx.popup_open(sidebar_project_menu)) << "a chosen entry closes the menu";
  f.choose(other, rows, "Rescan");
  EXPECT_TRUE(f.state.scanning.contains("p2"));
  EXPECT_EQ(f.state.scan_queue.size(), 1u);
  f.state.sheet = sheet::Settings{};
  f.choose(f.target(Kind::disk_folder, "/photos/holiday"), rows, "Remove Project…");
  EXPECT_EQ(sheet_text(f.state.sheet), "RemoveProject { project: \"p1\" }") << "it replaces the open sheet";
  EXPECT_EQ(f.state.library.projects.size(), 2u) << "the sheet asks first";
}

TEST(ProjectContextMenu, AProjectGoneMeanwhileIsNeitherShownNorScannedButItsRemovalStillAsks) {
  MenuFixture f;
  std::vector<SidebarMenuRow> rows = project_menu_rows();
  for (std::string_view entry : {"Show in File Manager", "Rescan", "Remove Project…"}) {
    add_memory_project(f.state, "p9", "Later", "/photos/later", {"l.jpg"});
    f.driver.settle(f.state, f.host);
    Rect row = f.target(Kind::disk_folder, "/photos/later");
    Vec2 at(row.Min.x + 60, row.GetCenter().y);
    f.driver.secondary_click(f.state, f.host, at);
    // The project leaves the library while its menu is open; the menu keeps its id.
    remove_project(f.state, "p9");
    f.driver.click(f.state, f.host, testing::menu_row_center(f.driver.h.ctx, at, rows, index_of(rows, entry)));
  }
  EXPECT_TRUE(f.host.shown_in_file_manager.empty());
  EXPECT_TRUE(f.state.scan_queue.empty());
  EXPECT_EQ(sheet_text(f.state.sheet), "RemoveProject { project: \"p9\" }");
}

TEST(DiskFolderContextMenu, ExcludesIncludesAndLocksTheFolder) {
  MenuFixture f;
  std::vector<SidebarMenuRow> normal = disk_folder_menu_rows("a", false, FolderLockState::not_locked);
  f.choose(f.target(Kind::disk_folder, "/photos/holiday/a"), normal, "Exclude Folder");
  const core::MediaProject* project = core::find_project(f.state.library, "p1");
  EXPECT_EQ(project->excluded_paths, std::vector<std::string>{"/photos/holiday/a"});
  EXPECT_TRUE(f.state.scanning.contains("p1")) << "the project is scanned again";
  f.driver.settle(f.state, f.host);

  std::vector<SidebarMenuRow> excluded = disk_folder_menu_rows("a", true, FolderLockState::not_locked);
  f.choose(f.target(Kind::disk_folder, "/photos/holiday/a"), excluded, "Include Folder");
  EXPECT_TRUE(project->excluded_paths.empty());

  f.choose(f.target(Kind::disk_folder, "/photos/holiday/a/b"), normal, "Lock with Password…");
  EXPECT_EQ(sheet_text(f.state.sheet), "Named { id: \"vault-lock\", args: [\"/photos/holiday/a/b\"] }");

  f.host.lock = FolderLockState::open;
  std::vector<SidebarMenuRow> open = disk_folder_menu_rows("c", false, FolderLockState::open);
  f.choose(f.target(Kind::disk_folder, "/photos/holiday/c"), open, "Lock Now");
  EXPECT_EQ(f.host.locked_now, std::vector<std::string>{"/photos/holiday/c"});

  f.host.lock = FolderLockState::locked;
  std::vector<SidebarMenuRow> locked = disk_folder_menu_rows("c", false, FolderLockState::locked);
  f.choose(f.target(Kind::disk_folder, "/photos/holiday/c"), locked, "Unlock…");
  EXPECT_EQ(sheet_text(f.state.sheet), "Named { id: \"vault-unlock\", args: [\"/photos/holiday/c\"] }");
  EXPECT_TRUE(core::find_project(f.state.library, "p1")->excluded_paths.empty()) << "a locked folder is not excluded";

  // The project's own folder: only "Show in File Manager".
  std::vector<SidebarMenuRow> root = disk_folder_menu_rows("", false, FolderLockState::locked);
  Rect rows_top = f.target(Kind::disk_folder, "/photos/holiday/a");
  f.choose(Rect(rows_top.Min.x, rows_top.Min.y - 44, rows_top.Max.x, rows_top.Min.y), root, "Show in File Manager");
  EXPECT_EQ(f.host.shown_in_file_manager, std::vector<std::string>{"/photos/holiday"});
}

TEST(OnDiskOptionsMenu, FlipsIncludeSubfoldersAndIncludesExcludedFolders) {
  MenuFixture f;
  Rect root = f.target(Kind::disk_folder, "/photos/holiday/a");
  // The "On Disk" header lies above the project's own folder row; its button 16 pt from its right.
  Vec2 button(root.Max.x - 16, root.Min.y - 44 - 16);
  auto open_and_choose = [&](const std::vector<SidebarMenuRow>& rows, std::string_view label) {
    f.driver.click(f.state, f.host, button);
    EXPECT_TRUE(f.driver.h.ctx.popup_open(sidebar_on_disk_menu));
    f.driver.settle(f.state, f.host);
    // The menu opens below the button, at the button's left edge (kept on the screen).
    Vec2 at(button.x - 14, button.y + 14);
    f.driver.click(f.state, f.host, testing::menu_row_center(f.driver.h.ctx, at, rows, index_of(rows, label)));
  };
  std::uint64_t revision = f.state.view_revision;
  open_and_choose(on_disk_menu_rows(true, {}), "Include Subfolders");
  ASSERT_TRUE(f.state.settings.library.filters.contains("p1"));
  EXPECT_TRUE(f.state.settings.library.filters["p1"].this_folder_only);
  EXPECT_EQ(f.state.view_revision, revision + 1);
  EXPECT_TRUE(f.state.settings_dirty_since);
  open_and_choose(on_disk_menu_rows(false, {}), "Include Subfolders");
  EXPECT_FALSE(f.state.settings.library.filters.contains("p1")) << "back at the defaults, the record goes";

  core::find_project(f.state.library, "p1")->excluded_paths = {"/photos/holiday/c", "/elsewhere/d"};
  ++f.state.library.structure_revision;
  f.driver.settle(f.state, f.host);
  open_and_choose(on_disk_menu_rows(true, {"c"}), "Include c");
  EXPECT_EQ(core::find_project(f.state.library, "p1")->excluded_paths, std::vector<std::string>{"/elsewhere/d"});
  f.state.scanning.clear();
  open_and_choose(on_disk_menu_rows(true, {}), "Rescan Folder");
  EXPECT_TRUE(f.state.scanning.contains("p1"));
}

using app::testing::TempStorage;

TEST(AddProjectFromPicker, CancelledExistingNewAndNonUtf8Folders) {
  TempStorage storage;
  AppState state;
  std::filesystem::create_directories(storage / "photos" / "Лето");
  std::filesystem::create_directories(storage / "photos" / "summer");
  ASSERT_TRUE(core::add_project(state.library, (storage / "photos" / "summer").string()));
  state.current_project = state.library.projects[0].id;
  std::vector<std::string> titles;
  auto picker = [&](std::optional<std::filesystem::path> choice) {
    return [&titles, choice](std::string_view title) {
      titles.emplace_back(title);
      return choice;
    };
  };

  add_project_from_picker(state, picker(std::nullopt));
  EXPECT_EQ(titles, std::vector<std::string>{"Add a Folder as a Project"});
  EXPECT_EQ(state.library.projects.size(), 1u);
  EXPECT_TRUE(state.activities.notices.empty()) << "cancelling is no failure";

  add_project_from_picker(state, picker(storage / "photos" / "Лето"));
  ASSERT_EQ(state.library.projects.size(), 2u);
  std::string summer = state.library.projects[0].id, leto = state.library.projects[1].id;
  EXPECT_EQ(state.library.projects[1].name, "Лето");
  EXPECT_EQ(state.current_project, leto);
  EXPECT_TRUE(state.scanning.contains(leto));

  add_project_from_picker(state, picker(storage / "photos" / "summer"));
  EXPECT_EQ(state.library.projects.size(), 2u);
  EXPECT_EQ(state.current_project, summer) << "an existing project is chosen";
  EXPECT_TRUE(state.activities.notices.empty());

  // A folder whose name is not UTF-8 beside one named with the replacement character that
  // such a name would turn into: the first is not taken for the second.
  std::filesystem::path bytes = storage / "photos" / std::string("caf\xE9");
  std::filesystem::path replaced = storage / "photos" / std::string("caf\xEF\xBF\xBD");
  std::filesystem::create_directories(bytes);
  std::filesystem::create_directories(replaced);
  add_project_from_picker(state, picker(replaced));
  ASSERT_EQ(state.library.projects.size(), 3u);
  select_project(state, summer);
  add_project_from_picker(state, picker(bytes));
  EXPECT_EQ(state.library.projects.size(), 3u) << "the catalogue keeps only paths that are text";
  EXPECT_EQ(state.current_project, summer) << "not the project of the other folder";
  ASSERT_EQ(state.activities.notices.size(), 1u);
  const Notice& notice = state.activities.notices[0];
  EXPECT_EQ(notice.key, "add-project");
  EXPECT_EQ(notice.title, "Couldn’t add the project");
  EXPECT_EQ(notice.detail, "Choose an existing folder.");
  EXPECT_TRUE(notice.error);

  // A name that ends in a space is that folder's, not its neighbour's.
  std::filesystem::create_directories(storage / "photos" / "trip");
  std::filesystem::create_directories(storage / "photos" / "trip ");
  add_project_from_picker(state, picker(storage / "photos" / "trip "));
  ASSERT_EQ(state.library.projects.size(), 4u);
  EXPECT_EQ(state.library.projects.back().path, (storage / "photos" / "trip ").string());
  state.activities.notices.clear();
  add_project_from_picker(state, picker(bytes));

  // A newer refusal replaces the older one.
  add_project_from_picker(state, picker(storage / "photos" / "gone"));
  ASSERT_EQ(state.activities.notices.size(), 1u);
  EXPECT_NE(state.activities.notices[0].detail, "Choose an existing folder.");
}

}  // namespace
}  // namespace fotarium::app::ui
