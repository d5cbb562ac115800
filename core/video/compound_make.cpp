#include "core/video/compound_make.h"

#include <algorithm>
#include <unordered_set>

#include "core/video/audio_settings.h"
#include "core/video/lanes.h"
#include "core/video/storyline.h"
#include "core/video/uuid.h"

namespace fotarium::core::video {

namespace {

std::optional<std::string> sound_link(const EditItem& item) { return audio_settings_from_json(item.audio).link; }

}  // namespace

std::optional<MadeCompound> make_compound_clip(const std::vector<Clip>& clips, const std::vector<EditItem>& items,
                                               const std::vector<EditMarker>& markers,
                                               const std::vector<std::string>& selected, const CompoundIndex& index,
                                               int open_depth, const std::optional<std::string>& name) {
  std::unordered_set<std::string_view> chosen(selected.begin(), selected.end());
  std::optional<std::size_t> first;
  std::size_t last = 0;
  for (std::size_t i = 0; i < clips.size(); ++i) {
    if (!chosen.contains(clips[i].id)) continue;
    if (!first) first = i;
    last = i;
  }
  if (!first) return std::nullopt;

  int deepest = 0;
  for (std::size_t i = *first; i <= last; ++i) {
    if (is_compound_reference(clips[i].asset_id)) deepest = std::max(deepest, compound_depth(clips[i].asset_id, index, {}));
  }
  if (open_depth + deepest + 1 > compound_nesting_limit) return std::nullopt;

  std::vector<Clip> moved_clips(clips.begin() + static_cast<std::ptrdiff_t>(*first),
                                clips.begin() + static_cast<std::ptrdiff_t>(last) + 1);
  std::optional<Json> transition = std::move(moved_clips.front().transition_in);
  moved_clips.front().transition_in.reset();
  std::unordered_set<std::string> moved_clip_ids;
  for (const Clip& clip : moved_clips) moved_clip_ids.insert(clip.id);

  // Items move with their clips, and detached sound moves with whatever it is linked to,
  // link by link until nothing more joins.
  std::vector<bool> moves(items.size(), false);
  std::vector<bool> by_link(items.size(), false);
  std::vector<std::optional<std::string>> links(items.size());
  std::unordered_set<std::string> moved_item_ids;
  std::unordered_set<std::string> moved_links;  // what the moved items' sound is linked to
  auto take = [&](std::size_t i) {
    moves[i] = true;
    moved_item_ids.insert(items[i].id);
    if (links[i]) moved_links.insert(*links[i]);
  };
  for (std::size_t i = 0; i < items.size(); ++i) {
    links[i] = sound_link(items[i]);
    if (moved_clip_ids.contains(items[i].anchor)) take(i);
  }
  for (bool grew = true; grew;) {
    std::vector<std::size_t> joining;
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (moves[i]) continue;
      bool linked = (links[i] && (moved_clip_ids.contains(*links[i]) || moved_item_ids.contains(*links[i]))) ||
                    moved_links.contains(items[i].id);
      if (linked) joining.push_back(i);
    }
    for (std::size_t i : joining) {
      take(i);
      by_link[i] = true;
    }
    grew = !joining.empty();
  }

  StartMap starts = storyline_start_times(clips);
  auto run_start = starts.find(moved_clips.front().id);
  double start = run_start != starts.end() ? run_start->second : 0.0;

  MadeCompound made;
  made.compound.id = "compound-" + new_uuid();
  made.compound.name = name ? *name : compound_default_name(index);
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!moves[i]) {
      made.items.push_back(items[i]);
      continue;
    }
    EditItem item = items[i];
    if (by_link[i]) {
      // Linked sound keeps its place in time, hung on the inner clip under it.
      if (std::optional<double> item_start = item_start_time(item, clips, starts)) {
        if (std::optional<StorylinePosition> hit = storyline_clip_at(moved_clips, std::max(*item_start - start, 0.0))) {
          item.anchor = moved_clips[hit->index].id;
          item.at = hit->source_time;
        }
      }
    }
    made.compound.items.push_back(std::move(item));
  }
  for (const EditMarker& marker : markers) {
    bool moves_in = marker.anchor && (moved_clip_ids.contains(*marker.anchor) || moved_item_ids.contains(*marker.anchor));
    (moves_in ? made.compound.markers : made.markers).push_back(marker);
  }
  made.compound.clips = std::move(moved_clips);

  Clip compound_clip;
  compound_clip.id = new_uuid();
  compound_clip.asset_id = made.compound.id;
  compound_clip.out = compound_duration(made.compound);
  compound_clip.transition_in = std::move(transition);
  made.new_clip_id = compound_clip.id;
  made.clips.assign(clips.begin(), clips.begin() + static_cast<std::ptrdiff_t>(*first));
  made.clips.push_back(std::move(compound_clip));
  made.clips.insert(made.clips.end(), clips.begin() + static_cast<std::ptrdiff_t>(last) + 1, clips.end());
  return made;
}

}  // namespace fotarium::core::video
