// Text forms (core/text/text_form.h) of the video document's records, as automation
// reports and failed self-test checks print them.
#pragma once

#include <string>

#include "core/persist/json_text_form.h"
#include "core/video/canvas.h"
#include "core/video/clip.h"
#include "core/video/keyframes.h"
#include "core/video/marker_placement.h"
#include "core/video/markers.h"
#include "core/video/mask_shape.h"

namespace fotarium::core::video {

// MaskPoint { x, y, in_handle, out_handle, extra }; a handle prints as Some((dx, dy)).
void write_text_form(std::string& out, const MaskPoint& point);
// Clip { id, asset_id, in_, out, speed, curve, pattern, params, audio, transition_in,
// grade, effects, layer, angle, extra }.
void write_text_form(std::string& out, const Clip& clip);
void write_text_form(std::string& out, const SpeedPoint& point);
void write_text_form(std::string& out, const Keyframed& track);
// Keyframe { time, value, interpolation, curve }; a curve prints as Some([x1, y1, x2, y2]).
void write_text_form(std::string& out, const Keyframe& key);
// Linear, Smooth, Hold, EaseIn, EaseOut, EaseInOut, Overshoot, Bounce, Custom.
void write_text_form(std::string& out, Interpolation interpolation);
void write_text_form(std::string& out, const EditMarker& marker);
void write_text_form(std::string& out, const PlacedMarker& placed);
// Timeline, Section("id") or Item("id").
void write_text_form(std::string& out, const MarkerOwner& owner);
void write_text_form(std::string& out, const PixelRect& rect);
void write_text_form(std::string& out, const Bars& bars);

}  // namespace fotarium::core::video
