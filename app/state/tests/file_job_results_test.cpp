#include "app/state/file_job_results.h"

#include <fstream>

#include "app/state/poll.h"
#include "app/state/tests/jobs_fixture.h"
#include "app/state/tests/state_fixtures.h"
#include "core/catalogue/library.h"
#include "testing/scoped_env.h"

namespace fotarium::app {
namespace {

using namespace testing;
namespace fs = std::filesystem;

TEST(FileJobResults, ACopyIntoAProjectAddsItsRecordsPostsOneNoticeAndIsTakenOnce) {
  JobsFixture f;
  write_file(f.storage / "Elsewhere/a.jpg");
  write_file(f.storage / "Elsewhere/b.jpg");
  f.state.selection = {"gone"};
  bool history_moved = false;
  f.state.upload_history_move_path = [&](const std::string&, const std::string&) { history_moved = true; };
  std::uint64_t id = fileops_queue_copy(*f.state.file_jobs, {f.storage / "Elsewhere/a.jpg", f.storage / "Elsewhere/b.jpg"},
                                        f.folder(), "Project");
  f.wait_for_jobs();
  collect_file_job_results(f.state);

  EXPECT_EQ(f.record_names(), (std::vector<std::string>{"a.jpg", "b.jpg"}));
  EXPECT_FALSE(history_moved) << "a copy leaves the upload history where it was";
  const Notice* done = f.notice("files-" + std::to_string(id));
  ASSERT_NE(done, nullptr);
  EXPECT_FALSE(done->error);
  EXPECT_EQ(done->title, "2 files copied to Project");
  EXPECT_EQ(done->detail, "");
  EXPECT_TRUE(fileops_snapshot(*f.state.file_jobs).empty()) << "a reported job leaves the queue";
  EXPECT_TRUE(f.state.selection.empty());
  EXPECT_TRUE(f.state.library_dirty_since);

  // Nothing is taken twice: a later poll finds no finished job and leaves all alone.
  f.state.activities.notices.clear();
  f.state.selection = {f.project().files[0].id};
  std::uint64_t generation = f.state.selection_generation;
  collect_file_job_results(f.state);
  EXPECT_TRUE(f.state.activities.notices.empty());
  EXPECT_EQ(f.state.selection_generation, generation);
  EXPECT_EQ(f.state.selection.size(), 1u);
}

TEST(FileJobResults, AMoveFollowsItsRecordsAndItsFailuresShowTheFirstThree) {
  JobsFixture f({"keep.jpg"});
  f.state.selection = {f.project().files[0].id, "other"};
  fs::create_directories(f.folder() / "Sub");
  std::vector<fs::path> sources{f.folder() / "keep.jpg"};
  for (const char* name : {"m1.jpg", "m2.jpg", "m3.jpg", "m4.jpg", "m5.jpg"}) sources.push_back(f.folder() / name);
  std::vector<std::pair<std::string, std::string>> history_moves;
  f.state.upload_history_move_path = [&](const std::string& from, const std::string& to) {
    history_moves.emplace_back(from, to);
  };
  std::uint64_t id = fileops_queue_move(*f.state.file_jobs, sources, f.folder() / "Sub", "Sub");
  f.wait_for_jobs();
  collect_file_job_results(f.state);
  EXPECT_EQ(history_moves, (std::vector<std::pair<std::string, std::string>>{
                               {(f.folder() / "keep.jpg").string(), (f.folder() / "Sub/keep.jpg").string()}}))
      << "the upload history follows the moved file, and only it";

  EXPECT_EQ(f.record_names(), (std::vector<std::string>{"keep.jpg"})) << "the record followed the file";
  EXPECT_EQ(f.project().files[0].path, (f.folder() / "Sub/keep.jpg").string());
  const Notice* failed = f.notice("files-" + std::to_string(id));
  ASSERT_NE(failed, nullptr);
  EXPECT_TRUE(failed->error);
  EXPECT_EQ(failed->title, "1 file moved to Sub · 5 not moved");
  std::vector<std::string> lines;
  for (std::size_t start = 0;;) {
    std::size_t end = failed->detail.find('\n', start);
    lines.push_back(failed->detail.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  ASSERT_EQ(lines.size(), 3u) << failed->detail;
  EXPECT_TRUE(lines[0].starts_with("m1.jpg: ")) << lines[0];
  EXPECT_TRUE(lines[2].starts_with("m3.jpg: ")) << lines[2];
  EXPECT_EQ(f.state.selection.size(), 0u) << "the moved file has a record of its own now";
}

TEST(FileJobResults, AStoppedJobPostsNothingButLeavesTheQueueAndPrunesTheSelection) {
  JobsFixture f({"a.jpg"});
  // A queue without its worker: the job stays waiting until it is cancelled.
  f.state.file_jobs = std::make_shared<FileOps>();
  write_file(f.storage / "Elsewhere/x.jpg");
  std::uint64_t id = fileops_queue_copy(*f.state.file_jobs, {f.storage / "Elsewhere/x.jpg"}, f.folder(), "Project");
  f.state.selection = {f.project().files[0].id, "gone"};
  collect_file_job_results(f.state);
  EXPECT_EQ(f.state.selection.size(), 2u) << "nothing finished, nothing pruned";

  fileops_cancel(*f.state.file_jobs, id);
  collect_file_job_results(f.state);
  EXPECT_TRUE(f.state.activities.notices.empty());
  EXPECT_TRUE(fileops_snapshot(*f.state.file_jobs).empty());
  EXPECT_EQ(f.state.selection, (std::unordered_set<std::string>{f.project().files[0].id}));

  // With no current project every finished job empties the selection.
  f.state.current_project.reset();
  fileops_cancel(*f.state.file_jobs,
                 fileops_queue_copy(*f.state.file_jobs, {f.storage / "Elsewhere/x.jpg"}, f.folder(), "Project"));
  collect_file_job_results(f.state);
  EXPECT_TRUE(f.state.selection.empty());
}

TEST(FileJobResults, TrashingCataloguedFilesRemovesTheirRecordsAndUndoPutsBothBack) {
  JobsFixture f({"a.jpg", "b.jpg", "c.jpg"});
  core::ScopedEnv data_home("XDG_DATA_HOME", (f.storage / "xdg").string());
  std::uint64_t id = fileops_queue_recycle(*f.state.file_jobs, {f.folder() / "a.jpg", f.folder() / "b.jpg"});
  f.wait_for_jobs();
  poll_state(f.state);

  EXPECT_EQ(f.record_names(), (std::vector<std::string>{"c.jpg"}));
  EXPECT_FALSE(fs::exists(f.folder() / "a.jpg"));
  ASSERT_EQ(f.state.undo_stack.size(), 1u);
  EXPECT_EQ(f.state.undo_stack.back().label, "Move to Trash");
  const Notice* done = f.notice("files-" + std::to_string(id));
  ASSERT_NE(done, nullptr);
  EXPECT_EQ(done->title, "2 files moved to the Trash");

  undo(f.state);
  EXPECT_EQ(f.record_names(), (std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg"}));
  EXPECT_TRUE(fs::exists(f.folder() / "a.jpg"));
  EXPECT_TRUE(fs::exists(f.folder() / "b.jpg"));
  EXPECT_TRUE(fs::is_empty(f.storage / "xdg/Trash/files"));
  EXPECT_TRUE(fs::is_empty(f.storage / "xdg/Trash/info")) << "the desktop's record of each item went too";
  ASSERT_EQ(f.state.redo_stack.size(), 1u);

  // Redo sends them to the Trash again, as a job of its own that records a new step.
  redo(f.state);
  f.wait_for_jobs();
  poll_state(f.state);
  EXPECT_EQ(f.record_names(), (std::vector<std::string>{"c.jpg"}));
  EXPECT_EQ(f.state.undo_stack.size(), 1u);
  EXPECT_TRUE(f.state.redo_stack.empty());

  // A file that took the name meanwhile is never replaced: its item stays in the Trash.
  write_file(f.folder() / "a.jpg", "newer");
  undo(f.state);
  std::ifstream newer(f.folder() / "a.jpg");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(newer), {}), "newer");
  const Notice* restore = f.notice("restore");
  ASSERT_NE(restore, nullptr);
  EXPECT_EQ(restore->title, "Some files couldn’t be put back");
  EXPECT_EQ(restore->detail, (f.folder() / "a.jpg").string() + " is back already or another file has its name.");
  EXPECT_TRUE(fs::exists(f.folder() / "b.jpg"));
}

TEST(FileJobResults, OnlyFilesAreCopiedOrMovedAndNothingLeftIsANotice) {
  JobsFixture f;
  write_file(f.storage / "Elsewhere/a.jpg");
  fs::create_directories(f.storage / "Elsewhere/folder");
  fs::create_symlink(f.storage / "Elsewhere/a.jpg", f.storage / "Elsewhere/link.jpg");
  fs::create_symlink(f.storage / "Elsewhere/folder", f.storage / "Elsewhere/folder-link");
  std::vector<fs::path> chosen{f.storage / "Elsewhere/folder", f.storage / "Elsewhere/link.jpg",
                               f.storage / "Elsewhere/missing.jpg", f.storage / "Elsewhere/folder-link"};
  start_copy_or_move(f.state, chosen, f.folder(), false);
  const Notice* nothing = f.notice("transfer");
  ASSERT_NE(nothing, nullptr);
  EXPECT_TRUE(nothing->error);
  EXPECT_EQ(nothing->title, "Nothing to copy");
  EXPECT_EQ(nothing->detail, "Only files can be copied or moved; folders are left as they are.");
  EXPECT_TRUE(fileops_snapshot(*f.state.file_jobs).empty());

  chosen.push_back(f.storage / "Elsewhere/a.jpg");
  start_copy_or_move(f.state, chosen, f.folder(), true);
  f.wait_for_jobs();
  collect_file_job_results(f.state);
  EXPECT_EQ(f.record_names(), (std::vector<std::string>{"a.jpg"}));
  EXPECT_FALSE(fs::exists(f.storage / "Elsewhere/a.jpg")) << "moved";
  const Notice* moved = f.notice("files-1");
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(moved->title, "1 file moved to " + f.project().name);
}

TEST(PollHooks, TheServiceAndTheCullHintsWorkOncePerPollInThatOrderAfterTheFinishedJobs) {
  JobsFixture f;
  write_file(f.storage / "Elsewhere/a.jpg");
  fileops_queue_copy(*f.state.file_jobs, {f.storage / "Elsewhere/a.jpg"}, f.folder(), "Project");
  f.wait_for_jobs();
  std::vector<std::string> calls;
  f.state.poll_hooks.service = [&](AppState& state) {
    calls.push_back("service with " + std::to_string(f.record_names().size()) + " record");
    EXPECT_EQ(&state, &f.state);
  };
  f.state.poll_hooks.cull_hints = [&](AppState&) { calls.push_back("cull hints"); };
  poll_state(f.state);
  EXPECT_EQ(calls, (std::vector<std::string>{"service with 1 record", "cull hints"}));
  f.state.poll_hooks = {};
  poll_state(f.state);  // features that have not started are skipped
  EXPECT_EQ(calls.size(), 2u);
}

}  // namespace
}  // namespace fotarium::app
