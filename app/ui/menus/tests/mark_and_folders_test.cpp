#include <gtest/gtest.h>

#include "app/state/library_edits.h"
#include "app/state/conversion_offers.h"
#include "app/state/undo.h"
#include "app/ui/folders/folder_editor.h"
#include "app/ui/folders/folder_menus.h"
#include "app/ui/menus/mark_entries.h"
#include "app/ui/menus/tests/menu_entries_fixture.h"
#include "app/ui/menus/virtual_folders_menu.h"

namespace fotarium::app::ui {
namespace {

struct MarkEntries : MenuEntriesFixture {
  std::size_t marked() {
    return static_cast<std::size_t>(std::ranges::count_if(project().files, &core::MediaFile::marked));
  }
};

TEST_F(MarkEntries, AllMarkedNeedsEveryTargetFoundAndMarked) {
  file(0).marked = true;
  file(1).marked = true;
  struct Case {
    std::vector<std::string> targets;
    bool all;
  };
  const std::vector<Case> cases = {
      {{ids[0]}, true},
      {{ids[0], ids[1]}, true},
      {{ids[0], ids[2]}, false},
      {{ids[2], ids[0]}, false},
      {{ids[0], "gone"}, false},
      {{"gone"}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(all_targets_marked(state, c.targets), c.all) << ::testing::PrintToString(c.targets);
  }
  // Without a current project nothing is found.
  state.current_project.reset();
  EXPECT_FALSE(all_targets_marked(state, std::vector<std::string>{ids[0]}));
}

TEST_F(MarkEntries, MarkMarksAMixedSetThenUnmarksItWithOneStepEach) {
  file(0).marked = true;
  std::vector<std::string> targets = {ids[0], ids[1]};
  auto menu = [&](Ui& ui) { mark_and_folder_entries(state, ui, targets); };
  click_at(row_y(0), menu);
  EXPECT_EQ(marked(), 2u);
  EXPECT_TRUE(file(1).marked);
  ASSERT_EQ(state.undo_stack.size(), 1u);
  EXPECT_EQ(state.undo_stack.back().label, "Mark");

  click_at(row_y(0), menu);
  EXPECT_EQ(marked(), 0u);
  EXPECT_EQ(state.undo_stack.back().label, "Unmark");
  undo(state);
  EXPECT_EQ(marked(), 2u) << "one step brings both marks back";
}

TEST_F(MarkEntries, TargetsNotInTheProjectAreNeverChanged) {
  std::vector<std::string> targets = {"gone", ids[2]};
  auto menu = [&](Ui& ui) { mark_and_folder_entries(state, ui, targets); };
  click_at(row_y(0), menu);
  EXPECT_TRUE(file(2).marked);
  EXPECT_EQ(marked(), 1u);

  std::vector<std::string> missing = {"gone"};
  std::size_t steps = state.undo_stack.size();
  click_at(row_y(0), [&](Ui& ui) { mark_and_folder_entries(state, ui, missing); });
  click_at(row_y(1), [&](Ui& ui) { mark_and_folder_entries(state, ui, missing); });
  EXPECT_EQ(state.undo_stack.size(), steps) << "nothing found, nothing recorded";
}

TEST_F(MarkEntries, FavoritesAddsUnlessAllAreFavouritesThenRemoves) {
  file(0).favorite = true;
  std::vector<std::string> targets = {ids[0], ids[1]};
  auto menu = [&](Ui& ui) { mark_and_folder_entries(state, ui, targets); };
  EXPECT_FALSE(all_targets_favorite(state, targets));
  click_at(row_y(1), menu);
  EXPECT_TRUE(file(0).favorite && file(1).favorite);
  EXPECT_EQ(state.undo_stack.back().label, "Favorite");
  EXPECT_TRUE(all_targets_favorite(state, targets));
  click_at(row_y(1), menu);
  EXPECT_FALSE(file(0).favorite || file(1).favorite);
  EXPECT_EQ(state.undo_stack.back().label, "Unfavorite");
}

TEST_F(MarkEntries, TheGroupEndsWithASeparatorWhateverSubmenusShow) {
  struct Case {
    std::vector<std::string> targets;
    bool project;
    float height;  // rows of 34, one separator of 9
  };
  const std::vector<Case> cases = {
      {{ids[0], ids[1]}, true, 3 * 34 + 9},  // Mark, Favorites, Virtual Folders
      {{ids[0], ids[3]}, true, 4 * 34 + 9},  // and Convert With for the video
      {{"gone"}, true, 3 * 34 + 9},
      {{ids[3]}, false, 2 * 34 + 9},  // no project: no folders, and the video is not found
  };
  for (const Case& c : cases) {
    if (c.project) state.current_project = "p1";
    else state.current_project.reset();
    EXPECT_EQ(rows([&](Ui& ui) { mark_and_folder_entries(state, ui, c.targets); }), c.height)
        << ::testing::PrintToString(c.targets);
  }
}

TEST_F(MarkEntries, ConvertWithOffersTheSwitchedOnConversionsForTheVideos) {
  core::Profile log = core::new_conversion_profile("S-Log3");
  core::Profile off = core::new_conversion_profile("Off");
  off.enabled = false;
  core::Profile hlg = core::new_conversion_profile("HLG");
  set_offered_conversions(conversion_offers(), {log, off, hlg});
  std::vector<std::string> targets = {ids[0], ids[3], "gone"};
  // The child menu's rows: S-Log3 and HLG; the second opens the sheet for the video only.
  EXPECT_EQ(rows([&](Ui& ui) { convert_with_menu(state, ui, targets); }), 2 * 34);
  click_at(row_y(1), [&](Ui& ui) { convert_with_menu(state, ui, targets); });
  set_offered_conversions(conversion_offers(), {});
  ASSERT_TRUE(named_sheet_open(state.sheet, "convert-videos"));
  EXPECT_EQ(named_arguments(state.sheet), (std::vector<std::string>{hlg.id, ids[3]}));
}

TEST(FolderRowLook, SomeWhenPartlyInCheckedWhenAllIn) {
  struct Case {
    std::uint64_t count, targets;
    std::string label;
    bool checked;
  };
  const std::vector<Case> cases = {
      {0, 3, "Trips", false},
      {1, 3, "Trips (some)", false},
      {2, 3, "Trips (some)", false},
      {3, 3, "Trips", true},
      {0, 0, "Trips", false},
      {1, 1, "Trips", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(folder_row_look("Trips", c.count, c.targets), (FolderRowLook{c.label, c.checked}))
        << c.count << " of " << c.targets;
  }
  // A name that is not UTF-8 still makes a row of text.
  FolderRowLook bytes = folder_row_look("Trip\xff", 1, 2);
  EXPECT_TRUE(bytes.label.starts_with("Trip"));
  EXPECT_TRUE(bytes.label.ends_with(" (some)"));
  EXPECT_EQ(bytes.label.find('\xff'), std::string::npos);
}

struct VirtualFoldersBody : MenuEntriesFixture {
  VirtualFoldersBody() {
    folder_editor_store(std::nullopt);
    folder_counts_forget();
  }
  ~VirtualFoldersBody() override { folder_editor_store(std::nullopt); }
  void add_folder(std::string id, std::string name, core::FolderType type = core::FolderType::Manual) {
    core::VirtualFolder f;
    f.id = std::move(id);
    f.name = std::move(name);
    f.type = type;
    ASSERT_TRUE(core::project_create_folder(state.library, "p1", f));
  }
  std::size_t members(std::string_view folder) {
    std::size_t n = 0;
    for (const core::MediaFile& f : project().files) n += std::ranges::count(f.folder_ids, folder);
    return n;
  }
  std::function<void(Ui&)> body(const std::vector<std::string>& targets) {
    return [this, &targets](Ui& ui) {
      FolderTargets counted = folder_target_counts(state, targets);
      virtual_folders_menu_body(state, ui, counted.folders, counted.counts, targets);
    };
  }
};

TEST_F(VirtualFoldersBody, CountsTargetsPerManualFolderOnly) {
  add_folder("smart", "Videos", core::FolderType::Smart);
  add_folder("trips", "Trips");
  add_folder("empty", "Empty");
  folder_add_or_remove_files(state, "trips", {ids[0], ids[1]}, true);
  std::vector<std::string> targets = {ids[0], ids[1], ids[2], "gone"};
  FolderTargets counted = folder_target_counts(state, targets);
  ASSERT_EQ(counted.folders.size(), 2u) << "smart folders never appear";
  EXPECT_EQ(counted.folders[0].id, "trips");
  EXPECT_EQ(counted.counts,
            (std::vector<FolderTargetCount>{{"trips", 2}, {"empty", 0}}));
}

TEST_F(VirtualFoldersBody, APartFolderTakesAllTargetsAndAFullOneGivesThemUp) {
  add_folder("trips", "Trips");
  folder_add_or_remove_files(state, "trips", {ids[0], ids[1]}, true);
  std::vector<std::string> targets = {ids[0], ids[1], ids[2]};
  // Trips, a separator, "New Folder with Selection…".
  EXPECT_EQ(rows(body(targets)), 2 * 34 + 9);
  click_at(row_y(0), body(targets));
  EXPECT_EQ(members("trips"), 3u);
  EXPECT_EQ(state.undo_stack.back().label, "Add to Folder");
  EXPECT_EQ(folder_row_look("Trips", folder_target_counts(state, targets).counts[0].count, 3),
            (FolderRowLook{"Trips", true}));
  click_at(row_y(0), body(targets));
  EXPECT_EQ(members("trips"), 0u);
  EXPECT_EQ(state.undo_stack.back().label, "Remove from Folder");
}

TEST_F(VirtualFoldersBody, WithoutManualFoldersOnlyNewFolderShows) {
  add_folder("smart", "Videos", core::FolderType::Smart);
  std::vector<std::string> targets = {ids[0]};
  EXPECT_EQ(rows(body(targets)), 34) << "no separator above the one row";
  click_at(row_y(0), body(targets));
  EXPECT_TRUE(named_sheet_open(state.sheet, "virtual-folder"));
  std::optional<FolderEditor> editor = folder_editor_copy();
  ASSERT_TRUE(editor);
  EXPECT_TRUE(editor->with_selection);
}

TEST_F(VirtualFoldersBody, TheEntryShowsOnlyWithACurrentProject) {
  std::vector<std::string> targets = {ids[0]};
  EXPECT_EQ(rows([&](Ui& ui) { virtual_folders_submenu(state, ui, targets); }), 34);
  state.current_project.reset();
  EXPECT_EQ(rows([&](Ui& ui) { virtual_folders_submenu(state, ui, targets); }), 0);
}

}  // namespace
}  // namespace fotarium::app::ui
