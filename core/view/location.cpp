#include "core/view/location.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "core/text/numbers.h"

namespace fotarium::core {

namespace {

// Spreads the bits of one coordinate so that neighbouring cells land far apart.
std::uint64_t mix(std::uint64_t value) {
  value ^= value >> 30;
  value *= 0xbf58476d1ce4e5b9ULL;
  value ^= value >> 27;
  value *= 0x94d049bb133111ebULL;
  value ^= value >> 31;
  return value;
}

}  // namespace

double squared_distance(const GridPoint& a, const GridPoint& b) {
  // The terms are always summed in this order, so that a point at the very edge of the
  // distance is inside or outside it the same way in every search.
  const double dx = a.x - b.x;
  const double dy = a.y - b.y;
  const double dz = a.z - b.z;
  return dz * dz + (dy * dy + dx * dx);
}

GridPoint earth_point(const GpsPosition& position) {
  constexpr double kRadiansPerDegree = 0.017453292519943295;
  const double latitude = position.latitude * kRadiansPerDegree;
  const double longitude = position.longitude * kRadiansPerDegree;
  return GridPoint{kEarthRadiusMetres * std::cos(latitude) * std::cos(longitude),
                   kEarthRadiusMetres * std::cos(latitude) * std::sin(longitude),
                   kEarthRadiusMetres * std::sin(latitude)};
}

std::size_t GridCellHash::operator()(const GridCell& cell) const noexcept {
  std::uint64_t hash = mix(static_cast<std::uint64_t>(cell.x));
  hash = mix(hash ^ static_cast<std::uint64_t>(cell.y));
  hash = mix(hash ^ static_cast<std::uint64_t>(cell.z));
  return static_cast<std::size_t>(hash);
}

GridCell grid_cell_of(double size, const GridPoint& point) {
  // floor() leaves a whole number, which saturating_i64 keeps or clamps; not-a-number
  // gives 0.
  return GridCell{saturating_i64(std::floor(point.x / size)), saturating_i64(std::floor(point.y / size)),
                  saturating_i64(std::floor(point.z / size))};
}

std::vector<std::uint64_t>& grid_cell_entry(PointGrid& grid, const GridCell& cell) {
  return grid.try_emplace(cell).first->second;
}

std::uint64_t count_close_points(double size, const PointGrid& grid, std::span<const GridPoint> points,
                                 const GridPoint& query, double distance) {
  const double limit = distance * distance;
  std::uint64_t count = 0;
  visit_grid_neighbours(size, grid, query, [&](std::uint64_t position) {
    if (squared_distance(query, points[position]) <= limit) ++count;
    return count >= kMostClosePoints ? GridVisit::Stop : GridVisit::Continue;
  });
  return count;
}

std::optional<std::uint64_t> nearest_close_centre(double size, const PointGrid& centre_grid,
                                                  std::span<const GridPoint> points,
                                                  std::span<const std::uint64_t> centres, const GridPoint& query,
                                                  double distance) {
  const double limit = distance * distance;
  std::optional<std::uint64_t> best;
  double best_distance = std::numeric_limits<double>::infinity();
  visit_grid_neighbours(size, centre_grid, query, [&](std::uint64_t centre) {
    const double squared = squared_distance(query, points[centres[centre]]);
    if (squared <= limit && squared < best_distance) {
      best = centre;
      best_distance = squared;
    }
    return GridVisit::Continue;
  });
  return best;
}

bool place_seed_order(std::span<const std::uint64_t> counts, std::uint64_t a, std::uint64_t b) {
  if (counts[a] != counts[b]) return counts[a] > counts[b];
  return a < b;
}

PlaceGroups group_places(std::span<const GpsPosition> positions, double radius_metres) {
  const double radius = std::clamp(std::round(radius_metres), 10.0, 100'000.0);
  // The chord that spans an arc of the radius on the sphere: a chord no longer than it
  // joins points no farther apart along the surface than the radius.
  constexpr double kEarthDiameter = 2 * kEarthRadiusMetres;
  const double chord = kEarthDiameter * std::sin(radius / kEarthDiameter);

  std::vector<GridPoint> points;
  points.reserve(positions.size());
  PointGrid grid;
  for (std::uint64_t i = 0; i < positions.size(); ++i) {
    points.push_back(earth_point(positions[i]));
    grid_cell_entry(grid, grid_cell_of(chord, points.back())).push_back(i);
  }

  std::vector<std::uint64_t> crowding(points.size());
  for (std::uint64_t i = 0; i < points.size(); ++i) {
    crowding[i] = count_close_points(chord, grid, points, points[i], chord);
  }
  std::vector<std::uint64_t> seeds(points.size());
  std::iota(seeds.begin(), seeds.end(), std::uint64_t{0});
  std::sort(seeds.begin(), seeds.end(),
            [&](std::uint64_t a, std::uint64_t b) { return place_seed_order(crowding, a, b); });

  PlaceGroups groups;
  groups.place_of_point.resize(points.size());
  std::vector<std::uint64_t> centre_points;  // the position that opened each place
  PointGrid centre_grid;
  for (std::uint64_t i : seeds) {
    const std::optional<std::uint64_t> nearest =
        nearest_close_centre(chord, centre_grid, points, centre_points, points[i], chord);
    if (nearest) {
      groups.place_of_point[i] = *nearest;
      continue;
    }
    const std::uint64_t place = centre_points.size();
    centre_points.push_back(i);
    grid_cell_entry(centre_grid, grid_cell_of(chord, points[i])).push_back(place);
    groups.place_of_point[i] = place;
  }
  groups.centres.reserve(centre_points.size());
  for (std::uint64_t i : centre_points) groups.centres.push_back(positions[i]);
  return groups;
}

}  // namespace fotarium::core
