// The grid's geometry, worked out again every frame from the region's width and the tile
// size: the columns and tile sizes, the flat table of header and tile rows with their
// tops, and the lookups over it (the first row a viewport shows, the row holding a
// position). Kept free of drawing so that it is tested without a window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace fotarium::app::ui {

inline constexpr float grid_side_margin = 20;
inline constexpr float grid_gap = 16;
inline constexpr float grid_caption_height = 44;
inline constexpr float grid_header_height = 40;
inline constexpr float grid_top_space = 16;
inline constexpr float grid_bottom_space = 20;
inline constexpr float grid_min_thumbnail_size = 120;
inline constexpr float grid_max_thumbnail_size = 400;

struct GridLayout {
  std::size_t columns = 1;
  float tile_width = 0;
  float picture_height = 0;
  float row_height = 0;  // picture, caption and the gap below
};

// Columns, tile width and picture height for a region `width` points wide.
GridLayout grid_layout(float width, float thumbnail_size);

struct GridRow {
  enum class Kind : std::uint8_t { header, tiles };
  Kind kind = Kind::tiles;
  std::size_t first = 0;  // a header's group index; a tile row's first view position
  std::size_t count = 0;  // tiles in the row (0 for a header)
  float top = 0;          // content coordinates
  float height = 0;
};

// A group of the view as the grid lays it out: where its files start and how many.
struct GridGroup {
  std::uint64_t start = 0;
  std::uint64_t count = 0;
};

struct GridRows {
  std::vector<GridRow> rows;
  float content_height = 0;
};

// The row table: with groups, a header and then the group's tile rows for each group (a
// group starts on a new row); without, tile rows over positions 0 … files − 1.
GridRows grid_rows(const GridLayout& layout, std::size_t files, std::span<const GridGroup> groups);

// The first row whose bottom is not above `viewport_top`, found by binary search; the
// row count when none is.
std::size_t first_visible_row(std::span<const GridRow> rows, float viewport_top);

// The tile row holding view position `position`, if any.
std::optional<std::size_t> row_of_position(std::span<const GridRow> rows, std::span<const GridGroup> groups,
                                           std::uint64_t position);

// The tile size after a zoom gesture of `factor`: none when the factor is within 0.001
// of 1, else the size scaled and held within 120 … 400.
std::optional<float> zoomed_thumbnail_size(float thumbnail_size, float factor);

// A header's title: "Near " and the place's name for a place group whose name is known,
// else the group's label.
std::string group_title(const std::string& label, const std::optional<std::string>& place_name);

}  // namespace fotarium::app::ui
