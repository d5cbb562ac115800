#include "app/ui/preview_info/preview_info.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "app/places/place_names.h"
#include "app/privacy/inspector_info.h"
#include "app/state/app_state.h"
#include "app/state/saving.h"
#include "app/ui/preview_info/info_facts.h"
#include "core/text/unicode.h"

namespace fotarium::app {

namespace {

constexpr std::string_view preview_info_key = "previewInfoShown";
constexpr std::string_view preview_info_usage = "preview-info on|off|toggle|print";

}  // namespace

bool preview_info_counts_shown(const AppState& state) {
  auto found = state.settings.extra.find(std::string(preview_info_key));
  if (found == state.settings.extra.end() || !found->second.is_bool()) return true;
  return found->second.as_bool();
}

void set_preview_info_shown(AppState& state, bool shown) {
  state.settings.extra[std::string(preview_info_key)] = core::Json(shown);
  mark_settings_dirty(state);
}

void toggle_preview_info(AppState& state) { set_preview_info_shown(state, !preview_info_counts_shown(state)); }

std::string get_info_command(AppState& state) {
  if (!state.settings.window.inspector_shown) {
    state.settings.window.inspector_shown = true;
    mark_settings_dirty(state);
  }
  return "automation: get-info inspector=true";
}

std::expected<std::optional<std::string>, std::string> preview_info_command(AppState& state, std::string_view argument) {
  std::string_view word = core::trim_white_space(argument);
  bool shown = preview_info_counts_shown(state);
  if (word == "on") {
    if (!shown) set_preview_info_shown(state, true);
  } else if (word == "off") {
    if (shown) set_preview_info_shown(state, false);
  } else if (word == "toggle") {
    set_preview_info_shown(state, !shown);
  } else if (word == "print") {
    return fmt::format("automation: preview-info shown={}", shown);
  } else {
    return std::unexpected(std::string(preview_info_usage));
  }
  return std::nullopt;
}

std::vector<AutomationCommand> preview_info_commands() {
  return {
      {"get-info", "get-info (File › Get Info: shows the inspector)",
       [](AutomationRunner&, AppState& state, std::string_view) -> AutomationOutcome {
         automation_print(get_info_command(state));
         return std::nullopt;
       }},
      {"preview-info", "preview-info on|off|toggle|print (the viewers' info panel)",
       [](AutomationRunner&, AppState& state, std::string_view argument) -> AutomationOutcome {
         auto done = preview_info_command(state, argument);
         if (!done) return std::unexpected(done.error());
         if (*done) automation_print(**done);
         return std::nullopt;
       }},
  };
}

}  // namespace fotarium::app

namespace fotarium::app::ui {

namespace {

constexpr float body_width = 268;
constexpr float item_spacing = 8;

}  // namespace

void info_section_title(Ui& ui, Color color, std::string_view title) {
  ui.add_space(6);
  Rect strip = ui.allocate(Vec2(ui.available_width(), 1));
  float y = strip.GetCenter().y;
  ui.painter().line(Vec2(strip.Min.x, y), Vec2(strip.Max.x, y), 1,
                    ui.dark() ? kit::rgb(58, 58, 60) : kit::rgb(226, 226, 228));
  ui.add_space(4);
  strong_label(ui, title, 13.5f, color);
}

void viewer_info_body(Ui& ui, AppState&, const ThemeColors& palette, const core::MediaFile& file,
                      const std::optional<FileDetails>& details, const std::function<void(Ui&)>& file_manager_row) {
  InfoFacts facts = viewer_info_facts(file, details, [](double latitude, double longitude) {
    return place_name(latitude, longitude);
  });
  ui.child(kit::Direction::top_down, Vec2(body_width, 0), [&](Ui& body) {
    body.layout().spacing(Vec2(body.layout().spacing().x, item_spacing));
    strong_label(body, facts.name, 15, palette.text);
    for (const InfoSection& section : facts.sections) {
      info_section_title(body, palette.text_dim, section.title);
      for (const InfoRow& row : section.rows) privacy::info_row(body, palette, row.label, row.value, std::nullopt);
      if (section.file_manager_row && file_manager_row) file_manager_row(body);
      if (section.maps_position) {
        // The inspector's map button, opening the same map service.
        privacy::InspectorInfoHost maps;
        body.child(kit::Direction::left_to_right, Vec2(body.available_width(), 0), [&](Ui& row) {
          privacy::open_in_maps_row(row, section.maps_position->latitude, section.maps_position->longitude, maps);
        });
      }
    }
  });
}

}  // namespace fotarium::app::ui
