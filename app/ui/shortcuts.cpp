#include "app/ui/shortcuts.h"

namespace fotarium::app::ui {

bool modifiers_match(const kit::Modifiers& e, const ModifierPattern& p) {
  if (p.alt && !e.alt) return false;
  if (p.shift && !e.shift) return false;
  if (!p.ctrl && !p.command) return !e.ctrl && !e.command;
  if (p.ctrl && !e.ctrl) return false;
  if (p.command && !e.command) return false;
  return true;
}

bool consume_shortcut(kit::FrameInput& input, const ModifierPattern& pattern, kit::Key key) {
  return input.consume_if(
      [&](const kit::KeyEvent& e) { return e.pressed && e.key == key && modifiers_match(e.modifiers, pattern); });
}

bool consume_shortcut(kit::Context& ctx, const ModifierPattern& pattern, kit::Key key) {
  return consume_shortcut(ctx.input(), pattern, key);
}

}  // namespace fotarium::app::ui
