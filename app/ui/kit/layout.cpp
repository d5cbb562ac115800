#include "app/ui/kit/layout.h"

#include <algorithm>

namespace fotarium::app::ui::kit {

Layout::Layout(Rect bounds, Direction direction, Vec2 spacing)
    : bounds_(bounds), direction_(direction), spacing_(spacing) {
  cursor_ = direction == Direction::right_to_left ? Vec2(bounds.Max.x, bounds.Min.y) : bounds.Min;
  used_ = Rect(cursor_, cursor_);
}

float Layout::row_extent(float item_height) const {
  return cross_ == Align::start ? item_height : std::max(item_height, row_height_);
}

void Layout::new_line() {
  cursor_.y += line_extent_ + spacing_.y;
  cursor_.x = direction_ == Direction::right_to_left ? bounds_.Max.x : bounds_.Min.x;
  line_extent_ = 0;
  first_in_line_ = true;
}

Rect Layout::allocate(Vec2 size) {
  Rect r;
  if (direction_ == Direction::top_down) {
    float y = cursor_.y + (first_in_line_ ? 0 : spacing_.y);
    float width = bounds_.GetWidth();
    if (justify_) size.x = std::max(size.x, width);
    float x = bounds_.Min.x;
    if (cross_ == Align::center) x += (width - size.x) / 2;
    if (cross_ == Align::end) x = bounds_.Max.x - size.x;
    r = rect_from_size({x, y}, size);
    cursor_.y = r.Max.y;
  } else {
    bool rtl = direction_ == Direction::right_to_left;
    float gap = first_in_line_ ? 0 : spacing_.x;
    float lead = rtl ? cursor_.x - gap : cursor_.x + gap;
    bool overflows = rtl ? lead - size.x < bounds_.Min.x : lead + size.x > bounds_.Max.x;
    if (wrap_ && !first_in_line_ && overflows) {
      new_line();
      lead = cursor_.x;
    }
    float x = rtl ? lead - size.x : lead;
    float y = cursor_.y;
    float extent = row_extent(size.y);
    if (cross_ == Align::center) y += (extent - size.y) / 2;
    if (cross_ == Align::end) y += extent - size.y;
    r = rect_from_size({x, y}, size);
    cursor_.x = rtl ? r.Min.x : r.Max.x;
    line_extent_ = std::max(line_extent_, extent);
  }
  first_in_line_ = false;
  if (!any_) used_ = r; else used_.Add(r);
  // A centred row reserves its whole height even for smaller items.
  if (direction_ != Direction::top_down && cross_ != Align::start)
    used_.Add(Vec2(r.Min.x, cursor_.y + line_extent_));
  any_ = true;
  return r;
}

void Layout::add_space(float amount) {
  switch (direction_) {
    case Direction::left_to_right: cursor_.x += amount; break;
    case Direction::right_to_left: cursor_.x -= amount; break;
    case Direction::top_down: cursor_.y += amount; break;
  }
  if (direction_ == Direction::top_down && !any_) {
    used_ = Rect(bounds_.Min, Vec2(bounds_.Min.x, cursor_.y));
    any_ = true;
    first_in_line_ = true;
  } else {
    used_.Add(direction_ == Direction::top_down ? Vec2(used_.Min.x, cursor_.y) : Vec2(cursor_.x, used_.Min.y));
  }
}

float Layout::available_width() const {
  switch (direction_) {
    case Direction::left_to_right:
      return std::max(0.0f, bounds_.Max.x - cursor_.x - (first_in_line_ ? 0 : spacing_.x));
    case Direction::right_to_left:
      return std::max(0.0f, cursor_.x - (first_in_line_ ? 0 : spacing_.x) - bounds_.Min.x);
    case Direction::top_down:
      return bounds_.GetWidth();
  }
  return 0;
}

float Layout::available_height() const {
  if (direction_ == Direction::top_down)
    return std::max(0.0f, bounds_.Max.y - cursor_.y - (first_in_line_ ? 0 : spacing_.y));
  return std::max(0.0f, bounds_.Max.y - cursor_.y);
}

}  // namespace fotarium::app::ui::kit
