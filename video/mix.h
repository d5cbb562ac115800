// The sound of an edit prepared for mixing: which source file sounds over which stretch of
// the timeline, and the mixer that computes 48 kHz stereo samples from decoded sources.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/video/clip.h"
#include "core/video/item.h"

namespace fotarium::video {

inline constexpr std::uint32_t kMixRate = 48000;

// One stretch of the timeline on which a source sounds.
struct MixSource {
  std::string path;
  double start = 0;  // timeline seconds
  double end = 0;
  double source_in = 0;  // source seconds at `start`
  double speed = 1;
};

struct MixPlan {
  std::vector<MixSource> sources;
};

// The plan of the storyline clips (connected items add nothing yet): one stretch per clip
// whose asset has a sound file in `paths`. `lengths` (asset id to seconds) may be empty.
// Never fails; what cannot be resolved contributes nothing.
MixPlan mix_plan_new(const std::vector<core::video::Clip>& clips, const std::vector<core::video::EditItem>& items,
                     const std::map<std::string, std::string>& paths, const std::map<std::string, double>& lengths);

// A source's whole sound at 48 kHz stereo, interleaved; empty when it has none.
using DecodedSound = std::shared_ptr<const std::vector<std::int16_t>>;
using SoundLookup = std::function<DecodedSound(const std::string& path)>;

// Fills `out` (frames × 2 floats) with the mix from timeline time `seconds` on.
void mix_render(const MixPlan& plan, const SoundLookup& sound, double seconds, std::span<float> out);

}  // namespace fotarium::video
