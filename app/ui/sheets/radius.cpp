#include "app/ui/sheets/radius.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <SDL_keycode.h>

#include "app/state/app_state.h"
#include "app/state/projects.h"
#include "app/state/sheet.h"
#include "app/ui/sheet.h"
#include "app/ui/toolbar/toolbar_choices.h"
#include "app/ui/widgets/buttons.h"
#include "app/ui/widgets/fields.h"
#include "core/text/numbers.h"

namespace fotarium::app::ui {

namespace {

constexpr float kSheetWidth = 480;
constexpr float kBodyHeight = 560;
constexpr Color kAccent = kit::rgb(10, 100, 216);
constexpr double kMin = 10;
constexpr double kMax = 100000;
constexpr std::array<double, 8> kSnaps = {50, 100, 250, 500, 1000, 2000, 5000, 10000};

// Fixed ids of the sheet's own widgets; only stable and private to this sheet.
constexpr kit::Id kSlider = kit::id_combine(0, "radius-sheet-slider");
constexpr kit::Id kField = kit::id_combine(0, "radius-sheet-field");

}  // namespace

std::optional<std::string>& radius_text_slot() {
  thread_local std::optional<std::string> slot;
  return slot;
}

float radius_slider_position(double metres) {
  double c = std::isfinite(metres) ? std::clamp(std::round(metres), kMin, kMax) : 250;
  return static_cast<float>((std::log10(c) - 1) * 0.25);
}

double radius_from_slider(float position) {
  double t = std::isfinite(position) ? std::clamp(static_cast<double>(position), 0.0, 1.0) : 0.0;
  double e = std::pow(10.0, 4 * t + 1);
  for (double snap : kSnaps) {
    if (std::fabs(std::log10(e) - std::log10(snap)) <= 0.03) return snap;
  }
  double step = e < 100 ? 5 : e < 1000 ? 10 : e < 10000 ? 100 : 1000;
  return std::clamp(std::round(std::round(e / step) * step), kMin, kMax);
}

void radius_scale_row(Ui& ui, Color color) {
  ui.child(kit::Direction::left_to_right, Vec2(ui.available_width(), 0), [&](Ui& row) {
    text_label(row, "10 m", 12, color);
    row.child(kit::Direction::right_to_left, Vec2(0, 0), [&](Ui& right) { text_label(right, "100 km", 12, color); });
  });
}

void radius_sheet_body(Ui& ui, float sheet_width, double radius, bool valid, std::string& text, RadiusInput& input,
                       Color text_dim, Color danger) {
  float width = sheet_width - 48;
  ui.child(kit::Direction::top_down, Vec2(width, 0), [&](Ui& body) {
    body.layout().spacing(Vec2(body.layout().spacing().x, 8));
    float position = radius_slider_position(radius);
    if (slider_f32(body, kSlider, position, 0, 1, body.available_width())) input.picked = radius_from_slider(position);
    radius_scale_row(body, text_dim);
    bool enter = body.ctx().input().has_press(SDLK_RETURN) || body.ctx().input().has_press(SDLK_KP_ENTER);
    Response field = text_field(body, kField, text, 220, "250 m", !valid);
    if (field.lost_focus && enter) input.enter = true;
    if (!valid) text_label(body, "Type a distance from 10 m to 100 km, like 750 m or 1.5 km.", 12.5f, danger);
  });
}

void radius_sheet_footer(Ui& ui, bool valid, bool& done, bool& cancel) {
  std::tie(done, cancel) = sheet_footer_buttons(ui, "Done", valid);
}

void radius_sheet(AppState& state, kit::Context& ctx) {
  double radius = current_location_radius(state.settings);
  std::optional<std::string>& slot = radius_text_slot();
  if (!slot) slot = core::format_distance(radius);
  std::string& text = *slot;
  bool valid = core::parse_distance(text).has_value();
  const ThemeColors& c = theme_colors(ctx.dark());
  SheetParams params;
  params.id = "radius";
  params.title = "Location Radius";
  params.subtitle = "Photos and videos taken within this distance of each other are one place.";
  params.width = kSheetWidth;
  params.body_height = kBodyHeight;
  params.accent = kAccent;
  params.icon = 46;
  RadiusInput input;
  bool done = false, cancel = false;
  float width = sheet_geometry(kSheetWidth, kBodyHeight, ctx.screen_size()).width;
  bool close = show_sheet(
      ctx, params, [&](Ui& body) { radius_sheet_body(body, width, radius, valid, text, input, c.text_dim, c.danger); },
      [&](Ui& footer) { radius_sheet_footer(footer, valid, done, cancel); });
  bool confirmed = done || input.enter;
  // The slider applies as it moves: Cancel does not take it back.
  if (input.picked) {
    set_location_radius(state, *input.picked);
    text = core::format_distance(*input.picked);
  }
  if (confirmed) {
    if (std::optional<double> metres = core::parse_distance(text)) set_location_radius(state, *metres);
  }
  if (confirmed || close || cancel) {
    slot.reset();
    state.sheet = sheet::None{};
  }
}

}  // namespace fotarium::app::ui
