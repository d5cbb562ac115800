// Long lists in a scroll area that lay out only their visible rows and keep the space of
// the others, so the scroll bar behaves as if every row were there. While a row's widget has
// the keyboard focus, Up and Down move it to the row above or below, scrolled into view.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "app/ui/widgets/labels.h"

namespace fotarium::app::ui {

// Tops of the rows (row 0 at 0) and the total content height.
std::pair<std::vector<float>, float> row_tops(std::size_t count, const std::function<float(std::size_t)>& height);
// [first, end) of the rows drawn for a viewport from `top` to `bottom` (content coordinates).
std::pair<std::size_t, std::size_t> visible_rows(const std::vector<float>& tops, float top, float bottom);

void virtual_row_list(Ui& ui, std::string_view id, float max_height, std::size_t count,
                      const std::function<float(std::size_t)>& row_height,
                      const std::function<void(Ui&, std::size_t)>& draw_row);

}  // namespace fotarium::app::ui
