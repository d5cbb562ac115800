// The "On Disk" tree's rows as the sidebar draws them: icons, sealed locked folders and
// what they hide, dimmed excluded folders, and the lock answers asked again in time.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/ui/sidebar/folder_tree.h"
#include "app/ui/sidebar/tests/sidebar_fixture.h"

namespace fotarium::app::ui {
namespace {

using testing::add_memory_project;
using testing::RecordingHost;
using testing::SidebarDriver;
using Kind = SidebarDropTarget::Kind;

core::FolderRow row(std::string path, std::uint32_t depth, bool children = false) {
  core::FolderRow r;
  r.path = std::move(path);
  r.depth = depth;
  r.has_children = children;
  return r;
}

TEST(DiskFolderRowsShown, ASealedFolderShowsALockAndHidesOnlyWhatLiesInsideIt) {
  const std::vector<core::FolderRow> rows = {
      row("", 0, true),        row("Trips", 1, true),  row("Trips/2024", 2, true), row("Trips/2024/x", 3),
      row("Trips 2", 1),       row("Tripsx", 1),       row("trips", 1, true),     row("trips/a", 2),
      row("Open", 1, true),    row("Open/in", 2),      row("Plain", 1),
  };
  struct Case {
    std::string name;
    std::map<std::string, FolderLockState> locks;
    std::vector<std::pair<std::string, Icon>> shown;
  };
  const Case cases[] = {
      {"nothing locked",
       {},
       {{"", 3}, {"Trips", 1}, {"Trips/2024", 1}, {"Trips/2024/x", 1}, {"Trips 2", 1}, {"Tripsx", 1}, {"trips", 1},
        {"trips/a", 1}, {"Open", 1}, {"Open/in", 1}, {"Plain", 1}}},
      // Neighbours that share its first letters, and the folder differing only in case,
      // lie outside it.
      {"sealed Trips",
       {{"/p/Trips", FolderLockState::locked}},
       {{"", 3}, {"Trips", 54}, {"Trips 2", 1}, {"Tripsx", 1}, {"trips", 1}, {"trips/a", 1}, {"Open", 1},
        {"Open/in", 1}, {"Plain", 1}}},
      {"a sealed folder inside an unlocked one",
       {{"/p/Trips/2024", FolderLockState::locked}, {"/p/Open", FolderLockState::open}},
       {{"", 3}, {"Trips", 1}, {"Trips/2024", 54}, {"Trips 2", 1}, {"Tripsx", 1}, {"trips", 1}, {"trips/a", 1},
        {"Open", 1}, {"Open/in", 1}, {"Plain", 1}}},
      // The project's own folder is never asked: it is the project, shown with its icon.
      {"the project folder locked",
       {{"/p", FolderLockState::locked}, {"/p/Plain", FolderLockState::locked}},
       {{"", 3}, {"Trips", 1}, {"Trips/2024", 1}, {"Trips/2024/x", 1}, {"Trips 2", 1}, {"Tripsx", 1}, {"trips", 1},
        {"trips/a", 1}, {"Open", 1}, {"Open/in", 1}, {"Plain", 54}}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> asked;
    auto lock = [&](const std::string& path) {
      asked.push_back(path);
      auto found = c.locks.find(path);
      return found == c.locks.end() ? FolderLockState::not_locked : found->second;
    };
    std::vector<std::pair<std::string, Icon>> got;
    for (const DiskFolderRowShown& shown : disk_folder_rows_shown(rows, "/p/", lock)) {
      got.emplace_back(shown.row->path, shown.icon);
    }
    EXPECT_EQ(got, c.shown) << c.name;
    EXPECT_EQ(asked.size(), c.shown.size() - 1) << c.name << ": each drawn folder once, the project never";
  }
  // Folders differing only in case sort side by side: a sealed folder's contents may come
  // after its neighbour and stay hidden all the same.
  const std::vector<core::FolderRow> interleaved = {row("", 0, true), row("vault", 1, true), row("Vault", 1, true),
                                                    row("vault/deep", 2, true), row("vault/deep/er", 3),
                                                    row("Vault/open", 2)};
  auto vault_sealed = [](const std::string& path) {
    return path == "/p/vault" ? FolderLockState::locked : FolderLockState::not_locked;
  };
  std::vector<std::string> got;
  for (const DiskFolderRowShown& shown : disk_folder_rows_shown(interleaved, "/p", vault_sealed)) {
    got.push_back(shown.row->path);
  }
  EXPECT_EQ(got, (std::vector<std::string>{"", "vault", "Vault", "Vault/open"}));
}

TEST(DiskFolderTree, LockedFoldersHideTheirContentsInTheSidebarUntilUnlocked) {
  AppState state;
  RecordingHost host;
  SidebarDriver driver;
  add_memory_project(state, "p1", "Holiday", "/photos/holiday",
                     {"vault/1.jpg", "vault/deep/2.jpg", "vault2/3.jpg", "Vault/4.jpg"});
  host.locks["/photos/holiday/vault"] = FolderLockState::locked;
  driver.settle(state, host);
  auto tree_paths = [&] {
    std::vector<std::string> paths;
    for (const SidebarDropTarget& t : driver.targets()) {
      if (t.kind == Kind::disk_folder && t.text.starts_with("/photos/holiday/")) paths.push_back(t.text);
    }
    std::ranges::sort(paths);
    return paths;
  };
  EXPECT_EQ(tree_paths(), (std::vector<std::string>{"/photos/holiday/Vault", "/photos/holiday/vault",
                                                    "/photos/holiday/vault2"}));
  // Unlocked on disk: the sidebar notices within a second without any change of the library.
  host.locks.clear();
  driver.frame(state, host);
  EXPECT_EQ(tree_paths().size(), 3u) << "the answers stand for a moment";
  driver.h.time += 1.5;
  driver.frame(state, host);
  EXPECT_EQ(tree_paths(), (std::vector<std::string>{"/photos/holiday/Vault", "/photos/holiday/vault",
                                                    "/photos/holiday/vault/deep", "/photos/holiday/vault2"}));
}

}  // namespace
}  // namespace fotarium::app::ui
