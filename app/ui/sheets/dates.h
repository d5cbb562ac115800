// The dates sheet: the current project's date filter as the last N days, weeks or months
// ("Last Days, Weeks or Months") or as the days between two calendar days ("Custom Range"),
// typed and checked on every frame; "Show" stores it only when it is a filter.
//
// The typed form lives in a slot of the window's thread from the sheet's first frame until it
// closes; both kinds share it, and opening the sheet from a menu starts it afresh.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "app/ui/widgets/labels.h"
#include "core/view/date_range.h"

namespace fotarium::app {
struct AppState;
}

namespace fotarium::app::ui {

struct DatesForm {
  std::string count_text = "14";
  std::uint8_t unit = 0;  // 0 days, 1 weeks, 2 months
  std::string from_text;
  std::string until_text;
};

// The largest count of each unit, indexed by `DatesForm::unit`.
inline constexpr std::array<std::uint16_t, 3> dates_count_limits = {36500, 5200, 1200};

std::optional<DatesForm>& dates_form_slot();

core::DateUnit dates_form_unit(std::uint8_t unit);

// A day typed as "2026-06-15": four-digit year, two-digit month and day, joined by "-", that
// exists in the calendar. "2026-6-5" is not read: the sheet asks for the form it shows.
std::optional<core::IsoDate> parse_typed_day(std::string_view text);

// "2026-06-15".
std::string iso_day_text(const core::IsoDate& day);
// Today's calendar day of a local time, as `iso_day_text` writes it.
std::string day_text_of_local_ms(double local_ms);

// The form a sheet opens with for the project's date filter; `today` fills "Until" unless
// the filter is a range or a count.
DatesForm dates_form_start(const core::DateRange& current, std::string_view today);

// The filter the form stands for, or the sentence that says what is wrong with it.
std::expected<core::DateRange, std::string> dates_form_result(const DatesForm& form, bool custom_range);

// --- Body and footer ------------------------------------------------------------------

void date_field_row(Ui& ui, std::string_view row_id, std::string_view caption, Color color, std::string& text);
void last_count_row(Ui& ui, Color color, DatesForm& form, bool valid);
void date_range_body(Ui& ui, float sheet_width, DatesForm& form, bool custom_range, Color text_dim, Color danger);
// "Show", enabled only for a filter; writes what was pressed.
void dates_sheet_footer(Ui& ui, bool enabled, bool& show_pressed, bool& cancel_pressed);

// One frame of the sheet: draws it, stores the filter on "Show" and closes on "Show",
// "Cancel", Escape or a click on the backdrop.
void dates_sheet(AppState& state, kit::Context& ctx, bool custom_range);

}  // namespace fotarium::app::ui
