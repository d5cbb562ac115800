// The point grid of the library view's location grouping. Each photo's position is a
// point in three-dimensional space; the grid files the points under cubic cells, so
// that the points near a point are found by looking at 27 cells instead of at every
// point. When the cell size is at least the largest distance searched for, every point
// within that distance lies in the 27 cells around the point's own cell.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "core/catalogue/model.h"

namespace fotarium::core {

struct GridPoint {
  double x = 0;
  double y = 0;
  double z = 0;
  friend bool operator==(const GridPoint&, const GridPoint&) = default;
};

struct GridCell {
  std::int64_t x = 0;
  std::int64_t y = 0;
  std::int64_t z = 0;
  friend bool operator==(const GridCell&, const GridCell&) = default;
};

// The earth as a sphere of the mean radius, in metres.
inline constexpr double kEarthRadiusMetres = 6'371'008.8;

// A position on the sphere as a point in space (metres from the earth's centre), so that
// nearness is the straight-line distance between points.
GridPoint earth_point(const GpsPosition& position);

// The square of the straight-line distance between two points.
double squared_distance(const GridPoint& a, const GridPoint& b);

struct GridCellHash {
  std::size_t operator()(const GridCell& cell) const noexcept;
};

// The positions (indexes into the caller's list of points) filed under each cell, in
// the order they were added.
using PointGrid = std::unordered_map<GridCell, std::vector<std::uint64_t>, GridCellHash>;

// The cell of a point: floor(coordinate / size) on each axis as a signed 64-bit integer,
// saturating at the integer's limits, a coordinate that gives not-a-number taken as 0.
GridCell grid_cell_of(double size, const GridPoint& point);

// The list of the cell, made empty when the grid does not hold the cell yet, for the
// caller to append a position to.
std::vector<std::uint64_t>& grid_cell_entry(PointGrid& grid, const GridCell& cell);

enum class GridVisit : bool { Continue, Stop };

// Hands each position filed in the 27 cells around the point's cell to the visitor:
// x offsets -1, 0, 1, within each the y offsets, within each the z offsets, each cell's
// positions in the order they were added. Returns as soon as the visitor answers Stop.
// Cells beyond the limits of the cell coordinates do not exist and are not visited.
template <typename Visitor>
  requires std::invocable<Visitor&, std::uint64_t>
void visit_grid_neighbours(double size, const PointGrid& grid, const GridPoint& point, Visitor&& visitor) {
  if (grid.empty()) return;
  const GridCell centre = grid_cell_of(size, point);
  // The neighbour at `offset` from `value`, or none past the integer's limits.
  auto step = [](std::int64_t value, int offset) -> std::optional<std::int64_t> {
    if (offset < 0 && value == std::numeric_limits<std::int64_t>::min()) return std::nullopt;
    if (offset > 0 && value == std::numeric_limits<std::int64_t>::max()) return std::nullopt;
    return value + offset;
  };
  for (int dx = -1; dx <= 1; ++dx) {
    const std::optional<std::int64_t> x = step(centre.x, dx);
    if (!x) continue;
    for (int dy = -1; dy <= 1; ++dy) {
      const std::optional<std::int64_t> y = step(centre.y, dy);
      if (!y) continue;
      for (int dz = -1; dz <= 1; ++dz) {
        const std::optional<std::int64_t> z = step(centre.z, dz);
        if (!z) continue;
        const auto found = grid.find(GridCell{*x, *y, *z});
        if (found == grid.end()) continue;
        for (std::uint64_t position : found->second) {
          if (visitor(position) == GridVisit::Stop) return;
        }
      }
    }
  }
}

// The most points that the crowding of one point counts.
inline constexpr std::uint64_t kMostClosePoints = 64;

// How many points of the grid lie within `distance` of `query`, the query itself
// included when it is filed in the grid; `points` holds the coordinates of the grid's
// positions. Counting stops at 64, so that a crowded place costs no more than that.
std::uint64_t count_close_points(double size, const PointGrid& grid, std::span<const GridPoint> points,
                                 const GridPoint& query, double distance);

// The group centre nearest to `query` within `distance`: the grid files centre numbers
// (indexes into `centres`), and each centre names the position of its point in
// `points`. Of centres at the same distance the first one visited wins; none when no
// centre lies within the distance.
std::optional<std::uint64_t> nearest_close_centre(double size, const PointGrid& centre_grid,
                                                  std::span<const GridPoint> points,
                                                  std::span<const std::uint64_t> centres, const GridPoint& query,
                                                  double distance);

// Whether point position a is seeded before position b: the one with more close points
// first, equal counts by position.
bool place_seed_order(std::span<const std::uint64_t> counts, std::uint64_t a, std::uint64_t b);

// --- Places --------------------------------------------------------------------------

// Places made of positions: each position's place, and the centre of each place.
struct PlaceGroups {
  std::vector<std::uint64_t> place_of_point;  // one per position, in input order
  std::vector<GpsPosition> centres;           // one per place, in order of place number
  friend bool operator==(const PlaceGroups&, const PlaceGroups&) = default;
};

// Groups positions into places of a radius around a centre. The radius is rounded to
// whole metres and held within 10 to 100,000. The most crowded positions (most others
// within the radius, counted up to 64; equal counts in input order) open places first,
// every other position joins the nearest centre within the radius or opens a place of
// its own, and a place's centre is the position that opened it. Places do not chain: a
// position never joins a place whose centre lies beyond the radius. The same positions
// in the same order always give the same places.
PlaceGroups group_places(std::span<const GpsPosition> positions, double radius_metres);

}  // namespace fotarium::core
