#include "core/video/video_text_forms.h"

#include <optional>
#include <vector>

namespace fotarium::core::video {

void write_text_form(std::string& out, const MaskPoint& point) {
  TextFormRecord(out, "MaskPoint")
      .field("x", point.x)
      .field("y", point.y)
      .field("in_handle", point.in_handle)
      .field("out_handle", point.out_handle)
      .field("extra", point.extra)
      .end();
}

void write_text_form(std::string& out, const Clip& clip) {
  TextFormRecord(out, "Clip")
      .field("id", clip.id)
      .field("asset_id", clip.asset_id)
      .field("in_", clip.in_)
      .field("out", clip.out)
      .field("speed", clip.speed)
      .field("curve", clip.curve)
      .field("pattern", clip.pattern)
      .field("params", clip.params)
      .field("audio", clip.audio)
      .field("transition_in", clip.transition_in)
      .field("grade", clip.grade)
      .field("effects", clip.effects)
      .field("layer", clip.layer)
      .field("angle", clip.angle)
      .field("extra", clip.extra)
      .end();
}

void write_text_form(std::string& out, const SpeedPoint& point) {
  TextFormRecord(out, "SpeedPoint").field("at", point.at).field("speed", point.speed).end();
}

void write_text_form(std::string& out, const Keyframed& track) {
  TextFormRecord(out, "Keyframed").field("constant", track.constant).field("keys", track.keys).end();
}

void write_text_form(std::string& out, const Keyframe& key) {
  std::optional<std::vector<double>> curve;
  if (key.curve) curve.emplace(key.curve->begin(), key.curve->end());
  TextFormRecord(out, "Keyframe")
      .field("time", key.time)
      .field("value", key.value)
      .field("interpolation", key.interpolation)
      .field("curve", curve)
      .end();
}

void write_text_form(std::string& out, Interpolation interpolation) {
  switch (interpolation) {
    case Interpolation::Linear: out += "Linear"; return;
    case Interpolation::Smooth: out += "Smooth"; return;
    case Interpolation::Hold: out += "Hold"; return;
    case Interpolation::EaseIn: out += "EaseIn"; return;
    case Interpolation::EaseOut: out += "EaseOut"; return;
    case Interpolation::EaseInOut: out += "EaseInOut"; return;
    case Interpolation::Overshoot: out += "Overshoot"; return;
    case Interpolation::Bounce: out += "Bounce"; return;
    case Interpolation::Custom: out += "Custom"; return;
  }
}

void write_text_form(std::string& out, const EditMarker& marker) {
  TextFormRecord(out, "EditMarker")
      .field("id", marker.id)
      .field("name", marker.name)
      .field("note", marker.note)
      .field("kind", marker.kind)
      .field("color", marker.color)
      .field("done", marker.done)
      .field("anchor", marker.anchor)
      .field("at", marker.at)
      .field("length", marker.length)
      .field("extra", marker.extra)
      .end();
}

void write_text_form(std::string& out, const PlacedMarker& placed) {
  TextFormRecord(out, "PlacedMarker")
      .field("marker", placed.marker)
      .field("time", placed.time)
      .field("owner", placed.owner)
      .end();
}

void write_text_form(std::string& out, const MarkerOwner& owner) {
  switch (owner.kind) {
    case MarkerOwner::Kind::Timeline: out += "Timeline"; return;
    case MarkerOwner::Kind::Section: TextFormTuple(out, "Section").value(owner.id).end(); return;
    case MarkerOwner::Kind::Item: TextFormTuple(out, "Item").value(owner.id).end(); return;
  }
}

void write_text_form(std::string& out, const PixelRect& rect) {
  TextFormRecord(out, "PixelRect")
      .field("x", rect.x)
      .field("y", rect.y)
      .field("width", rect.width)
      .field("height", rect.height)
      .end();
}

void write_text_form(std::string& out, const Bars& bars) {
  TextFormRecord(out, "Bars").field("band", bars.band).field("area", bars.area).field("shift", bars.shift).end();
}

}  // namespace fotarium::core::video
