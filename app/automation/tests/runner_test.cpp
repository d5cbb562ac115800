#include "app/automation/runner.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "app/automation/commands.h"
#include "app/state/app_state.h"
#include "testing/run_command.h"
#include "testing/scoped_env.h"
#include "testing/temp_folder.h"

namespace fotarium::app {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Standard output of the runner while the test runs, as lines.
class CapturedOutput {
 public:
  CapturedOutput() {
    std::fflush(stdout);
    saved_ = ::dup(1);
    file_ = std::tmpfile();
    ::dup2(::fileno(file_), 1);
  }
  ~CapturedOutput() { restore(); }
  std::vector<std::string> lines() {
    restore();
    std::rewind(file_);
    std::string text;
    char buffer[4096];
    while (std::size_t got = std::fread(buffer, 1, sizeof buffer, file_)) text.append(buffer, got);
    return core::lines_of(text);
  }

 private:
  void restore() {
    if (saved_ < 0) return;
    std::fflush(stdout);
    ::dup2(saved_, 1);
    ::close(saved_);
    saved_ = -1;
  }
  int saved_ = -1;
  std::FILE* file_ = nullptr;
};

struct Frames {
  AppState state;
  std::vector<double> repaint_requests;
  AutomationWindow window = [this] {
    AutomationWindow w;
    w.repaint_after = [this](double s) { repaint_requests.push_back(s); };
    return w;
  }();
  // Runs one frame of the runner at `now`.
  std::optional<float> step(AutomationRunner& runner, Clock::time_point now) {
    return automation_step(runner, state, window, now);
  }
};

TEST(AutomationRunner, ScriptsKeepTheirCommandLinesTrimmedWithoutCommentsOrBlanks) {
  AutomationRunner runner = automation_from_text("# heading\r\n\n  wait 2  \r\n\t#indented comment\necho  hi there\n \n");
  EXPECT_EQ(runner.lines, (std::vector<std::string>{"wait 2", "echo  hi there"}));
  EXPECT_FALSE(runner.registry.empty());
  EXPECT_TRUE(automation_from_text("# only\n\n").lines.empty());

  core::TempFolder folder;
  core::ScopedEnv env("FOTARIUM_AUTOMATION", "");
  CapturedOutput output;
  EXPECT_FALSE(automation_load()) << "an empty name is no script";
  env.set("FOTARIUM_AUTOMATION", (folder / "missing.txt").string());
  EXPECT_FALSE(automation_load());
  auto lines = output.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].starts_with("automation error: can't read " + (folder / "missing.txt").string() + ": "))
      << lines[0];
}

TEST(AutomationRunner, LinesRunFromTheThirdFrameOneAfterAnotherUntilOneWaits) {
  Frames f;
  AutomationRunner runner = automation_from_text("echo one\nbogus two\nwait 2\necho three\nwait-scan\necho four\n");
  Clock::time_point t = Clock::now();
  CapturedOutput output;
  f.step(runner, t);
  f.step(runner, t + 16ms);
  EXPECT_EQ(runner.next_line, 0u) << "nothing runs in the first two frames";
  f.step(runner, t + 32ms);
  EXPECT_EQ(runner.next_line, 3u) << "up to the wait, in one frame";
  f.step(runner, t + 2s);
  EXPECT_EQ(runner.next_line, 3u) << "the wait is not over before its deadline";
  f.step(runner, t + 2032ms);
  EXPECT_EQ(runner.next_line, 6u) << "after the deadline; wait-scan with nothing queued is over at once";
  f.step(runner, t + 2048ms);
  EXPECT_EQ(output.lines(), (std::vector<std::string>{"automation: echo one", "one", "automation: bogus two",
                                                      "automation error: bogus two: unknown command", "automation: wait 2",
                                                      "automation: echo three", "three", "automation: wait-scan",
                                                      "automation: echo four", "four"}));
  EXPECT_EQ(f.repaint_requests.size(), 6u) << "a frame within 50 ms in every frame";
  EXPECT_EQ(f.repaint_requests.back(), 0.05);
}

TEST(AutomationRunner, TheSaveWaitEndsOnlyWhenTheLastWriteSucceeded) {
  Frames f;
  AutomationRunner runner = automation_from_text("wait-saved\necho after\n");
  Clock::time_point t = Clock::now();
  CapturedOutput output;
  {
    // The save thread has ended, but its write failed and the state has not seen it yet.
    std::lock_guard lock(f.state.saver->mutex);
    f.state.saver->last_error = "No space left on device";
  }
  for (int frame = 0; frame < 4; ++frame) f.step(runner, t + frame * 16ms);
  EXPECT_EQ(runner.next_line, 1u) << "a failed write is no save";
  {
    std::lock_guard lock(f.state.saver->mutex);
    f.state.saver->last_error.reset();
  }
  f.step(runner, t + 64ms);
  EXPECT_EQ(runner.next_line, 2u);
  EXPECT_EQ(output.lines(), (std::vector<std::string>{"automation: wait-saved", "automation: saved revision 0",
                                                      "automation: echo after", "after"}));
}

TEST(AutomationRunner, TheThumbnailWaitEndsAfterSixIdleFramesAndScaleWaitsAFewTenths) {
  Frames f;
  AutomationRunner runner = automation_from_text("wait-thumbnails\necho done\nscale 1.75\necho scaled\n");
  Clock::time_point t = Clock::now();
  f.state.thumbnails.pending.insert(ThumbnailKey{"/a", 0, 256});
  for (int frame = 0; frame < 5; ++frame) f.step(runner, t + frame * 16ms);
  EXPECT_EQ(runner.next_line, 1u) << "thumbnails are still being made";
  f.state.thumbnails.pending.clear();
  std::optional<float> scale;
  int frame = 5;
  for (; runner.next_line < 2; ++frame) scale = f.step(runner, t + frame * 16ms);
  EXPECT_EQ(frame, 5 + 6) << "more than 5 idle frames";
  EXPECT_EQ(scale, 1.75f) << "any number is taken as it is";
  EXPECT_EQ(runner.next_line, 3u);
  Clock::time_point scaled_at = t + (frame - 1) * 16ms;
  f.step(runner, scaled_at + 399ms);
  EXPECT_EQ(runner.next_line, 3u);
  f.step(runner, scaled_at + 400ms);
  EXPECT_EQ(runner.next_line, 4u);
}

TEST(AutomationRunner, QueuedInputIsFedOneBatchAFrameBeforeTheNextLine) {
  Frames f;
  AutomationRunner runner = automation_from_text("echo after\n");
  for (int batch = 0; batch < 4; ++batch) {
    AutomationEvent event;
    event.key.key = 'a' + batch;
    event.key.pressed = true;
    std::lock_guard lock(automation_queues().input_mutex);
    automation_queues().input.push_back({event});
  }
  {
    std::lock_guard lock(automation_queues().file_mutex);
    automation_queues().files.push_back(AutomationFileEntry{{"/x/a.jpg"}, ui::kit::Vec2(3, 4), true});
  }
  Clock::time_point t = Clock::now();
  std::vector<std::size_t> fed;
  for (int frame = 0; frame < 5; ++frame) {
    ui::kit::FrameInput input;
    AutomationPointer pointer;
    feed_automation_input(&runner, input, pointer);
    fed.push_back(input.events.size());
    if (frame == 0) {
      ASSERT_EQ(input.drops.size(), 1u);
      EXPECT_EQ(input.drops[0].paths, (std::vector<std::string>{"/x/a.jpg"}));
    }
    f.step(runner, t + frame * 16ms);
    // The line runs in the frame that fed the last batch, not before.
    EXPECT_EQ(runner.next_line, frame < 3 ? 0u : 1u) << "frame " << frame;
  }
  EXPECT_EQ(fed, (std::vector<std::size_t>{1, 1, 1, 1, 0}));
  EXPECT_EQ(runner.next_line, 1u);
  ui::kit::FrameInput none;
  AutomationPointer untouched;
  feed_automation_input(nullptr, none, untouched);
  EXPECT_FALSE(untouched.active);
  EXPECT_TRUE(none.events.empty());
}

TEST(AutomationRunner, AScreenshotWaitSavesTheCapturedFrameOrGivesUpAfterTenSeconds) {
  core::TempFolder folder;
  Frames f;
  std::shared_ptr<ScreenshotSlot> requested;
  f.window.request_screenshot = [&](std::shared_ptr<ScreenshotSlot> slot) { requested = std::move(slot); };
  std::ofstream(folder / "file") << "x";
  std::string good = (folder / "shots/a.png").string(), bad = (folder / "file/b.png").string();
  AutomationRunner runner = automation_from_text("screenshot " + good + "\nscreenshot " + bad +
                                                 "\nscreenshot " + good + "\necho after\n");
  Clock::time_point t = Clock::now();
  CapturedOutput output;
  auto deliver = [&] {
    ASSERT_TRUE(requested);
    std::lock_guard lock(requested->mutex);
    requested->rgba = std::vector<std::uint8_t>(3 * 2 * 4, 200);
    requested->width = 3;
    requested->height = 2;
  };
  for (int frame = 0; frame < 3; ++frame) f.step(runner, t + frame * 16ms);
  EXPECT_EQ(runner.next_line, 1u) << "the screenshot holds the script";
  deliver();
  f.step(runner, t + 48ms);
  deliver();
  f.step(runner, t + 64ms);
  EXPECT_EQ(runner.next_line, 3u);
  f.step(runner, t + 64ms + 10s);
  EXPECT_EQ(runner.next_line, 3u) << "ten seconds exactly still wait";
  f.step(runner, t + 64ms + 10001ms);
  EXPECT_EQ(runner.next_line, 4u);
  auto lines = output.lines();
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[1], "automation: saved " + good + " (3×2)");
  EXPECT_TRUE(lines[3].starts_with("automation error: screenshot " + bad + ": ")) << lines[3];
  EXPECT_EQ(lines[5], "automation error: no screenshot came back");
  EXPECT_TRUE(std::filesystem::exists(good));
}

TEST(AutomationRunner, RatingCommandsChangeTheCurrentProjectAndMarkItChanged) {
  Frames f;
  core::MediaProject project;
  project.id = "p";
  core::MediaFile file;
  file.id = "f";
  file.kind = core::MediaKind::Image;
  project.files = {file};
  f.state.library.projects.push_back(project);
  f.state.current_project = "p";
  AutomationRunner runner = automation_from_text("");
  EXPECT_TRUE(run_automation_command(runner, f.state, "rate", "0 4"));
  EXPECT_EQ(f.state.library.projects[0].files[0].rating, 4);
  EXPECT_TRUE(f.state.library_dirty_since);
  EXPECT_EQ(run_automation_command(runner, f.state, "rate", "3 4").error(), "the project has no file 3");
  EXPECT_EQ(run_automation_command(runner, f.state, "rate", "0 9").error(), "stars run from 0 to 5");
  // The built-in favourite acts on the selection.
  select_only(f.state, "f");
  EXPECT_TRUE(run_automation_command(runner, f.state, "favorite", ""));
  EXPECT_TRUE(f.state.library.projects[0].files[0].favorite);
  // Both were steps of the library's history, which "undo" and "redo" walk.
  ASSERT_EQ(f.state.undo_stack.size(), 2u);
  EXPECT_EQ(f.state.undo_stack[0].label, "Rate 4 Stars");
  EXPECT_TRUE(run_automation_command(runner, f.state, "undo", ""));
  EXPECT_TRUE(run_automation_command(runner, f.state, "undo", ""));
  EXPECT_FALSE(f.state.library.projects[0].files[0].favorite || f.state.library.projects[0].files[0].rating);
  EXPECT_TRUE(run_automation_command(runner, f.state, "redo", ""));
  EXPECT_EQ(f.state.library.projects[0].files[0].rating, 4);
  EXPECT_TRUE(run_automation_command(runner, f.state, "quit", ""));
  EXPECT_TRUE(f.state.quit_requested);
}

TEST(AutomationRunner, TheMarkedAnswerIsRememberedUntilTurnedOff) {
  AppState state;
  AutomationRunner runner = automation_from_text("");
  struct Case {
    std::string argument;
    std::optional<MarkedAnswer> remembered;
    bool accepted;
  } cases[] = {
      {"selected", MarkedAnswer::selected, true}, {"cancel", MarkedAnswer::cancel, true},
      {"Marked", MarkedAnswer::cancel, false},    {"marked", MarkedAnswer::marked, true},
      {"", MarkedAnswer::marked, false},          {"off", std::nullopt, true},
      {"selected  marked", MarkedAnswer::selected, true},  // the first word answers
  };
  for (const Case& c : cases) {
    auto outcome = run_automation_command(runner, state, "marked-answer", c.argument);
    EXPECT_EQ(outcome.has_value(), c.accepted) << c.argument;
    if (!c.accepted) {
      EXPECT_EQ(outcome.error(), "marked-answer marked|selected|cancel|off") << c.argument;
    }
    EXPECT_EQ(state.marked_answer, c.remembered) << c.argument;
  }
}

}  // namespace
}  // namespace fotarium::app
