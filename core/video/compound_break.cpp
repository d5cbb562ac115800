#include "core/video/compound_break.h"

#include <algorithm>
#include <unordered_set>

#include "core/video/audio_settings.h"
#include "core/video/compound_expand.h"
#include "core/video/timing.h"
#include "core/video/uuid.h"

namespace fotarium::core::video {

namespace {

constexpr double tolerance = 0.0005;

struct Contents {
  std::vector<Clip> clips;
  std::vector<EditItem> items;
  std::vector<EditMarker> markers;
  std::vector<PlacedClip> placed;
};

bool shows_whole_compound(const Clip& clip, const CompoundClip& compound, bool shared) {
  return clip.in_ <= tolerance && clip.out >= compound_duration(compound) - tolerance && !curve_in_effect(clip.curve) &&
         (!clip.speed || *clip.speed == 1) && !shared;
}

Contents moved_back(const Clip& clip, const CompoundClip& compound) {
  Contents contents{compound.clips, compound.items, compound.markers, place_storyline_clips(compound.clips)};
  contents.clips.front().transition_in = clip.transition_in;
  return contents;
}

std::optional<Contents> copied_out(const Clip& clip, const CompoundClip& compound, const std::vector<Clip>& level,
                                   bool shared) {
  CompoundExpansion expansion = expand_compound_clip(clip, compound.clips, compound.items, "");
  if (expansion.clips.empty()) return std::nullopt;
  IdMap ids;
  Contents contents;
  std::unordered_set<std::string> copied;
  for (Clip& piece : expansion.clips) {
    piece.id = copied_clip_id(piece.id, shared, level, ids);
    copied.insert(piece.id);
  }
  for (EditItem& item : expansion.items) {
    item.id = copied_clip_id(item.id, shared, level, ids);
    copied.insert(item.id);
    if (auto mapped = ids.find(item.anchor); mapped != ids.end()) item.anchor = mapped->second;
    AudioSettings sound = audio_settings_from_json(item.audio);
    if (sound.link) {
      if (auto mapped = ids.find(*sound.link); mapped != ids.end()) {
        sound.link = mapped->second;
        item.audio = audio_settings_to_json(sound);
      }
    }
  }
  for (PlacedClip& piece : expansion.pieces) {
    if (auto mapped = ids.find(piece.id); mapped != ids.end()) piece.id = mapped->second;
  }
  for (const EditMarker& marker : compound.markers) {
    if (!marker.anchor) {
      contents.markers.push_back(marker);
      continue;
    }
    EditMarker copy = marker;
    copy.id = new_uuid();
    auto mapped = ids.find(*marker.anchor);
    if (mapped != ids.end() && copied.contains(mapped->second)) {
      copy.anchor = mapped->second;
      contents.markers.push_back(std::move(copy));
      continue;
    }
    // The marker's clip was cut off: it stays on a piece showing the same source then.
    auto own = std::ranges::find(compound.clips, *marker.anchor, &Clip::id);
    if (own == compound.clips.end()) continue;
    auto piece = std::ranges::find_if(expansion.clips, [&](const Clip& p) {
      return p.asset_id == own->asset_id && p.in_ - tolerance <= marker.at && marker.at <= p.out + tolerance;
    });
    if (piece == expansion.clips.end()) continue;
    copy.anchor = piece->id;
    contents.markers.push_back(std::move(copy));
  }
  contents.clips = std::move(expansion.clips);
  contents.items = std::move(expansion.items);
  contents.placed = std::move(expansion.pieces);
  return contents;
}

// Moves something anchored to the compound clip onto the piece under its time.
template <typename Record>
void reanchor(Record& record, const std::vector<PlacedClip>& placed) {
  if (std::optional<std::pair<std::string, double>> anchor = compound_time_anchor(record.at, placed)) {
    record.anchor = anchor->first;
    record.at = anchor->second;
  }
}

bool carries_own_settings(const Clip& clip) {
  bool effects = clip.effects && clip.effects->is_array() && !clip.effects->as_array().empty();
  bool sound = audio_settings_to_json(audio_settings_from_json(clip.audio)).has_value();
  return clip_writes_params(clip.params) || json_is_meaningful(clip.grade) || effects || sound;
}

}  // namespace

std::optional<BrokenApart> break_apart_compound_clip(const std::vector<Clip>& clips, const std::vector<EditItem>& items,
                                                     const std::vector<EditMarker>& markers, std::string_view clip_id,
                                                     const CompoundIndex& index, bool shared) {
  auto position = std::ranges::find_if(
      clips, [&](const Clip& clip) { return clip.id == clip_id && is_compound_reference(clip.asset_id); });
  if (position == clips.end()) return std::nullopt;
  const Clip& clip = *position;
  auto found = index.find(clip.asset_id);
  if (found == index.end() || found->second.clips.empty()) return std::nullopt;
  const CompoundClip& compound = found->second;

  std::optional<Contents> contents =
      shows_whole_compound(clip, compound, shared) ? moved_back(clip, compound) : copied_out(clip, compound, clips, shared);
  if (!contents) return std::nullopt;

  BrokenApart result;
  result.clips.assign(clips.begin(), position);
  result.clips.insert(result.clips.end(), contents->clips.begin(), contents->clips.end());
  result.clips.insert(result.clips.end(), std::next(position), clips.end());
  for (const EditItem& item : items) {
    result.items.push_back(item);
    if (item.anchor == clip.id) reanchor(result.items.back(), contents->placed);
  }
  result.items.insert(result.items.end(), contents->items.begin(), contents->items.end());
  for (const EditMarker& marker : markers) {
    result.markers.push_back(marker);
    if (marker.anchor == clip.id) reanchor(result.markers.back(), contents->placed);
  }
  for (const EditMarker& marker : contents->markers) {
    if (marker.anchor) {
      result.markers.push_back(marker);
    } else if (clip.in_ - tolerance <= marker.at && marker.at <= clip.out + tolerance) {
      EditMarker anchored = marker;
      if (std::optional<std::pair<std::string, double>> anchor = compound_time_anchor(marker.at, contents->placed)) {
        anchored.anchor = anchor->first;
        anchored.at = anchor->second;
      }
      result.markers.push_back(std::move(anchored));
    }
  }
  result.settings_left_out = carries_own_settings(clip);
  return result;
}

}  // namespace fotarium::core::video
