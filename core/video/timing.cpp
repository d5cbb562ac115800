#include "core/video/timing.h"

#include <algorithm>
#include <cmath>

#include "core/video/uuid.h"

namespace fotarium::core::video {

namespace {

double held(double speed) { return speed > slowest_speed ? speed : slowest_speed; }

// A stored curve speed as timing uses it: kept unless it would stop or reverse time.
double stored_speed(double speed) { return speed > 0 ? speed : slowest_speed; }

// Curve timing applies only to a forward range.
bool curve_timing(const Clip& clip) { return curve_in_effect(clip.curve) && clip.in_ < clip.out; }

double segment_length(const SpeedSegment& segment) {
  return (segment.source_end - segment.source_start) / segment.speed;
}

// Calls `visit(segment)` for each speed segment of a clip under curve timing, in order,
// until it answers false. Timing runs for every clip of a storyline on every lookup, so
// the segments are not gathered into a list.
template <typename Visit>
void each_curve_segment(const Clip& clip, Visit visit) {
  double d = clip.out - clip.in_;
  auto n = static_cast<int>(std::clamp(std::round(10 * d), 24.0, 96.0));
  for (int k = 0; k < n; ++k) {
    double start = clip.in_ + k * d / n;
    double end = k + 1 == n ? clip.out : clip.in_ + (k + 1) * d / n;
    if (!visit(SpeedSegment{start, end, curve_speed_at(*clip.curve, (k + 0.5) / n)})) return;
  }
}

double curve_total(const Clip& clip) {
  double total = 0;
  each_curve_segment(clip, [&](const SpeedSegment& segment) {
    total += segment_length(segment);
    return true;
  });
  return total;
}

}  // namespace

double clip_constant_speed(const std::optional<double>& speed) { return speed ? held(*speed) : 1.0; }

bool curve_in_effect(const std::optional<std::vector<SpeedPoint>>& curve) { return curve && curve->size() >= 2; }

double curve_speed_at(const std::vector<SpeedPoint>& curve, double position) {
  if (curve.empty()) return 1.0;
  if (position <= curve.front().at) return stored_speed(curve.front().speed);
  if (curve.size() == 1 || position >= curve.back().at) return stored_speed(curve.back().speed);
  for (std::size_t i = 1; i < curve.size(); ++i) {
    const SpeedPoint& b = curve[i];
    if (!(b.at >= position)) continue;
    const SpeedPoint& a = curve[i - 1];
    if (b.at - a.at <= 1e-6) return stored_speed(b.speed);
    // Points out of order would put u outside 0…1; held there, the blend stays finite.
    double u = std::clamp((position - a.at) / (b.at - a.at), 0.0, 1.0);
    double s = (3 - 2 * u) * u * u;
    double from = stored_speed(a.speed);
    double to = stored_speed(b.speed);
    double blended = from * std::pow(to / from, s);
    // Speeds far apart overflow the ratio; the blend itself lies between the two, so it is
    // taken through logarithms then, and an infinite speed never turns a time into NaN.
    if (!std::isfinite(blended)) blended = std::exp(std::log(from) * (1 - s) + std::log(to) * s);
    return std::max(blended, slowest_speed);
  }
  return stored_speed(curve.back().speed);
}

std::vector<SpeedPoint> speed_curve_sub_range(const std::vector<SpeedPoint>& curve, double f0, double f1) {
  double a = std::clamp(f0, 0.0, 1.0);
  double b = std::clamp(f1, 0.0, 1.0);
  double d = b - a;
  if (!(d > 1e-6)) return curve;
  std::vector<double> positions;
  positions.reserve(13 + curve.size());
  for (int k = 0; k < 12; ++k) positions.push_back(a + k * d / 12);
  positions.push_back(a + d);
  for (const SpeedPoint& point : curve) {
    if (point.at > a && point.at < b) positions.push_back(point.at);
  }
  std::ranges::sort(positions);
  positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
  std::vector<SpeedPoint> sub;
  sub.reserve(positions.size());
  for (double m : positions) {
    double speed = curve.empty() ? 1.0 : std::round(curve_speed_at(curve, m) * 1000) / 1000;
    sub.push_back({(m - a) / d, speed});
  }
  return sub;
}

std::vector<SpeedSegment> clip_speed_segments(const Clip& clip) {
  if (!curve_timing(clip)) return {{clip.in_, clip.out, clip_constant_speed(clip.speed)}};
  std::vector<SpeedSegment> segments;
  each_curve_segment(clip, [&](const SpeedSegment& segment) {
    segments.push_back(segment);
    return true;
  });
  return segments;
}

double clip_duration(const Clip& clip) {
  if (!curve_timing(clip)) return std::max((clip.out - clip.in_) / clip_constant_speed(clip.speed), 0.0);
  return curve_total(clip);
}

double clip_source_time_at(const Clip& clip, double offset) {
  if (!curve_timing(clip)) {
    double speed = clip_constant_speed(clip.speed);
    double length = std::max((clip.out - clip.in_) / speed, 0.0);
    return clip.in_ + std::min(std::max(offset, 0.0), length) * speed;
  }
  double rest = std::max(offset, 0.0);
  double source = clip.out;
  each_curve_segment(clip, [&](const SpeedSegment& segment) {
    double length = segment_length(segment);
    if (rest <= length) {
      source = segment.source_start + rest * segment.speed;
      return false;
    }
    rest -= length;
    return true;
  });
  return source;
}

double clip_offset_of_source_time(const Clip& clip, double source_time) {
  if (!curve_timing(clip)) {
    double clamped = std::clamp(source_time, clip.in_, std::max(clip.in_, clip.out));
    return (clamped - clip.in_) / clip_constant_speed(clip.speed);
  }
  double offset = 0;
  each_curve_segment(clip, [&](const SpeedSegment& segment) {
    if (segment.source_end < source_time) {
      offset += segment_length(segment);
      return true;
    }
    offset += std::max(source_time - segment.source_start, 0.0) / segment.speed;
    return false;
  });
  return offset;
}

double clip_average_speed(const Clip& clip) {
  if (!curve_timing(clip)) return clip_constant_speed(clip.speed);
  return (clip.out - clip.in_) / std::max(curve_total(clip), 1e-4);
}

Clip clip_with_range(const Clip& clip, double a, double b) {
  Clip copy = clip;
  copy.in_ = a;
  copy.out = b;
  if (curve_timing(clip)) {
    double length = clip.out - clip.in_;
    copy.curve = speed_curve_sub_range(*clip.curve, (a - clip.in_) / length, (b - clip.in_) / length);
  }
  return copy;
}

Clip item_as_clip(const EditItem& item) {
  Clip clip;
  clip.id = item.id;
  clip.asset_id = item.asset_id.value_or("");
  clip.in_ = item.in_;
  clip.out = item.out;
  clip.speed = item.speed;
  clip.curve = item.curve;
  clip.pattern = item.pattern;
  return clip;
}

double item_duration(const EditItem& item) { return std::max(clip_duration(item_as_clip(item)), 0.0); }

EditItem item_new(std::string_view kind, std::int64_t lane, std::string_view anchor, double at,
                  std::optional<std::string> asset_id, double in, double out) {
  EditItem item;
  item.id = new_uuid();
  item.kind = std::string(kind);
  item.lane = lane;
  item.anchor = std::string(anchor);
  item.at = at;
  item.asset_id = std::move(asset_id);
  item.in_ = in;
  item.out = out;
  return item;
}

std::string copied_clip_id(const std::string& old_id, bool fresh, const std::vector<Clip>& target, IdMap& ids) {
  if (auto known = ids.find(old_id); known != ids.end()) return known->second;
  bool taken = std::ranges::any_of(ids, [&](const auto& entry) { return entry.second == old_id; }) ||
               std::ranges::any_of(target, [&](const Clip& clip) { return clip.id == old_id; });
  std::string chosen = fresh || taken ? new_uuid() : old_id;
  ids.emplace(old_id, chosen);
  return chosen;
}

}  // namespace fotarium::core::video
