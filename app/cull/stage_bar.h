// The floating bar at the bottom of a stage (the culling view's and the photo viewer's):
// a rounded pill of groups of items with hover, press, focus and tooltips. The caller
// builds the items every frame and acts on the responses; the bar changes nothing. And
// the compact pill of a file's flag and rating, with its one-word console form.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "app/ui/kit/context.h"
#include "app/ui/widgets/icons.h"
#include "core/catalogue/model.h"

namespace fotarium::app::cull {

namespace kit = ui::kit;

using kit::Color;

struct StageIconButton {
  std::string tooltip;
  bool enabled = true;
  ui::Icon icon = ui::no_icon;
};

enum class StageIconMode : std::uint8_t { none, plain, tinted };

struct StageButton {
  std::string label;
  std::string tooltip;
  ui::Icon icon = ui::no_icon;
  StageIconMode icon_mode = StageIconMode::none;
  Color tint;
  bool active = false;
  bool enabled = true;
};

struct StageText {
  std::string text;
};

struct StageStars {
  int rating = 0;  // 0 to 5
  std::string suffix;
};

struct StageToggle {
  std::string label;
  std::string tooltip;
  bool on = false;
};

using StageBarItem = std::variant<StageIconButton, StageButton, StageText, StageStars, StageToggle>;
using StageBarGroup = std::vector<StageBarItem>;

struct StageBarStyle {
  Color pill_fill, pill_border, pill_shadow, group_fill, group_border, hover_fill, pressed_fill, active_fill, accent,
      text, dim, disabled, star;
};

// The photo viewer's colours, and the culling view's in each theme.
StageBarStyle stage_bar_viewer_style();
StageBarStyle stage_bar_cull_style(bool dark);

struct StageBarOutput {
  std::vector<std::vector<kit::Response>> responses;  // per group, per item
  kit::Rect bar_rect;
  bool star_clicked = false;
  int star_value = 0;  // 1 to 5
};

inline constexpr float stage_bar_height = 48;

// Draws the bar with its bottom edge at `bottom` and centred on `centre_x`.
StageBarOutput stage_bar(kit::Ui& ui, std::uint64_t salt, float centre_x, float bottom,
                         const std::vector<StageBarGroup>& groups, const StageBarStyle& style);
float stage_bar_item_width(const kit::FontSet& fonts, const StageBarItem& item);
// The whole bar's width for these groups.
float stage_bar_width(const kit::FontSet& fonts, const std::vector<StageBarGroup>& groups);
// The tooltip of star `n`: "3 stars (3). The same number again clears." plus the suffix.
std::string star_tooltip(int n, std::string_view suffix);

using CullMarks = core::FileMark;

// Paints the marks as a dark pill with its left edge at x and bottom at `bottom`; nothing
// for no marks. Returns the pill's rectangle (empty at (x, bottom) when nothing was painted).
kit::Rect paint_mark_pill(const kit::Painter& painter, float x, float bottom, float height, const CullMarks& marks);
// The marks as one word for console output: "Pick+3stars", "Rejected", "1star", "-".
std::string mark_token(const CullMarks& marks);

}  // namespace fotarium::app::cull
