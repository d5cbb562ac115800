// The test behind every keyboard shortcut of the main window.
#pragma once

#include "app/ui/kit/context.h"

namespace fotarium::app::ui {

struct ModifierPattern {
  bool alt = false;
  bool ctrl = false;
  bool shift = false;
  bool command = false;  // Ctrl: every event with Ctrl held carries command too
};

// Shift and Alt of the pattern must be held (others may be); Ctrl/command exactly as asked.
bool modifiers_match(const kit::Modifiers& held, const ModifierPattern& pattern);
// True when a matching press (repeats included) is in this frame's input; every matching
// press is taken out.
bool consume_shortcut(kit::Context& ctx, const ModifierPattern& pattern, kit::Key key);
bool consume_shortcut(kit::FrameInput& input, const ModifierPattern& pattern, kit::Key key);

}  // namespace fotarium::app::ui
