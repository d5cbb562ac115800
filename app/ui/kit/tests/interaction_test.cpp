#include "app/ui/kit/interaction.h"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

namespace fotarium::app::ui::kit {
namespace {

PointerState at(float x, float y, bool down = false, bool went_down = false, bool went_up = false) {
  PointerState p;
  p.pos = {x, y};
  p.known = true;
  p.down[0] = down;
  p.went_down[0] = went_down;
  p.went_up[0] = went_up;
  return p;
}

KeyEvent press(Key key, bool shift = false) {
  KeyEvent e;
  e.key = key;
  e.pressed = true;
  e.modifiers.shift = shift;
  return e;
}

// Runs one frame with the given widgets (id, rect, layer, sense) and returns their responses.
struct Widget {
  Id id;
  Rect rect;
  Layer layer = Layer::background;
  Sense sense = Sense::click_and_focus();
  bool enabled = true;
};

std::vector<Response> run_frame(Interaction& in, const PointerState& p, const std::vector<Widget>& widgets,
                                std::vector<KeyEvent> keys = {}) {
  FrameInput input;
  input.events = std::move(keys);
  in.begin_frame(p, input, true, 0);
  std::vector<Response> out;
  for (const Widget& w : widgets) out.push_back(in.sense(w.id, w.rect, w.rect, w.layer, w.sense, w.enabled));
  in.end_frame();
  return out;
}

TEST(Sensing, LaterOverlappingWidgetWinsWithinALayer) {
  Interaction in;
  std::vector<Widget> widgets = {{1, Rect(0, 0, 100, 40)}, {2, Rect(70, 10, 90, 30)}};
  run_frame(in, at(80, 20), widgets);
  auto r = run_frame(in, at(80, 20), widgets);
  EXPECT_FALSE(r[0].hovered);
  EXPECT_TRUE(r[1].hovered);
  r = run_frame(in, at(10, 20), widgets);
  EXPECT_TRUE(r[0].hovered);
}

TEST(Sensing, HigherLayerWinsWhateverTheOrder) {
  Interaction in;
  std::vector<Widget> widgets = {{1, Rect(0, 0, 100, 100), Layer::toast}, {2, Rect(0, 0, 100, 100), Layer::foreground}};
  run_frame(in, at(50, 50), widgets);
  auto r = run_frame(in, at(50, 50), widgets);
  EXPECT_TRUE(r[0].hovered);
  EXPECT_FALSE(r[1].hovered);
}

TEST(Sensing, ClickIsAReleaseOverTheWidgetThePressStartedOn) {
  Interaction in;
  std::vector<Widget> widgets = {{1, Rect(0, 0, 50, 32)}, {2, Rect(60, 0, 110, 32)}};
  run_frame(in, at(10, 10), widgets);
  auto r = run_frame(in, at(10, 10, true, true), widgets);
  EXPECT_TRUE(r[0].pressed);
  EXPECT_FALSE(r[0].clicked);
  r = run_frame(in, at(10, 10, false, false, true), widgets);
  EXPECT_TRUE(r[0].clicked);
  EXPECT_FALSE(r[0].pressed);
  // A press on one widget released over another clicks neither.
  run_frame(in, at(10, 10, true, true), widgets);
  r = run_frame(in, at(70, 10, false, false, true), widgets);
  EXPECT_FALSE(r[0].clicked);
  EXPECT_FALSE(r[1].clicked);
}

TEST(Sensing, DisabledAndHoverOnlyWidgetsSenseHoverButNeverClick) {
  Interaction in;
  std::vector<Widget> widgets = {{1, Rect(0, 0, 50, 32), Layer::background, Sense::click_and_focus(), false},
                                 {2, Rect(60, 0, 110, 32), Layer::background, Sense::hover(), true}};
  for (float x : {10.0f, 70.0f}) {
    run_frame(in, at(x, 10), widgets);
    auto r = run_frame(in, at(x, 10, true, true), widgets);
    std::size_t i = x < 50 ? 0 : 1;
    EXPECT_TRUE(r[i].hovered);
    r = run_frame(in, at(x, 10, false, false, true), widgets);
    EXPECT_FALSE(r[i].clicked);
    EXPECT_FALSE(r[i].pressed);
  }
}

TEST(Sensing, ABlockingSurfaceTakesThePointerFromLowerLayers) {
  Interaction in;
  FrameInput input;
  for (int frame = 0; frame < 2; ++frame) {
    in.begin_frame(at(10, 10), input, true, 0);
    auto under = in.sense(1, Rect(0, 0, 50, 50), Rect(0, 0, 50, 50), Layer::background, Sense::click_and_focus(), true);
    in.block(Rect(0, 0, 500, 500), Layer::foreground);
    if (frame == 1) {
      EXPECT_FALSE(under.hovered);
    }
    in.end_frame();
  }
}

TEST(FocusOrder, TabAndShiftTabWalkTheRegistrationOrderAndWrap) {
  Interaction in;
  std::vector<Widget> widgets = {{1, Rect(0, 0, 10, 10)},
                                 {2, Rect(20, 0, 30, 10), Layer::background, Sense::hover()},
                                 {3, Rect(40, 0, 50, 10), Layer::background, Sense::click_and_focus(), false},
                                 {4, Rect(60, 0, 70, 10)}};
  PointerState none;
  run_frame(in, none, widgets);
  auto r = run_frame(in, none, widgets, {press(SDLK_TAB)});
  EXPECT_EQ(in.focused(), 1u);
  EXPECT_TRUE(r[0].focused);
  run_frame(in, none, widgets, {press(SDLK_TAB)});
  EXPECT_EQ(in.focused(), 4u);  // hover-only and disabled widgets are skipped
  run_frame(in, none, widgets, {press(SDLK_TAB)});
  EXPECT_EQ(in.focused(), 1u);
  run_frame(in, none, widgets, {press(SDLK_TAB, true)});
  EXPECT_EQ(in.focused(), 4u);
}

TEST(FocusOrder, SpaceOrEnterActivatesTheFocusedWidgetAndIsConsumed) {
  Interaction in;
  std::vector<Widget> widgets = {{1, Rect(0, 0, 10, 10)}};
  PointerState none;
  run_frame(in, none, widgets);
  run_frame(in, none, widgets, {press(SDLK_TAB)});
  for (Key key : {SDLK_SPACE, SDLK_RETURN}) {
    FrameInput input;
    input.events = {press(key)};
    in.begin_frame(none, input, true, 0);
    auto r = in.sense(1, Rect(0, 0, 10, 10), Rect(0, 0, 10, 10), Layer::background, Sense::click_and_focus(), true);
    EXPECT_TRUE(r.clicked);
    EXPECT_TRUE(r.keyboard_activated);
    EXPECT_TRUE(input.events.empty());
    in.end_frame();
  }
}

TEST(FocusOrder, EnterStaysInTheQueueWhenNothingIsFocused) {
  Interaction in;
  FrameInput input;
  input.events = {press(SDLK_RETURN)};
  in.begin_frame(PointerState{}, input, true, 0);
  EXPECT_EQ(input.events.size(), 1u);
  in.end_frame();
}

TEST(FocusOrder, AClickElsewhereTakesTheFocusAway) {
  Interaction in;
  std::vector<Widget> widgets = {{1, Rect(0, 0, 10, 10)}, {2, Rect(20, 0, 30, 10)}};
  run_frame(in, at(100, 100), widgets);
  run_frame(in, at(100, 100), widgets, {press(SDLK_TAB)});
  EXPECT_EQ(in.focused(), 1u);
  run_frame(in, at(100, 100, true, true), widgets);
  EXPECT_EQ(in.focused(), 0u);
}

TEST(TooltipTiming, HoverDurationCountsFromWhenThePointerArrived) {
  Interaction in;
  FrameInput input;
  std::vector<Widget> widgets = {{7, Rect(0, 0, 10, 10)}};
  for (double t : {0.0, 0.1, 0.5, 0.8}) {
    in.begin_frame(at(5, 5), input, true, t);
    in.sense(7, Rect(0, 0, 10, 10), Rect(0, 0, 10, 10), Layer::background, Sense::hover(), true);
    if (t == 0.5) {
      EXPECT_DOUBLE_EQ(in.hover_duration(7, 0.5), 0.4);  // hovered since the frame at 0.1
    }
    in.end_frame();
  }
  EXPECT_LT(in.hover_duration(8, 1.0), 0);
}

}  // namespace
}  // namespace fotarium::app::ui::kit
