#include "core/location.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "core/tests/strict_weak_order.h"

namespace fotarium::core {
namespace {

constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kLeast = std::numeric_limits<std::int64_t>::min();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Files each point under its cell, its position being its index in `points`.
PointGrid grid_of(double size, const std::vector<GridPoint>& points) {
  PointGrid grid;
  for (std::uint64_t i = 0; i < points.size(); ++i) grid_cell_entry(grid, grid_cell_of(size, points[i])).push_back(i);
  return grid;
}

std::vector<std::uint64_t> visited(double size, const PointGrid& grid, const GridPoint& point,
                                   std::size_t stop_after = SIZE_MAX) {
  std::vector<std::uint64_t> out;
  visit_grid_neighbours(size, grid, point, [&](std::uint64_t position) {
    out.push_back(position);
    return out.size() >= stop_after ? GridVisit::Stop : GridVisit::Continue;
  });
  return out;
}

TEST(GridCells, FloorOfEachCoordinateSaturated) {
  struct Case {
    double size;
    GridPoint point;
    GridCell cell;
  };
  const Case cases[] = {
      {10, {0, 9.999, 10}, {0, 0, 1}},
      {10, {-0.001, -10, -10.001}, {-1, -1, -2}},
      {0.5, {1.25, -1.25, 0}, {2, -3, 0}},
      {10, {kNaN, 1e300, -1e300}, {0, kMost, kLeast}},
      {10, {kInfinity, -kInfinity, 9.3e19}, {kMost, kLeast, kMost}},
      {0, {1, -1, 0}, {kMost, kLeast, 0}},  // 0 / 0 is not a number
  };
  for (const Case& c : cases) {
    EXPECT_EQ(grid_cell_of(c.size, c.point), c.cell) << c.point.x << " " << c.point.y << " " << c.point.z;
  }
}

TEST(GridCells, EntryMakesACellOnceAndKeepsItsList) {
  PointGrid grid;
  grid_cell_entry(grid, {1, 2, 3}).push_back(5);
  grid_cell_entry(grid, {1, 2, 3}).push_back(9);
  grid_cell_entry(grid, {-1, 2, 3}).push_back(1);
  EXPECT_EQ(grid.size(), 2u);
  EXPECT_EQ(grid.at({1, 2, 3}), (std::vector<std::uint64_t>{5, 9}));
  EXPECT_TRUE(grid_cell_entry(grid, {0, 0, 0}).empty());
  EXPECT_EQ(grid.size(), 3u);
}

TEST(GridNeighbours, VisitsThe27CellsInOrder) {
  // One point in the middle of every cell from -2 to 2 on each axis, in z-fastest order;
  // the 27 cells around cell (0, 0, 0) are those from -1 to 1.
  std::vector<GridPoint> points;
  std::vector<std::uint64_t> expected;
  for (int x = -2; x <= 2; ++x) {
    for (int y = -2; y <= 2; ++y) {
      for (int z = -2; z <= 2; ++z) {
        const bool near = x >= -1 && x <= 1 && y >= -1 && y <= 1 && z >= -1 && z <= 1;
        if (near) expected.push_back(points.size());
        points.push_back({x * 10 + 5.0, y * 10 + 5.0, z * 10 + 5.0});
      }
    }
  }
  // A second point in the query's own cell comes after the first.
  points.push_back({1, 1, 1});
  expected.insert(expected.begin() + 14, points.size() - 1);
  const PointGrid grid = grid_of(10, points);

  EXPECT_EQ(visited(10, grid, {5, 5, 5}), expected);
  EXPECT_EQ(visited(10, grid, {0, 0, 0}), expected);  // on a cell border, it is the upper cell's
  EXPECT_EQ(visited(10, grid, {5, 5, 5}, 4), std::vector<std::uint64_t>(expected.begin(), expected.begin() + 4));
  EXPECT_TRUE(visited(10, PointGrid{}, {5, 5, 5}).empty());
  EXPECT_TRUE(visited(10, grid, {1000, 5, 5}).empty());
}

TEST(GridNeighbours, CellsAtTheLimitsHaveNoNeighboursBeyond) {
  PointGrid grid;
  grid_cell_entry(grid, {kMost, 0, 0}).push_back(0);
  grid_cell_entry(grid, {kMost - 1, 0, 0}).push_back(1);
  grid_cell_entry(grid, {kLeast, 0, 0}).push_back(2);  // what a wrapped step would reach
  grid_cell_entry(grid, {kLeast + 1, 0, kMost}).push_back(3);
  grid_cell_entry(grid, {kLeast, -1, kMost}).push_back(4);

  EXPECT_EQ(visited(10, grid, {1e300, 0, 0}), (std::vector<std::uint64_t>{1, 0}));
  EXPECT_EQ(visited(10, grid, {-kInfinity, 0, 1e300}), (std::vector<std::uint64_t>{4, 3}));
  EXPECT_EQ(visited(10, grid, {kNaN, kNaN, kNaN}), std::vector<std::uint64_t>{});
}

TEST(ClosePoints, CountWithinTheDistanceUpTo64) {
  std::vector<GridPoint> points;
  // Query at the origin; points on the x axis at the distance, just past it, and one
  // across the cell border.
  points.push_back({0, 0, 0});
  points.push_back({3, 0, 0});
  points.push_back({0, -3.0000001, 0});
  points.push_back({0, 0, 2.5});
  points.push_back({7, 0, 0});
  const PointGrid sparse = grid_of(5, points);
  EXPECT_EQ(count_close_points(5, sparse, points, {0, 0, 0}, 3), 3u);    // itself, x 3, z 2.5
  EXPECT_EQ(count_close_points(5, sparse, points, {4.9, 0, 0}, 3), 2u);  // x 3 and x 7 across the border
  EXPECT_EQ(count_close_points(5, sparse, points, {0, 0, 0}, 0), 1u);
  EXPECT_EQ(count_close_points(5, PointGrid{}, points, {0, 0, 0}, 3), 0u);

  // A hundred points within the distance count 64.
  std::vector<GridPoint> crowd;
  for (int i = 0; i < 100; ++i) crowd.push_back({i * 0.01, 0, 0});
  EXPECT_EQ(count_close_points(5, grid_of(5, crowd), crowd, {0.5, 0, 0}, 3), 64u);
  crowd.resize(63);
  EXPECT_EQ(count_close_points(5, grid_of(5, crowd), crowd, {0.5, 0, 0}, 3), 63u);
  const std::vector<GridPoint> one_spot(200, GridPoint{1, 1, 1});
  EXPECT_EQ(count_close_points(5, grid_of(5, one_spot), one_spot, {1, 1, 1}, 0), 64u);
}

TEST(NearestCentre, ClosestWithinTheDistanceFirstVisitedOnTies) {
  // Points 0 to 4; centres name points 3, 1, 4, 2 in that order.
  const std::vector<GridPoint> points{{0, 0, 0}, {2, 0, 0}, {0, 1.5, 0}, {-1.5, 0, 0}, {0, 0, 9}};
  const std::vector<std::uint64_t> centres{3, 1, 4, 2};
  PointGrid centre_grid;
  for (std::uint64_t c = 0; c < centres.size(); ++c) {
    grid_cell_entry(centre_grid, grid_cell_of(5, points[centres[c]])).push_back(c);
  }
  // Centres 0 (-1.5) and 3 (1.5 up) tie; centre 0 lies in the cell visited first.
  EXPECT_EQ(nearest_close_centre(5, centre_grid, points, centres, {0, 0, 0}, 3), 0u);
  EXPECT_EQ(nearest_close_centre(5, centre_grid, points, centres, {0.1, 0, 0}, 3), 3u);
  EXPECT_EQ(nearest_close_centre(5, centre_grid, points, centres, {1, 0, 0}, 3), 1u);
  EXPECT_EQ(nearest_close_centre(5, centre_grid, points, centres, {0, 0, 0}, 1.5), 0u);  // at the distance
  EXPECT_EQ(nearest_close_centre(5, centre_grid, points, centres, {0, 0, 0}, 1.4), std::nullopt);
  EXPECT_EQ(nearest_close_centre(5, centre_grid, points, centres, {0, 0, 7}, 3), 2u);
  EXPECT_EQ(nearest_close_centre(5, PointGrid{}, points, centres, {0, 0, 0}, 3), std::nullopt);
}

TEST(PlaceSeeds, MostCrowdedFirstThenByPosition) {
  const std::vector<std::uint64_t> counts{3, 7, 7};
  std::vector<std::uint64_t> order{0, 1, 2};
  std::stable_sort(order.begin(), order.end(),
                   [&](std::uint64_t a, std::uint64_t b) { return place_seed_order(counts, a, b); });
  EXPECT_EQ(order, (std::vector<std::uint64_t>{1, 2, 0}));

  std::mt19937 random(7);
  std::vector<std::uint64_t> many_counts(300);
  for (auto& count : many_counts) count = random() % 12;
  std::vector<std::uint64_t> positions(300);
  for (std::uint64_t i = 0; i < positions.size(); ++i) positions[i] = i;
  expect_strict_weak_order(shuffled(positions, 11),
                           [&](std::uint64_t a, std::uint64_t b) { return place_seed_order(many_counts, a, b); });
}

}  // namespace
}  // namespace fotarium::core
