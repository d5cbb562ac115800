// The rows of the list view: one file of the current view per 40-point row, its columns at
// the widths the list decided for the frame. Only the rows in the visible part of the
// scroll area are laid out and painted, so a frame costs the same for a hundred files as
// for a hundred thousand; what the user did with them goes back in `RowActions`.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/state/view_cache.h"
#include "app/ui/widgets/labels.h"
#include "core/catalogue/model.h"

namespace fotarium::app {
struct AppState;
}

namespace fotarium::app::ui {

// The columns in display order.
enum class ListColumn : std::uint8_t { name, date, size, kind, rating, dimensions, upload, place };
inline constexpr std::size_t list_column_count = 8;
// Widths in points per column, 0 for a hidden one.
using ListWidths = std::array<float, list_column_count>;

inline constexpr float list_row_height = 40;
inline constexpr float list_first_inset = 12;

// The colours of the list for one look.
struct ListPalette {
  bool dark = false;
  Color header_fill, divider, header_hover, row_hover, placeholder_fill, text, secondary_text, faint_text, accent,
      green, red, amber;
};
ListPalette list_palette(bool dark);

// What the upload history knows of one file.
struct UploadMark {
  bool needs_place = false;
  bool probable = false;
};
// Looks a file up in the upload history by its exact path: two paths that differ only in
// case are two files.
using UploadLookup = std::function<std::optional<UploadMark>(std::string_view path)>;
// A known place name for the coordinates; none while it is not known (yet).
using PlaceNames = std::function<std::optional<std::string>(double latitude, double longitude)>;

struct RowClick {
  std::string file;
  bool command = false;
  bool shift = false;
};

// What the rows asked for this frame; a later row overwrites an earlier one's slot.
struct RowActions {
  std::optional<std::string> open;
  std::optional<RowClick> click;
  std::optional<std::string> context_click;
  std::optional<std::string> drag_start;
  std::vector<std::pair<Response, std::string>> responses;
};

struct ListRowsInput {
  std::shared_ptr<const ViewFiles> view;
  ListPalette palette;
  float density = 1;
  ListWidths widths{};
  bool relative_paths = false;
  UploadLookup uploads;  // set only while the upload column shows
  PlaceNames place_names;
  std::optional<std::size_t> scroll_target;
};

// [first, end) of the rows drawn for a viewport from `top` to `bottom` (content coordinates).
std::pair<std::size_t, std::size_t> list_visible_rows(float top, float bottom, std::size_t count);
// The part of a w × h texture that fills a square, as (u0, v0) and (u1, v1).
std::pair<Vec2, Vec2> square_crop_uv(float width, float height);
// "6000 × 4000"; empty when a side is missing or 0.
std::string dimensions_text(const core::MediaFile& file);
// "Near " and the name, or the coordinates with three decimals; empty for no valid position.
std::string place_text(const core::MediaFile& file, const PlaceNames& names);

// The scroll area's content: allocates 40 × n + 8 points and paints the rows in `viewport`.
void list_rows(Ui& ui, Rect viewport, AppState& state, const ListRowsInput& input, RowActions& actions);

}  // namespace fotarium::app::ui
