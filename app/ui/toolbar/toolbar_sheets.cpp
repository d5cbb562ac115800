#include "app/ui/toolbar/toolbar_sheets.h"

#include <algorithm>
#include <array>

#include <SDL_keycode.h>

#include "app/state/app_state.h"
#include "app/state/sheet.h"
#include "app/ui/sheet.h"
#include "app/ui/toolbar/toolbar_menus.h"
#include "app/ui/widgets/buttons.h"
#include "app/ui/widgets/fields.h"
#include "core/text/dates.h"
#include "core/text/numbers.h"

namespace fotarium::app::ui {

namespace {

constexpr std::array<core::DateUnit, 3> kUnits = {core::DateUnit::Days, core::DateUnit::Weeks, core::DateUnit::Months};
constexpr float kSheetWidth = 560;

std::string iso_day_text(const core::IsoDate& day) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", day.year, day.month, day.day);
  return text;
}

// Fixed ids of the sheets' own fields; only stable and distinct from each other.
constexpr kit::Id kCountField = kit::id_combine(0, "dates-sheet-count");
constexpr kit::Id kRadiusSlider = kit::id_combine(0, "radius-sheet-slider");
constexpr kit::Id kRadiusField = kit::id_combine(0, "radius-sheet-field");

}  // namespace

std::optional<DatesSheetState>& dates_sheet_slot() {
  thread_local std::optional<DatesSheetState> slot;
  return slot;
}

std::optional<RadiusSheetState>& radius_sheet_slot() {
  thread_local std::optional<RadiusSheetState> slot;
  return slot;
}

DatesSheetState dates_sheet_opening(const core::DateRange& current, DatesSheetMode mode) {
  DatesSheetState sheet;
  sheet.mode = mode;
  if (const auto* last = std::get_if<core::DateRange::Last>(&current.value)) {
    sheet.count_text = std::to_string(last->count);
    sheet.unit_index = static_cast<std::size_t>(std::ranges::find(kUnits, last->unit) - kUnits.begin());
  }
  if (const auto* range = std::get_if<core::DateRange::Range>(&current.value)) {
    if (range->from) sheet.from_text = iso_day_text(*range->from);
    if (range->to) sheet.until_text = iso_day_text(*range->to);
  }
  return sheet;
}

RadiusSheetState radius_sheet_opening(double current_radius) {
  RadiusSheetState sheet;
  sheet.text = format_radius(current_radius);
  return sheet;
}

core::DateUnit date_unit_at(std::size_t index) { return kUnits[std::min(index, kUnits.size() - 1)]; }

std::expected<core::DateRange, std::string> dates_sheet_result(const DatesSheetState& sheet) {
  return dates_sheet_result(sheet.mode, sheet.from_text, sheet.until_text, sheet.count_text,
                            date_unit_at(sheet.unit_index));
}

// --- The date range entry ----------------------------------------------------------------

void field_caption(Ui& ui, std::string_view caption, Color color) {
  ui.child(kit::Direction::left_to_right, Vec2(60, 32), [&](Ui& cell) {
    cell.layout().include(Rect(cell.layout().cursor(), cell.layout().cursor() + Vec2(60, 32)));
    text_label(cell, caption, 14, color);
  }, [](kit::Layout& l) { l.cross(kit::Align::center, 32); });
}

void date_field_row(Ui& ui, std::string_view row_id, std::string_view caption, Color color, std::string& text) {
  field_caption(ui, caption, color);
  text_field(ui, kit::id_combine(ui.id(), row_id), text, 160, "YYYY-MM-DD", false);
  if (action_button(ui, no_icon, "Today", ButtonLook::quiet, true).clicked) {
    text = day_text_of_local_ms(core::now_local_ms());
  }
  if (!text.empty() && action_button(ui, no_icon, "Clear", ButtonLook::quiet, true).clicked) text.clear();
}

void last_count_row(Ui& ui, Color color, std::string& count_text, std::size_t& unit_index,
                    const std::expected<core::DateRange, std::string>& result) {
  text_label(ui, "Last", 14, color);
  text_field(ui, kCountField, count_text, 80, "14", !result.has_value());
  static const std::array<SegmentedOption, 3> options = {
      SegmentedOption{"Days", ""}, SegmentedOption{"Weeks", ""}, SegmentedOption{"Months", ""}};
  if (auto chosen = segmented_choice(ui, "date-unit", options, unit_index)) unit_index = *chosen;
}

void date_range_body(Ui& ui, float sheet_width, DatesSheetState& sheet, Color text_dim, Color danger,
                     const std::expected<core::DateRange, std::string>& result) {
  float width = sheet_width - 48;
  ui.child(kit::Direction::top_down, Vec2(width, 0), [&](Ui& body) {
    body.layout().spacing(Vec2(body.layout().spacing().x, 8));
    auto row = [&](const std::function<void(Ui&)>& content) {
      body.child(kit::Direction::left_to_right, Vec2(width, 0), content,
                 [](kit::Layout& l) { l.cross(kit::Align::center, 36); });
    };
    if (sheet.mode == DatesSheetMode::range) {
      row([&](Ui& r) { date_field_row(r, "date-from", "From", text_dim, sheet.from_text); });
      row([&](Ui& r) { date_field_row(r, "date-until", "Until", text_dim, sheet.until_text); });
    } else {
      row([&](Ui& r) { last_count_row(r, text_dim, sheet.count_text, sheet.unit_index, result); });
    }
    body.add_space(4);
    // The line says what was typed as the sheet reads it in this very frame.
    std::expected<core::DateRange, std::string> now = dates_sheet_result(sheet);
    if (now) text_label(body, "Shows: " + core::date_range_label(*now), 13, text_dim);
    else text_label(body, now.error(), 13, danger);
  });
}

// --- The distance entry --------------------------------------------------------------------

void radius_scale_labels(Ui& ui, Color color) {
  ui.child(kit::Direction::left_to_right, Vec2(ui.available_width(), 0), [&](Ui& row) {
    text_label(row, "10 m", 12, color);
    row.child(kit::Direction::right_to_left, Vec2(0, 0), [&](Ui& right) { text_label(right, "100 km", 12, color); });
  });
}

void radius_entry(Ui& ui, float sheet_width, double current_radius, std::optional<double>& slider_pick,
                  Color text_dim, Color danger, std::string& radius_text, bool radius_text_valid, bool& radius_submit) {
  float width = sheet_width - 48;
  ui.child(kit::Direction::top_down, Vec2(width, 0), [&](Ui& body) {
    body.layout().spacing(Vec2(body.layout().spacing().x, 8));
    float position = radius_slider_position(current_radius);
    if (slider_f32(body, kRadiusSlider, position, 0, 1, body.available_width())) {
      slider_pick = radius_from_slider(position);
    }
    radius_scale_labels(body, text_dim);
    bool enter = body.ctx().input().has_press(SDLK_RETURN) || body.ctx().input().has_press(SDLK_KP_ENTER);
    Response field = text_field(body, kRadiusField, radius_text, 220, "250 m", !radius_text_valid);
    if (field.lost_focus && enter) radius_submit = true;
    if (!radius_text_valid) {
      text_label(body, "Type a distance from 10 m to 100 km, like 750 m or 1.5 km.", 12.5f, danger);
    }
  });
}

// --- Footers -------------------------------------------------------------------------------

void dates_sheet_footer(Ui& ui, bool enabled, bool& confirm, bool& cancel) {
  std::tie(confirm, cancel) = sheet_footer_buttons(ui, "Show", enabled);
}

void radius_sheet_footer(Ui& ui, bool enabled, bool& confirm, bool& cancel) {
  std::tie(confirm, cancel) = sheet_footer_buttons(ui, "Done", enabled);
}

// --- The sheets ------------------------------------------------------------------------------

namespace {

bool dates_sheet(kit::Context& ctx, AppState& state) {
  std::optional<DatesSheetState>& slot = dates_sheet_slot();
  if (!slot) slot = dates_sheet_opening(current_project_filters(state).dates, DatesSheetMode::range);
  DatesSheetState& sheet = *slot;
  const ThemeColors& c = theme_colors(ctx.dark());
  bool last = sheet.mode == DatesSheetMode::last;
  SheetParams spec;
  spec.id = "dates";
  spec.title = last ? "Last Days, Weeks or Months" : "Custom Range";
  spec.subtitle = last ? "Files taken (or changed) recently" : "Files taken (or changed) between two days";
  spec.width = kSheetWidth;
  spec.icon = 12;
  spec.body_height = 200;
  std::expected<core::DateRange, std::string> result = dates_sheet_result(sheet);
  bool confirm = false, cancel = false;
  bool close = show_sheet(
      ctx, spec, [&](Ui& body) { date_range_body(body, sheet_geometry(kSheetWidth, 0, ctx.screen_size()).width, sheet,
                                                 c.text_dim, c.danger, result); },
      [&](Ui& footer) {
        // The footer follows what was typed in this frame's body.
        dates_sheet_footer(footer, dates_sheet_result(sheet).has_value(), confirm, cancel);
      });
  if (confirm) {
    if (auto chosen = dates_sheet_result(sheet)) {
      change_project_filters(state, [&](core::ProjectFilters& f) { f.dates = *chosen; });
    }
  }
  if (confirm || cancel || close) state.sheet = sheet::None{};
  return true;
}

bool radius_sheet(kit::Context& ctx, AppState& state) {
  std::optional<RadiusSheetState>& slot = radius_sheet_slot();
  if (!slot) slot = radius_sheet_opening(current_location_radius(state.settings));
  RadiusSheetState& sheet = *slot;
  const ThemeColors& c = theme_colors(ctx.dark());
  SheetParams spec;
  spec.id = "radius";
  spec.title = "Location Radius";
  spec.subtitle = "Photos and videos taken within this distance of each other are one place.";
  spec.width = kSheetWidth;
  spec.icon = 46;
  spec.body_height = 200;
  sheet.slider_pick.reset();
  sheet.submit = false;
  bool confirm = false, cancel = false;
  double radius = current_location_radius(state.settings);
  bool close = show_sheet(
      ctx, spec,
      [&](Ui& body) {
        bool valid = core::parse_distance_metres(sheet.text).has_value();
        radius_entry(body, sheet_geometry(kSheetWidth, 0, ctx.screen_size()).width, radius, sheet.slider_pick,
                     c.text_dim, c.danger, sheet.text, valid, sheet.submit);
        if (sheet.slider_pick) {
          choose_radius(state, *sheet.slider_pick);
          sheet.text = format_radius(current_location_radius(state.settings));
        }
      },
      [&](Ui& footer) {
        radius_sheet_footer(footer, core::parse_distance_metres(sheet.text).has_value(), confirm, cancel);
      });
  if (confirm || sheet.submit) {
    if (auto metres = core::parse_distance_metres(sheet.text)) choose_radius(state, *metres);
    state.sheet = sheet::None{};
  } else if (cancel || close) {
    state.sheet = sheet::None{};
  }
  return true;
}

}  // namespace

bool toolbar_sheet(kit::Context& ctx, AppState& state) {
  bool dates = std::holds_alternative<sheet::Dates>(state.sheet);
  bool radius = named_sheet_open(state.sheet, radius_sheet_id);
  if (!dates) dates_sheet_slot().reset();
  if (!radius) radius_sheet_slot().reset();
  if (dates) return dates_sheet(ctx, state);
  if (radius) return radius_sheet(ctx, state);
  return false;
}

}  // namespace fotarium::app::ui
