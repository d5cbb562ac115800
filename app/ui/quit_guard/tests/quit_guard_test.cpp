// The quit guard's sentences for what runs, and its sheet on a window-less toolkit context.
#include "app/ui/quit_guard/quit_guard.h"

#include <gtest/gtest.h>

#include "app/state/app_state.h"
#include "app/state/conversion_job.h"
#include "app/state/upload_jobs.h"
#include "app/ui/tests/ui_harness.h"

namespace fotarium::app::ui {
namespace {

using testing::UiHarness;

const std::string kOneUpload = "1 upload stops; Pending Uploads offers its files again.";
const std::string kFileJob = "The copy or move stops after the current file; files already done stay.";
const std::string kConversion = "The video conversion stops; the originals are kept.";

TEST(QuitGuard, SentencesFollowTheWorkInOrderWithoutAdjacentRepeats) {
  struct Case {
    const char* what;
    QuitGuardWork work;
    std::vector<std::string> sentences;
  };
  const Case cases[] = {
      {"nothing runs", {}, {}},
      {"one of each, in the written order",
       {1, true, true, {"Reading photo dates"}},
       {kOneUpload, kFileJob, kConversion, "Reading photo dates stops."}},
      {"three uploads", {3, false, false, {}}, {"3 uploads stop; Pending Uploads offers their files again."}},
      {"upload and conversion activities are covered by their own sentences",
       {0, false, false, {"Uploading 4 photos", "Upload to Gallery", "Convert 2 clips", "Video Convert pass"}},
       {"Video Convert pass stops."}},
      {"\"Convert\" without the space later on counts",
       {0, false, false, {"Converting", "Make Convert "}},
       {"Converting stops.", "Make Convert  stops."}},
      {"equal neighbours give one sentence, equal titles apart give two",
       {0, false, false, {"Copying", "Copying", "Reel", "Copying"}},
       {"Copying stops.", "Reel stops.", "Copying stops."}},
  };
  for (const Case& c : cases) EXPECT_EQ(quit_guard_sentences(c.work), c.sentences) << c.what;
}

TEST(QuitGuard, ReasonsReadTheUploadsTheConversionAndTheBoard) {
  AppState state;
  EXPECT_EQ(quit_guard_reasons(state), std::nullopt);

  auto open = std::make_shared<UploadJob>();
  auto done = std::make_shared<UploadJob>();
  done->finished = true;
  {
    std::lock_guard lock(upload_engine_shared().mutex);
    upload_engine_shared().jobs = {open, done};
  }
  {
    std::lock_guard lock(conversion_job_state().mutex);
    conversion_job_state().exists = true;
  }
  ActivityHandle reading = activity_start(state.activities, "Reading photo dates", "", false);
  EXPECT_EQ(quit_guard_reasons(state), kOneUpload + "\n" + kConversion + "\nReading photo dates stops.");

  {
    std::lock_guard lock(upload_engine_shared().mutex);
    upload_engine_shared().jobs.clear();
  }
  {
    std::lock_guard lock(conversion_job_state().mutex);
    conversion_job_state().finished = true;
  }
  state.activities.activities.clear();
  EXPECT_EQ(quit_guard_reasons(state), std::nullopt) << "a finished conversion is no reason";
  std::lock_guard lock(conversion_job_state().mutex);
  conversion_job_state().exists = conversion_job_state().finished = false;
}

class QuitGuardSheet : public ::testing::Test {
 protected:
  void SetUp() override {
    state.sheet = named_sheet(std::string(quit_guard_sheet_id));
    copying = activity_start(state.activities, "Copying", "", true);
  }
  void frame(std::vector<kit::KeyEvent> keys = {}) {
    h.raw_frame([&](kit::Context& ctx) { quit_guard_sheet(state, ctx); }, std::move(keys));
  }
  UiHarness h;
  AppState state;
  ActivityHandle copying;
};

TEST_F(QuitGuardSheet, QuitSetsBothFlagsAndClosesTheSheet) {
  frame();
  frame();
  // "Quit" is the first button of the footer, so the first Tab stop of the sheet.
  frame({UiHarness::key(SDLK_TAB)});
  frame({UiHarness::key(SDLK_RETURN)});
  EXPECT_TRUE(state.quit_confirmed);
  EXPECT_TRUE(state.quit_requested);
  EXPECT_FALSE(sheet_open(state.sheet));
}

TEST_F(QuitGuardSheet, KeepWorkingAndEscapeCloseItWithoutQuitting) {
  frame();
  frame();
  frame({UiHarness::key(SDLK_TAB)});
  frame({UiHarness::key(SDLK_TAB)});
  frame({UiHarness::key(SDLK_RETURN)});
  EXPECT_FALSE(sheet_open(state.sheet)) << "Keep Working";
  EXPECT_FALSE(state.quit_confirmed);
  EXPECT_FALSE(state.quit_requested);

  state.sheet = named_sheet(std::string(quit_guard_sheet_id));
  frame();
  frame();
  frame({UiHarness::key(SDLK_ESCAPE)});
  EXPECT_FALSE(sheet_open(state.sheet)) << "Escape";
  EXPECT_FALSE(state.quit_confirmed);
}

TEST_F(QuitGuardSheet, TheSheetClosesItselfWhenTheWorkEnds) {
  frame();
  EXPECT_TRUE(sheet_open(state.sheet));
  state.activities.activities.clear();
  frame();
  EXPECT_FALSE(sheet_open(state.sheet));
  EXPECT_FALSE(state.quit_requested) << "the window stays open";
}

}  // namespace
}  // namespace fotarium::app::ui
