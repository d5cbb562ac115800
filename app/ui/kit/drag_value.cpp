#include "app/ui/kit/drag_value.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <SDL_keycode.h>
#include <fmt/format.h>

#include "app/ui/kit/text_edit.h"

namespace fotarium::app::ui::kit {

namespace {

constexpr double kDoubleClickSeconds = 0.4;

struct DragValueState {
  bool editing = false;
  std::string typed;
  float last_x = 0;
  double last_press = -1e9;
};

}  // namespace

std::string format_value(double value, int decimals, std::string_view suffix) {
  return fmt::format("{:.{}f}{}", value, std::clamp(decimals, 0, 12), suffix);
}

std::optional<double> parse_value(std::string_view typed, std::string_view suffix) {
  std::string s(typed);
  auto trim = [&] {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    while (!s.empty() && s.front() == ' ') s.erase(s.begin());
  };
  trim();
  std::string trimmed_suffix(suffix);
  while (!trimmed_suffix.empty() && trimmed_suffix.front() == ' ') trimmed_suffix.erase(trimmed_suffix.begin());
  if (!trimmed_suffix.empty() && s.size() >= trimmed_suffix.size() &&
      s.compare(s.size() - trimmed_suffix.size(), trimmed_suffix.size(), trimmed_suffix) == 0) {
    s.resize(s.size() - trimmed_suffix.size());
    trim();
  }
  if (s.rfind("\xE2\x88\x92", 0) == 0) s.replace(0, 3, "-");
  if (!s.empty() && s.front() == '+') s.erase(s.begin());
  double v = 0;
  auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (error != std::errc() || end != s.data() + s.size() || s.empty() || !std::isfinite(v)) return std::nullopt;
  return v;
}

Response drag_value(Ui& ui, Id id, double& value, const Rect& area, const DragValueLook& look) {
  Context& ctx = ui.ctx();
  const Style& st = ui.style();
  auto& state = ctx.memory().kept<DragValueState>(id);
  Id edit_id = id_combine(id, "typed");
  Painter p = ui.painter();
  if (!state.editing) {
    Response r = ui.sense(id, area, Sense::drag_and_focus());
    const PointerState& pointer = ctx.interaction().pointer();
    bool start_editing = r.keyboard_activated;
    if (r.pressed && pointer.known) {
      if (pointer.went_down[0]) {
        start_editing |= ctx.time() - state.last_press < kDoubleClickSeconds;
        state.last_press = ctx.time();
      } else if (pointer.pos.x != state.last_x) {
        double v = std::clamp(value + (pointer.pos.x - state.last_x) * look.per_point, look.min, look.max);
        if (v != value) {
          value = v;
          r.changed = true;
        }
      }
      state.last_x = pointer.pos.x;
    }
    if (!start_editing) {
      Color fill = r.pressed ? st.pressed_fill : r.hovered ? st.hovered_fill : st.idle_fill;
      p.rect_filled(area, st.widget_radius, fill);
      std::string shown = format_value(value, look.decimals, look.suffix);
      const text::TextLayout& layout = ui.fonts().layout(look.family, look.size, shown);
      Vec2 size = layout.size();
      Vec2 c = area.GetCenter();
      p.push_clip(area);
      p.text_layout(layout, Vec2(c.x - size.x / 2, c.y - size.y / 2), st.text);
      p.pop_clip();
      if (r.hovered && r.enabled && GImGui) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
      return r;
    }
    // The edit takes the field's place from this frame on, with the focus.
    state.editing = true;
    state.typed = format_value(value, look.decimals, "");
    ctx.interaction().request_focus(edit_id);
  }
  // Escape drops what was typed; it stays in the queue for the edit to let go too.
  bool escape = ctx.input().has_press(SDLK_ESCAPE);
  p.rect_filled(area, st.widget_radius, st.idle_fill);
  TextEditLook edit_look{look.family, look.size, false, Vec2(8, 0), st.text, {}};
  Response e = text_edit(ui, edit_id, state.typed, area, edit_look);
  e.changed = false;
  if (e.lost_focus || !e.focused) {
    state.editing = false;
    if (!escape) {
      if (auto typed = parse_value(state.typed, look.suffix)) {
        double v = std::clamp(*typed, look.min, look.max);
        if (v != value) {
          value = v;
          e.changed = true;
        }
      }
    }
  }
  return e;
}

}  // namespace fotarium::app::ui::kit
