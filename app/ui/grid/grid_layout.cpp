#include "app/ui/grid/grid_layout.h"

#include <algorithm>
#include <cmath>

namespace fotarium::app::ui {

GridLayout grid_layout(float width, float thumbnail_size) {
  GridLayout layout;
  float inner = width - 2 * grid_side_margin;
  float per_column = thumbnail_size + grid_gap;
  float fit = per_column > 0 ? std::floor((inner + grid_gap) / per_column) : 1;
  layout.columns = std::isfinite(fit) && fit > 1 ? static_cast<std::size_t>(fit) : 1;
  float gaps = static_cast<float>(layout.columns - 1) * grid_gap;
  layout.tile_width = std::max(0.0f, std::floor((inner - gaps) / static_cast<float>(layout.columns)));
  // std::round rounds halves away from zero, as the picture height wants.
  layout.picture_height = std::round(layout.tile_width * 0.625f);
  layout.row_height = layout.picture_height + grid_caption_height + grid_gap;
  return layout;
}

namespace {

void add_tile_rows(GridRows& out, const GridLayout& layout, std::uint64_t start, std::uint64_t count, float& y) {
  for (std::uint64_t done = 0; done < count; done += layout.columns) {
    std::size_t tiles = static_cast<std::size_t>(std::min<std::uint64_t>(layout.columns, count - done));
    out.rows.push_back({GridRow::Kind::tiles, static_cast<std::size_t>(start + done), tiles, y, layout.row_height});
    y += layout.row_height;
  }
}

}  // namespace

GridRows grid_rows(const GridLayout& layout, std::size_t files, std::span<const GridGroup> groups) {
  GridRows out;
  float y = grid_top_space;
  if (groups.empty()) {
    out.rows.reserve(files / std::max<std::size_t>(layout.columns, 1) + 1);
    add_tile_rows(out, layout, 0, files, y);
  } else {
    for (std::size_t g = 0; g < groups.size(); ++g) {
      out.rows.push_back({GridRow::Kind::header, g, 0, y, grid_header_height});
      y += grid_header_height;
      add_tile_rows(out, layout, groups[g].start, groups[g].count, y);
    }
  }
  out.content_height = y + grid_bottom_space;
  return out;
}

std::size_t first_visible_row(std::span<const GridRow> rows, float viewport_top) {
  auto it = std::partition_point(rows.begin(), rows.end(),
                                 [&](const GridRow& row) { return row.top + row.height < viewport_top; });
  return static_cast<std::size_t>(it - rows.begin());
}

std::optional<std::size_t> row_of_position(std::span<const GridRow> rows, std::span<const GridGroup> groups,
                                           std::uint64_t position) {
  // A header comes before the position once its group starts at or before it; group starts
  // never decrease, so the table stays ordered for the search.
  auto it = std::partition_point(rows.begin(), rows.end(), [&](const GridRow& row) {
    if (row.kind == GridRow::Kind::tiles) return row.first + row.count <= position;
    return row.first < groups.size() && groups[row.first].start <= position;
  });
  if (it == rows.end() || it->kind != GridRow::Kind::tiles || position < it->first) return std::nullopt;
  return static_cast<std::size_t>(it - rows.begin());
}

std::optional<float> zoomed_thumbnail_size(float thumbnail_size, float factor) {
  if (!std::isfinite(factor) || std::fabs(factor - 1) <= 0.001f) return std::nullopt;
  return std::min(grid_max_thumbnail_size, std::max(grid_min_thumbnail_size, thumbnail_size * factor));
}

std::string group_title(const std::string& label, const std::optional<std::string>& place_name) {
  if (place_name) return "Near " + *place_name;
  return label;
}

}  // namespace fotarium::app::ui
