// The Flag and Rating and the Edits submenus of the file context menu, drawn in a popup on
// a window-less toolkit context over a catalogued project, and the library's edit
// clipboard and templates they use.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/photo_editor/photo_edits.h"
#include "app/state/sheet.h"
#include "app/ui/menus/edit_settings_menu.h"
#include "app/ui/menus/flag_rating_menu.h"
#include "app/ui/tests/file_menu_fixture.h"
#include "app/ui/tests/ui_harness.h"
#include "core/persist/json.h"

namespace fotarium::app::ui {
namespace {

using testing::MenuFixture;
using testing::UiHarness;

// Draws `body` in an open popup and clicks at the centre of the row that starts `offset`
// points below the popup's first row and is `height` high.
class PopupClicker {
 public:
  explicit PopupClicker(std::function<void(kit::Ui&)> body) : body_(std::move(body)) {}
  void click(float offset, float height = 34) {
    h_.ctx.open_popup(id_);
    frame();
    h_.move_to({100, top_ + offset + height / 2});
    frame();
    h_.press();
    frame();
    h_.release();
    frame();
  }
  bool open() const { return h_.ctx.popup_open(id_); }

 private:
  void frame() {
    h_.raw_frame([&](kit::Context& c) {
      c.popup(id_, kit::Rect(10, 10, 10, 10), 240, [&](kit::Ui& ui) {
        ui.layout().spacing(kit::Vec2(ui.layout().spacing().x, 0));
        top_ = ui.layout().cursor().y;
        body_(ui);
      });
    });
  }
  UiHarness h_;
  kit::Id id_ = 5;
  float top_ = 0;
  std::function<void(kit::Ui&)> body_;
};

// Rows 34 points high below the three flag rows and the 9-point separator.
float rating_row(int index) { return 3 * 34 + 9 + 34.0f * static_cast<float>(index); }

TEST(FlagRatingMenu, RatingsToggleFlagsDoNotAndOnlyPhotosChange) {
  MenuFixture f;
  const std::vector<std::string> targets = {f.id("a.jpg"), f.id("b.jpg"), f.id("clip.mp4")};
  PopupClicker menu([&](kit::Ui& ui) { flag_rating_menu(f.state, targets, ui); });

  menu.click(rating_row(2));  // ★★★
  EXPECT_FALSE(menu.open());
  EXPECT_EQ(f.file("a.jpg").rating, 3);
  EXPECT_EQ(f.file("b.jpg").rating, 3);
  EXPECT_FALSE(f.file("clip.mp4").rating);
  EXPECT_EQ(f.state.undo_stack.size(), 1u);
  menu.click(rating_row(2));  // every photo has three stars: the rating goes
  EXPECT_FALSE(f.file("a.jpg").rating);
  EXPECT_EQ(f.state.undo_stack.size(), 2u);

  menu.click(0);  // Pick
  EXPECT_EQ(f.file("b.jpg").flag, core::Flag::Pick);
  menu.click(0);  // again: nothing changes, nothing is recorded
  EXPECT_EQ(f.file("b.jpg").flag, core::Flag::Pick);
  EXPECT_EQ(f.state.undo_stack.size(), 3u);
  menu.click(34);  // Reject
  EXPECT_EQ(f.file("a.jpg").flag, core::Flag::Reject);
  menu.click(2 * 34);  // Clear Flag
  EXPECT_FALSE(f.file("a.jpg").flag);
  menu.click(rating_row(4));  // ★★★★★
  EXPECT_EQ(f.file("a.jpg").rating, 5);
  menu.click(rating_row(5));  // Clear Rating
  EXPECT_FALSE(f.file("a.jpg").rating);
  EXPECT_FALSE(f.file("b.jpg").rating);
}

// "+" enabled, "-" dim.
std::vector<std::string> outline(const std::vector<EditSettingsRow>& rows) {
  std::vector<std::string> out;
  for (const EditSettingsRow& r : rows) out.push_back((r.enabled ? "+" : "-") + std::string(r.label));
  return out;
}

core::Json recipe(std::string_view text) { return *core::parse_json(text); }

TEST(EditSettingsMenu, RowsFollowTheEditsTheTargetsAndTheClipboard) {
  edit_clipboard_put(std::nullopt);
  MenuFixture f;
  const std::string a = f.id("a.jpg"), b = f.id("b.jpg");
  EXPECT_EQ(outline(edit_settings_rows(f.state, a, {a}, false)),
            (std::vector<std::string>{"-Copy Edit Settings", "-Paste Edit Settings",
                                      "-Paste Edit Settings Selectively…", "-Revert to Original",
                                      "-Export Edited Copy"}));
  f.file("b.jpg").image_edit = recipe(R"({"exposure": 1})");
  EXPECT_EQ(outline(edit_settings_rows(f.state, a, {a, b}, true)),
            (std::vector<std::string>{"-Copy Edit Settings", "-Paste Edit Settings",
                                      "-Paste Edit Settings Selectively…", "+Apply Template",
                                      "+Revert to Original", "-Export Edited Copy"}));
  // Two targets keep Export Edited Copy dim even for an edited clicked photo.
  EXPECT_EQ(outline(edit_settings_rows(f.state, b, {a, b}, false)),
            (std::vector<std::string>{"+Copy Edit Settings", "-Paste Edit Settings",
                                      "-Paste Edit Settings Selectively…", "+Revert to Original",
                                      "-Export Edited Copy"}));
  copy_edit_settings(f.state, b);
  EXPECT_EQ(outline(edit_settings_rows(f.state, b, {b}, false)),
            (std::vector<std::string>{"+Copy Edit Settings", "+Paste Edit Settings",
                                      "+Paste Edit Settings Selectively…", "+Revert to Original",
                                      "+Export Edited Copy"}));
  edit_clipboard_put(std::nullopt);
}

TEST(EditSettingsMenu, RowsCopyOpenTheSelectiveSheetAndRevert) {
  edit_clipboard_put(std::nullopt);
  MenuFixture f;
  const std::string a = f.id("a.jpg"), b = f.id("b.jpg");
  f.file("a.jpg").image_edit = recipe(R"({"exposure": 1, "crop": null})");
  const std::vector<std::string> targets = {a, b};
  PopupClicker menu([&](kit::Ui& ui) { edit_settings_menu(f.state, ui, a, targets); });
  menu.click(0);  // Copy Edit Settings
  EXPECT_FALSE(menu.open());
  EXPECT_EQ(edit_clipboard_get(), f.file("a.jpg").image_edit);
  menu.click(2 * 34);  // Paste Edit Settings Selectively…
  const sheet::Named* named = open_named_sheet(f.state.sheet, "paste-edits");
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(named_arguments(f.state.sheet), targets);
  menu.click(3 * 34);  // Revert to Original (no templates saved)
  EXPECT_FALSE(f.file("a.jpg").image_edit);
  ASSERT_EQ(f.state.undo_stack.size(), 1u);
  EXPECT_EQ(f.state.undo_stack.back().label, "Revert to Original");
  // With nothing left to revert no step is recorded.
  revert_recipes(f.state, targets);
  EXPECT_EQ(f.state.undo_stack.size(), 1u);
  edit_clipboard_put(std::nullopt);
}

TEST(EditTemplates, LoadedInFileOrderAndAppliedToPhotosOnly) {
  MenuFixture f;
  const auto file = f.storage.data() / "image-presets.json";
  struct Case {
    std::string text;
    std::vector<std::string> names;
  };
  const std::vector<Case> cases = {
      {"", {}},
      {"not json", {}},
      {R"({"presets": {}})", {}},
      {R"({"presets": [{"name": "Warm", "recipe": {"exposure": 0.5}}, {"name": 3, "recipe": {}},
          {"name": "No recipe"}, {"name": "Cool", "recipe": {"exposure": -0.5}}]})",
       {"Warm", "Cool"}},
  };
  for (const Case& c : cases) {
    if (!c.text.empty()) core::write_bytes(file, c.text);
    std::vector<std::string> names;
    for (const Template& t : load_templates()) names.push_back(t.name);
    EXPECT_EQ(names, c.names) << c.text;
  }
  std::vector<Template> templates = load_templates();
  ASSERT_EQ(templates.size(), 2u);
  apply_template(f.state, {f.id("a.jpg"), f.id("clip.mp4")}, templates.front().recipe, templates.front().name);
  EXPECT_EQ(f.file("a.jpg").image_edit, core::recipe_with_defaults(templates.front().recipe));
  EXPECT_FALSE(f.file("clip.mp4").image_edit);
  ASSERT_EQ(f.state.undo_stack.size(), 1u);
  EXPECT_EQ(f.state.undo_stack.back().label, "Apply \u201cWarm\u201d");
}

}  // namespace
}  // namespace fotarium::app::ui
