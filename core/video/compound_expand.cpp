#include "core/video/compound_expand.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "core/video/audio_settings.h"
#include "core/video/lanes.h"
#include "core/video/storyline.h"
#include "core/video/timing.h"

namespace fotarium::core::video {

namespace {

constexpr double tolerance = 0.0005;

// Makes a clip or item play `factor` times faster: its curve's points, else its speed.
template <typename Record>
void speed_up(Record& record, double factor) {
  if (std::abs(factor - 1) < 1e-7) return;
  if (curve_in_effect(record.curve)) {
    for (SpeedPoint& point : *record.curve) point.speed *= factor;
  } else {
    record.speed = record.speed.value_or(1) * factor;
  }
}

template <typename Change>
void change_audio(std::optional<Json>& audio, Change change) {
  if (!audio) return;
  AudioSettings settings = audio_settings_from_json(*audio);
  change(settings);
  audio = audio_settings_to_json(settings);
}

}  // namespace

CompoundExpansion expand_compound_clip(const Clip& clip, const std::vector<Clip>& inner_clips,
                                       const std::vector<EditItem>& inner_items, std::string_view prefix) {
  CompoundExpansion expansion;
  std::vector<PlacedClip> inner = place_storyline_clips(inner_clips);
  double total = storyline_duration(inner_clips);
  double start = std::clamp(clip.in_, 0.0, total);
  double end = std::clamp(clip.out, start, total);
  if (end - start <= tolerance) return expansion;

  std::vector<SpeedSegment> segments = curve_in_effect(clip.curve)
                                           ? clip_speed_segments(clip)
                                           : std::vector<SpeedSegment>{{clip.in_, clip.out, clip_constant_speed(clip.speed)}};
  std::unordered_map<std::string, int> pieces_of;
  for (const SpeedSegment& segment : segments) {
    double lo = std::max(start, segment.source_start);
    double hi = std::min(end, segment.source_end);
    if (hi - lo <= tolerance) continue;
    for (const PlacedClip& placed : inner) {
      const Clip& source = placed.clip;
      double a = placed.start;
      double b = placed.end;
      double p0 = std::max(lo, a);
      double p1 = std::min(hi, b);
      if (p1 - p0 <= tolerance) continue;
      Clip piece = p0 - a < tolerance && b - p1 < tolerance
                       ? source
                       : clip_with_range(source, clip_source_time_at(source, p0 - a), clip_source_time_at(source, p1 - a));
      speed_up(piece, segment.speed);
      int n = pieces_of[source.id]++;
      piece.id = std::string(prefix) + source.id + (n > 0 ? "#" + std::to_string(n + 1) : "");
      bool starts_inside = n > 0 || p0 - a > tolerance;
      if (!expansion.clips.empty()) {
        if (starts_inside) piece.transition_in.reset();
      } else {
        piece.transition_in = clip.transition_in;
      }
      change_audio(piece.audio, [&](AudioSettings& settings) {
        if (starts_inside) settings.fade_in = settings.lead = 0;
        if (b - p1 > tolerance) settings.fade_out = settings.tail = 0;
      });
      expansion.pieces.push_back({source, piece.id, p0, p1, a});
      expansion.clips.push_back(std::move(piece));
    }
  }
  if (!expansion.clips.empty()) {
    change_audio(expansion.clips.front().audio, [](AudioSettings& settings) { settings.lead = 0; });
    change_audio(expansion.clips.back().audio, [](AudioSettings& settings) { settings.tail = 0; });
  }

  double average = 1;
  if (curve_in_effect(clip.curve)) {
    double timeline = 0;
    for (const SpeedSegment& segment : segments) {
      timeline += (segment.source_end - segment.source_start) / segment.speed;
    }
    average = (clip.out - clip.in_) / std::max(timeline, 1e-4);
  } else {
    average = clip_constant_speed(clip.speed);
  }

  for (const PlacedItem& placed : place_items_with_captions(inner_items, inner_clips)) {
    const EditItem& source = placed.item;
    double s = placed.start;
    double e = s + item_duration(source);
    double q0 = std::max(s, start);
    double q1 = std::min(e, end);
    if (q1 - q0 <= tolerance) continue;
    EditItem item = source;
    bool cut_front = q0 > s + tolerance;
    bool cut_back = e - tolerance > q1;
    if (cut_front || cut_back) {
      Clip view = item_as_clip(source);
      Clip part = clip_with_range(view, clip_source_time_at(view, q0 - s), clip_source_time_at(view, q1 - s));
      item.in_ = part.in_;
      item.out = part.out;
      item.curve = part.curve;
      change_audio(item.audio, [&](AudioSettings& settings) {
        if (cut_front) settings.fade_in = 0;
        if (cut_back) settings.fade_out = 0;
      });
    }
    speed_up(item, average);
    if (item.kind != "caption") item.lane = placed.lane;
    std::optional<std::pair<std::string, double>> anchor = compound_time_anchor(q0, expansion.pieces);
    if (!anchor) continue;
    item.anchor = anchor->first;
    item.at = anchor->second;
    item.id = std::string(prefix) + source.id;
    if (!prefix.empty() && audio_settings_from_json(item.audio).link) {
      change_audio(item.audio, [&](AudioSettings& settings) { settings.link = std::string(prefix) + *settings.link; });
    }
    expansion.items.push_back(std::move(item));
  }
  return expansion;
}

std::optional<std::pair<std::string, double>> compound_time_anchor(double time, const std::vector<PlacedClip>& pieces) {
  if (pieces.empty()) return std::nullopt;
  double t = std::clamp(time, pieces.front().start, std::max(pieces.front().start, pieces.back().end));
  auto hit = std::ranges::find_if(pieces, [&](const PlacedClip& piece) {
    return piece.start - 0.000001 <= t && t < piece.end - 0.000001;
  });
  const PlacedClip& piece = hit != pieces.end() ? *hit : pieces.back();
  return std::pair{piece.id, clip_source_time_at(piece.clip, std::max(t - piece.offset, 0.0))};
}

}  // namespace fotarium::core::video
