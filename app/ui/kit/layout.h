// The placement engine of a layout region: left to right, right to left or top down, with
// optional wrapping, items centred across the row, and item spacing per region. It only
// computes rectangles, so it is tested without a window.
#pragma once

#include <limits>

#include "app/ui/kit/geometry.h"

namespace fotarium::app::ui::kit {

enum class Direction { left_to_right, right_to_left, top_down };
enum class Align { start, center, end };

class Layout {
 public:
  // bounds: the region's available space (max_y may be infinite for a growing column).
  Layout(Rect bounds, Direction direction, Vec2 spacing = {8, 6});

  Layout& wrapping(bool on = true) { wrap_ = on; return *this; }
  // Cross alignment: vertical inside a row of `row_height`, horizontal in a column.
  Layout& cross(Align align, float row_height = 0) { cross_ = align; row_height_ = row_height; return *this; }
  // A justified column widens every item to the full width.
  Layout& justified(bool on = true) { justify_ = on; return *this; }
  Layout& spacing(Vec2 s) { spacing_ = s; return *this; }

  // Places an item of `size` (layout-aligned) and returns its rectangle.
  Rect allocate(Vec2 size);
  // Moves the cursor by `amount` along the main direction without adding item spacing.
  void add_space(float amount);

  // Room left along the main direction for the next item (spacing already taken off), and
  // the region's extent across it.
  float available_width() const;
  float available_height() const;
  Vec2 spacing() const { return spacing_; }
  Direction direction() const { return direction_; }
  const Rect& bounds() const { return bounds_; }
  // Union of everything placed so far (the region's content size).
  const Rect& used() const { return used_; }
  bool empty() const { return !any_; }
  // True when the next item gets no spacing before it (first of its row or column).
  bool first_in_line() const { return first_in_line_; }
  Align cross_align() const { return cross_; }
  float row_height() const { return row_height_; }
  // The position where the next item's leading edge would go (without spacing).
  Vec2 cursor() const { return cursor_; }
  void set_min_cross(float row_height) { row_height_ = row_height; }
  // Counts `r` as used (a region that must be at least so large).
  void include(const Rect& r) {
    if (!any_) used_ = r; else used_.Add(r);
    any_ = true;
  }

 private:
  void new_line();
  float row_extent(float item_height) const;

  Rect bounds_;
  Direction direction_;
  Vec2 spacing_;
  bool wrap_ = false;
  bool justify_ = false;
  Align cross_ = Align::start;
  float row_height_ = 0;
  Vec2 cursor_;
  float line_extent_ = 0;  // tallest item of the current row (wrapping)
  bool first_in_line_ = true;
  bool any_ = false;
  Rect used_;
};

}  // namespace fotarium::app::ui::kit
