// Compound clips: a run of storyline clips with their items and markers packed into a
// nested storyline that the outer storyline plays as one clip (a clip whose asset id is
// the compound's id). The record, its JSON form and the questions asked of it: its
// length, how deeply it nests, and where markers fall when those inside compounds count.
#pragma once

#include <string>
#include <utility>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/persist/json.h"
#include "core/video/clip.h"
#include "core/video/item.h"
#include "core/video/marker_placement.h"
#include "core/video/markers.h"

namespace fotarium::core::video {

struct CompoundClip {
  std::string id;  // "compound-" and a fresh identifier
  std::string name = "Compound Clip";
  std::vector<Clip> clips;
  std::vector<EditItem> items;
  std::vector<EditMarker> markers;
  JsonObject extra;
  friend bool operator==(const CompoundClip&, const CompoundClip&) = default;
};

// Compounds by id; of two with one id the later counts.
using CompoundIndex = std::unordered_map<std::string, CompoundClip>;

// A clip laid out on a timeline: `id` names it for the caller, `offset` is where its own
// time 0 lies.
struct PlacedClip {
  Clip clip;
  std::string id;
  double start = 0;
  double end = 0;
  double offset = 0;
};

// Compounds nest at most this many levels below the top storyline.
inline constexpr int compound_nesting_limit = 4;

// None for a value that is not an object or has no text "id".
std::optional<CompoundClip> compound_from_json(JsonRef value);
// "clips" always; "items" and "markers" only when there are some.
Json compound_to_json(const CompoundClip& compound);
void write_compound(JsonWriter& writer, const CompoundClip& compound);

// Writes each record of a list with its writer, as one array.
template <typename Record, typename Writer>
void write_json_list(JsonWriter& writer, const std::vector<Record>& records, Writer write) {
  writer.begin_array();
  for (const Record& record : records) write(writer, record);
  writer.end_array();
}

double compound_duration(const CompoundClip& compound);
// At least 9 bytes, the first 9 being "compound-".
bool is_compound_reference(std::string_view asset_id);

CompoundIndex compound_index(const std::vector<CompoundClip>& compounds);
// The compound ids the storyline reaches, directly or through other compounds.
std::unordered_set<std::string> used_compound_ids(const std::vector<Clip>& clips, const CompoundIndex& index);
// "Compound Clip " and the lowest number from 1 that no compound's name has.
std::string compound_default_name(const CompoundIndex& index);

// 1 for a compound of plain clips, 1 more per level of compounds inside; a missing
// compound, or one already on the path (it contains itself), counts 5. Callers pass an
// empty path.
int compound_depth(const std::string& id, const CompoundIndex& index, const std::unordered_set<std::string>& path);

std::vector<PlacedClip> place_storyline_clips(const std::vector<Clip>& clips);

// The storyline's markers with those of the compounds its clips play (down to four
// levels below `level`), each inner marker at the outer time of its inner time when the
// compound clip shows it; sorted by time, then id.
std::vector<PlacedMarker> place_markers_with_compounds(const std::vector<Clip>& clips,
                                                       const std::vector<EditItem>& items,
                                                       const std::vector<EditMarker>& markers,
                                                       const CompoundIndex& index, int level);

}  // namespace fotarium::core::video
