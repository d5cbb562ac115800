// The render timeline: an edit's storyline and connected items prepared once for drawing
// frames at one output size, shared read-only by whoever plays or exports it; and the
// frame source that decodes its sources and draws the frame at a timeline time.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/video/clip.h"
#include "core/video/item.h"

namespace fotarium::video {

struct MixPlan;

// A source as the renderer reads it.
struct RenderAsset {
  std::string path;
  bool still = false;  // a picture rather than a video
  double fps = 30;
  std::uint32_t width = 0;  // displayed size: the rotation already applied
  std::uint32_t height = 0;
  std::uint32_t rotation = 0;  // clockwise degrees that make the stored picture upright
};

// RGBA bytes, 4 per pixel, rows top first without padding.
struct Rgba {
  std::vector<std::uint8_t> pixels;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct RenderTimeline {
  std::vector<core::video::Clip> clips;
  std::vector<core::video::EditItem> items;
  std::map<std::string, RenderAsset> sources;  // by asset id
  std::uint32_t width = 2;
  std::uint32_t height = 2;
  double duration = 0;  // seconds: the storyline's length
  std::shared_ptr<const MixPlan> mix;  // never null
};

// The timeline of these clips and items at an output size (each side at least 1); its
// sound starts as an empty mix that the caller may replace.
RenderTimeline render_timeline_new(std::vector<core::video::Clip> clips, std::vector<core::video::EditItem> items,
                                   std::map<std::string, RenderAsset> sources, std::uint32_t width,
                                   std::uint32_t height);

// One thread's decoders, kept open between frames so that playing forward decodes each
// picture once. Not shared between threads.
class FrameSource {
 public:
  FrameSource();
  ~FrameSource();
  FrameSource(const FrameSource&) = delete;
  FrameSource& operator=(const FrameSource&) = delete;

  // Draws the timeline's frame at `seconds` into `out` at the timeline's size: the
  // storyline clip under that time, turned upright and fitted to the whole frame; black
  // where nothing plays or the source can't be read.
  void render_frame(const RenderTimeline& timeline, double seconds, Rgba& out);

 private:
  struct Decoding;
  std::map<std::string, std::unique_ptr<Decoding>> decoders_;
};

}  // namespace fotarium::video
