#include "app/ui/folders/folders_panel.h"

#include <gtest/gtest.h>

#include "app/automation/tests/state_fixture.h"
#include "app/state/library_edits.h"
#include "app/ui/folders/folder_counts.h"
#include "app/ui/folders/folder_editor.h"
#include "app/ui/folders/folder_sheet.h"
#include "app/ui/tests/ui_harness.h"
#include "core/catalogue/library.h"

namespace fotarium::app::ui {
namespace {

using testing::UiHarness;

struct PanelFixture : ::testing::Test {
  UiHarness h;
  AppState state;
  std::vector<ManualFolderRow> targets;
  PanelFixture() {
    folder_editor_store(std::nullopt);
    folder_counts_forget();
    add_project(state, {"a.jpg", "b.jpg", "old/c.jpg", "clip.mp4"});
  }
  ~PanelFixture() override { folder_editor_store(std::nullopt); }
  core::MediaProject& project() { return *core::find_project(state.library, "p1"); }
  void add_folder(std::string id, std::string name, std::optional<std::string> parent = std::nullopt,
                  core::FolderType type = core::FolderType::Manual) {
    core::VirtualFolder f;
    f.id = std::move(id);
    f.name = std::move(name);
    f.parent_id = std::move(parent);
    f.type = type;
    ASSERT_TRUE(core::project_create_folder(state.library, "p1", f));
  }
  void draw(std::vector<kit::KeyEvent> keys = {}) {
    targets.clear();
    h.frame([&](Ui& ui) {
      ui.child(kit::Direction::top_down, Vec2(260, 0), [&](Ui& panel) { folders_panel(panel, state, targets); });
    }, std::move(keys));
  }
  void click(Vec2 at) {
    h.move_to(at);
    draw();
    h.press();
    draw();
    h.release();
    draw();
  }
  std::vector<std::string> target_ids() const {
    std::vector<std::string> ids;
    for (const ManualFolderRow& t : targets) ids.push_back(t.folder_id);
    return ids;
  }
};

TEST_F(PanelFixture, AProjectWithoutFoldersOffersANewFolderRow) {
  draw();
  EXPECT_TRUE(targets.empty());
  click(Vec2(100, 32 + 22));
  std::optional<FolderEditor> editor = folder_editor_copy();
  ASSERT_TRUE(editor);
  EXPECT_FALSE(editor->smart);
  EXPECT_TRUE(editor->with_selection);
  EXPECT_EQ(sheet_id(state.sheet), kVirtualFolderSheet);
}

TEST_F(PanelFixture, TheHeaderButtonsMenuMakesASmartFolder) {
  add_folder("trips", "Trips");
  // The button sits at the header's right end.
  click(Vec2(244, 18));
  draw();
  draw({UiHarness::key(SDLK_DOWN)});
  draw({UiHarness::key(SDLK_DOWN)});
  draw({UiHarness::key(SDLK_RETURN)});
  std::optional<FolderEditor> editor = folder_editor_copy();
  ASSERT_TRUE(editor);
  EXPECT_TRUE(editor->smart);
  EXPECT_FALSE(editor->with_selection);
}

TEST_F(PanelFixture, RowsFollowTheTreeAndOnlyManualFoldersTakeDrops) {
  add_folder("p", "Parent");
  add_folder("i10", "img 10", "p");
  add_folder("i2", "Img 2", "p");
  add_folder("i1", "img 1", "p");
  add_folder("s", "Smart", "p", core::FolderType::Smart);
  add_folder("orphan", "Orphan", "gone");
  draw();
  EXPECT_EQ(target_ids(), (std::vector<std::string>{"orphan", "p", "i1", "i2", "i10"}));
  for (std::size_t i = 1; i < targets.size(); ++i) EXPECT_GT(targets[i].rect.Min.y, targets[i - 1].rect.Min.y);
  // Rows are 44 high under the 32-high header; "Parent" is the second row.
  EXPECT_FLOAT_EQ(targets[1].rect.Min.y, 32 + 44);
  // A click on a row shows that folder.
  click(targets[2].rect.GetCenter());
  EXPECT_EQ(state.collection, (Collection{Collection::Kind::folder, "i1"}));
}

TEST_F(PanelFixture, ADeepChainShowsThirtyThreeRows) {
  std::optional<std::string> parent;
  for (int i = 0; i < 40; ++i) {
    add_folder("f" + std::to_string(i), "F" + std::to_string(i), parent);
    parent = "f" + std::to_string(i);
  }
  draw();
  EXPECT_EQ(targets.size(), 33u);
}

TEST_F(PanelFixture, CountsAreComputedAgainOnlyWhenTheLibraryChanges) {
  add_folder("trips", "Trips");
  add_folder("jpegs", "JPEGs", std::nullopt, core::FolderType::Smart);
  project().folders.back().rules.extensions = std::vector<std::string>{"jpg"};
  ++state.library.revision;
  std::vector<std::string> ids;
  for (const core::MediaFile& f : project().files) ids.push_back(f.id);
  folder_add_or_remove_files(state, "trips", {ids[0], ids[2]}, true);

  core::FolderMemberCounts counts = *folder_counts_cached(state);
  EXPECT_EQ(counts["trips"], 2u);
  EXPECT_EQ(counts["jpegs"], 3u);
  std::uint64_t computed = folder_counts_computed();
  draw();
  state.selection = {ids[1]};
  draw();
  EXPECT_EQ(folder_counts_computed(), computed) << "a new selection counts nothing again";
  ++state.library.metadata_revision;
  draw();
  EXPECT_EQ(folder_counts_computed(), computed) << "nor do facts read from the files";

  // Files inside an excluded disk folder are members still, but not counted.
  project().excluded_paths.push_back("/photos/holiday/old");
  ++state.library.revision;
  counts = *folder_counts_cached(state);
  EXPECT_EQ(folder_counts_computed(), computed + 1);
  EXPECT_EQ(counts["trips"], 1u);
  EXPECT_EQ(counts["jpegs"], 2u);

  // Which folders hold the selected files.
  std::vector<std::string> selected = {ids[0], ids[1], "not-in-project"};
  FolderMembershipList membership = folder_membership_counts(state, selected);
  EXPECT_EQ(membership.found, 2u);
  ASSERT_EQ(membership.folders.size(), 2u);
  EXPECT_EQ(membership.folders[0].members, 1u);
  EXPECT_EQ(membership.folders[1].members, 2u);
  EXPECT_TRUE(folder_membership_counts(state, {}).folders.empty());
}

TEST_F(PanelFixture, TheSheetSavesOnEnterOnlyWhenItsChecksPassAndEscapeDropsTheEdits) {
  add_folder("trips", "Trips");
  auto frame = [&](std::vector<kit::KeyEvent> keys = {}) {
    h.raw_frame([&](kit::Context& ctx) {
      if (named_sheet_open(state.sheet, kVirtualFolderSheet)) virtual_folder_sheet(state, ctx);
    }, std::move(keys));
  };
  virtual_folder_editor_edit(state, "trips");
  folder_editor_change([](FolderEditor& e) { e.name = "  "; });
  frame();
  frame({UiHarness::key(SDLK_RETURN)});
  EXPECT_EQ(project().folders[0].name, "Trips");
  EXPECT_TRUE(folder_editor_copy());

  folder_editor_change([](FolderEditor& e) { e.name = "Journeys"; });
  frame({UiHarness::key(SDLK_RETURN)});
  EXPECT_EQ(project().folders[0].name, "Journeys");
  EXPECT_FALSE(folder_editor_copy());
  EXPECT_FALSE(sheet_open(state.sheet));

  virtual_folder_editor_edit(state, "trips");
  folder_editor_change([](FolderEditor& e) { e.name = "Dropped"; });
  frame();
  frame({UiHarness::key(SDLK_ESCAPE)});
  EXPECT_FALSE(folder_editor_copy());
  EXPECT_FALSE(sheet_open(state.sheet));
  EXPECT_EQ(project().folders[0].name, "Journeys");

  // A new folder's name field takes the keyboard; Escape while typing there still closes.
  virtual_folder_editor_open(state, false, true);
  frame();
  frame();
  frame({UiHarness::key(SDLK_ESCAPE)});
  EXPECT_FALSE(folder_editor_copy());
  EXPECT_FALSE(sheet_open(state.sheet));
  EXPECT_EQ(project().folders.size(), 1u);

  // A sheet left open without an editor closes itself.
  state.sheet = named_sheet(std::string(kVirtualFolderSheet));
  frame();
  EXPECT_FALSE(sheet_open(state.sheet));
}

}  // namespace
}  // namespace fotarium::app::ui
