#include "core/view/location.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <optional>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "testing/strict_weak_order.h"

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

// --- Places ----------------------------------------------------------------------------

constexpr double kEarthRadius = 6'371'008.8;
constexpr double kDegreesPerMetre = 180.0 / (std::numbers::pi * kEarthRadius);

// Along a meridian the distance on the sphere is the change of latitude.
GpsPosition north_of(const GpsPosition& from, double metres) {
  return {from.latitude + metres * kDegreesPerMetre, from.longitude};
}

// Great-circle distance by the haversine formula, independent of the chord test.
double distance_metres(const GpsPosition& a, const GpsPosition& b) {
  const double to_radians = std::numbers::pi / 180;
  const double dlat = (b.latitude - a.latitude) * to_radians;
  const double dlon = (b.longitude - a.longitude) * to_radians;
  const double h = std::pow(std::sin(dlat / 2), 2) + std::cos(a.latitude * to_radians) *
                                                         std::cos(b.latitude * to_radians) *
                                                         std::pow(std::sin(dlon / 2), 2);
  return 2 * kEarthRadius * std::asin(std::sqrt(h));
}

constexpr GpsPosition kParis{48.8584, 2.2945};

TEST(Places, NoneOneAndTheRadiusHeldWithinItsLimits) {
  EXPECT_EQ(group_places({}, 100), PlaceGroups{});
  const std::vector<GpsPosition> one{kParis};
  EXPECT_EQ(group_places(one, 100), (PlaceGroups{{0}, {kParis}}));

  struct Case {
    double apart;   // metres between two positions
    double radius;  // as asked
    std::size_t places;
  };
  const Case cases[] = {
      {9.5, 0, 1},           {10.5, 0, 2},           {9.5, 3, 1},           {9.5, 9.4, 1},
      {10.5, -5, 2},         {99.7, 99.5, 1},        {99.7, 99.4, 2},       {100.3, 99.5, 2},
      {99'000, 250'000, 1},  {101'000, 250'000, 2},  {50'000, 1e300, 1},    {20, 1e-300, 2},
  };
  for (const Case& c : cases) {
    const std::vector<GpsPosition> pair{kParis, north_of(kParis, c.apart)};
    EXPECT_EQ(group_places(pair, c.radius).centres.size(), c.places) << c.apart << " m apart, radius " << c.radius;
  }
}

TEST(Places, TheMostCrowdedOpensAndPlacesDoNotChain) {
  const GpsPosition a = kParis;
  const GpsPosition b = north_of(a, 80);
  const GpsPosition c = north_of(a, 160);
  const std::vector<GpsPosition> line{a, b, c};
  // B has both others within 100 m and opens the only place.
  EXPECT_EQ(group_places(line, 100), (PlaceGroups{{0, 0, 0}, {b}}));
  EXPECT_EQ(group_places(line, 50), (PlaceGroups{{0, 1, 2}, {a, b, c}}));
  // Two positions of equal crowding: the first opens.
  const std::vector<GpsPosition> pair{a, north_of(a, 50)};
  EXPECT_EQ(group_places(pair, 100), (PlaceGroups{{0, 0}, {a}}));
  // The position at 0 m is the first of the most crowded and opens a place; the one at
  // 95 m joins it, and the one at 160 m opens its own place although it lies within 65 m
  // of that member.
  const std::vector<GpsPosition> chain{north_of(a, -30), a, north_of(a, 30), north_of(a, 95), c};
  EXPECT_EQ(group_places(chain, 100), (PlaceGroups{{0, 0, 0, 0, 1}, {a, c}}));
}

TEST(Places, GroupsFarApartOpenedByTheirMostCrowdedPosition) {
  // The smaller group is listed first; the larger one is more crowded and opens place 0.
  const GpsPosition far = north_of(kParis, 1000);
  const std::vector<GpsPosition> positions{
      north_of(far, -90), north_of(far, 40), far,                                            // 3 positions
      north_of(kParis, 60), north_of(kParis, -100), kParis, north_of(kParis, 100)};  // 4 positions
  const PlaceGroups groups = group_places(positions, 300);
  EXPECT_EQ(groups.place_of_point, (std::vector<std::uint64_t>{1, 1, 1, 0, 0, 0, 0}));
  EXPECT_EQ(groups.centres, (std::vector<GpsPosition>{positions[3], positions[0]}));
}

TEST(Places, PolesAndTheDateLineGoByTrueDistance) {
  struct Case {
    GpsPosition a;
    GpsPosition b;
    double radius;
    std::size_t places;
  };
  // 0.001 degree of a great circle is about 111 m.
  const Case cases[] = {
      {{0, 179.9995}, {0, -179.9995}, 150, 1},
      {{0, 179.9995}, {0, -179.9995}, 100, 2},
      {{89.9995, 0}, {89.9995, 180}, 150, 1},
      {{89.9995, 0}, {89.9995, 180}, 100, 2},
      {{-89.9995, 45}, {-89.9995, -135}, 150, 1},
      {{89.9999, 0}, {89.9999, 90}, 20, 1},  // 11 m from the pole each, 15.7 m apart
      {{89.9999, 0}, {89.9999, 90}, 15, 2},
      {{60, 179.999}, {60, -179.999}, 150, 1},  // 111 m of longitude shrink to 56 m at 60 degrees
  };
  for (const Case& c : cases) {
    const std::vector<GpsPosition> pair{c.a, c.b};
    EXPECT_EQ(group_places(pair, c.radius).centres.size(), c.places)
        << c.a.latitude << "," << c.a.longitude << " to " << c.b.latitude << "," << c.b.longitude << " radius "
        << c.radius;
  }
}

// The same rules without the grid: every position compared with every other.
PlaceGroups group_places_by_brute_force(const std::vector<GpsPosition>& positions, double radius) {
  const std::size_t n = positions.size();
  std::vector<std::uint64_t> crowding(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) crowding[i] += distance_metres(positions[i], positions[j]) <= radius;
    crowding[i] = std::min<std::uint64_t>(crowding[i], 64);
  }
  std::vector<std::uint64_t> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](auto a, auto b) { return crowding[a] > crowding[b]; });
  PlaceGroups groups;
  groups.place_of_point.resize(n);
  std::vector<std::size_t> opened;
  for (std::uint64_t i : order) {
    std::optional<std::size_t> best;
    for (std::size_t place = 0; place < opened.size(); ++place) {
      const double d = distance_metres(positions[i], positions[opened[place]]);
      if (d <= radius && (!best || d < distance_metres(positions[i], positions[opened[*best]]))) best = place;
    }
    if (!best) {
      best = opened.size();
      opened.push_back(i);
      groups.centres.push_back(positions[i]);
    }
    groups.place_of_point[i] = *best;
  }
  return groups;
}

TEST(Places, TheGridMissesNoNeighbour) {
  // Clustered random positions in several spots, the date line among them, at distances
  // kept away from the radius so that the two distance formulas cannot disagree.
  std::mt19937 random(2024);
  const GpsPosition spots[] = {kParis, {0, 179.9999}, {-33.86, 151.21}, {89.99, 10}};
  for (double radius : {25.0, 400.0, 5000.0}) {
    std::vector<GpsPosition> positions;
    std::uniform_real_distribution<double> spread(-3 * radius * kDegreesPerMetre, 3 * radius * kDegreesPerMetre);
    for (int i = 0; i < 600; ++i) {
      const GpsPosition& spot = spots[random() % std::size(spots)];
      GpsPosition candidate{std::clamp(spot.latitude + spread(random), -89.999, 89.999),
                            spot.longitude + spread(random)};
      if (candidate.longitude > 180) candidate.longitude -= 360;
      bool near_edge = false;
      for (const GpsPosition& other : positions) {
        near_edge = near_edge || std::abs(distance_metres(candidate, other) - radius) < 1e-3;
      }
      if (!near_edge) positions.push_back(candidate);
    }
    const PlaceGroups groups = group_places(positions, radius);
    EXPECT_EQ(groups, group_places_by_brute_force(positions, radius)) << "radius " << radius;
    EXPECT_EQ(groups, group_places(positions, radius));  // the same every time
    for (std::size_t i = 0; i < positions.size(); ++i) {
      EXPECT_LE(distance_metres(positions[i], groups.centres[groups.place_of_point[i]]), radius);
    }
  }
}

}  // namespace
}  // namespace fotarium::core
