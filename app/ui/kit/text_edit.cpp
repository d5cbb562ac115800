#include "app/ui/kit/text_edit.h"

#include <algorithm>
#include <cmath>

#include <SDL_keycode.h>

#include "app/ui/kit/text/editing.h"
#include "core/text/unicode.h"

namespace fotarium::app::ui::kit {

namespace {

constexpr double kMultiClickSeconds = 0.4;
constexpr float kMultiClickDistance = 6;

struct TextEditState {
  text::EditBuffer buffer;
  std::string known;  // the text as the edit left it in the last frame
  float scroll = 0;   // horizontal for a single line, vertical for several
  bool focused = false;
  bool selecting = false;
  double last_click = -1e9;
  Vec2 last_click_pos;
  int clicks = 0;
  float preferred_x = -1;  // where Up and Down aim, kept while they repeat
};

// Typed or pasted text as the edit takes it: well-formed, without control characters, and on
// one line unless the edit has several (line feeds become spaces).
std::string accepted(std::string_view in, bool multiline) {
  std::string valid = core::decode_utf8_lossy(in);
  std::string out;
  out.reserve(valid.size());
  for (std::size_t i = 0; i < valid.size(); ++i) {
    char c = valid[i];
    if (c == '\r') {
      if (i + 1 < valid.size() && valid[i + 1] == '\n') continue;
      c = '\n';
    }
    if (c == '\n' || c == '\t') {
      out.push_back(multiline && c == '\n' ? '\n' : ' ');
    } else if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) {
      out.push_back(c);
    }
  }
  return out;
}

struct KeyOutcome {
  bool handled = false;
  bool changed = false;
  bool commit = false;   // Enter in a single line
  bool release = false;  // Escape
};

class KeyHandler {
 public:
  KeyHandler(const FontSet& fonts, const TextEditLook& look, float wrap, TextEditState& state, std::string& text,
             FrameInput& input)
      : fonts_(fonts), look_(look), wrap_(wrap), state_(state), b_(state.buffer), text_(text), input_(input),
        breaks_(fonts.engine().breaks()) {}

  KeyOutcome handle(const KeyEvent& e) {
    KeyOutcome out;
    const Modifiers& m = e.modifiers;
    bool ctrl = m.ctrl && !m.alt;
    bool vertical = e.key == SDLK_UP || e.key == SDLK_DOWN;
    if (!vertical) state_.preferred_x = -1;
    if (!e.text.empty() && !ctrl) {
      std::string typed = accepted(e.text, look_.multiline);
      if (!typed.empty()) {
        b_.insert(text_, typed, true);
        out.changed = true;
      }
      out.handled = true;
      return out;
    }
    out.handled = true;
    switch (e.key) {
      case SDLK_LEFT:
      case SDLK_RIGHT: {
        // Logical moves; in a right-to-left paragraph the arrows point the other way.
        bool forward = (e.key == SDLK_RIGHT) != layout().rtl;
        if (b_.has_selection() && !m.shift) {
          auto [from, to] = b_.selection();
          b_.move_to(forward ? to : from, false);
          break;
        }
        std::uint32_t to = forward ? (ctrl ? text::EditBuffer::next_word(breaks_, text_, b_.caret)
                                           : text::EditBuffer::next_cluster(breaks_, text_, b_.caret))
                                   : (ctrl ? text::EditBuffer::previous_word(breaks_, text_, b_.caret)
                                           : text::EditBuffer::previous_cluster(breaks_, text_, b_.caret));
        b_.move_to(to, m.shift);
        break;
      }
      case SDLK_HOME:
      case SDLK_END: {
        bool home = e.key == SDLK_HOME;
        std::uint32_t to = home ? 0 : static_cast<std::uint32_t>(text_.size());
        if (look_.multiline && !ctrl) {
          const text::TextLayout& l = layout();
          const text::LayoutLine& line = l.lines[l.line_of(b_.caret)];
          to = home ? line.start : line.end;
        }
        b_.move_to(to, m.shift);
        break;
      }
      case SDLK_UP:
      case SDLK_DOWN: {
        if (!look_.multiline) {
          out.handled = false;
          break;
        }
        const text::TextLayout& l = layout();
        text::TextLayout::Caret c = l.caret(b_.caret);
        if (state_.preferred_x < 0) state_.preferred_x = c.x;
        float line = l.line_height_points();
        bool up = e.key == SDLK_UP;
        std::uint32_t to;
        if (up && c.line == 0) to = 0;
        else if (!up && c.line + 1 >= l.lines.size()) to = static_cast<std::uint32_t>(text_.size());
        else to = l.hit(Vec2(state_.preferred_x, c.top + (up ? -0.5f : 1.5f) * line));
        float keep = state_.preferred_x;
        b_.move_to(to, m.shift);
        state_.preferred_x = keep;
        break;
      }
      case SDLK_BACKSPACE:
        out.changed = b_.delete_backward(breaks_, text_, ctrl);
        break;
      case SDLK_DELETE:
        if (m.shift && !ctrl) out.changed = cut();
        else out.changed = b_.delete_forward(breaks_, text_, ctrl);
        break;
      case SDLK_RETURN:
      case SDLK_KP_ENTER:
        if (look_.multiline) {
          b_.insert(text_, "\n", false);
          out.changed = true;
        } else {
          out.commit = true;
        }
        break;
      case SDLK_ESCAPE:
        out.handled = false;
        out.release = true;
        break;
      case SDLK_INSERT:
        if (ctrl) copy();
        else if (m.shift) out.changed = paste();
        else out.handled = false;
        break;
      default:
        out.handled = ctrl && shortcut(e.key, m.shift, out);
        break;
    }
    return out;
  }

 private:
  const text::TextLayout& layout() const { return fonts_.layout(look_.family, look_.size, text_, wrap_); }

  bool shortcut(Key key, bool shift, KeyOutcome& out) {
    switch (key) {
      case SDLK_a:
        b_.select_all(text_);
        return true;
      case SDLK_c:
        copy();
        return true;
      case SDLK_x:
        out.changed = cut();
        return true;
      case SDLK_v:
        out.changed = paste();
        return true;
      case SDLK_z:
        out.changed = shift ? b_.redo(text_) : b_.undo(text_);
        return true;
      case SDLK_y:
        out.changed = b_.redo(text_);
        return true;
      default:
        return false;
    }
  }

  void copy() {
    if (!b_.has_selection() || !input_.write_clipboard) return;
    auto [from, to] = b_.selection();
    input_.write_clipboard(text_.substr(from, to - from));
  }
  bool cut() {
    if (!b_.has_selection()) return false;
    copy();
    b_.insert(text_, "", false);
    return true;
  }
  bool paste() {
    if (!input_.read_clipboard) return false;
    std::string pasted = accepted(input_.read_clipboard(), look_.multiline);
    if (pasted.empty()) return false;
    b_.insert(text_, pasted, false);
    return true;
  }

  const FontSet& fonts_;
  const TextEditLook& look_;
  float wrap_;
  TextEditState& state_;
  text::EditBuffer& b_;
  std::string& text_;
  FrameInput& input_;
  text::Breaks& breaks_;
};

}  // namespace

Response text_edit(Ui& ui, Id id, std::string& text, const Rect& area, const TextEditLook& look) {
  Context& ctx = ui.ctx();
  const Style& st = ui.style();
  const FontSet& fonts = ui.fonts();
  Response r = ui.sense(id, area, Sense{true, true, true, true});
  if (!fonts.loaded()) return r;
  auto& state = ctx.memory().kept<TextEditState>(id);
  text::Breaks& breaks = fonts.engine().breaks();
  bool focused = r.focused && r.enabled;
  if (focused && !core::is_valid_utf8(text)) text = core::decode_utf8_lossy(text);
  if (text != state.known) state.buffer.adopt(breaks, text);
  text::EditBuffer& b = state.buffer;
  const PointerState& pointer = ctx.interaction().pointer();
  // Focus that arrives from the keyboard (Tab) or from the program selects the whole text;
  // a click places the caret instead, and focus given back by a closed sheet or popup finds
  // the caret where it was left.
  if (focused && !state.focused && !(r.pressed && pointer.went_down[0]) && !ctx.interaction().focus_came_back(id))
    b.select_all(text);

  float inner_left = area.Min.x + look.padding.x;
  float inner_width = std::max(1.0f, area.GetWidth() - 2 * look.padding.x);
  float inner_height = std::max(1.0f, area.GetHeight() - 2 * look.padding.y);
  float wrap = look.multiline ? inner_width : 0;
  FrameInput& input = ctx.input();

  bool changed = false, commit = false, release = false;
  if (focused) {
    KeyHandler keys(fonts, look, wrap, state, text, input);
    std::vector<std::size_t> taken;
    for (std::size_t i = 0; i < input.events.size() && !commit && !release; ++i) {
      if (!input.events[i].pressed) continue;
      KeyOutcome o = keys.handle(input.events[i]);
      if (o.handled) taken.push_back(i);
      changed |= o.changed;
      commit |= o.commit;
      release |= o.release;
    }
    input.consume_at(taken);
  }

  // What is shown: the text, with the input method's composition in place of the selection.
  const Composition& composition = input.composition;
  bool composing = focused && !composition.text.empty();
  std::string composed;
  std::uint32_t shown_caret = b.caret, composition_start = 0, composition_end = 0;
  if (composing) {
    auto [from, to] = b.selection();
    composed = text.substr(0, from) + composition.text + text.substr(to);
    composition_start = from;
    composition_end = from + static_cast<std::uint32_t>(composition.text.size());
    shown_caret = from + static_cast<std::uint32_t>(std::min(composition.cursor, composition.text.size()));
  }
  std::string_view shown = composing ? std::string_view(composed) : std::string_view(text);
  const text::TextLayout& layout = fonts.layout(look.family, look.size, shown, wrap);
  float line = layout.line_height_points();
  auto origin = [&] {
    return look.multiline ? Vec2(inner_left, area.Min.y + look.padding.y - state.scroll)
                          : Vec2(inner_left - state.scroll, std::round((area.GetCenter().y - line / 2) * fonts.scale()) /
                                                                fonts.scale());
  };

  // The pointer: a press places the caret (Shift extends the selection), a drag selects, a
  // double click selects a word and a triple click everything.
  if (r.pressed && r.enabled && pointer.known && !composing) {
    std::uint32_t at = layout.hit(pointer.pos - origin());
    if (pointer.went_down[0]) {
      bool again = ctx.time() - state.last_click < kMultiClickSeconds &&
                   std::fabs(pointer.pos.x - state.last_click_pos.x) < kMultiClickDistance &&
                   std::fabs(pointer.pos.y - state.last_click_pos.y) < kMultiClickDistance;
      state.clicks = again ? state.clicks % 3 + 1 : 1;
      state.last_click = ctx.time();
      state.last_click_pos = pointer.pos;
      bool shift = GImGui && ImGui::GetIO().KeyShift;
      if (state.clicks == 2) {
        auto [from, to] = text::EditBuffer::word_at(breaks, text, at);
        b.move_to(from, false);
        b.move_to(to, true);
      } else if (state.clicks == 3) {
        b.select_all(text);
      } else {
        b.move_to(at, shift);
      }
      state.selecting = state.clicks == 1;
    } else if (state.selecting) {
      b.move_to(at, true);
    }
    shown_caret = b.caret;
  } else {
    state.selecting = false;
  }

  // Keep the caret in view.
  const float caret_width = st.text_cursor_width;
  text::TextLayout::Caret caret = layout.caret(shown_caret);
  if (focused) {
    if (look.multiline) {
      float max_scroll = std::max(0.0f, layout.size().y - inner_height);
      if (caret.top + line - state.scroll > inner_height) state.scroll = caret.top + line - inner_height;
      if (caret.top - state.scroll < 0) state.scroll = caret.top;
      state.scroll = std::clamp(state.scroll, 0.0f, max_scroll);
    } else {
      float max_scroll = std::max(0.0f, layout.size().x + caret_width - inner_width);
      if (caret.x - state.scroll > inner_width - caret_width) state.scroll = caret.x - inner_width + caret_width;
      if (caret.x - state.scroll < 0) state.scroll = caret.x;
      state.scroll = std::clamp(state.scroll, 0.0f, max_scroll);
    }
  } else if (!look.multiline) {
    state.scroll = 0;
  }

  Painter p = ui.painter();
  Vec2 at = origin();
  p.push_clip(Rect(inner_left - caret_width, area.Min.y, area.Max.x - look.padding.x + caret_width, area.Max.y));
  if (focused && b.has_selection() && !composing) {
    std::vector<Rect> rects;
    auto [from, to] = b.selection();
    layout.selection_rects(from, to, rects);
    for (const Rect& rect : rects) p.rect_filled(Rect(rect.Min + at, rect.Max + at), 0, st.selection_fill);
  }
  if (shown.empty()) {
    p.text(look.family, look.size, at, look.hint_color, look.hint);
  } else {
    p.text_layout(layout, at, st.text);
  }
  if (composing) {
    std::vector<Rect> rects;
    layout.selection_rects(composition_start, composition_end, rects);
    for (const Rect& rect : rects)
      p.rect_filled(Rect(rect.Min.x + at.x, rect.Max.y + at.y - 1, rect.Max.x + at.x, rect.Max.y + at.y), 0, st.text);
  }
  if (focused) {
    float scale = fonts.scale();
    float x = std::round((at.x + caret.x) * scale) / scale;
    Rect bar(x, at.y + caret.top, x + caret_width, at.y + caret.top + line);
    p.rect_filled(bar, 0, st.accent);
    input.text_input_rect = bar;
  }
  p.pop_clip();
  if (r.hovered && r.enabled && GImGui) ImGui::SetMouseCursor(ImGuiMouseCursor_TextInput);

  if (commit || release) {
    ctx.interaction().clear_focus();
    focused = false;
  }
  r.changed = changed;
  r.keyboard_activated = commit;
  r.lost_focus = state.focused && !focused;
  r.focused = focused;
  state.focused = focused;
  if (state.known != text) state.known = text;
  return r;
}

std::optional<TextSelection> text_edit_selection(Context& ctx, Id id) {
  const TextEditState* state = ctx.memory().find_kept<TextEditState>(id);
  if (!state) return std::nullopt;
  return TextSelection{state->buffer.caret, state->buffer.anchor};
}

void set_text_edit_selection(Context& ctx, Id id, TextSelection selection) {
  TextEditState* state = ctx.memory().find_kept<TextEditState>(id);
  if (!state) return;
  auto size = static_cast<std::uint32_t>(state->known.size());
  state->buffer.anchor = std::min(selection.anchor, size);
  state->buffer.move_to(std::min(selection.caret, size), true);
}

}  // namespace fotarium::app::ui::kit
