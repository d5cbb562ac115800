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
  memory_.begin_frame(frame_);
  animations_.begin_frame(frame_);
  fonts_.begin_frame(frame_, pixels_per_point_);
  areas_.clear();
  pending_tooltip_.reset();
  if (scratch_) reset_scratch();
  input_.hold(false);
  close_popups_clicked_outside(pointer);
  interaction_.begin_frame(pointer, input_, window_focused, now);
  // Keys go only to the surface that holds the keyboard, from the frame's start on.
  input_.hold(!interaction_.in_active_scope());
}

void Context::reset_scratch() {
  // Set up as Dear ImGui sets up a window's list: the font atlas bound, the screen as clip.
  scratch_->_ResetForNewFrame();
  scratch_->PushTextureID(ImGui::GetIO().Fonts->TexID);
  scratch_->PushClipRectFullScreen();
}

ImDrawList* Context::scratch_draw_list() {
  if (!scratch_) {
    scratch_ = std::make_unique<ImDrawList>(ImGui::GetDrawListSharedData());
    reset_scratch();
  }
  return scratch_.get();
}

void Context::begin_scope(Id id, Layer layer, bool arrow_keys) {
  interaction_.push_scope(id, layer, arrow_keys);
  input_.hold(!interaction_.in_active_scope());
}

void Context::end_scope() {
  interaction_.pop_scope();
  input_.hold(!interaction_.in_active_scope());
}

void Context::end_frame() {
  if (pending_tooltip_ && GImGui) show_tooltip(*this, *pending_tooltip_);
  shown_tooltip_ = pending_tooltip_;
  Id focus_before = interaction_.focused();
  interaction_.end_frame();
  // Focus that came back from a closed sheet or popup shows its ring without waiting for input.
  if (interaction_.focused() != focus_before && interaction_.focused() != 0) repaint_.request();
  input_.hold(false);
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
                   bool takes_pointer, bool hidden) {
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
  // Dear ImGui renders only windows that are not hidden; the flag is computed anew each frame.
  if (hidden) window->Hidden = true;
  areas_.push_back({layer, static_cast<int>(areas_.size()), window});
  if (takes_pointer && !hidden) interaction_.block(rect, layer);
  Ui ui(*this, Layout(rect, Direction::top_down, style().imgui.ItemSpacing), id_combine(0, name), layer,
        window->DrawList);
  ui.set_hidden(hidden);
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
  // What is not shown cannot be pointed at.
  if (hidden_) clipped = Rect(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
  else if (draw_list_ && !draw_list_->_ClipRectStack.empty()) {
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
  struct KnownSize {
    Vec2 size;
    bool known = false;
  };
  KnownSize* last_size = centred_row ? &ctx_->memory().kept<KnownSize>(id_combine(child_id, "child-size")) : nullptr;
  bool first_sight = false;
  if (centred_row) {
    first_sight = max_size.y <= 0 && !last_size->known;
    float known = max_size.y > 0 ? max_size.y : last_size->size.y;
    float offset = std::max(0.0f, (layout_.row_height() - known) / 2);
    bounds.Min.y += offset;
    bounds.Max.y += offset;
  }
  Layout layout(bounds, direction, layout_.spacing());
  if (configure) configure(layout);
  Ui inner(*ctx_, layout, child_id, layer_, first_sight ? ctx_->scratch_draw_list() : draw_list_);
  inner.enabled_ = enabled_;
  inner.hidden_ = hidden_ || first_sight;
  body(inner);
  Vec2 size = inner.layout_.empty() ? Vec2(0, 0) : inner.layout_.used().GetSize();
  if (last_size) {
    if (max_size.y <= 0 && (first_sight || std::fabs(last_size->size.y - size.y) > 0.01f)) ctx_->repaint().request();
    *last_size = {size, true};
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

namespace {

struct ScrollState {
  float offset = 0;
  float content = 0;
  float grab_hold = 0;  // where the pointer holds the grab, from the grab's top
};

}  // namespace

void Ui::scroll_area(std::string_view name, float max_height, const std::function<void(Ui&, Rect)>& body,
                     float fixed_content_height) {
  Id sid = make_id(name);
  ScrollState& st = ctx_->memory().kept<ScrollState>(sid);
  float content = fixed_content_height >= 0 ? fixed_content_height : st.content;
  float height = std::max(0.0f, std::min(max_height, content));
  Rect bounds = next_child_bounds(Vec2(0, std::max(height, 1.0f)));
  float width = bounds.GetWidth();
  Rect view(bounds.Min, Vec2(bounds.Min.x + width, bounds.Min.y + height));
  const Style& s = style();
  bool bar = content > height + 0.5f;
  float inner_width = bar ? std::max(0.0f, width - s.imgui.ScrollbarSize) : width;
  float max_offset = std::max(0.0f, content - height);
  Interaction& in = ctx_->interaction();

  if (reveal_) {
    if (reveal_->x < st.offset) st.offset = reveal_->x;
    else if (reveal_->y > st.offset + height) st.offset = reveal_->y - height;
    reveal_.reset();
  }
  // Touchpads give fractions of a line: the content follows the fingers smoothly.
  if (in.wheel_target() == sid) st.offset -= ctx_->input().plain_wheel_points(true).y;

  // The area senses the pointer under its content and its bar, so the wheel reaches it there.
  in.push_scroll_area(sid);
  sense(sid, view, Sense::hover());
  // The bar: a grab as long as the visible share of the content, dragged where it is held.
  Rect track(view.Max.x - s.imgui.ScrollbarSize, view.Min.y, view.Max.x, view.Max.y);
  float grab_h = std::clamp(height * height / std::max(content, 1.0f), s.imgui.GrabMinSize, std::max(height, 1.0f));
  Response grab_r;
  if (bar) {
    grab_r = sense(id_combine(sid, "bar"), track, Sense::drag_only());
    float grab_y = track.Min.y + (height - grab_h) * (max_offset > 0 ? st.offset / max_offset : 0);
    const PointerState& p = in.pointer();
    if (grab_r.pressed && p.went_down[0]) {
      bool on_grab = p.pos.y >= grab_y && p.pos.y < grab_y + grab_h;
      st.grab_hold = on_grab ? p.pos.y - grab_y : grab_h / 2;
    }
    if (grab_r.dragged && height > grab_h)
      st.offset = (p.pos.y - st.grab_hold - track.Min.y) / (height - grab_h) * max_offset;
  }
  st.offset = std::clamp(st.offset, 0.0f, max_offset);

  Painter painter = this->painter();
  painter.push_clip(view);
  float origin_y = view.Min.y - st.offset;
  Layout layout(Rect(view.Min.x, origin_y, view.Min.x + inner_width, std::numeric_limits<float>::infinity()),
                Direction::top_down, layout_.spacing());
  Ui inner(*ctx_, layout, sid, layer_, draw_list_);
  inner.enabled_ = enabled_;
  inner.hidden_ = hidden_;
  body(inner, Rect(0, st.offset, inner_width, st.offset + height));
  painter.pop_clip();
  in.pop_scroll_area();

  float used = fixed_content_height >= 0 ? fixed_content_height
               : inner.layout_.empty()   ? 0.0f
                                         : inner.layout_.used().Max.y - origin_y;
  // A new content height changes the area's height or its bar in the next frame: draw it.
  if (std::fabs(used - st.content) > 0.01f) ctx_->repaint().request();
  st.content = used;

  if (bar) {
    float grab_y = track.Min.y + (height - grab_h) * (max_offset > 0 ? st.offset / max_offset : 0);
    Rect grab(track.Min.x + 2, grab_y, track.Max.x - 2, grab_y + grab_h);
    Color c = grab_r.dragged ? s.scroll_grab_active : grab_r.hovered ? s.scroll_grab_hovered : s.scroll_grab;
    painter.rect_filled(grab, s.imgui.ScrollbarRounding, c);
  }
  // A surface measured before it shows takes the height the area will have once shown.
  allocate(Vec2(width, hidden_ ? std::max(0.0f, std::min(max_height, used)) : height));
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
  // They hold the keyboard no more, from the next frame on.
  for (auto closed = it; closed != popups_.end(); ++closed) interaction_.close_scope(closed->id);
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

void Context::close_popups_clicked_outside(const PointerState& pointer) {
  if (popups_.empty() || !pointer.known) return;
  for (int b = 0; b < 2; ++b) {
    if (!pointer.went_down[b]) continue;
    // The innermost open popup under the pointer stays with those below it; the ones above
    // close, and a press outside them all closes every popup and goes no further.
    std::size_t keep = 0;
    for (std::size_t i = popups_.size(); i-- > 0;) {
      if (popups_[i].shown && popups_[i].rect.Contains(pointer.pos)) {
        keep = i + 1;
        break;
      }
    }
    if (keep == popups_.size()) continue;
    close_popup(popups_[keep].id);
    interaction_.swallow_press(b);
  }
}

void Context::popup(Id id, const Rect& anchor, float min_width, const std::function<void(Ui&)>& body) {
  auto it = std::find_if(popups_.begin(), popups_.end(), [&](const PopupState& p) { return p.id == id; });
  if (it == popups_.end()) return;
  const Style& st = style();
  Vec2& size = memory_.kept<Vec2>(id_combine(id, "popup-size"));
  // Each opening measures its content again before it shows.
  bool hidden = !it->shown;
  float margin = st.menu_margin;
  float width = std::max(min_width, size.x);
  Vec2 pos(anchor.Min.x, anchor.Max.y + 4);
  // Keep the menu on the screen.
  if (pos.x + width > screen_.x) pos.x = std::max(0.0f, screen_.x - width);
  if (size.y > 0 && pos.y + size.y > screen_.y) pos.y = std::max(0.0f, anchor.Min.y - 4 - size.y);
  Rect frame = rect_from_size(pos, Vec2(width, std::max(size.y, 2 * margin)));

  begin_scope(id, Layer::popup, true);
  if (input_.consume_if([](const KeyEvent& e) { return e.pressed && e.key == 27 /* Escape */; })) {
    end_scope();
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
    inner.set_hidden(hidden);
    body(inner);
    Vec2 used = inner.layout().empty() ? Vec2(0, 0) : inner.layout().used().GetSize();
    Vec2 wanted(std::max(min_width, used.x + 2 * margin), used.y + 2 * margin);
    if (hidden || wanted.x != size.x || wanted.y != size.y) repaint_.request();
    size = wanted;
    p.draw_list()->PopClipRect();
  }, true, hidden);
  drawing_popups_.pop_back();
  end_scope();
  auto again = std::find_if(popups_.begin(), popups_.end(), [&](const PopupState& p) { return p.id == id; });
  if (again != popups_.end()) {
    again->shown = true;
    if (again->close) close_popup(id);
  }
}

}  // namespace fotarium::app::ui::kit
