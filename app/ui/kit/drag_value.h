// The toolkit's drag-value field: a number shown with a fixed count of decimals and a suffix,
// changed by dragging sideways; a double click (or Enter and Space while it has the focus)
// turns it into a text edit of the number, which Enter or leaving the field applies and
// Escape drops.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/ui/kit/context.h"

namespace fotarium::app::ui::kit {

struct DragValueLook {
  double per_point = 1;  // change of the value per point dragged
  double min = 0, max = 1;
  int decimals = 0;
  std::string_view suffix;
  FontFamily family = FontFamily::text;
  float size = 14;
};

// Shows and edits `value` in `area` under `id`; the record reports `changed` when it changed.
Response drag_value(Ui& ui, Id id, double& value, const Rect& area, const DragValueLook& look);

// The value as the field shows it: `decimals` decimals, then the suffix.
std::string format_value(double value, int decimals, std::string_view suffix);
// A number typed into the field: spaces, a leading "+" and a trailing suffix are allowed, and
// "−" (U+2212) reads as a minus sign; none for anything else.
std::optional<double> parse_value(std::string_view typed, std::string_view suffix);

}  // namespace fotarium::app::ui::kit
