#include "app/ui/sheets/dates.h"

#include <charconv>
#include <cstdio>
#include <functional>

#include "app/state/app_state.h"
#include "app/state/sheet.h"
#include "app/ui/sheet.h"
#include "app/ui/toolbar/toolbar_choices.h"
#include "app/ui/widgets/buttons.h"
#include "app/ui/widgets/fields.h"
#include "core/text/calendar.h"
#include "core/text/dates.h"
#include "core/text/numbers.h"
#include "core/text/unicode.h"

namespace fotarium::app::ui {

namespace {

constexpr float kSheetWidth = 480;
constexpr float kBodyHeight = 560;
constexpr Color kAccent = kit::rgb(10, 100, 216);

// Fixed id of the count field; only stable and private to this sheet.
constexpr kit::Id kCountField = kit::id_combine(0, "dates-sheet-count");

bool all_digits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// An optional "+" and decimal digits whose value fits 32 bits.
std::optional<std::uint32_t> typed_count(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (!all_digits(text)) return std::nullopt;
  std::uint32_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::uint8_t unit_index(core::DateUnit unit) {
  switch (unit) {
    case core::DateUnit::Days: return 0;
    case core::DateUnit::Weeks: return 1;
    case core::DateUnit::Months: return 2;
  }
  return 0;
}

}  // namespace

std::optional<DatesForm>& dates_form_slot() {
  thread_local std::optional<DatesForm> slot;
  return slot;
}

core::DateUnit dates_form_unit(std::uint8_t unit) {
  return unit == 1 ? core::DateUnit::Weeks : unit >= 2 ? core::DateUnit::Months : core::DateUnit::Days;
}

std::optional<core::IsoDate> parse_typed_day(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  std::string_view year = text.substr(0, 4), month = text.substr(5, 2), day = text.substr(8, 2);
  if (!all_digits(year) || !all_digits(month) || !all_digits(day)) return std::nullopt;
  if (year == "0000") return std::nullopt;  // the common era has no year 0
  auto number = [](std::string_view digits) {
    std::uint32_t value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value;
  };
  core::IsoDate date{static_cast<std::int32_t>(number(year)), number(month), number(day)};
  if (!core::valid_calendar_date(date.year, date.month, date.day)) return std::nullopt;
  return date;
}

std::string iso_day_text(const core::IsoDate& day) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", day.year, day.month, day.day);
  return text;
}

std::string day_text_of_local_ms(double local_ms) {
  core::CalendarDate day = core::local_ms_to_date_time(local_ms).date;
  return iso_day_text(core::IsoDate{day.year, day.month, day.day});
}

DatesForm dates_form_start(const core::DateRange& current, std::string_view today) {
  DatesForm form;
  if (const auto* last = std::get_if<core::DateRange::Last>(&current.value)) {
    form.count_text = std::to_string(last->count);
    form.unit = unit_index(last->unit);
  } else if (const auto* range = std::get_if<core::DateRange::Range>(&current.value)) {
    if (range->from) form.from_text = iso_day_text(*range->from);
    if (range->to) form.until_text = iso_day_text(*range->to);
  } else {
    form.until_text = std::string(today);
  }
  return form;
}

std::expected<core::DateRange, std::string> dates_form_result(const DatesForm& form, bool custom_range) {
  if (!custom_range) {
    std::uint32_t limit = dates_count_limits[std::min<std::size_t>(form.unit, dates_count_limits.size() - 1)];
    std::optional<std::uint32_t> count = typed_count(core::trim_white_space(form.count_text));
    if (!count || *count < 1 || *count > limit) {
      return std::unexpected("Type a number from 1 to " + core::format_integer_grouped(limit) + ".");
    }
    return core::DateRange{core::DateRange::Last{*count, dates_form_unit(form.unit)}};
  }
  core::DateRange::Range range;
  for (auto [text, day] : {std::pair{std::string_view(form.from_text), &range.from},
                           std::pair{std::string_view(form.until_text), &range.to}}) {
    std::string_view trimmed = core::trim_white_space(text);
    if (trimmed.empty()) continue;
    *day = parse_typed_day(trimmed);
    if (!*day) {
      return std::unexpected("\u201C" + std::string(trimmed) + "\u201D isn\u2019t a date. Type it as 2026-06-15.");
    }
  }
  if (!range.from && !range.to) return std::unexpected("Type a first day, a last day or both.");
  return core::DateRange{range};
}

// --- Body and footer ----------------------------------------------------------------------

namespace {

void field_caption(Ui& ui, std::string_view caption, Color color) {
  ui.child(kit::Direction::left_to_right, Vec2(60, 32), [&](Ui& cell) {
    cell.layout().include(Rect(cell.layout().cursor(), cell.layout().cursor() + Vec2(60, 32)));
    text_label(cell, caption, 14, color);
  }, [](kit::Layout& l) { l.cross(kit::Align::center, 32); });
}

}  // namespace

void date_field_row(Ui& ui, std::string_view row_id, std::string_view caption, Color color, std::string& text) {
  field_caption(ui, caption, color);
  text_field(ui, kit::id_combine(ui.id(), row_id), text, 160, "YYYY-MM-DD", false);
  if (action_button(ui, no_icon, "Today", ButtonLook::quiet, true).clicked) {
    text = day_text_of_local_ms(core::now_local_ms());
  }
  if (!text.empty() && action_button(ui, no_icon, "Clear", ButtonLook::quiet, true).clicked) text.clear();
}

void last_count_row(Ui& ui, Color color, DatesForm& form, bool valid) {
  text_label(ui, "Last", 14, color);
  text_field(ui, kCountField, form.count_text, 80, "14", !valid);
  static const std::array<SegmentedOption, 3> options = {
      SegmentedOption{"Days", ""}, SegmentedOption{"Weeks", ""}, SegmentedOption{"Months", ""}};
  std::size_t chosen_unit = std::min<std::size_t>(form.unit, 2);
  if (auto chosen = segmented_choice(ui, "date-unit", options, chosen_unit)) {
    form.unit = static_cast<std::uint8_t>(*chosen);
  }
}

void date_range_body(Ui& ui, float sheet_width, DatesForm& form, bool custom_range, Color text_dim, Color danger) {
  float width = sheet_width - 48;
  ui.child(kit::Direction::top_down, Vec2(width, 0), [&](Ui& body) {
    body.layout().spacing(Vec2(body.layout().spacing().x, 8));
    auto row = [&](const std::function<void(Ui&)>& content) {
      body.child(kit::Direction::left_to_right, Vec2(width, 0), content,
                 [](kit::Layout& l) { l.cross(kit::Align::center, 36); });
    };
    if (custom_range) {
      row([&](Ui& r) { date_field_row(r, "date-from", "From", text_dim, form.from_text); });
      row([&](Ui& r) { date_field_row(r, "date-until", "Until", text_dim, form.until_text); });
    } else {
      bool valid = dates_form_result(form, false).has_value();
      row([&](Ui& r) { last_count_row(r, text_dim, form, valid); });
    }
    body.add_space(4);
    // The line says what was typed as the sheet reads it in this very frame.
    std::expected<core::DateRange, std::string> now = dates_form_result(form, custom_range);
    if (now) text_label(body, "Shows: " + core::date_range_label(*now), 13, text_dim);
    else text_label(body, now.error(), 13, danger);
  });
}

void dates_sheet_footer(Ui& ui, bool enabled, bool& show_pressed, bool& cancel_pressed) {
  std::tie(show_pressed, cancel_pressed) = sheet_footer_buttons(ui, "Show", enabled);
}

// --- The sheet ------------------------------------------------------------------------------

void dates_sheet(AppState& state, kit::Context& ctx, bool custom_range) {
  std::optional<DatesForm>& slot = dates_form_slot();
  if (!slot) {
    slot = dates_form_start(current_project_filters(state).dates, day_text_of_local_ms(core::now_local_ms()));
  }
  DatesForm& form = *slot;
  const ThemeColors& c = theme_colors(ctx.dark());
  SheetParams params;
  params.id = "dates";
  params.title = custom_range ? "Custom Range" : "Last Days, Weeks or Months";
  params.subtitle = custom_range ? "Files taken (or changed) between two days" : "Files taken (or changed) recently";
  params.width = kSheetWidth;
  params.body_height = kBodyHeight;
  params.accent = kAccent;
  params.icon = 12;
  bool show_pressed = false, cancel_pressed = false;
  float width = sheet_geometry(kSheetWidth, kBodyHeight, ctx.screen_size()).width;
  bool close = show_sheet(
      ctx, params, [&](Ui& body) { date_range_body(body, width, form, custom_range, c.text_dim, c.danger); },
      [&](Ui& footer) {
        // The footer follows what was typed in this frame's body.
        dates_sheet_footer(footer, dates_form_result(form, custom_range).has_value(), show_pressed, cancel_pressed);
      });
  if (show_pressed) {
    // Without a current project nothing is stored; the sheet closes all the same.
    if (auto chosen = dates_form_result(form, custom_range)) {
      change_project_filters(state, [&](core::ProjectFilters& f) { f.dates = *chosen; });
    }
  }
  if (show_pressed || cancel_pressed || close) {
    slot.reset();
    state.sheet = sheet::None{};
  }
}

}  // namespace fotarium::app::ui
