// The two sheets the toolbar's menus open for values their presets do not cover: the
// dates sheet ("Last Days, Weeks or Months", "Custom Range") and the Location Radius sheet;
// their bodies (the date range entry, the distance entry) and their footers.
//
// What the user types lives in a slot of the window's thread while the sheet is open and
// is let go in the first frame it is not.
#pragma once

#include <expected>
#include <optional>
#include <string>

#include "app/ui/toolbar/toolbar_choices.h"
#include "app/ui/widgets/labels.h"

namespace fotarium::app::ui {

struct DatesSheetState {
  DatesSheetMode mode = DatesSheetMode::range;
  std::string from_text, until_text;
  std::string count_text = "14";
  std::size_t unit_index = 0;  // Days, Weeks, Months
};

struct RadiusSheetState {
  std::string text;
  std::optional<double> slider_pick;  // metres, when the slider moved in this frame
  bool submit = false;                // Enter left the field
};

std::optional<DatesSheetState>& dates_sheet_slot();
std::optional<RadiusSheetState>& radius_sheet_slot();

// The typed values a sheet opens with: the current Last filter's count and unit (else 14
// days), the current Range's days.
DatesSheetState dates_sheet_opening(const core::DateRange& current, DatesSheetMode mode);
RadiusSheetState radius_sheet_opening(double current_radius);

core::DateUnit date_unit_at(std::size_t index);
std::expected<core::DateRange, std::string> dates_sheet_result(const DatesSheetState& sheet);

// --- Bodies and footers -----------------------------------------------------------------

void date_range_body(Ui& ui, float sheet_width, DatesSheetState& sheet, Color text_dim, Color danger,
                     const std::expected<core::DateRange, std::string>& result);
void date_field_row(Ui& ui, std::string_view row_id, std::string_view caption, Color color, std::string& text);
void last_count_row(Ui& ui, Color color, std::string& count_text, std::size_t& unit_index,
                    const std::expected<core::DateRange, std::string>& result);
void field_caption(Ui& ui, std::string_view caption, Color color);

void radius_entry(Ui& ui, float sheet_width, double current_radius, std::optional<double>& slider_pick,
                  Color text_dim, Color danger, std::string& radius_text, bool radius_text_valid, bool& radius_submit);
void radius_scale_labels(Ui& ui, Color color);

void dates_sheet_footer(Ui& ui, bool enabled, bool& confirm, bool& cancel);
void radius_sheet_footer(Ui& ui, bool enabled, bool& confirm, bool& cancel);

// --- The sheets -------------------------------------------------------------------------

// Draws the dates or the Location Radius sheet when it is the open sheet, applies what the
// user confirms and closes it; true when one of them was drawn. Lets go of a slot whose
// sheet is not open.
bool toolbar_sheet(kit::Context& ctx, AppState& state);

}  // namespace fotarium::app::ui
