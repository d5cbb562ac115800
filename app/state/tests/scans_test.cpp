#include "app/state/scans.h"

#include "app/state/metadata_results.h"
#include "app/state/tests/state_fixtures.h"
#include "core/catalogue/library.h"
#include "core/scan/scan.h"
#include "testing/file_fixtures.h"
#include "testing/memory_limit.h"
#include "testing/sanitizers.h"

namespace fotarium::app {
namespace {

using namespace testing;
using namespace std::chrono_literals;

// A state without workers, with the scan channel, over projects of the given folders.
std::unique_ptr<AppState> scan_state(const std::vector<std::filesystem::path>& folders) {
  auto state = std::make_unique<AppState>();
  auto [tx, rx] = core::make_channel<ScanResult>();
  state->scan_results_tx = std::move(tx);
  state->scan_results_rx = std::move(rx);
  for (const auto& folder : folders) {
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(core::add_project(state->library, folder.string()));
  }
  return state;
}

void fill(core::MediaProject& project, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    project.files.push_back(core::make_media_file(project, "gone" + std::to_string(i) + ".jpg", 1, 1));
  }
}

ScanResult next_result(AppState& state) {
  auto result = state.scan_results_rx.recv_timeout(30s);
  EXPECT_TRUE(result);
  return result ? std::move(*result) : ScanResult{"", std::unexpected("no result")};
}

TEST(Scans, SnapshotsShareABudgetOf2500RecordsAFrame) {
  TempStorage storage;
  auto state = scan_state({storage / "big", storage / "a", storage / "b"});
  fill(state->library.projects[0], 6000);
  fill(state->library.projects[1], 2000);
  fill(state->library.projects[2], 800);
  request_scan_all(*state);
  std::vector<std::size_t> queued;
  for (int poll = 0; poll < 4; ++poll) {
    start_queued_scans(*state);
    queued.push_back(state->scan_queue.size());
  }
  // Poll 1: big 2500. Poll 2: big 5000. Poll 3: big done (1000), a done (1500 left
  // over: 1500 of 2000), b waits. Poll 4: a's last 500, b's 800.
  EXPECT_EQ(queued, (std::vector<std::size_t>{3, 3, 2, 0}));
  // Each applied result changes the library, so the others come back stale and run again
  // on their kept walks.
  for (int round = 0; round < 400 && !state->scanning.empty(); ++round) {
    start_queued_scans(*state);
    if (auto result = state->scan_results_rx.recv_timeout(50ms)) apply_scan_result(*state, std::move(*result));
  }
  EXPECT_TRUE(state->scanning.empty());
  EXPECT_TRUE(state->library.projects[0].files.empty()) << "the records of files that are gone left";
}

TEST(Scans, AResultThatComesBackStaleRunsAgainWithoutASecondWalk) {
  TempStorage storage;
  auto state = scan_state({storage / "p"});
  make_jpeg(storage / "p/one.jpg", 10, 10);
  std::string id = state->library.projects[0].id;
  state->current_project = id;
  request_scan(*state, id);
  start_queued_scans(*state);
  ScanResult first = next_result(*state);
  core::note_change(state->library);  // an edit while the scan ran
  std::filesystem::remove(storage / "p/one.jpg");
  apply_scan_result(*state, std::move(first));
  EXPECT_TRUE(state->library.projects[0].files.empty()) << "nothing applied";
  ASSERT_EQ(state->scan_queue.size(), 1u);
  EXPECT_TRUE(state->scan_queue[0].kept_walk);
  EXPECT_TRUE(state->scanning.contains(id));
  EXPECT_TRUE(state->activities.notices.empty());
  start_queued_scans(*state);
  apply_scan_result(*state, next_result(*state));
  ASSERT_EQ(state->library.projects[0].files.size(), 1u) << "the kept walk, not a new one";
  EXPECT_FALSE(state->scanning.contains(id));
  EXPECT_TRUE(state->library_dirty_since);
  EXPECT_EQ(state->file_index.size(), 1u) << "the current project's index comes from the scan";
  EXPECT_TRUE(state->folder_rules_precomputed);
  ASSERT_TRUE(state->view_key);
  EXPECT_EQ(state->view_files->positions.size(), 1u) << "the view evaluated on the scan thread";
}

TEST(Scans, AFailedScanPostsItsNoticeAndAnUnchangedOneLeavesTheLibraryAlone) {
  TempStorage storage;
  auto state = scan_state({storage / "Holiday", storage / "same"});
  std::filesystem::remove(storage / "Holiday");
  request_scan_all(*state);
  start_queued_scans(*state);
  for (int i = 0; i < 2; ++i) apply_scan_result(*state, next_result(*state));
  const core::MediaProject& holiday = state->library.projects[0];
  auto notice = std::ranges::find(state->activities.notices, "scan-" + holiday.id, &Notice::key);
  ASSERT_NE(notice, state->activities.notices.end());
  EXPECT_EQ(notice->title, "“Holiday” couldn’t be read");
  EXPECT_TRUE(notice->error);
  EXPECT_FALSE(notice->detail.empty());
  EXPECT_TRUE(state->scanning.empty());

  std::uint64_t revision = state->library.revision;
  std::uint64_t structure = state->library.structure_revision;
  request_scan(*state, state->library.projects[1].id);
  start_queued_scans(*state);
  apply_scan_result(*state, next_result(*state));
  EXPECT_EQ(state->library.revision, revision) << "an unchanged project is not replaced";
  EXPECT_EQ(state->library.structure_revision, structure);
  EXPECT_FALSE(state->library_dirty_since);
}

TEST(Scans, AProjectRemovedBeforeItsSnapshotLeavesTheQueueQuietly) {
  TempStorage storage;
  auto state = scan_state({storage / "p"});
  std::string id = state->library.projects[0].id;
  request_scan(*state, id);
  ASSERT_TRUE(core::take_project(state->library, id));
  start_queued_scans(*state);
  EXPECT_TRUE(state->scan_queue.empty());
  EXPECT_TRUE(state->scanning.empty());
  EXPECT_TRUE(state->activities.notices.empty());
}

TEST(Scans, AScanThatCannotStartLeavesTheProjectFreeToBeScannedLater) {
  TempStorage storage;
  auto state = scan_state({storage / "Holiday"});
  make_jpeg(storage / "Holiday/one.jpg", 10, 10);
  std::string id = state->library.projects[0].id;
  request_scan(*state, id);
  state->threads.refuse_starts(true);
  start_queued_scans(*state);
  EXPECT_TRUE(state->scan_queue.empty());
  EXPECT_FALSE(state->scanning.contains(id)) << "left there, the project could never be scanned again";
  auto notice = std::ranges::find(state->activities.notices, "scan-" + id, &Notice::key);
  ASSERT_NE(notice, state->activities.notices.end());
  EXPECT_EQ(notice->title, "“Holiday” couldn’t be read");
  EXPECT_EQ(notice->detail, "The scan couldn’t start.");

  state->threads.refuse_starts(false);
  request_scan(*state, id);
  start_queued_scans(*state);
  apply_scan_result(*state, next_result(*state));
  EXPECT_EQ(state->library.projects[0].files.size(), 1u);
  EXPECT_TRUE(state->scanning.empty());
}

TEST(Scans, FactsThatLandWhileAScanRunsNeitherRestartItNorMakeItStale) {
  TempStorage storage;
  auto state = scan_state({storage / "p"});
  make_jpeg(storage / "p/one.jpg", 10, 10);
  std::string id = state->library.projects[0].id;
  request_scan(*state, id);
  start_queued_scans(*state);
  apply_scan_result(*state, next_result(*state));
  ASSERT_EQ(state->library.projects[0].files.size(), 1u);
  std::string one = state->library.projects[0].files[0].path;
  fill(state->library.projects[0], 3000);  // records of files that are gone: two frames of copying

  request_scan(*state, id);
  start_queued_scans(*state);
  ASSERT_EQ(state->scan_queue.size(), 1u) << "2500 of 3001 records copied";
  FileFacts facts;
  facts.path = one;
  facts.width = 4000;
  facts.height = 3000;
  state->metadata_pending.push_back(facts);
  apply_metadata_updates(*state);
  ASSERT_EQ(state->library.projects[0].files[0].width, 4000u);
  start_queued_scans(*state);
  EXPECT_TRUE(state->scan_queue.empty()) << "the copy went on where it was";
  apply_scan_result(*state, next_result(*state));
  EXPECT_TRUE(state->scan_queue.empty()) << "not run again";
  EXPECT_TRUE(state->scanning.empty());
  const auto& files = state->library.projects[0].files;
  ASSERT_EQ(files.size(), 1u) << "the scan's result is in place";
  EXPECT_EQ(files[0].width, 4000u) << "with the facts that landed while it ran";

  // An edit of the user's still sends the scan round again.
  request_scan(*state, id);
  start_queued_scans(*state);
  ASSERT_TRUE(core::project_set_favorite(state->library, id, {files[0].id}, true));
  apply_scan_result(*state, next_result(*state));
  EXPECT_EQ(state->scan_queue.size(), 1u);
}

// Short of memory, a scan thread still answers with one result, the scan's error when it
// could not finish, so that the project leaves the scans under way. Run in a fresh
// process whose address space is limited ever more tightly.
TEST(ScanThread, AScanShortOfMemoryStillAnswersWithItsError) {
  if (core::kUnderSanitizer) GTEST_SKIP() << "a sanitizer's shadow memory leaves no room for an address space limit";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto run = []() -> int {
    TempStorage storage;
    auto state = scan_state({storage / "photos"});
    for (int i = 0; i < 3000; ++i) core::write_bytes(storage / "photos" / ("IMG_" + std::to_string(i) + ".jpg"), "x");
    auto [tx, rx] = core::make_channel<ScanResult>();
    auto job_for = [&, &tx = tx] {
      ScanJob job;
      job.results = tx;
      job.project_id = state->library.projects[0].id;
      job.snapshot = state->library.projects[0];
      job.stop = std::make_shared<std::atomic<bool>>(false);
      return job;
    };
    // The pool's threads are started before memory runs short: the pool cannot do
    // without a thread it fails to start.
    scan_thread_body(job_for());
    if (!rx.try_recv()) return 2;
    int failed = 0;
    for (std::size_t margin = std::size_t{16} << 20; margin >= (std::size_t{1} << 19); margin -= std::size_t{1} << 19) {
      ScanJob job = job_for();
      if (!core::limit_address_space(margin)) return 2;
      scan_thread_body(std::move(job));
      if (!core::limit_address_space(std::size_t{1} << 40)) return 2;
      std::optional<ScanResult> result = rx.try_recv();
      if (!result || rx.try_recv()) return 3;
      if (!result->outcome) {
        if (result->outcome.error() != "The scan couldn’t finish. The previous scan was kept.") return 4;
        ++failed;
      }
    }
    return failed > 0 ? 0 : 5;
  };
  EXPECT_EXIT(std::exit(run()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace fotarium::app
