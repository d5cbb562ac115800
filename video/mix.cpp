#include "video/mix.h"

#include <algorithm>
#include <cmath>

#include "core/video/storyline.h"
#include "core/video/timing.h"

namespace fotarium::video {

MixPlan mix_plan_new(const std::vector<core::video::Clip>& clips, const std::vector<core::video::EditItem>&,
                     const std::map<std::string, std::string>& paths, const std::map<std::string, double>&) {
  MixPlan plan;
  std::vector<double> starts = core::video::storyline_clip_starts(clips);
  for (std::size_t i = 0; i < clips.size(); ++i) {
    const core::video::Clip& clip = clips[i];
    auto path = paths.find(clip.asset_id);
    if (path == paths.end() || path->second.empty()) continue;
    double length = starts[i + 1] - starts[i];
    if (!(length > 0)) continue;
    plan.sources.push_back(
        {path->second, starts[i], starts[i + 1], clip.in_, core::video::clip_constant_speed(clip.speed)});
  }
  return plan;
}

void mix_render(const MixPlan& plan, const SoundLookup& sound, double seconds, std::span<float> out) {
  std::fill(out.begin(), out.end(), 0.0f);
  const std::size_t frames = out.size() / 2;
  const double end = seconds + static_cast<double>(frames) / kMixRate;
  for (const MixSource& source : plan.sources) {
    if (source.end <= seconds || source.start >= end) continue;
    DecodedSound samples = sound ? sound(source.path) : nullptr;
    if (!samples || samples->empty()) continue;
    const std::size_t source_frames = samples->size() / 2;
    for (std::size_t i = 0; i < frames; ++i) {
      double t = seconds + static_cast<double>(i) / kMixRate;
      if (t < source.start || t >= source.end) continue;
      double at = (source.source_in + (t - source.start) * source.speed) * kMixRate;
      if (!(at >= 0)) continue;
      auto index = static_cast<std::size_t>(at);
      if (index >= source_frames) continue;
      out[i * 2] += (*samples)[index * 2] / 32768.0f;
      out[i * 2 + 1] += (*samples)[index * 2 + 1] / 32768.0f;
    }
  }
  for (float& sample : out) sample = std::clamp(sample, -1.0f, 1.0f);
}

}  // namespace fotarium::video
