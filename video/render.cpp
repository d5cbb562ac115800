#include "video/render.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/video/storyline.h"
#include "media/video_decoder.h"
#include "video/mix.h"

namespace fotarium::video {

RenderTimeline render_timeline_new(std::vector<core::video::Clip> clips, std::vector<core::video::EditItem> items,
                                   std::map<std::string, RenderAsset> sources, std::uint32_t width,
                                   std::uint32_t height) {
  RenderTimeline timeline;
  timeline.duration = core::video::storyline_duration(clips);
  timeline.clips = std::move(clips);
  timeline.items = std::move(items);
  timeline.sources = std::move(sources);
  timeline.width = std::max<std::uint32_t>(width, 1);
  timeline.height = std::max<std::uint32_t>(height, 1);
  timeline.mix = std::make_shared<const MixPlan>();
  return timeline;
}

struct FrameSource::Decoding {
  std::unique_ptr<media::VideoDecoder> decoder;
  bool failed = false;
  std::optional<media::Nv12Frame> current;
  std::optional<media::Nv12Frame> ahead;
  bool ended = false;
  std::vector<std::uint8_t> rgba;  // `current` converted, made when first drawn
  bool rgba_fresh = false;
};

namespace {

void fill_black(Rgba& out, std::uint32_t width, std::uint32_t height) {
  out.width = width;
  out.height = height;
  out.pixels.assign(std::size_t{width} * height * 4, 0);
  for (std::size_t i = 3; i < out.pixels.size(); i += 4) out.pixels[i] = 255;
}

// The stored picture turned clockwise by `rotation` and stretched over the whole output,
// sampled at each output pixel's centre.
void draw_turned(const std::vector<std::uint8_t>& source, std::uint32_t sw, std::uint32_t sh, std::uint32_t rotation,
                 Rgba& out) {
  const double w = out.width;
  const double h = out.height;
  for (std::uint32_t y = 0; y < out.height; ++y) {
    for (std::uint32_t x = 0; x < out.width; ++x) {
      double u = (x + 0.5) / w;
      double v = (y + 0.5) / h;
      double su = u;
      double sv = v;
      switch (rotation) {
        case 90: su = v, sv = 1 - u; break;
        case 180: su = 1 - u, sv = 1 - v; break;
        case 270: su = 1 - v, sv = u; break;
        default: break;
      }
      auto sx = std::min<std::uint32_t>(static_cast<std::uint32_t>(su * sw), sw - 1);
      auto sy = std::min<std::uint32_t>(static_cast<std::uint32_t>(sv * sh), sh - 1);
      const std::uint8_t* from = &source[(std::size_t{sy} * sw + sx) * 4];
      std::uint8_t* to = &out.pixels[(std::size_t{y} * out.width + x) * 4];
      std::copy(from, from + 4, to);
    }
  }
}

}  // namespace

FrameSource::FrameSource() = default;
FrameSource::~FrameSource() = default;

void FrameSource::render_frame(const RenderTimeline& timeline, double seconds, Rgba& out) {
  fill_black(out, timeline.width, timeline.height);
  auto at = core::video::storyline_clip_at(timeline.clips, std::isnan(seconds) ? 0.0 : seconds);
  if (!at) return;
  const core::video::Clip& clip = timeline.clips[at->index];
  auto found = timeline.sources.find(clip.asset_id);
  if (found == timeline.sources.end() || found->second.still) return;
  const RenderAsset& asset = found->second;
  std::uint32_t rotation = asset.rotation % 360;
  if (rotation % 90 != 0) rotation = 0;
  bool sideways = rotation == 90 || rotation == 270;

  auto& slot = decoders_[asset.path];
  if (!slot) slot = std::make_unique<Decoding>();
  Decoding& d = *slot;
  if (!d.decoder && !d.failed) {
    // The decoder fits stored pictures, so a sideways source gets the box turned.
    std::uint32_t box_w = sideways ? timeline.height : timeline.width;
    std::uint32_t box_h = sideways ? timeline.width : timeline.height;
    auto opened = media::open_video_decoder(asset.path, box_w, box_h);
    if (opened) {
      d.decoder = std::move(*opened);
    } else {
      d.failed = true;
    }
  }
  if (!d.decoder) return;

  double fps = d.decoder->facts().frame_rate > 1 ? d.decoder->facts().frame_rate : 30.0;
  double quarter = 0.25 / fps;
  double want = std::max(at->source_time, 0.0);
  // Forward within a second: decode on; otherwise seek.
  bool reuse = d.current && want >= d.current->time - quarter && want - d.current->time < 1.0;
  if (!reuse) {
    d.current.reset();
    d.ahead.reset();
    d.ended = false;
    if (!d.decoder->seek(want)) return;
    auto first = d.decoder->next_frame();
    if (!first || !*first) return;
    d.current = std::move(**first);
    d.rgba_fresh = false;
  }
  while (!d.ended) {
    if (!d.ahead) {
      auto next = d.decoder->next_frame();
      if (!next || !*next) {
        d.ended = true;
        break;
      }
      d.ahead = std::move(**next);
    }
    if (d.ahead->time > want + quarter) break;
    d.current = std::move(d.ahead);
    d.ahead.reset();
    d.rgba_fresh = false;
  }
  if (!d.current || d.current->width == 0 || d.current->height == 0) return;
  if (!d.rgba_fresh) {
    d.rgba = media::nv12_to_rgba(*d.current);
    d.rgba_fresh = true;
  }
  if (d.rgba.size() < std::size_t{d.current->width} * d.current->height * 4) return;
  draw_turned(d.rgba, d.current->width, d.current->height, rotation, out);
}

}  // namespace fotarium::video
