// The generic modal sheet: a window over a dimmed backdrop with a header band (icon tile,
// title, subtitle), a scrolling body and a footer band; and the pieces sheets put into it.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "app/ui/widgets/labels.h"

namespace fotarium::app::ui {

struct SheetParams {
  std::string id;
  std::string title;
  std::string subtitle;
  float width = 520;
  Color accent = kit::rgb(10, 100, 216);
  float body_height = 560;
  Icon icon = 0;
};

struct SheetGeometry {
  float width;        // W
  float body_height;  // Hb, the body's maximum height
};

// W = max(min(width, screen width − 48), 320) and Hb = max(min(body height, screen height −
// 220), 120); a limit that is not a number leaves the requested value (raised to the minimum).
SheetGeometry sheet_geometry(float width, float body_height, Vec2 screen);

// Draws the sheet for this frame; true when the user asked to close it (backdrop click,
// Escape while it is the topmost sheet and no popup is open, or its content asked).
bool show_sheet(kit::Context& ctx, const SheetParams& spec, const std::function<void(Ui&)>& body,
                const std::function<void(Ui&)>& footer);
// Asks the sheet being drawn to close (what a sheet's own content calls).
void close_enclosing_sheet(kit::Context& ctx);

// The header band's row: the 40-pt tile, then the title and the subtitle beside it.
void sheet_header_row(Ui& ui, Icon icon, Color accent, std::string_view title, std::string_view subtitle,
                      Color title_color, Color subtitle_color);
// The title (one line, cut with "…") and the subtitle (wrapping) in a column 2 pt apart.
void sheet_header_text(Ui& ui, std::string_view title, std::string_view subtitle, Color title_color,
                       Color subtitle_color);
// The message of a sheet, one paragraph per line.
void sheet_message_body(Ui& ui, std::string_view message, Color color);
// The lines of a message: split at line feeds, a carriage return before one dropped, no line
// after a final line feed, none for an empty message.
std::vector<std::string> message_lines(std::string_view message);

struct SheetHeader {
  Icon icon = 0;
  Color tile_color;
  std::string title;
  std::string subtitle;
  Color title_color;
  Color subtitle_color;
};
void sheet_header(Ui& ui, const SheetHeader& header);
void footer_done_button(Ui& ui, bool& done);
void footer_cancel_button(Ui& ui, bool& cancel);
void footer_status_text(Ui& ui, std::string_view text, std::uint8_t status, std::span<const Color> colors);

}  // namespace fotarium::app::ui
