// What every widget shares (colours by role, the focus ring) and the non-interactive pieces:
// icons, the icon tile of sheet headers, badges and the text labels.
#pragma once

#include <cstdint>
#include <string_view>

#include "app/ui/kit/context.h"
#include "app/ui/theme.h"
#include "app/ui/widgets/icons.h"

namespace fotarium::app::ui {

using kit::Rect;
using kit::Response;
using kit::Ui;
using kit::Vec2;

// Draws one icon glyph centred in `rect` at a glyph size of min(width, height).
void paint_icon(const kit::Painter& painter, const Rect& rect, Icon icon, Color color);
// The coloured square tile of a sheet header (and of grid and prompt tiles).
Response icon_tile(Ui& ui, Icon icon, float size, Color color);
// Corner radius of a tile: 0.28 × size, clamped to 0..255, truncated to whole points.
float icon_tile_radius(float size);
// A dark pill with white text anchored at (x, y); returns the pill's rectangle.
Rect paint_badge(const kit::Painter& painter, float x, float y, std::uint8_t horizontal_anchor,
                 std::uint8_t vertical_anchor, std::string_view text, Icon icon);
// The pill's rectangle for a text of `text_width`.
Rect badge_rect(float x, float y, std::uint8_t horizontal_anchor, std::uint8_t vertical_anchor, float text_width,
                bool has_icon);

Response text_label(Ui& ui, std::string_view text, float size, Color color);
// One line; cut with "…" when it does not fit, the whole text then shown as its tooltip.
Response line_label(Ui& ui, std::string_view text, float size, Color color);
// The same in the semibold family.
Response strong_line_label(Ui& ui, std::string_view text, float size, Color color);
Response strong_label(Ui& ui, std::string_view text, float size, Color color);
Response section_caption(Ui& ui, std::string_view text);

// Shared by the widgets: a one-line label drawn with its top at the centre minus half its
// height, and the focus ring in the theme's colour.
void paint_label(const kit::Painter& painter, kit::FontFamily family, float size, float x, float center_y,
                 Color color, std::string_view text);
float label_width(const Ui& ui, kit::FontFamily family, float size, std::string_view text);
void draw_focus_ring(Ui& ui, const Response& response, const Rect& reference, float radius);

}  // namespace fotarium::app::ui
