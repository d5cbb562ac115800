#include "app/ui/kit/context.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/ui/kit/tooltip.h"

namespace fotarium::app::ui::kit {

Context::Context() {
  styles_[1].dark = true;
}

void Context::use_dark(bool dark) {
  dark_ = dark;
  if (GImGui) ImGui::GetStyle() = style().imgui;
}

void Context::begin_frame(double now, const PointerState& pointer, bool window_focused) {
  time_ = now;
  ++frame_;
  if (GImGui) screen_ = ImGui::GetIO().DisplaySize;
  memory_.begin_frame();
  fonts_.begin_frame(frame_, pixels_per_point_);
  areas_.clear();
  pending_tooltip_.reset();
  interaction_.begin_frame(pointer, input_, window_focused, now);
}

void Context::end_frame() {
  if (pending_tooltip_ && GImGui) show_tooltip(*this, *pending_tooltip_);
  shown_tooltip_ = pending_tooltip_;
  interaction_.end_frame();
  if (!GImGui) return;
  // Our layers decide the stacking; Dear ImGui's popups and tooltips stay above them.
  std::stable_sort(areas_.begin(), areas_.end(), [](const AreaRecord& a, const AreaRecord& b) {
    return a.layer != b.layer ? a.layer < b.layer : a.order < b.order;
  });
  for (const AreaRecord& a : areas_) ImGui::BringWindowToDisplayFront(a.window);
  ImGuiContext& g = *GImGui;
  std::vector<ImGuiWindow*> above;
  for (ImGuiWindow* w : g.Windows)
    if (w->Active && !(w->Flags & ImGuiWindowFlags_ChildWindow) &&
        (w->Flags & (ImGuiWindowFlags_Popup | ImGuiWindowFlags_Tooltip)))
      above.push_back(w);
  for (ImGuiWindow* w : above) ImGui::BringWindowToDisplayFront(w);
}

void Context::area(std::string_view name, Layer layer, const Rect& rect, const std::function<void(Ui&)>& body,
                   bool takes_pointer) {
  std::string label(name);
  ImGui::SetNextWindowPos(rect.Min);
  ImGui::SetNextWindowSize(rect.GetSize());
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                           ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoBackground |
                           ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoScrollWithMouse |
                           ImGuiWindowFlags_NoNav;
  if (!takes_pointer) flags |= ImGuiWindowFlags_NoInputs;
  ImGui::Begin(label.c_str(), nullptr, flags);
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  window->DrawList->_FringeScale = 1.0f / pixels_per_point_;
  areas_.push_back({layer, static_cast<int>(areas_.size()), window});
  if (takes_pointer) interaction_.block(rect, layer);
  Ui ui(*this, Layout(rect, Direction::top_down, style().imgui.ItemSpacing), id_combine(0, name), layer,
        window->DrawList);
  body(ui);
  ImGui::End();
  ImGui::PopStyleVar(3);
}

void Context::tooltip(const Response& response, std::string_view text) {
  if (text.empty()) return;
  double rested = interaction_.hover_duration(response.id, time_);
  if (rested < 0 || !response.hovered) return;
  double delay = style().tooltip_delay;
  if (rested >= delay) {
    pending_tooltip_ = std::string(text);
  } else {
    repaint_after(delay - rested + 0.005);
  }
}

Ui::Ui(Context& ctx, Layout layout, Id id, Layer layer, ImDrawList* draw_list)
    : ctx_(&ctx), layout_(layout), id_(id), layer_(layer), draw_list_(draw_list) {}

void Ui::note_content(const Rect& r) {
  if (!GImGui || !GImGui->CurrentWindow) return;
  ImGuiWindow* w = GImGui->CurrentWindow;
  w->DC.CursorMaxPos = ImMax(w->DC.CursorMaxPos, r.Max);
}

Rect Ui::allocate(Vec2 size) {
  Rect r = layout_.allocate(size);
  note_content(r);
  return r;
}

Rect Ui::allocate_exact(Vec2 size) {
  Rect r = allocate(size);
  if (r.GetWidth() > size.x + 0.001f) return rect_from_size(r.Min, size);
  return r;
}

Response Ui::sense(Id id, const Rect& rect, const Rect& sense_rect, Sense s) {
  Rect clipped = sense_rect;
  if (draw_list_ && !draw_list_->_ClipRectStack.empty()) {
    ImVec4 clip = draw_list_->_ClipRectStack.back();
    clipped.ClipWithFull(Rect(clip.x, clip.y, clip.z, clip.w));
  }
  Response r = ctx_->interaction_.sense(id, clipped, rect, layer_, s, enabled_);
  if (ctx_->forced) {
    r.hovered = ctx_->forced->hovered;
    r.pressed = enabled_ && ctx_->forced->pressed;
    r.focused = enabled_ && (s.focus || s.click) && ctx_->forced->focused;
  }
  return r;
}

Response Ui::allocate_and_sense(Vec2 size, Sense s, float grow_y, bool exact) {
  Id id = next_auto_id();
  Rect r = exact ? allocate_exact(size) : allocate(size);
  return sense(id, r, grown_vertically(r, grow_y), s);
}

Rect Ui::next_child_bounds(Vec2 max_size) const {
  const Rect& b = layout_.bounds();
  Vec2 cursor = layout_.cursor();
  float avail = layout_.available_width();
  switch (layout_.direction()) {
    case Direction::top_down: {
      float y = layout_.first_in_line() ? cursor.y : cursor.y + layout_.spacing().y;
      float w = max_size.x > 0 ? std::min(max_size.x, b.GetWidth()) : b.GetWidth();
      float h = max_size.y > 0 ? max_size.y : std::max(0.0f, b.Max.y - y);
      return Rect(b.Min.x, y, b.Min.x + w, y + h);
    }
    case Direction::left_to_right: {
      float x = b.Max.x - avail;
      float w = max_size.x > 0 ? std::min(max_size.x, avail) : avail;
      float h = max_size.y > 0 ? max_size.y : std::max(0.0f, b.Max.y - cursor.y);
      return Rect(x, cursor.y, x + w, cursor.y + h);
    }
    case Direction::right_to_left: {
      float right = b.Min.x + avail;
      float w = max_size.x > 0 ? std::min(max_size.x, avail) : avail;
      float h = max_size.y > 0 ? max_size.y : std::max(0.0f, b.Max.y - cursor.y);
      return Rect(right - w, cursor.y, right, cursor.y + h);
    }
  }
  return b;
}

Rect Ui::child(Direction direction, Vec2 max_size, const std::function<void(Ui&)>& body,
               const std::function<void(Layout&)>& configure) {
  Rect bounds = next_child_bounds(max_size);
  Id child_id = next_auto_id();
  // In a row that centres its items the child must start where the row will place it: its
  // height is the given one, or the one it had in the previous frame.
  bool centred_row = layout_.direction() != Direction::top_down && layout_.cross_align() == Align::center;
  Vec2* last_size = centred_row ? &ctx_->memory().kept<Vec2>(id_combine(child_id, "child-size")) : nullptr;
  if (centred_row) {
    float known = max_size.y > 0 ? max_size.y : last_size->y;
    float offset = std::max(0.0f, (layout_.row_height() - known) / 2);
    bounds.Min.y += offset;
    bounds.Max.y += offset;
  }
  Layout layout(bounds, direction, layout_.spacing());
  if (configure) configure(layout);
  Ui inner(*ctx_, layout, child_id, layer_, draw_list_);
  inner.enabled_ = enabled_;
  body(inner);
  Vec2 size = inner.layout_.empty() ? Vec2(0, 0) : inner.layout_.used().GetSize();
  if (last_size) {
    if (max_size.y <= 0 && std::fabs(last_size->y - size.y) > 0.01f) ctx_->repaint().request();
    *last_size = size;
  }
  if (direction == Direction::top_down && max_size.x > 0) size.x = std::max(size.x, bounds.GetWidth());
  // A right-to-left region reaches the right edge of what it was given.
  if (direction == Direction::right_to_left) size.x = bounds.GetWidth();
  return allocate(size);
}

void Ui::disabled_scope(bool disabled, const std::function<void(Ui&)>& body) {
  bool was = enabled_;
  if (disabled) ImGui::BeginDisabled(true);
  enabled_ = enabled_ && !disabled;
  body(*this);
  enabled_ = was;
  if (disabled) ImGui::EndDisabled();
}

void Ui::scroll_area(std::string_view name, float max_height, const std::function<void(Ui&, Rect)>& body,
                     float fixed_content_height) {
  Id sid = make_id(name);
  float& last_height = ctx_->memory().kept<float>(sid);
  float content = fixed_content_height >= 0 ? fixed_content_height : last_height;
  float height = std::max(0.0f, std::min(max_height, content));
  Rect bounds = next_child_bounds(Vec2(0, std::max(height, 1.0f)));
  float width = bounds.GetWidth();

  ImGui::SetCursorScreenPos(bounds.Min);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, 0.0f);
  ImGui::BeginChild(static_cast<ImGuiID>(sid ^ (sid >> 32)), ImVec2(width, std::max(height, 1.0f)), false,
                    ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoNav);
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  window->DrawList->_FringeScale = 1.0f / ctx_->pixels_per_point();
  Vec2 origin = ImGui::GetCursorScreenPos();
  float scroll = ImGui::GetScrollY();
  float inner_width = ImGui::GetContentRegionAvail().x;
  Layout layout(Rect(origin, Vec2(origin.x + inner_width, std::numeric_limits<float>::infinity())),
                Direction::top_down, layout_.spacing());
  Ui inner(*ctx_, layout, sid, layer_, window->DrawList);
  inner.enabled_ = enabled_;
  body(inner, Rect(0, scroll, inner_width, scroll + height));
  float used = fixed_content_height >= 0 ? fixed_content_height
               : inner.layout_.empty()   ? 0.0f
                                         : inner.layout_.used().Max.y - origin.y;
  window->DC.CursorMaxPos.y = std::max(window->DC.CursorMaxPos.y, origin.y + used);
  last_height = used;
  ImGui::EndChild();
  ImGui::PopStyleVar(2);
  allocate(Vec2(width, height));
}

void Ui::focus_ring(const Response& response, const Rect& reference, float radius, Color color) {
  if (!response.focused) return;
  painter().rect_stroke_outside(grown(reference, 2.5f), radius, 1.5f, color);
}

}  // namespace fotarium::app::ui::kit

namespace fotarium::app::ui::kit {

bool Context::popup_open(Id id) const {
  return std::any_of(popups_.begin(), popups_.end(), [&](const PopupState& p) { return p.id == id; });
}

void Context::open_popup(Id id) {
  if (!popup_open(id)) popups_.push_back({id, Rect(), false});
}

void Context::close_popup(Id id) {
  // Closing a popup closes the ones opened from it too.
  auto it = std::find_if(popups_.begin(), popups_.end(), [&](const PopupState& p) { return p.id == id; });
  popups_.erase(it, popups_.end());
}

void Context::close_current_popup() {
  if (drawing_popups_.empty()) return;
  for (PopupState& p : popups_)
    if (p.id == drawing_popups_.back()) p.close = true;
}

void Context::toggle_popup_on(Id id, const Response& opener) {
  if (!opener.clicked) return;
  if (popup_open(id)) close_popup(id); else open_popup(id);
}

void Context::popup(Id id, const Rect& anchor, float min_width, const std::function<void(Ui&)>& body) {
  auto it = std::find_if(popups_.begin(), popups_.end(), [&](const PopupState& p) { return p.id == id; });
  if (it == popups_.end()) return;
  const Style& st = style();
  Vec2& size = memory_.kept<Vec2>(id_combine(id, "popup-size"));
  float margin = st.menu_margin;
  float width = std::max(min_width, size.x);
  Vec2 pos(anchor.Min.x, anchor.Max.y + 4);
  // Keep the menu on the screen.
  if (pos.x + width > screen_.x) pos.x = std::max(0.0f, screen_.x - width);
  if (size.y > 0 && pos.y + size.y > screen_.y) pos.y = std::max(0.0f, anchor.Min.y - 4 - size.y);
  Rect frame = rect_from_size(pos, Vec2(width, std::max(size.y, 2 * margin)));

  bool pointer_outside = interaction_.pointer().known && !frame.Contains(interaction_.pointer().pos) &&
                         !anchor.Contains(interaction_.pointer().pos);
  if (interaction_.pointer().went_down[0] && pointer_outside) {
    close_popup(id);
    return;
  }
  if (input_.consume_if([](const KeyEvent& e) { return e.pressed && e.key == 27 /* Escape */; })) {
    close_popup(id);
    return;
  }
  std::size_t index = static_cast<std::size_t>(it - popups_.begin());
  popups_[index].rect = frame;
  drawing_popups_.push_back(id);
  std::string name = "##popup" + std::to_string(id);
  area(name, Layer::popup, frame, [&](Ui& outer) {
    Painter p = outer.painter();
    // The shadow reaches past the menu's window.
    p.draw_list()->PushClipRect(Vec2(0, 0), screen_, false);
    p.shadow(frame, st.window_radius, st.popup_shadow.offset, st.popup_shadow.blur, st.popup_shadow.color);
    p.rect_filled(frame, st.window_radius, st.window_fill);
    p.rect_stroke_inside(frame, st.window_radius, 1, st.border);
    Rect inner_bounds(frame.Min.x + margin, frame.Min.y + margin, frame.Min.x + width - margin,
                      std::numeric_limits<float>::infinity());
    Layout layout(inner_bounds, Direction::top_down, Vec2(st.imgui.ItemSpacing.x, 0));
    Ui inner(*this, layout, id, Layer::popup, outer.painter().draw_list());
    body(inner);
    Vec2 used = inner.layout().empty() ? Vec2(0, 0) : inner.layout().used().GetSize();
    Vec2 wanted(std::max(min_width, used.x + 2 * margin), used.y + 2 * margin);
    if (wanted.x != size.x || wanted.y != size.y) repaint_.request();
    size = wanted;
    p.draw_list()->PopClipRect();
  });
  drawing_popups_.pop_back();
  auto again = std::find_if(popups_.begin(), popups_.end(), [&](const PopupState& p) { return p.id == id; });
  if (again != popups_.end() && again->close) close_popup(id);
}

}  // namespace fotarium::app::ui::kit
