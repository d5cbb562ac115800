// The toolkit's text edit, single or multi line, on the text engine: the caret and the
// selection move by grapheme cluster and by word, the mouse places the caret and selects
// (double click: a word, triple click: everything), the clipboard cuts, copies and pastes,
// Ctrl+Z and Ctrl+Shift+Z (or Ctrl+Y) undo and redo within the edit, and an input method's
// composition is shown at the caret, with its candidate window placed there. The caret is
// the style's text cursor (1.5 pt in the accent colour). The edit draws its text, selection
// and caret; its frame is the caller's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/ui/kit/context.h"

namespace fotarium::app::ui::kit {

struct TextEditLook {
  FontFamily family = FontFamily::text;
  float size = 14;
  bool multiline = false;
  // The text's inset from the area's left and right edges (and top, for multi line); a
  // single line is centred vertically.
  Vec2 padding{8, 7};
  Color hint_color;
  std::string_view hint;
};

// Edits `text` inside `area` under `id`. The record reports `changed` when the text changed
// this frame, `lost_focus` when the edit let the keyboard go, and `keyboard_activated` when
// Enter committed a single-line edit (which also lets the keyboard go). Escape lets the
// keyboard go and stays in the queue for whatever closes.
Response text_edit(Ui& ui, Id id, std::string& text, const Rect& area, const TextEditLook& look);

// The caret and the selection's other end (byte offsets) of the edit `id`, once drawn.
struct TextSelection {
  std::uint32_t caret = 0, anchor = 0;
  friend bool operator==(const TextSelection&, const TextSelection&) = default;
};
std::optional<TextSelection> text_edit_selection(Context& ctx, Id id);
// Moves the selection of the edit `id` (drawn at least once), each end held within its text:
// a sheet that opens with part of a name chosen for the user to type over.
void set_text_edit_selection(Context& ctx, Id id, TextSelection selection);

}  // namespace fotarium::app::ui::kit
