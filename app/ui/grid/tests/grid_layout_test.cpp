#include "app/ui/grid/grid_layout.h"

#include <gtest/gtest.h>

#include <chrono>

namespace fotarium::app::ui {
namespace {

TEST(GridLayout, ColumnsTileWidthAndPictureHeightFromTheWidthAndTileSize) {
  struct Case {
    float width, size;
    std::size_t columns;
    float tile, picture, row;
  } cases[] = {
      {300, 200, 1, 260, 163, 223},    // 162.5 rounds away from zero
      {150, 200, 1, 110, 69, 129},     // narrower than the tile size: one column, W − 40
      {1000, 220, 4, 228, 143, 203},   // floor(976 / 236) = 4; floor(912 / 4) = 228; 142.5 → 143
      {1240, 120, 8, 136, 85, 145},    // floor(1216 / 136) = 8
      {1256, 120, 9, 120, 75, 135},    // one more gap's worth makes room for a ninth
      {10, 220, 1, 0, 0, 60},          // a region thinner than its margins
  };
  for (const Case& c : cases) {
    GridLayout l = grid_layout(c.width, c.size);
    EXPECT_EQ(l.columns, c.columns) << c.width << " " << c.size;
    EXPECT_EQ(l.tile_width, c.tile) << c.width << " " << c.size;
    EXPECT_EQ(l.picture_height, c.picture) << c.width << " " << c.size;
    EXPECT_EQ(l.row_height, c.row) << c.width << " " << c.size;
  }
}

GridLayout three_columns() {
  GridLayout l;
  l.columns = 3;
  l.tile_width = 100;
  l.picture_height = 63;
  l.row_height = 123;
  return l;
}

TEST(GridLayout, GroupsStartOnNewRowsAndAnEmptyGroupHasItsHeaderAlone) {
  std::vector<GridGroup> groups = {{0, 5}, {5, 0}, {5, 2}};
  GridRows t = grid_rows(three_columns(), 7, groups);
  using K = GridRow::Kind;
  struct Expect {
    K kind;
    std::size_t first, count;
    float top, height;
  } expected[] = {
      {K::header, 0, 0, 16, 40},  {K::tiles, 0, 3, 56, 123}, {K::tiles, 3, 2, 179, 123},
      {K::header, 1, 0, 302, 40}, {K::header, 2, 0, 342, 40}, {K::tiles, 5, 2, 382, 123},
  };
  ASSERT_EQ(t.rows.size(), std::size(expected));
  for (std::size_t i = 0; i < t.rows.size(); ++i) {
    EXPECT_EQ(t.rows[i].kind, expected[i].kind) << i;
    EXPECT_EQ(t.rows[i].first, expected[i].first) << i;
    EXPECT_EQ(t.rows[i].count, expected[i].count) << i;
    EXPECT_EQ(t.rows[i].top, expected[i].top) << i;
    EXPECT_EQ(t.rows[i].height, expected[i].height) << i;
  }
  EXPECT_EQ(t.content_height, 382 + 123 + 20);

  GridRows flat = grid_rows(three_columns(), 7, {});
  ASSERT_EQ(flat.rows.size(), 3u);
  EXPECT_EQ(flat.rows[2].first, 6u);
  EXPECT_EQ(flat.rows[2].count, 1u);
  EXPECT_EQ(flat.content_height, 16 + 3 * 123 + 20);
  EXPECT_EQ(grid_rows(three_columns(), 0, {}).content_height, 36);
}

TEST(GridLayout, FirstVisibleRowAndTheRowOfAPosition) {
  std::vector<GridGroup> groups = {{0, 5}, {5, 0}, {5, 2}};
  GridRows t = grid_rows(three_columns(), 7, groups);
  struct Top {
    float viewport_top;
    std::size_t first;
  } tops[] = {{0, 0}, {56, 0}, {56.5f, 1}, {178, 1}, {179, 1}, {179.5f, 2}, {340, 3}, {342, 3},
              {382, 4}, {400, 5}, {505, 5}, {506, 6}, {1e9f, 6}};
  for (const Top& c : tops) EXPECT_EQ(first_visible_row(t.rows, c.viewport_top), c.first) << c.viewport_top;

  struct Position {
    std::uint64_t position;
    std::optional<std::size_t> row;
  } positions[] = {{0, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 5}, {6, 5}, {7, std::nullopt}, {99, std::nullopt}};
  for (const Position& c : positions) EXPECT_EQ(row_of_position(t.rows, groups, c.position), c.row) << c.position;
  GridRows flat = grid_rows(three_columns(), 7, {});
  EXPECT_EQ(row_of_position(flat.rows, {}, 6), 2u);
  EXPECT_EQ(row_of_position(flat.rows, {}, 7), std::nullopt);
}

TEST(GridLayout, AHundredThousandFilesMakeOneEntryPerRowAndAreSearchedQuickly) {
  GridLayout l = grid_layout(1200, 220);
  auto start = std::chrono::steady_clock::now();
  GridRows t = grid_rows(l, 100'000, {});
  std::size_t first = first_visible_row(t.rows, t.content_height - 500);
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(t.rows.size(), (100'000 + l.columns - 1) / l.columns);
  EXPECT_GE(first, t.rows.size() - 4);
  double ms = std::chrono::duration<double, std::milli>(took).count();
  EXPECT_LT(ms, 20);
}

TEST(GridLayout, ZoomHoldsTheTileSizeWithinItsLimits) {
  struct Case {
    float size, factor;
    std::optional<float> result;
  } cases[] = {{220, 2, 400}, {220, 0.1f, 120}, {200, 1.1f, 220}, {220, 1.0005f, std::nullopt},
               {220, 0.9995f, std::nullopt}, {400, 1.5f, 400}, {220, std::nanf(""), std::nullopt}};
  for (const Case& c : cases) {
    std::optional<float> got = zoomed_thumbnail_size(c.size, c.factor);
    ASSERT_EQ(got.has_value(), c.result.has_value()) << c.size << " × " << c.factor;
    if (got) {
      EXPECT_FLOAT_EQ(*got, *c.result) << c.size << " × " << c.factor;
    }
  }
}

TEST(GridLayout, PlaceGroupsAreTitledByTheirPlaceName) {
  EXPECT_EQ(group_title("48.857, 2.352", std::string("Paris")), "Near Paris");
  EXPECT_EQ(group_title("48.857, 2.352", std::nullopt), "48.857, 2.352");
}

}  // namespace
}  // namespace fotarium::app::ui
