// The information panel's setting and commands, and the panel's and the update dialog's
// pieces drawn on the window-less toolkit.
#include "app/ui/preview_info/preview_info.h"

#include <gtest/gtest.h>

#include "app/state/app_state.h"
#include "app/ui/preview_info/update_texts.h"
#include "app/ui/tests/ui_harness.h"

namespace fotarium::app {
namespace {

std::optional<bool> stored(const AppState& state) {
  auto found = state.settings.extra.find("previewInfoShown");
  if (found == state.settings.extra.end()) return std::nullopt;
  EXPECT_TRUE(found->second.is_bool());
  return found->second.as_bool();
}

TEST(PreviewInfo, TheCommandWritesOnlyWhatChangesTheShownStateAndPrintsIt) {
  struct Step {
    const char* argument;
    std::string result;         // "ok", the printed line, or the failure
    std::optional<bool> value;  // stored afterwards
    bool written;               // the settings were marked changed
  };
  const Step steps[] = {
      {"print", "automation: preview-info shown=true", std::nullopt, false},  // missing counts as shown
      {"on", "ok", std::nullopt, false},
      {"off", "ok", false, true},
      {" \tprint  ", "automation: preview-info shown=false", false, false},
      {"off", "ok", false, false},
      {"toggle", "ok", true, true},
      {"on", "ok", true, false},
      {"toggle", "ok", false, true},
      {"show", "preview-info on|off|toggle|print", false, false},
      {"", "preview-info on|off|toggle|print", false, false},
      {"ON", "preview-info on|off|toggle|print", false, false},
  };
  AppState state;
  for (const Step& step : steps) {
    state.settings_dirty_since.reset();
    auto done = preview_info_command(state, step.argument);
    std::string result = done ? done->value_or("ok") : done.error();
    EXPECT_EQ(result, step.result) << step.argument;
    EXPECT_EQ(stored(state), step.value) << step.argument;
    EXPECT_EQ(state.settings_dirty_since.has_value(), step.written) << step.argument;
  }
}

TEST(PreviewInfo, TheKeyTogglesFromWhateverIsStoredAndGetInfoShowsTheInspector) {
  AppState state;
  state.settings.extra["previewInfoShown"] = core::Json(std::string("yes"));  // not a boolean: shown
  toggle_preview_info(state);
  EXPECT_EQ(stored(state), false);
  toggle_preview_info(state);
  EXPECT_EQ(stored(state), true);

  for (bool shown_before : {false, true}) {
    state.settings.window.inspector_shown = shown_before;
    state.settings_dirty_since.reset();
    EXPECT_EQ(get_info_command(state), "automation: get-info inspector=true");
    EXPECT_TRUE(state.settings.window.inspector_shown);
    EXPECT_EQ(state.settings_dirty_since.has_value(), !shown_before);
  }
  std::vector<std::string> names;
  for (const AutomationCommand& command : preview_info_commands()) names.push_back(command.name);
  EXPECT_EQ(names, (std::vector<std::string>{"get-info", "preview-info"}));
}

TEST(PreviewInfo, TheBodyKeepsToItsWidthAndTheReleaseNotesToTheirHeight) {
  ui::testing::UiHarness harness(true);
  AppState state;
  core::MediaFile file;
  file.name = "a rather long file name that has to wrap over several lines in the panel.jpg";
  file.path = "/photos/" + file.name;
  file.extension = ".jpg";
  file.kind = core::MediaKind::Image;
  ui::kit::Rect body, empty, few, many;
  std::vector<std::string> twenty(20, "A note about what changed in this release.");
  for (int frame = 0; frame < 2; ++frame) {
    harness.frame([&](ui::kit::Ui& ui) {
      ui.child(ui::kit::Direction::top_down, ui::kit::Vec2(600, 0), [&](ui::kit::Ui& column) {
        ui::viewer_info_body(column, state, ui::dark_theme_colors, file, std::nullopt);
        body = column.layout().used();
      });
      auto notes = [&](const std::vector<std::string>& list) {
        ui::kit::Rect used;
        ui.child(ui::kit::Direction::top_down, ui::kit::Vec2(400, 0), [&](ui::kit::Ui& column) {
          ui::update_whats_new(column, list);
          used = column.layout().empty() ? ui::kit::Rect() : column.layout().used();
        });
        return used;
      };
      empty = notes({});
      few = notes({"One fix."});
      many = notes(twenty);
    });
  }
  EXPECT_LE(body.GetWidth(), 268.5f);
  EXPECT_GT(body.GetHeight(), 200.0f) << "the name, two sections and the file manager's button";
  EXPECT_LE(empty.GetHeight(), 0.5f) << "no notes: no heading either";
  EXPECT_GT(few.GetHeight(), 20.0f);
  EXPECT_GT(many.GetHeight(), few.GetHeight());
  EXPECT_LE(many.GetHeight(), 8 + 40 + ui::whats_new_max_height) << "the list scrolls inside its area";
}

}  // namespace
}  // namespace fotarium::app
