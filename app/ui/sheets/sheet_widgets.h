// Small widgets of the Make a Reel and Make Smaller to Send sheets: a check box with its
// label, a line of text behind an optional icon, a library file's rounded thumbnail tile,
// and one file row of the send list.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>

#include "app/ui/theme.h"
#include "app/ui/widgets/labels.h"
#include "core/catalogue/model.h"

namespace fotarium::app {
struct AppState;
struct SendSheet;
}  // namespace fotarium::app

namespace fotarium::app::ui {

// A check box with a label, the label's width plus 30 points wide and 32 high, sensing 6
// points above and below as well; a click or the keyboard flips `on` and marks the
// response changed.
Response checkbox_row(Ui& ui, bool& on, std::string_view label);
// The box's fill: on, the accent (deeper while pressed, lighter while hovered); off, the
// field fill (the hover fill while hovered).
Color checkbox_fill(const Palette& palette, bool on, bool pressed, bool hovered);

// One line across the available width: the icon (`no_icon` for none) in a 13 by 16 box,
// then the text on one line, cut with "…".
void icon_line_row(Ui& ui, Icon icon, Color icon_color, std::string_view text, Color text_color);

// A rounded thumbnail tile of the file, the picture cropped about its centre to cover it
// and drawn at `opacity`; the placeholder glyph until the thumbnail is ready.
Response media_thumb_tile(AppState& state, Ui& ui, const core::MediaFile& file, float width, float height,
                          float opacity);
// The picture's part that covers a tile: (u0, v0), (u1, v1); the whole picture when either
// side of the tile or the picture is not positive.
std::pair<Vec2, Vec2> media_tile_uv(Vec2 tile, Vec2 texture);
// The byte of all four channels of the tint that draws a picture at `opacity`.
std::uint8_t media_tile_tint(float opacity);

// A file row of the send list: a 48 by 36 tile and the file's details beside it.
void send_file_row(AppState& state, Ui& ui, const SendSheet& sheet, const core::MediaFile& file);

}  // namespace fotarium::app::ui
