#include "platform/window/drag_out.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/desktop/tests/stand_in_bus.h"
#include "platform/window/tests/drop_target.h"
#include "platform/window/tests/private_display.h"
#include "testing/scoped_env.h"
#include "testing/temp_folder.h"

namespace fotarium::platform::window {
namespace {

namespace fs = std::filesystem;
using desktop::wait_until;
using Paths = std::vector<fs::path>;

TEST(UriList, EachFileIsItsUriAndALineEnd) {
  EXPECT_EQ(uri_list(Paths{"/home/ann/a b.jpg", "/tmp/#1 100%.jpg", "/x/\xff.jpg"}),
            "file:///home/ann/a%20b.jpg\r\nfile:///tmp/%231%20100%25.jpg\r\nfile:///x/%FF.jpg\r\n");
  EXPECT_EQ(uri_list(Paths{}), "");
}

TEST(DragOut, NothingToDragOrAFileThatIsGoneStartsNoDrag) {
  core::ScopedEnv env("DISPLAY", ":4711");  // no display is needed to say so
  core::TempFolder folder;
  std::ofstream(folder / "a.jpg") << "x";
  EXPECT_EQ(drag_files_out(Paths{}), DragOutcome::NotDropped);
  EXPECT_EQ(drag_files_out(Paths{folder / "a.jpg", folder / "gone.jpg"}), DragOutcome::NotDropped);
  EXPECT_EQ(drag_files_out(Paths{""}), DragOutcome::NotDropped);
  EXPECT_EQ(drag_files_out(Paths{folder / "a.jpg"}), DragOutcome::NotDropped);  // no display
}

// Drags on an X server of the test's own: the hand presses the button away from the target,
// the drag begins, the hand travels to `to` and then lets go or presses Escape.
class Drags : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(display_.ready());
    for (const char* name : {"a.jpg", "b c.jpg"}) {
      std::ofstream(folder_ / name) << "x";
      files_.push_back(folder_ / name);
    }
  }

  enum class End { release, escape };

  DragOutcome drag(int to_x, int to_y, End end, const DropTarget* target = nullptr) {
    hand_.move(20, 20);
    hand_.press();
    DragOutcome outcome = drag_to(20, 20, to_x, to_y, end, target);
    hand_.release();
    return outcome;
  }

  // Runs the drag while the hand, once it has begun, travels from (x, y) to (to_x, to_y)
  // and ends it when the target has heard of it (or a moment later without a target).
  DragOutcome drag_to(int x, int y, int to_x, int to_y, End end, const DropTarget* target) {
    std::thread driver([&] {
      wait_until([&] { return hand_.drag_begun(); });
      for (int step = 1; step <= 10; ++step) {
        hand_.move(x + (to_x - x) * step / 10, y + (to_y - y) * step / 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
      }
      if (target) {
        wait_until([&] { return target->saw("position") || target->saw("proxy position"); });
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
      }
      if (end == End::escape) {
        hand_.escape();
      } else {
        hand_.release();
      }
    });
    DragOutcome outcome = drag_files_out(files_);
    driver.join();
    return outcome;
  }

  PrivateDisplay display_;
  core::TempFolder folder_;
  Paths files_;
  Hand hand_;
};

TEST_F(Drags, ATargetThatCopiesGetsTheFilesAsUrisAndTheyStay) {
  DropTarget target(400, 300, 200, 150, {});
  ASSERT_TRUE(target.ready());
  EXPECT_EQ(drag(500, 380, End::release, &target), DragOutcome::Copied);
  EXPECT_EQ(target.offered_types(), std::vector<std::string>{"text/uri-list"});
  EXPECT_EQ(target.data(), uri_list(files_));
  EXPECT_TRUE(target.saw("drop"));
  EXPECT_TRUE(fs::exists(files_[0]) && fs::exists(files_[1]));
}

TEST_F(Drags, ATargetThatMovesTheFilesAwayGivesMovedAndOneThatOnlySaysSoGivesCopied) {
  fs::path elsewhere = folder_ / "elsewhere";
  fs::create_directory(elsewhere);
  {
    DropTarget target(400, 300, 200, 150,
                      {DropTargetAnswer::move, 5, [&](const std::string&) {
                         fs::rename(files_[1], elsewhere / files_[1].filename());
                       }});
    EXPECT_EQ(drag(500, 380, End::release, &target), DragOutcome::Moved);
  }
  files_.pop_back();
  {
    DropTarget target(400, 300, 200, 150, {DropTargetAnswer::move, 5, nullptr});
    EXPECT_EQ(drag(500, 380, End::release, &target), DragOutcome::Copied);
  }
}

TEST_F(Drags, AnOlderTargetIsSpokenToInItsVersion) {
  DropTarget target(400, 300, 200, 150, {DropTargetAnswer::copy, 3, nullptr});
  EXPECT_EQ(drag(500, 380, End::release, &target), DragOutcome::Copied);
  EXPECT_EQ(target.data(), uri_list(files_));
}

TEST_F(Drags, AWindowThatHandsItsDropsToAProxyIsSpokenToThroughIt) {
  DropTarget target(400, 300, 200, 150, {DropTargetAnswer::copy, 5, nullptr, /*via_proxy=*/true});
  ASSERT_TRUE(target.ready());
  EXPECT_EQ(drag(500, 380, End::release, &target), DragOutcome::Copied);
  EXPECT_EQ(target.data(), uri_list(files_));
  std::vector<std::string> events = target.events();
  EXPECT_TRUE(std::all_of(events.begin(), events.end(),
                          [](const std::string& e) { return e.starts_with("proxy ") || e == "finished"; }))
      << ::testing::PrintToString(events);
}

TEST_F(Drags, ARefusalEscapeOrNoTargetDropsNothing) {
  {
    DropTarget target(400, 300, 200, 150, {DropTargetAnswer::refuse, 5, nullptr});
    EXPECT_EQ(drag(500, 380, End::release, &target), DragOutcome::NotDropped);
    EXPECT_TRUE(wait_until([&] { return target.saw("leave"); }, std::chrono::seconds(2)))
        << ::testing::PrintToString(target.events());
    EXPECT_FALSE(target.saw("drop"));
  }
  {
    DropTarget target(400, 300, 200, 150, {});
    EXPECT_EQ(drag(500, 380, End::escape, &target), DragOutcome::NotDropped);
    EXPECT_TRUE(wait_until([&] { return target.saw("leave"); }, std::chrono::seconds(2)))
        << ::testing::PrintToString(target.events());
    EXPECT_FALSE(target.saw("drop"));
  }
  EXPECT_EQ(drag(900, 700, End::release), DragOutcome::NotDropped);
}

// The program's own window: SDL's, which holds the pointer from the button's press. The drag
// must take the pointer from it, and give it the release afterwards; and dropping on it
// must not wait for an answer it cannot give while the drag runs on its thread.
class DragsFromTheWindow : public Drags {
 protected:
  void SetUp() override {
    Drags::SetUp();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    window_ = SDL_CreateWindow("Velporas Fotarium", 0, 0, 300, 200, SDL_WINDOW_SHOWN);
    ASSERT_TRUE(window_) << SDL_GetError();
    wait_until([] {
      SDL_PumpEvents();
      return false;
    }, std::chrono::milliseconds(300));
  }
  void TearDown() override {
    if (window_) SDL_DestroyWindow(window_);
    // All of SDL: its video starts a D-Bus connection that only SDL_Quit ends.
    SDL_Quit();
  }
  // The button's releases the window has been given since the last call.
  int releases() {
    int count = 0;
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (event.type == SDL_MOUSEBUTTONUP && event.button.windowID == SDL_GetWindowID(window_) &&
          event.button.button == SDL_BUTTON_LEFT) {
        ++count;
      }
    }
    return count;
  }
  // Presses in the window and lets SDL see it, then drags.
  DragOutcome drag_from_window(int to_x, int to_y, End end, const DropTarget* target = nullptr) {
    hand_.move(100, 100);
    hand_.press();
    wait_until([&] {
      SDL_PumpEvents();
      return SDL_GetMouseFocus() == window_ && (SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK);
    }, std::chrono::seconds(5));
    releases();
    return drag_to(100, 100, to_x, to_y, end, target);
  }

  SDL_Window* window_ = nullptr;
};

TEST_F(DragsFromTheWindow, TheWindowLetsGoOfThePointerAndGetsTheReleaseBack) {
  DropTarget target(400, 300, 200, 150, {});
  EXPECT_EQ(drag_from_window(500, 380, End::release, &target), DragOutcome::Copied);
  EXPECT_EQ(releases(), 1);

  // Cancelled while the button is still held: no release is made up.
  DropTarget other(400, 300, 200, 150, {});
  EXPECT_EQ(drag_from_window(500, 380, End::escape, &other), DragOutcome::NotDropped);
  EXPECT_EQ(releases(), 0);
  hand_.release();

  // Let go over the program's own window.
  EXPECT_EQ(drag_from_window(150, 150, End::release), DragOutcome::NotDropped);
  EXPECT_EQ(releases(), 1);
}

}  // namespace
}  // namespace fotarium::platform::window
