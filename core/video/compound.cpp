#include "core/video/compound.h"

#include <algorithm>
#include <array>
#include <set>

#include "core/video/json_forms.h"
#include "core/video/timing.h"

namespace fotarium::core::video {

namespace {

constexpr std::string_view compound_prefix = "compound-";
constexpr double tolerance = 0.0005;
constexpr int too_deep = 5;

// A document can chain or cross-link compounds without end; the walk gives up (counting
// "too deep") past this many compounds on one path or this many compounds measured.
constexpr std::size_t deepest_path = 32;
constexpr int most_measured = 10'000;

int measure_depth(const std::string& id, const CompoundIndex& index, const std::unordered_set<std::string>& path,
                  int& measured) {
  auto compound = index.find(id);
  if (compound == index.end() || path.contains(id)) return too_deep;
  if (path.size() >= deepest_path || ++measured > most_measured) return too_deep;
  std::unordered_set<std::string> longer = path;
  longer.insert(id);
  int deepest = 0;
  std::unordered_set<std::string_view> seen;
  for (const Clip& clip : compound->second.clips) {
    if (!is_compound_reference(clip.asset_id) || !seen.insert(clip.asset_id).second) continue;
    deepest = std::max(deepest, measure_depth(clip.asset_id, index, longer, measured));
  }
  return 1 + deepest;
}

}  // namespace

std::optional<CompoundClip> compound_from_json(JsonRef value) {
  static constexpr std::array<std::string_view, 5> keys = {"id", "name", "clips", "items", "markers"};
  std::optional<JsonRecord<5>> record = json_record(value, keys);
  if (!record) return std::nullopt;
  std::optional<std::string> id = ref_text(record->known[0]);
  if (!id) return std::nullopt;
  CompoundClip compound;
  compound.id = std::move(*id);
  compound.name = ref_text(record->known[1]).value_or("Compound Clip");
  compound.clips = read_json_list(record->known[2], [](JsonRef element) { return clip_from_json(element); });
  compound.items = read_json_list(record->known[3], [](JsonRef element) { return item_from_json(element); });
  compound.markers = read_json_list(record->known[4], [](JsonRef element) { return marker_from_json(element); });
  compound.extra = std::move(record->extra);
  return compound;
}

void write_compound(JsonWriter& writer, const CompoundClip& compound) {
  JsonObjectOut object(writer, compound.extra);
  write_json_list(object["clips"], compound.clips, write_clip);
  object["id"].string(compound.id);
  if (!compound.items.empty()) write_json_list(object["items"], compound.items, write_item);
  if (!compound.markers.empty()) write_json_list(object["markers"], compound.markers, write_marker);
  object["name"].string(compound.name);
}

Json compound_to_json(const CompoundClip& compound) {
  return json_written_by([&](JsonWriter& writer) { write_compound(writer, compound); });
}

double compound_duration(const CompoundClip& compound) {
  double total = 0;
  for (const Clip& clip : compound.clips) total += clip_duration(clip);
  return total;
}

bool is_compound_reference(std::string_view asset_id) { return asset_id.starts_with(compound_prefix); }

CompoundIndex compound_index(const std::vector<CompoundClip>& compounds) {
  CompoundIndex index;
  index.reserve(compounds.size());
  for (const CompoundClip& compound : compounds) index.insert_or_assign(compound.id, compound);
  return index;
}

std::unordered_set<std::string> used_compound_ids(const std::vector<Clip>& clips, const CompoundIndex& index) {
  std::vector<std::string_view> stack;
  for (const Clip& clip : clips) {
    if (is_compound_reference(clip.asset_id)) stack.push_back(clip.asset_id);
  }
  std::unordered_set<std::string> used;
  while (!stack.empty()) {
    std::string_view id = stack.back();
    stack.pop_back();
    if (!used.emplace(id).second) continue;
    auto compound = index.find(std::string(id));
    if (compound == index.end()) continue;
    for (const Clip& clip : compound->second.clips) {
      if (is_compound_reference(clip.asset_id)) stack.push_back(clip.asset_id);
    }
  }
  return used;
}

std::string compound_default_name(const CompoundIndex& index) {
  std::set<std::string, std::less<>> names;
  for (const auto& [id, compound] : index) names.insert(compound.name);
  for (std::size_t n = 1;; ++n) {
    std::string name = "Compound Clip " + std::to_string(n);
    if (!names.contains(name)) return name;
  }
}

int compound_depth(const std::string& id, const CompoundIndex& index, const std::unordered_set<std::string>& path) {
  int measured = 0;
  return measure_depth(id, index, path, measured);
}

std::vector<PlacedClip> place_storyline_clips(const std::vector<Clip>& clips) {
  std::vector<PlacedClip> placed;
  placed.reserve(clips.size());
  double t = 0;
  for (const Clip& clip : clips) {
    double length = clip_duration(clip);
    placed.push_back({clip, clip.id, t, t + length, t});
    t += length;
  }
  return placed;
}

std::vector<PlacedMarker> place_markers_with_compounds(const std::vector<Clip>& clips,
                                                       const std::vector<EditItem>& items,
                                                       const std::vector<EditMarker>& markers,
                                                       const CompoundIndex& index, int level) {
  std::vector<PlacedMarker> placed = place_markers(markers, clips, items);
  if (level < compound_nesting_limit) {
    // A compound played by several clips is placed once; the inner answer depends only
    // on the compound and the level.
    std::unordered_map<std::string_view, std::vector<PlacedMarker>> inner_markers;
    double start = 0;
    for (const Clip& clip : clips) {
      double length = clip_duration(clip);
      auto compound = is_compound_reference(clip.asset_id) ? index.find(clip.asset_id) : index.end();
      if (compound != index.end()) {
        auto [inner, fresh] = inner_markers.try_emplace(clip.asset_id);
        if (fresh) {
          const CompoundClip& nested = compound->second;
          inner->second = place_markers_with_compounds(nested.clips, nested.items, nested.markers, index, level + 1);
        }
        for (const PlacedMarker& marker : inner->second) {
          if (marker.time < clip.in_ - tolerance || marker.time > clip.out + tolerance) continue;
          placed.push_back({marker.marker, start + clip_offset_of_source_time(clip, marker.time), marker.owner});
        }
      }
      start += length;
    }
  }
  sort_placed_markers(placed);
  return placed;
}

}  // namespace fotarium::core::video
