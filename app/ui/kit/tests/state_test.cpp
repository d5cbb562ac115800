// Input queue, per-id memory, animated values and repaint requests.
#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <thread>

#include "app/ui/kit/animation.h"
#include "app/ui/kit/input.h"
#include "app/ui/kit/memory.h"
#include "app/ui/kit/repaint.h"

namespace fotarium::app::ui::kit {
namespace {

TEST(KeyQueue, KeyPressedNeedsExactModifiersAndConsumesTheMatches) {
  FrameInput input;
  KeyEvent plain{SDLK_f, 0, true, false, {}, ""};
  KeyEvent ctrl{SDLK_f, 0, true, false, {false, true, false, true}, ""};
  KeyEvent release{SDLK_f, 0, false, false, {false, true, false, true}, ""};
  input.events = {plain, ctrl, release};
  std::vector<Key> seen;
  input.on_consumed = [&](const KeyEvent& e) { seen.push_back(e.key); };
  EXPECT_TRUE(input.key_pressed({false, true, false, true}, SDLK_f));
  ASSERT_EQ(input.events.size(), 2u);
  EXPECT_FALSE(input.events[0].modifiers.ctrl);  // the plain press keeps its place
  EXPECT_FALSE(input.events[1].pressed);
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_FALSE(input.key_pressed({false, true, false, true}, SDLK_f));  // taken already
}

TEST(TypedMemory, FrameValuesAreClearedAndKeptValuesStay) {
  Memory m;
  m.frame<int>(1) = 5;
  m.kept<std::string>(1) = "kept";
  m.frame<float>(1) = 2.5f;  // same id, other type: a slot of its own
  EXPECT_EQ(m.frame<int>(1), 5);
  EXPECT_FLOAT_EQ(*m.find_frame<float>(1), 2.5f);
  m.begin_frame();
  EXPECT_EQ(m.find_frame<int>(1), nullptr);
  EXPECT_EQ(m.kept<std::string>(1), "kept");
  m.forget<std::string>(1);
  EXPECT_EQ(m.find_kept<std::string>(1), nullptr);
}

TEST(AnimatedValues, BoolMovesLinearlyOverTheDurationAndStartsAtItsTarget) {
  Animations a;
  bool moving = true;
  EXPECT_FLOAT_EQ(a.animate_bool(1, false, 0.2f, 0.0, &moving), 0.0f);
  EXPECT_FALSE(moving);
  EXPECT_FLOAT_EQ(a.animate_bool(1, true, 0.2f, 0.05, &moving), 0.25f);
  EXPECT_TRUE(moving);
  EXPECT_FLOAT_EQ(a.animate_bool(1, true, 0.2f, 0.15, &moving), 0.75f);
  EXPECT_FLOAT_EQ(a.animate_bool(1, true, 0.2f, 0.40, &moving), 1.0f);
  EXPECT_FALSE(moving);
  // Reversing half way goes back from where it is.
  a.animate_bool(1, false, 0.2f, 0.45);
  EXPECT_FLOAT_EQ(a.animate_bool(1, false, 0.2f, 0.50), 0.5f);
  // A first sight of true is at 1 at once.
  EXPECT_FLOAT_EQ(a.animate_bool(2, true, 0.2f, 0.5), 1.0f);
}

TEST(AnimatedValues, NumberMovesFromWhereItIsToANewTarget) {
  Animations a;
  EXPECT_FLOAT_EQ(a.animate_value(1, 0, 0.2f, 0.0), 0.0f);
  EXPECT_FLOAT_EQ(a.animate_value(1, 300, 0.2f, 0.0), 0.0f);
  EXPECT_FLOAT_EQ(a.animate_value(1, 300, 0.2f, 0.1), 150.0f);
  EXPECT_FLOAT_EQ(a.animate_value(1, 300, 0.2f, 0.3), 300.0f);
}

TEST(RepaintRequests, EarliestDeadlineWinsAndWorkersWakeTheLoop) {
  Repaint r;
  int wakes = 0;
  std::mutex m;
  r.set_waker([&] { std::lock_guard l(m); ++wakes; });
  EXPECT_EQ(r.wait_seconds(0), 0);  // the first frame comes at once
  r.frame_started(0);
  EXPECT_TRUE(std::isinf(r.wait_seconds(0)));
  r.request_after(0.5, 1.0);
  r.request_after(0.9, 1.0);  // later than the one waiting: changes nothing
  EXPECT_DOUBLE_EQ(r.wait_seconds(1.2), 0.3);
  r.frame_started(1.6);
  EXPECT_TRUE(std::isinf(r.wait_seconds(1.6)));
  std::thread worker([&] { r.request(); });
  worker.join();
  EXPECT_EQ(r.wait_seconds(2.0), 0);
  EXPECT_EQ(wakes, 1);  // only the worker's request wakes; the loop's own are read by the loop
}

TEST(Forgetting, KeptValuesAndAnimationsNotSeenForAWhileAreDropped) {
  Memory m;
  Animations a;
  std::uint64_t frame = 1;
  auto run_to = [&](std::uint64_t last, const std::function<void()>& each) {
    for (; frame <= last; ++frame) {
      m.begin_frame(frame);
      a.begin_frame(frame);
      each();
    }
  };
  m.kept<int>(1) = 11;  // seen once, at the start
  a.animate_value(1, 5, 0.2f, 0.0);
  // Seen in every frame: stays, whatever the count.
  run_to(2 * kForgetAfterFrames, [&] {
    m.kept<int>(2) = 22;
    a.animate_bool(2, true, 0.2f, 0.0);
  });
  EXPECT_EQ(m.find_kept<int>(1), nullptr);
  ASSERT_NE(m.find_kept<int>(2), nullptr);
  EXPECT_EQ(*m.find_kept<int>(2), 22);
  EXPECT_EQ(m.kept_count(), 1u);
  EXPECT_EQ(a.count(), 1u);
  // Looked up (not written) now and then is seen too; a forgotten animation starts over at its target.
  run_to(3 * kForgetAfterFrames + 64, [&] {
    if (frame % 100 == 0) m.find_kept<int>(2);
  });
  EXPECT_NE(m.find_kept<int>(2), nullptr);
  EXPECT_EQ(a.count(), 0u);
  EXPECT_FLOAT_EQ(a.animate_bool(2, false, 0.2f, 100.0), 0.0f);
}

TEST(WheelQueue, PlainWheelInPointsLeavesZoomingTurnsAlone) {
  FrameInput input;
  Modifiers ctrl{false, true, false, true};
  input.wheel = {{Vec2(0, 1), WheelUnit::lines, {}},
                 {Vec2(0, 0.25f), WheelUnit::lines, {}},
                 {Vec2(2, -3), WheelUnit::points, {}},
                 {Vec2(0, -1), WheelUnit::pages, {}},
                 {Vec2(0, 1), WheelUnit::lines, ctrl}};
  Vec2 sum = input.plain_wheel_points();
  EXPECT_FLOAT_EQ(sum.x, 2);
  EXPECT_FLOAT_EQ(sum.y, 50 + 12.5f - 3 - 400);
  EXPECT_EQ(input.wheel.size(), 5u);
  input.plain_wheel_points(true);
  ASSERT_EQ(input.wheel.size(), 1u);
  EXPECT_TRUE(input.wheel[0].modifiers.ctrl);
}

TEST(KeyQueue, AHeldQueueAnswersNothing) {
  FrameInput input;
  input.events = {KeyEvent{SDLK_TAB, 0, true, false, {}, ""}};
  input.hold(true);
  EXPECT_TRUE(input.events.empty());
  EXPECT_FALSE(input.has_press(SDLK_TAB));
  EXPECT_EQ(input.count_presses(SDLK_TAB), 0);
  EXPECT_FALSE(input.key_pressed({}, SDLK_TAB));
  input.hold(false);
  EXPECT_TRUE(input.key_pressed({}, SDLK_TAB));
  EXPECT_TRUE(input.events.empty());
}

}  // namespace
}  // namespace fotarium::app::ui::kit
