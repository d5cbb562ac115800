#include "app/ui/folders/folder_menus.h"

#include <gtest/gtest.h>

#include "app/automation/tests/state_fixture.h"
#include "app/state/library_edits.h"
#include "app/state/undo.h"
#include "app/ui/folders/folder_editor.h"
#include "app/ui/tests/ui_harness.h"
#include "core/catalogue/library.h"

namespace fotarium::app::ui {
namespace {

using testing::UiHarness;

struct MenusFixture : ::testing::Test {
  UiHarness h;
  AppState state;
  std::vector<std::string> ids;
  MenusFixture() {
    folder_editor_store(std::nullopt);
    folder_counts_forget();
    add_project(state, {"a.jpg", "b.jpg", "c.jpg", "d.mp4"});
    for (const core::MediaFile& f : project().files) ids.push_back(f.id);
    add_folder("trips", "Trips");
    add_folder("videos", "Videos", std::nullopt, core::FolderType::Smart);
    project().folders.back().rules.kind = core::MediaKind::Video;
  }
  ~MenusFixture() override { folder_editor_store(std::nullopt); }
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
  std::size_t members(std::string_view folder) {
    std::size_t n = 0;
    for (const core::MediaFile& f : project().files) n += std::ranges::count(f.folder_ids, folder);
    return n;
  }
  // One frame of the rows with the given keys; rows lie edge to edge from the top.
  void rows(const std::function<void(Ui&)>& body, std::vector<kit::KeyEvent> keys = {}) {
    h.frame([&](Ui& ui) {
      ui.child(kit::Direction::top_down, Vec2(300, 0), body, [](kit::Layout& l) { l.spacing(Vec2(8, 0)); });
    }, std::move(keys));
  }
  void click_at(Vec2 at, const std::function<void(Ui&)>& body) {
    h.move_to(at);
    rows(body);
    h.press();
    rows(body);
    h.release();
    rows(body);
    h.pointer.known = false;
  }
};

TEST_F(MenusFixture, TheMembershipRowFillsAPartlyFilledFolderThenEmptiesIt) {
  folder_add_or_remove_files(state, "trips", {ids[0], ids[1]}, true);
  std::vector<std::string> selected = {ids[0], ids[1], ids[2]};
  auto section = [&](Ui& ui) {
    virtual_folder_membership(state, ui, selected, folder_membership_counts(state, selected));
  };
  FolderMembershipList before = folder_membership_counts(state, selected);
  ASSERT_EQ(before.folders.size(), 2u);
  EXPECT_EQ(before.folders[0].members, 2u);
  EXPECT_EQ(before.folders[1].members, 0u) << "no selected file is a video";

  // Tab reaches the first row (Trips); the smart folder's row is disabled and takes no focus.
  rows(section);
  rows(section, {UiHarness::key(SDLK_TAB)});
  rows(section, {UiHarness::key(SDLK_SPACE)});
  EXPECT_EQ(members("trips"), 3u) << "the rest of the selection joined";
  rows(section, {UiHarness::key(SDLK_SPACE)});
  EXPECT_EQ(members("trips"), 0u) << "a folder holding all of the selection loses it all";
  EXPECT_EQ(state.undo_stack.back().label, "Remove from Folder");

  // Nothing selected: no section at all.
  std::vector<std::string> none;
  bool drew = false;
  rows([&](Ui& ui) {
    virtual_folder_membership(state, ui, none, folder_membership_counts(state, none));
    drew = !ui.layout().empty();
  });
  EXPECT_FALSE(drew);
}

TEST_F(MenusFixture, TheRowMenuEditsMakesInsideExcludesAndDeletes) {
  add_folder("inner", "Inner", "trips");
  add_folder("deeper", "Deeper", "inner");
  bool excluded = false;
  auto menu = [&](Ui& ui) { folder_row_menu(ui, state, "trips", excluded); };
  // Rows are 34 high: Edit…, New Folder Inside…, Exclude from Project, a separator, Delete Folder.
  click_at(Vec2(100, 34 + 17), menu);
  EXPECT_EQ(state.collection, (Collection{Collection::Kind::folder, "trips"}));
  std::optional<FolderEditor> editor = folder_editor_copy();
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->parent_id, std::optional<std::string>("trips"));
  EXPECT_FALSE(editor->with_selection);

  click_at(Vec2(100, 17), menu);
  editor = folder_editor_copy();
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->editing_id, std::optional<std::string>("trips"));

  click_at(Vec2(100, 68 + 17), menu);
  EXPECT_TRUE(project().folders[0].excluded);
  excluded = true;
  click_at(Vec2(100, 68 + 17), menu);
  EXPECT_FALSE(project().folders[0].excluded);

  // Delete Folder takes the folders below along; Undo brings all three back.
  rows(menu);
  float bottom = 0;
  rows([&](Ui& ui) {
    menu(ui);
    bottom = ui.layout().used().Max.y;
  });
  click_at(Vec2(100, bottom - 17), menu);
  EXPECT_EQ(project().folders.size(), 1u) << "only the smart folder is left";
  EXPECT_EQ(state.collection.kind, Collection::Kind::all);
  undo(state);
  EXPECT_EQ(project().folders.size(), 4u);
}

}  // namespace
}  // namespace fotarium::app::ui
