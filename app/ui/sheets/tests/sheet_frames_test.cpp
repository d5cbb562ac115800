// The Make a Reel and Make Smaller to Send sheet frames: their pure rules as tables, and the
// frames on a window-less toolkit context with the application state behind them.
#include <gtest/gtest.h>

#include "app/state/app_state.h"
#include "app/state/job_results.h"
#include "app/ui/sheets/reel_frame.h"
#include "app/ui/sheets/send_frame.h"
#include "app/ui/tests/ui_harness.h"
#include "core/catalogue/library.h"

namespace fotarium::app::ui {
namespace {

using testing::UiHarness;

core::MediaFile record(std::string id, core::MediaKind kind, std::uint64_t size = 1000) {
  core::MediaFile file;
  file.id = id;
  file.name = id;
  file.path = "/trip/" + id;
  file.kind = kind;
  file.size = size;
  return file;
}

// A project "p" with three photos and two videos.
void fill_trip(AppState& state) {
  core::MediaProject project;
  project.id = "p";
  project.name = "Trip";
  project.files = {record("a.jpg", core::MediaKind::Image), record("b.jpg", core::MediaKind::Image),
                   record("c.jpg", core::MediaKind::Image), record("d.mp4", core::MediaKind::Video, 4'000'000),
                   record("e.mp4", core::MediaKind::Video, 6'500'000)};
  state.library.projects.push_back(project);
  state.current_project = "p";
}

TEST(ReelLayout, BodyPreviewAndCompactFollowTheScreenHeight) {
  struct Case {
    float screen, body, preview;
    bool compact;
  } cases[] = {
      {720, 500, 392, true},  {1000, 620, 460, false}, {840, 620, 460, false}, {819, 599, 460, true},
      {820, 600, 460, false}, {340, 120, 180, true},   {100, 120, 180, true},
  };
  for (const Case& c : cases) {
    ReelLayout layout = reel_layout(c.screen);
    EXPECT_FLOAT_EQ(layout.body_height, c.body) << c.screen;
    EXPECT_FLOAT_EQ(layout.preview_height, c.preview) << c.screen;
    EXPECT_EQ(layout.compact, c.compact) << c.screen;
  }
}

TEST(ReelTexts, SubtitleAndStatusLine) {
  EXPECT_EQ(reel_subtitle(ReelSource::random_pick, 0), "A random pick of this project’s photos");
  EXPECT_EQ(reel_subtitle(ReelSource::marked, 1), "From 1 marked photo");
  EXPECT_EQ(reel_subtitle(ReelSource::selected, 1234), "From 1,234 selected photos");

  ReelPlanSummary plan{8, 24.4, {}, 40};
  struct Case {
    const char* what;
    std::string sheet_error, preview_error;
    std::optional<ReelPlanSummary> plan;
    std::uint64_t unreadable;
    std::string text;
    bool error;
  } cases[] = {
      {"sheet error first", "Choose photos first.", "The preview stopped.", plan, 2, "Choose photos first.", true},
      {"then the preview's", "", "The preview stopped.", plan, 0, "The preview stopped.", true},
      {"the plan", "", "", plan, 0, "8 photos · 24 s · 8 of the 40 fit; a longer length uses more", false},
      {"unreadable photos", "", "", ReelPlanSummary{3, 9, {}, std::nullopt}, 1,
       "3 photos · 9 s · 1 photo couldn’t be read", false},
      {"nothing", "", "", std::nullopt, 4, "", false},
  };
  for (const Case& c : cases) {
    ReelStatus status = reel_status_line(c.sheet_error, c.preview_error, c.plan, c.unreadable);
    EXPECT_EQ(status.text, c.text) << c.what;
    EXPECT_EQ(status.error, c.error) << c.what;
  }
}

TEST(ReelReplan, WaitsForTheQuietPeriod) {
  EXPECT_FALSE(reel_replan_step(std::nullopt, 5).replan);
  EXPECT_FALSE(reel_replan_step(std::nullopt, 5).wait);
  ReplanStep early = reel_replan_step(1.0, 1.3);
  EXPECT_FALSE(early.replan);
  ASSERT_TRUE(early.wait);
  EXPECT_NEAR(*early.wait, 0.15, 1e-9);
  EXPECT_TRUE(reel_replan_step(1.0, 1.45).replan);
  EXPECT_FALSE(reel_replan_step(1.0, 1.4499).replan);
  EXPECT_TRUE(reel_replan_step(1.0, 9).replan);
}

class ReelFrame : public ::testing::Test {
 protected:
  ReelFrame() {
    fill_trip(state);
    reel_sheet_stash().reset();
    open({"a.jpg", "d.mp4"}, {});
  }
  ~ReelFrame() override { reel_sheet_stash().reset(); }
  void open(std::vector<std::string> selected, std::vector<std::string> marked) {
    request = std::make_shared<const ViewContext>(
        ViewContext{"p", std::move(selected), std::move(marked), {"a.jpg", "b.jpg", "c.jpg", "d.mp4"}});
    state.sheet = sheet::MakeReel{request};
  }
  void frame(std::vector<kit::KeyEvent> keys = {}) {
    h.raw_frame(
        [&](kit::Context& ctx) {
          if (const auto* reel = std::get_if<sheet::MakeReel>(&state.sheet)) reel_sheet_frame(state, ctx, reel->request);
        },
        std::move(keys));
  }
  bool playing() {
    ReelSheet* reel = stashed_reel_sheet();
    std::lock_guard lock(reel->preview->lock);
    return reel->preview->playing;
  }
  UiHarness h;
  AppState state;
  std::shared_ptr<const ViewContext> request;
};

TEST_F(ReelFrame, ThreeQuickChangesArePlannedOnceAfterTheLast) {
  frame();
  ASSERT_NE(stashed_reel_sheet(), nullptr);
  for (int change = 0; change < 3; ++change) {
    stashed_reel_sheet()->changed_at = h.time;
    double until = h.time + 0.1;
    while (h.time < until) frame();
  }
  const double last_change = *stashed_reel_sheet()->changed_at;
  EXPECT_EQ(stashed_reel_sheet()->replans, 0u);
  // While waiting it asks for one repaint at the end of the quiet period.
  EXPECT_LE(h.ctx.repaint().wait_seconds(h.time), 0.45);
  while (stashed_reel_sheet()->replans == 0 && h.time < last_change + 1) frame();
  EXPECT_EQ(stashed_reel_sheet()->replans, 1u);
  EXPECT_GE(h.time, last_change + 0.45);
  EXPECT_LT(h.time, last_change + 0.45 + 2.0 / 60);
  for (int i = 0; i < 30; ++i) frame();
  EXPECT_EQ(stashed_reel_sheet()->replans, 1u);
}

TEST_F(ReelFrame, SpaceTogglesThePreviewUnlessAFieldHasTheFocus) {
  frame();
  frame({UiHarness::key(SDLK_SPACE)});
  EXPECT_TRUE(playing());
  frame({UiHarness::key(SDLK_SPACE)});
  EXPECT_FALSE(playing());
  // The title field is the sheet's first stop: with it focused, Space is text.
  frame({UiHarness::key(SDLK_TAB)});
  frame();
  ASSERT_TRUE(h.ctx.interaction().any_focus());
  frame({UiHarness::key(SDLK_SPACE)});
  EXPECT_FALSE(playing());
}

TEST_F(ReelFrame, MakeKeepsTheSheetOpenWithTheRefusal) {
  struct Case {
    const char* what;
    std::vector<std::string> selected;
    std::string error;
  } cases[] = {
      {"no usable photo", {"d.mp4"}, "Choose photos first."},
      {"photos", {"a.jpg", "b.jpg"}, std::string(reel_job_unavailable)},
  };
  for (const Case& c : cases) {
    reel_sheet_stash().reset();
    open(c.selected, {});
    frame();
    frame({UiHarness::key(SDLK_RETURN)});
    ASSERT_TRUE(std::holds_alternative<sheet::MakeReel>(state.sheet)) << c.what;
    ASSERT_NE(stashed_reel_sheet(), nullptr) << c.what;
    EXPECT_EQ(stashed_reel_sheet()->error, c.error) << c.what;
  }
}

TEST_F(ReelFrame, EscapeClosesAndTheNextOpeningStartsAfresh) {
  frame();
  stashed_reel_sheet()->title = "Summer";
  frame({UiHarness::key(SDLK_SPACE)});
  EXPECT_TRUE(playing());
  std::shared_ptr<ReelPreview> preview = stashed_reel_sheet()->preview;
  frame({UiHarness::key(SDLK_ESCAPE)});
  EXPECT_TRUE(std::holds_alternative<sheet::None>(state.sheet));
  EXPECT_EQ(stashed_reel_sheet(), nullptr);
  EXPECT_FALSE(preview->playing);
  open({"a.jpg", "d.mp4"}, {});
  frame();
  EXPECT_EQ(stashed_reel_sheet()->title, "");
}

TEST_F(ReelFrame, AnotherRequestIsNotTakenForTheStashedOne) {
  frame();
  stashed_reel_sheet()->title = "Kept";
  frame();
  EXPECT_EQ(stashed_reel_sheet()->title, "Kept");
  // Same project, other sources: a new sheet.
  open({"a.jpg", "d.mp4"}, {"b.jpg"});
  frame();
  EXPECT_EQ(stashed_reel_sheet()->title, "");
}

TEST(SendTexts, ChoosingPhaseHintAndPrimaryLabel) {
  auto sheet_with = [](std::uint8_t target, std::optional<SendPlan> plan, std::string message = {}) {
    SendSheet sheet;
    sheet.target = target;
    sheet.custom_size = "8";
    sheet.plan = std::move(plan);
    sheet.message = std::move(message);
    return sheet;
  };
  SendPlan fits_two{{{"d", true, true, false}, {"e", true, true, false}}, "d"};
  SendPlan fits_place{{{"d", true, true, true}, {"e", true, true, false}}, "d"};
  SendPlan fits_one{{{"d", true, true, false}}, "d"};
  SendPlan makes_three{{{"d", false, true, false}, {"e", false, true, false}, {"f", false, true, false}}, "d"};
  SendPlan makes_one_of_two{{{"d", false, true, false}, {"e", true, true, false}}, "d"};
  SendPlan one_new{{{"d", false, true, false}}, "clip"};
  struct Case {
    const char* what;
    SendSheet sheet;
    std::size_t videos;
    std::string hint;
    bool error;
    std::string primary;
  } cases[] = {
      {"all fit", sheet_with(0, fits_two), 2, "Small enough already: they are sent as they are.", false,
       "Use These Videos"},
      {"one fits", sheet_with(0, fits_one), 1, "Small enough already: it is sent as it is.", false, "Use This Video"},
      {"a recorded place", sheet_with(0, fits_place), 2,
       "Small enough already. A video with a recorded place is copied without it; others are sent as they are.", false,
       "Use These Videos"},
      {"one video for Email", sheet_with(1, one_new), 1,
       "Saved as “clip (Email).mp4” next to the original, which stays as it is.", false, "Make Copy"},
      {"one video, chosen size, no plan yet", sheet_with(3, std::nullopt), 1,
       "Saved as “first (8 MB).mp4” next to the original, which stays as it is.", false, "Make Copy"},
      {"three copies", sheet_with(2, makes_three), 3, "Saved next to each original; the originals stay as they are.",
       false, "Make 3 Copies"},
      {"one copy of two", sheet_with(0, makes_one_of_two), 2,
       "Saved next to each original; the originals stay as they are.", false, "Make Copy"},
      {"no plan yet, counted by videos", sheet_with(0, std::nullopt), 4,
       "Saved next to each original; the originals stay as they are.", false, "Make 4 Copies"},
      {"the sheet's own message", sheet_with(0, fits_two, "The videos couldn’t be read."), 2,
       "The videos couldn’t be read.", true, "Use These Videos"},
  };
  for (const Case& c : cases) {
    SendChoosingTexts texts = send_choosing_texts(c.sheet, c.videos, "first");
    EXPECT_EQ(texts.hint, c.hint) << c.what;
    EXPECT_EQ(texts.hint_error, c.error) << c.what;
    EXPECT_EQ(texts.primary, c.primary) << c.what;
  }
  EXPECT_EQ(send_choosing_subtitle(2, 10'500'000), "2 videos · 10.5 MB");
}

TEST(SendTexts, WorkingAndDonePhaseTitlesHintsAndIcons) {
  auto progress = [](std::uint8_t target, double mb, bool done, bool stopped, std::size_t made, std::size_t copies) {
    SendSnapshot s;
    s.target = target;
    s.custom_megabytes = mb;
    s.done = done;
    s.stopped = stopped;
    s.made = made;
    s.new_copies = copies;
    return s;
  };
  struct Case {
    const char* what;
    SendSnapshot progress;
    std::string title, hint;
    Icon icon;
  } cases[] = {
      {"working for Email", progress(1, 0, false, false, 0, 0), "Making Smaller for Email",
       "Closing this keeps it running.", 24},
      {"working to 8 MB", progress(3, 8, false, false, 0, 0), "Making Smaller to Fit 8 MB",
       "Closing this keeps it running.", 24},
      {"ready for Email", progress(1, 0, true, false, 1, 1), "Ready for Email",
       "Drag a video out, or show it in the file manager.", 35},
      {"ready to 12.5 MB", progress(3, 12.5, true, false, 2, 1), "Ready to Fit 12.5 MB",
       "Drag a video out, or show it in the file manager.", 35},
      {"one already fitted", progress(0, 0, true, false, 1, 0), "Ready for Discord",
       "Drag a video out, or show it in the file manager: it already fitted, so it’s the original.", 35},
      {"several already fitted", progress(2, 0, true, false, 3, 0), "Ready for WhatsApp",
       "Drag a video out, or show it in the file manager: they already fitted, so they’re the originals.", 35},
      {"stopped", progress(0, 0, true, true, 0, 0), "Stopped", "", 34},
      {"nothing made", progress(0, 0, true, false, 0, 0), "Not Made Smaller", "", 34},
  };
  for (const Case& c : cases) {
    SendProgressTexts texts = send_progress_texts(c.progress);
    EXPECT_EQ(texts.title, c.title) << c.what;
    EXPECT_EQ(texts.hint, c.hint) << c.what;
    EXPECT_EQ(texts.icon, c.icon) << c.what;
  }
}

TEST(SendChecks, SizeAndPlanRefusals) {
  SendSheet sheet;
  sheet.target = send_custom_target;
  struct Case {
    std::string size;
    bool refused;
  } sizes[] = {{"8", false}, {"1", false}, {"1,5", false}, {" 2 ", false}, {"0.5", true},
               {"0", true},  {"", true},   {"abc", true},  {"-3", true}};
  for (const Case& c : sizes) {
    sheet.custom_size = c.size;
    EXPECT_EQ(send_check(sheet).has_value(), c.refused) << c.size;
  }
  sheet.custom_size = "8";
  sheet.plan = SendPlan{{{"d", false, false, false}}, "d"};
  EXPECT_EQ(send_check(sheet), "This video can’t be made that small. Choose a larger size or trim it.");
  sheet.plan = SendPlan{{{"d", false, false, false}, {"e", false, false, false}}, "d"};
  EXPECT_EQ(send_check(sheet), "None of these videos can be made that small.");
  sheet.plan = SendPlan{{{"d", false, false, false}, {"e", false, true, false}}, "d"};
  EXPECT_EQ(send_check(sheet), std::nullopt);
  EXPECT_EQ(send_target_of(std::string("whatsapp")), (std::pair<std::uint8_t, std::string>{2, ""}));
  EXPECT_EQ(send_target_of(std::string("25")), (std::pair<std::uint8_t, std::string>{3, "25"}));
  EXPECT_EQ(send_target_of(std::nullopt), (std::pair<std::uint8_t, std::string>{0, ""}));
}

class SendFrame : public ::testing::Test {
 protected:
  SendFrame() {
    fill_trip(state);
    send_sheet_stash().reset();
    send_jobs().clear();
    request = std::make_shared<const SendRequest>(SendRequest{"p", {"d.mp4"}, std::string("email")});
    state.sheet = sheet::MakeSmaller{request};
  }
  ~SendFrame() override {
    send_sheet_stash().reset();
    send_jobs().clear();
  }
  void frame(std::vector<kit::KeyEvent> keys = {}) {
    h.raw_frame(
        [&](kit::Context& ctx) {
          if (const auto* send = std::get_if<sheet::MakeSmaller>(&state.sheet)) send_sheet_frame(state, ctx, send->request);
        },
        std::move(keys));
  }
  SendSheet* stashed() { return static_cast<SendSheet*>(send_sheet_stash().get()); }
  UiHarness h;
  AppState state;
  std::shared_ptr<const SendRequest> request;
};

TEST_F(SendFrame, StartingRefusesInTheSheetUntilTheJobExists) {
  frame();
  ASSERT_NE(stashed(), nullptr);
  EXPECT_EQ(stashed()->target, 1);
  frame({UiHarness::key(SDLK_RETURN)});
  ASSERT_TRUE(std::holds_alternative<sheet::MakeSmaller>(state.sheet));
  EXPECT_EQ(stashed()->message, send_job_unavailable);
  EXPECT_FALSE(stashed()->job_id);
}

TEST_F(SendFrame, WorkingJobRepaintsStopsThroughItsFlagAndOutlivesTheSheet) {
  auto progress = std::make_shared<SendProgress>();
  progress->target = 1;
  send_jobs().push_back({42, progress});
  frame();
  stashed()->job_id = 42;
  frame();
  frame();
  EXPECT_LE(h.ctx.repaint().wait_seconds(h.time), 0.15 + 1e-6);
  // Stop is the footer's second button from the right; Tab reaches Done first.
  frame({UiHarness::key(SDLK_TAB)});
  frame({UiHarness::key(SDLK_TAB)});
  frame({UiHarness::key(SDLK_RETURN)});
  EXPECT_TRUE(progress->cancel.load());
  EXPECT_TRUE(std::holds_alternative<sheet::MakeSmaller>(state.sheet));
  frame({UiHarness::key(SDLK_ESCAPE)});
  EXPECT_TRUE(std::holds_alternative<sheet::None>(state.sheet));
  EXPECT_EQ(send_sheet_stash(), nullptr);
  ASSERT_EQ(send_jobs().size(), 1u);
  EXPECT_EQ(send_jobs()[0].progress, progress);
}

}  // namespace
}  // namespace fotarium::app::ui
