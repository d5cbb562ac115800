// The icon byte: 0 to 71 index the program's icon table, 255 means no icon. The table keeps
// the code point each icon was designed with beside the Material Icons glyph drawn for it,
// since no font on this system carries the designed code points.
#pragma once

#include <array>
#include <cstdint>

namespace fotarium::app::ui {

using Icon = std::uint8_t;
inline constexpr Icon no_icon = 255;
inline constexpr int icon_count = 72;

struct IconGlyph {
  char32_t designed;  // the code point of the designed icon font
  char32_t drawn;     // the Material Icons glyph drawn in its place
};

extern const std::array<IconGlyph, icon_count> icon_table;

// The glyph drawn for `icon`, or 0 for an index outside the table.
char32_t icon_glyph(Icon icon);

}  // namespace fotarium::app::ui
