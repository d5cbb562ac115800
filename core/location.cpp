#include "core/location.h"

#include <cmath>

#include "core/text.h"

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

// The terms are always summed in this order, so that a point at the very edge of the
// distance is inside or outside it the same way in every search.
double squared_distance(const GridPoint& a, const GridPoint& b) {
  const double dx = a.x - b.x;
  const double dy = a.y - b.y;
  const double dz = a.z - b.z;
  return dz * dz + (dy * dy + dx * dx);
}

}  // namespace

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

}  // namespace fotarium::core
