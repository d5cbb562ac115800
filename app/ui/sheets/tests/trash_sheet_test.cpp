// The Trash confirmation sheet on a window-less toolkit over a real project folder: its
// titles and summary, and that only a deliberate press sends files to the Trash.
#include "app/ui/sheets/trash.h"

#include <gtest/gtest.h>

#include "app/state/file_job_results.h"
#include "app/ui/sheets/tests/sheets_fixture.h"
#include "testing/scoped_env.h"

namespace fotarium::app::ui {
namespace {

namespace fs = std::filesystem;
using testing::SheetsFixture;

TEST(TrashSheetTitle, NamesOneFileCountsFilesAndAlwaysCountsRejects) {
  struct Case {
    std::size_t count;
    std::string first_name;
    bool rejects;
    std::string title;
  };
  const Case cases[] = {
      {1, "IMG_0042.JPG", false, "Move \u201cIMG_0042.JPG\u201d to the Trash?"},
      {3, "a.jpg", false, "Move 3 files to the Trash?"},
      {1234, "a.jpg", false, "Move 1,234 files to the Trash?"},
      {1, "a.jpg", true, "Move 1 reject to the Trash?"},
      {14, "a.jpg", true, "Move 14 rejects to the Trash?"},
  };
  for (const Case& c : cases) {
    TrashSummary summary;
    summary.count = c.count;
    summary.first_name = c.first_name;
    EXPECT_EQ(trash_sheet_title(summary, c.rejects), c.title);
  }
}

TEST(TrashSummary, ListsSixPathsCountsKnownIdsAndSizesFoldedPartnersToo) {
  std::vector<std::string> names{"IMG_1.jpg", "IMG_1.cr2"};
  for (int i = 2; i <= 9; ++i) names.push_back(fmt::format("p{}.jpg", i));
  SheetsFixture f(names);
  f.state.settings.library.stack_raw_pairs = true;
  core::MediaProject& project = *core::find_project(f.state.library, f.project_id);
  for (core::MediaFile& file : project.files) file.size = file.name == "IMG_1.cr2" ? 25'000'000 : 1'000;

  std::vector<std::string> ids{"gone", f.id_of("IMG_1.jpg")};
  for (int i = 2; i <= 9; ++i) ids.push_back(f.id_of(fmt::format("p{}.jpg", i)));
  TrashSummary summary = trash_summary(f.state, ids);
  EXPECT_EQ(summary.count, 9u) << "the unknown id counts for nothing, the RAW partner is not listed";
  EXPECT_EQ(summary.first_name, "IMG_1.jpg");
  EXPECT_EQ(summary.paths, (std::vector<std::string>{"IMG_1.jpg", "p2.jpg", "p3.jpg", "p4.jpg", "p5.jpg", "p6.jpg"}));
  EXPECT_EQ(summary.total_size, 25'000'000u + 9 * 1'000u) << "the folded RAW file goes too";

}

class TrashSheet : public ::testing::Test {
 protected:
  TrashSheet() : f({"a.jpg", "b.jpg", "keep.jpg"}), xdg("XDG_DATA_HOME", (f.storage / "xdg").string()) {
    ids = shared_ids({f.id_of("a.jpg"), f.id_of("b.jpg")});
    f.state.sheet = sheet::TrashFiles{ids};
  }
  void frame(std::vector<kit::KeyEvent> keys = {}) { f.frame(draw(), std::move(keys)); }
  std::function<void(kit::Context&)> draw() {
    return [&](kit::Context& ctx) {
      if (const auto* open = std::get_if<sheet::TrashFiles>(&f.state.sheet)) {
        trash_sheet(f.state, ctx, open->ids, open->ids->size(), false);
      }
    };
  }
  bool open_now() const { return std::holds_alternative<sheet::TrashFiles>(f.state.sheet); }
  bool nothing_queued() const { return fileops_snapshot(*f.state.file_jobs).empty(); }

  SheetsFixture f;
  core::ScopedEnv xdg;
  SharedIds ids;
};

TEST_F(TrashSheet, EnterAloneLeavesItOpenAndTheFocusedDangerButtonTrashes) {
  frame();
  frame({SheetsFixture::key(SDLK_RETURN)});
  frame({SheetsFixture::key(SDLK_KP_ENTER)});
  EXPECT_TRUE(open_now());
  EXPECT_TRUE(nothing_queued());
  // "Move to Trash" is the footer's first button, so the first Tab stop.
  frame({SheetsFixture::key(SDLK_TAB)});
  frame({SheetsFixture::key(SDLK_RETURN)});
  EXPECT_FALSE(open_now());
  f.wait_for_jobs();
  EXPECT_EQ(f.names_on_disk(), (std::vector<std::string>{"keep.jpg"}));
  EXPECT_TRUE(fs::exists(f.storage / "xdg/Trash/files/a.jpg"));
  EXPECT_TRUE(fs::exists(f.storage / "xdg/Trash/files/b.jpg"));
}

TEST_F(TrashSheet, EscapeTheBackdropAndCancelCloseWithoutQueueingAnything) {
  struct Way {
    const char* name;
    std::function<void()> close;
  };
  const Way ways[] = {
      {"Escape", [&] { frame({SheetsFixture::key(SDLK_ESCAPE)}); }},
      {"backdrop", [&] { f.click_at(draw(), {4, 4}); }},
      {"Cancel", [&] { frame({SheetsFixture::key(SDLK_TAB)}); frame({SheetsFixture::key(SDLK_TAB)});
         frame({SheetsFixture::key(SDLK_RETURN)}); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    f.state.sheet = sheet::TrashFiles{ids};
    frame();
    way.close();
    EXPECT_FALSE(open_now());
    EXPECT_TRUE(nothing_queued());
    EXPECT_EQ(f.names_on_disk(), (std::vector<std::string>{"a.jpg", "b.jpg", "keep.jpg"}));
  }
}

TEST_F(TrashSheet, ClosesInItsFirstFrameWhenNoIdNamesAFile) {
  f.state.sheet = sheet::TrashFiles{shared_ids({"gone", "also-gone"})};
  frame();
  EXPECT_FALSE(sheet_open(f.state.sheet));
  EXPECT_TRUE(nothing_queued());
}

}  // namespace
}  // namespace fotarium::app::ui
