// The question before a link from outside lists a folder, on the window-less toolkit: it
// opens by itself when nothing else is open, waits behind another sheet, and goes once the
// link is answered.
#include "app/viewer/viewer_link_sheet.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/state/app_state.h"
#include "app/ui/tests/ui_harness.h"
#include "app/viewer/viewer_mode.h"
#include "testing/scoped_env.h"
#include "testing/temp_folder.h"

namespace fotarium::app {
namespace {

TEST(ViewerLinkSheet, TheQuestionComesWhenNothingElseIsOpenAndGoesWithItsAnswer) {
  core::TempFolder root;
  core::ScopedEnv env("FOTARIUM_DATA_DIR", (root / "data").string());
  std::filesystem::create_directories(root / "pics");
  std::ofstream(root / "pics" / "a.jpg") << "x";
  ui::testing::UiHarness harness;
  AppState state;
  auto frame = [&] { harness.raw_frame([&](ui::kit::Context& ctx) { ui::viewer_link_sheet(state, ctx); }); };

  frame();
  EXPECT_FALSE(sheet_open(state.sheet)) << "no link, no question";

  state.sheet = sheet::Rename{"x"};
  viewer_link_arrived(state, viewer_url_for_files({(root / "pics" / "a.jpg").string(), "/nowhere/b.jpg"}),
                      LinkOrigin::outside);
  frame();
  EXPECT_EQ(sheet_id(state.sheet), "rename") << "the question waits behind the open sheet";
  state.sheet = sheet::None{};
  frame();
  EXPECT_EQ(sheet_id(state.sheet), ui::viewer_link_sheet_id);
  EXPECT_EQ(ui::viewer_link_question_text(*viewer_link_waiting()),
            "A link asks to show these folders:\n" + (root / "pics").string() +
                "\n/nowhere\nOpen it only if you expected this.");

  viewer_link_answer(state, false);
  frame();
  EXPECT_FALSE(sheet_open(state.sheet));
  EXPECT_TRUE(state.library.projects.empty());
}

}  // namespace
}  // namespace fotarium::app
