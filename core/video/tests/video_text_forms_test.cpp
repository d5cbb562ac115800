#include "core/video/video_text_forms.h"

#include <string>

#include <gtest/gtest.h>

namespace fotarium::core::video {
namespace {

TEST(VideoTextForms, ClipsPrintEveryFieldInOrder) {
  Clip clip;
  clip.id = "c1";
  clip.asset_id = "a\"1";
  clip.in_ = 0.5;
  clip.out = 2;
  clip.curve = std::vector<SpeedPoint>{{0, 1}, {1, 0.25}};
  clip.params["opacity"] = Keyframed{1, {Keyframe{0, 0.5, Interpolation::EaseInOut, std::nullopt},
                                         Keyframe{1.5, 1, Interpolation::Custom, EaseCurve{0.25, 0, 0.75, 1}}}};
  clip.grade = Json(JsonObject{{"lift", Json(0.5)}});
  clip.extra["x"] = Json(true);
  EXPECT_EQ(text_form(clip),
            "Clip { id: \"c1\", asset_id: \"a\\\"1\", in_: 0.5, out: 2.0, speed: None, curve: Some([SpeedPoint { at: "
            "0.0, speed: 1.0 }, SpeedPoint { at: 1.0, speed: 0.25 }]), pattern: None, params: {\"opacity\": Keyframed "
            "{ constant: 1.0, keys: [Keyframe { time: 0.0, value: 0.5, interpolation: EaseInOut, curve: None }, "
            "Keyframe { time: 1.5, value: 1.0, interpolation: Custom, curve: Some([0.25, 0.0, 0.75, 1.0]) }] }}, "
            "audio: None, transition_in: None, grade: Some({\"lift\":0.5}), effects: None, layer: None, angle: None, "
            "extra: {\"x\": true} }");
}

TEST(VideoTextForms, MarkersAndTheirOwners) {
  EditMarker marker = marker_new("Line\nbreak \xff", "todo", std::nullopt, 3);
  marker.id = "m1";
  EXPECT_EQ(text_form(PlacedMarker{marker, 4.5, MarkerOwner{MarkerOwner::Kind::Section, "s\\1"}}),
            "PlacedMarker { marker: EditMarker { id: \"m1\", name: \"Line\\nbreak \\xff\", note: \"\", kind: \"todo\", "
            "color: \"blue\", done: false, anchor: None, at: 3.0, length: None, extra: {} }, time: 4.5, owner: "
            "Section(\"s\\\\1\") }");
  EXPECT_EQ(text_form(MarkerOwner{}), "Timeline");
  EXPECT_EQ(text_form(MarkerOwner{MarkerOwner::Kind::Item, "i"}), "Item(\"i\")");
}

TEST(VideoTextForms, MaskPointsBarsAndEveryEasing) {
  MaskPoint point{0.25, -0.5, MaskVector{0.1, 0}, std::nullopt, {}};
  EXPECT_EQ(text_form(std::vector<MaskPoint>{point}),
            "[MaskPoint { x: 0.25, y: -0.5, in_handle: Some((0.1, 0.0)), out_handle: None, extra: {} }]");
  EXPECT_EQ(text_form(std::optional<Bars>(Bars{{0, 140, 1920, 800}, {0, 0, 1920, 1080}, 12})),
            "Some(Bars { band: PixelRect { x: 0, y: 140, width: 1920, height: 800 }, area: PixelRect { x: 0, y: 0, "
            "width: 1920, height: 1080 }, shift: 12 })");
  std::string names;
  for (Interpolation i : {Interpolation::Linear, Interpolation::Smooth, Interpolation::Hold, Interpolation::EaseIn,
                          Interpolation::EaseOut, Interpolation::EaseInOut, Interpolation::Overshoot,
                          Interpolation::Bounce, Interpolation::Custom}) {
    names += text_form(i) + " ";
  }
  EXPECT_EQ(names, "Linear Smooth Hold EaseIn EaseOut EaseInOut Overshoot Bounce Custom ");
}

}  // namespace
}  // namespace fotarium::core::video
