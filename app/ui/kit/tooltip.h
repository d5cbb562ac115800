// The tooltip: a small floating frame beside the pointer with the text in the body style,
// wrapped at thirty times the text size, kept on the screen.
#pragma once

#include <string_view>

namespace fotarium::app::ui::kit {

class Context;

// Draws `text` as the frame's tooltip, in the tooltip layer; it takes no pointer input.
void show_tooltip(Context& ctx, std::string_view text);

}  // namespace fotarium::app::ui::kit
