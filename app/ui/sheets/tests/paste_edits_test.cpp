// The Paste Edit Settings sheet on a window-less toolkit: the rows it offers for the copied
// settings, the choice it remembers, and what "Paste" changes in the catalogue.
#include <gtest/gtest.h>

#include "app/automation/tests/state_fixture.h"
#include "app/photo_editor/edit_clipboard.h"
#include "app/state/app_state.h"
#include "app/state/sheet.h"
#include "app/ui/sheets/paste_edits.h"
#include "app/ui/tests/ui_harness.h"
#include "core/catalogue/library.h"
#include "core/persist/json.h"

namespace fotarium::app::ui {
namespace {

using testing::UiHarness;

core::Recipe recipe_of(std::string_view text) { return *core::parse_json(text); }

class PasteEditsOnHarness : public ::testing::Test {
 protected:
  PasteEditsOnHarness() {
    add_project(state, {"a.jpg", "b.jpg", "c.mp4"});
    for (core::MediaFile& file : state.library.projects.front().files) ids.push_back(file.id);
    state.library.projects.front().files[1].image_edit = recipe_of(R"({"warmth": -3, "contrast": 40})");
  }
  void TearDown() override {
    paste_edits_choice_slot().reset();
    edit_clipboard_put(std::nullopt);
  }
  void open() { state.sheet = named_sheet(std::string(paste_edits_sheet_id), ids); }
  void sheets(std::vector<kit::KeyEvent> keys = {}) {
    h.raw_frame([&](kit::Context& c) {
      if (!named_sheet_open(state.sheet, paste_edits_sheet_id)) return;
      paste_edits_sheet(state, c, named_arguments(state.sheet));
    }, std::move(keys));
  }
  const core::MediaFile& file(std::size_t i) const { return state.library.projects.front().files[i]; }
  UiHarness h;
  AppState state;
  std::vector<std::string> ids;
};

TEST_F(PasteEditsOnHarness, TheChoiceStartsWithEveryEditedGroupAndSwitchesKeepTheirOrder) {
  core::Recipe copied = recipe_of(R"({"exposure": 1, "warmth": 5, "grayscale": true, "crop": {"x": 0.1}})");
  PasteEditsChoice choice = paste_edits_default_choice(copied);
  EXPECT_EQ(choice.groups, (std::vector<std::string>{"light", "blackWhite", "whiteBalance"}));
  EXPECT_FALSE(choice.geometry);
  paste_edits_switch(choice, "light", false);
  paste_edits_switch(choice, "light", true);
  EXPECT_EQ(choice.groups, (std::vector<std::string>{"blackWhite", "whiteBalance", "light"}));
  choice.groups.push_back("blackWhite");  // a repeat leaves with one switch
  paste_edits_switch(choice, "blackWhite", false);
  EXPECT_EQ(choice.groups, (std::vector<std::string>{"whiteBalance", "light"}));
  choice.groups.insert(choice.groups.begin(), "sepia");  // no such group: passed over
  EXPECT_EQ(paste_edits_group_indices(choice), (std::vector<std::size_t>{4, 0}));
}

TEST_F(PasteEditsOnHarness, PasteTakesOnlyTheChosenPartsOntoThePhotosAsOneUndoStep) {
  // Copying from a file without edits keeps what was copied before.
  state.library.projects.front().files[2].image_edit = recipe_of(R"({"exposure": 1, "warmth": 5, "rotation": 90})");
  copy_edit_settings(state, ids[2]);
  copy_edit_settings(state, ids[0]);
  state.library.projects.front().files[2].image_edit.reset();
  open();
  sheets();
  sheets();
  // Remembered from the first frame on: Light and White Balance, no geometry.
  ASSERT_TRUE(paste_edits_choice_slot());
  paste_edits_switch(*paste_edits_choice_slot(), "whiteBalance", false);
  sheets();
  std::size_t undo = state.undo_stack.size();
  sheets({UiHarness::key(SDLK_RETURN)});
  EXPECT_FALSE(sheet_open(state.sheet));
  ASSERT_EQ(state.undo_stack.size(), undo + 1);
  EXPECT_EQ(state.undo_stack.back().label, "Paste Edit Settings");
  // a.jpg had no recipe; b.jpg keeps its warmth; the video is left alone.
  ASSERT_TRUE(file(0).image_edit);
  EXPECT_EQ(file(0).image_edit->find("exposure")->as_double(), 1);
  EXPECT_EQ(file(0).image_edit->find("rotation")->as_double(), 0);
  EXPECT_EQ(file(1).image_edit->find("exposure")->as_double(), 1);
  EXPECT_EQ(file(1).image_edit->find("warmth")->as_double(), -3);
  EXPECT_EQ(core::recipe_number(*file(1).image_edit, "contrast"), 0);  // Light as copied: at its default
  EXPECT_FALSE(file(2).image_edit);
  // The choice outlives the sheet and is offered again.
  ASSERT_TRUE(paste_edits_choice_slot());
  EXPECT_EQ(paste_edits_choice_slot()->groups, (std::vector<std::string>{"light"}));
}

TEST_F(PasteEditsOnHarness, NothingChosenDisablesPasteAndAnEmptyClipboardClosesTheSheet) {
  // Only a crop copied: no group rows, geometry off, so "Paste" is disabled.
  edit_clipboard_put(recipe_of(R"({"crop": {"x": 0.1}})"));
  open();
  sheets();
  sheets();
  sheets({UiHarness::key(SDLK_RETURN)});
  EXPECT_TRUE(named_sheet_open(state.sheet, paste_edits_sheet_id));
  EXPECT_FALSE(file(0).image_edit);
  paste_edits_choice_slot()->geometry = true;
  sheets();
  sheets({UiHarness::key(SDLK_RETURN)});
  EXPECT_FALSE(sheet_open(state.sheet));
  ASSERT_TRUE(file(0).image_edit);
  EXPECT_NE(file(0).image_edit->find("crop"), nullptr);
  EXPECT_EQ(file(1).image_edit->find("contrast")->as_double(), 40);  // no group was pasted

  // Escape closes without pasting; an emptied clipboard closes the sheet on the next frame.
  std::size_t undo = state.undo_stack.size();
  open();
  sheets();
  sheets({UiHarness::key(SDLK_ESCAPE)});
  EXPECT_FALSE(sheet_open(state.sheet));
  open();
  sheets();
  edit_clipboard_put(std::nullopt);
  sheets();
  EXPECT_FALSE(sheet_open(state.sheet));
  EXPECT_EQ(state.undo_stack.size(), undo);
}

}  // namespace
}  // namespace fotarium::app::ui
