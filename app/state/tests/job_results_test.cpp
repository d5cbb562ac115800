#include "app/state/job_results.h"

#include "app/state/tests/jobs_fixture.h"
#include "app/state/tool_jobs.h"
#include "testing/scoped_env.h"

namespace fotarium::app {
namespace {

using namespace testing;

constexpr std::uint64_t MB = 1000 * 1000;

// A tool job as its worker leaves it: the outputs written, done set, its activity finished.
struct ToolJobFixture : JobsFixture {
  ToolJobRegistry registry;
  core::ScopedEnv xdg{"XDG_DATA_HOME", (storage / "xdg").string()};

  ToolJobFixture() { recent_jobs().clear(); }
  ~ToolJobFixture() { recent_jobs().clear(); }

  // Inputs are written in the project folder; an output is written when it has a name.
  std::shared_ptr<SharedToolJob> finish(ToolKind kind, std::uint64_t id,
                                        const std::vector<std::pair<std::string, std::uint64_t>>& inputs,
                                        const std::vector<std::pair<std::optional<std::string>, std::uint64_t>>& outputs,
                                        bool recycle_originals = false) {
    auto shared = std::make_shared<SharedToolJob>();
    ToolJob& job = shared->job;
    job.kind = kind;
    job.id = id;
    job.recycle_originals = recycle_originals;
    for (const auto& [name, size] : inputs) {
      write_file(folder() / name);
      job.inputs.push_back({folder() / name, size});
    }
    for (const auto& [name, size] : outputs) {
      ToolOutput output{std::nullopt, size};
      if (name) {
        write_file(folder() / *name, "new");
        output.path = folder() / *name;
      }
      job.outputs.push_back(output);
    }
    ActivityHandle activity = activity_start(state.activities, std::string(tool_kind_label(kind)), "", true);
    job.activity_id = activity.id;
    job.done = true;
    activity_finish(activity, ActivityOutcome::done("Finished"));
    tool_jobs_register(registry, shared);
    return shared;
  }
  // What the state poll does first: the finished activity becomes its notice.
  void poll_activities() { activities_collect_finished(state.activities); }
  std::string job_notice(const SharedToolJob& job) const { return fmt::format("job-{}", job.job.activity_id); }
};

std::vector<std::string> keys_of(const std::vector<JobResult>& results) {
  std::vector<std::string> keys;
  for (const JobResult& r : results) keys.push_back(r.key);
  return keys;
}

TEST(ToolJobCollection, OptimizedVideosAreCataloguedAndTheirCardReplacesTheNotice) {
  ToolJobFixture f;
  auto job = f.finish(ToolKind::OptimizeVideos, 7, {{"a.mp4", 10 * MB}, {"b.mp4", 3 * MB}},
                      {{"a (smaller).mp4", 6 * MB}, {"b (smaller).mp4", 4 * MB}});
  notice_post(f.state.activities, notice_info("other", "Something else", ""));
  f.poll_activities();
  ASSERT_NE(f.notice(f.job_notice(*job)), nullptr);

  collect_tool_jobs(f.state, f.registry);
  EXPECT_TRUE(job->job.collected);
  EXPECT_EQ(f.notice(f.job_notice(*job)), nullptr) << "the card takes the notice's place";
  EXPECT_NE(f.notice("other"), nullptr);
  EXPECT_TRUE(f.state.library_dirty_since);
  std::vector<std::string> names = f.record_names();
  EXPECT_NE(std::find(names.begin(), names.end(), "a (smaller).mp4"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "b (smaller).mp4"), names.end());

  ASSERT_EQ(recent_jobs().size(), 1u);
  const JobResult& card = recent_jobs().front();
  EXPECT_EQ(card.key, "tools-7");
  EXPECT_EQ(card.title, "Optimize Videos: 2 files");
  // The second copy came out larger: it counts as nothing saved, not as a loss.
  EXPECT_EQ(card.detail, "4.0 MB smaller in all");
  EXPECT_EQ(card.outputs, (std::vector<fs::path>{f.folder() / "a (smaller).mp4", f.folder() / "b (smaller).mp4"}));
  EXPECT_EQ(card.play, f.folder() / "a (smaller).mp4");
  ASSERT_TRUE(card.file);
  EXPECT_EQ(card.file->path, (f.folder() / "a (smaller).mp4").string());

  // Taken once: a later frame neither catalogues nor shows it again.
  recent_jobs().clear();
  collect_tool_jobs(f.state, f.registry);
  EXPECT_TRUE(recent_jobs().empty());
  EXPECT_TRUE(fileops_snapshot(*f.state.file_jobs).empty()) << "originals were not asked to go";
}

TEST(ToolJobCollection, AJobWaitsUntilItsActivityHasLeftTheBoard) {
  ToolJobFixture f;
  auto job = f.finish(ToolKind::RemoveAudio, 3, {{"a.mp4", MB}}, {{"a (no sound).mp4", MB}});
  collect_tool_jobs(f.state, f.registry);
  EXPECT_FALSE(job->job.collected) << "the status bar still shows its activity";
  EXPECT_TRUE(recent_jobs().empty());
  job->job.done = false;
  f.poll_activities();
  collect_tool_jobs(f.state, f.registry);
  EXPECT_FALSE(job->job.collected) << "a job its worker has not finished";
  job->job.done = true;
  collect_tool_jobs(f.state, f.registry);
  EXPECT_TRUE(job->job.collected);
  ASSERT_EQ(recent_jobs().size(), 1u);
  EXPECT_EQ(recent_jobs().front().title, "Remove Audio: 1 file");
  EXPECT_EQ(recent_jobs().front().detail, "a (no sound).mp4");
}

TEST(ToolJobCollection, WithoutAnyOutputThereIsNoCardNoTrashAndTheNoticeStays) {
  ToolJobFixture f;
  auto job = f.finish(ToolKind::OptimizeVideos, 4, {{"a.mp4", MB}, {"b.mp4", MB}}, {{std::nullopt, 0}, {std::nullopt, 0}},
                      true);
  f.poll_activities();
  collect_tool_jobs(f.state, f.registry);
  EXPECT_TRUE(job->job.collected);
  EXPECT_TRUE(recent_jobs().empty());
  EXPECT_NE(f.notice(f.job_notice(*job)), nullptr);
  EXPECT_TRUE(fileops_snapshot(*f.state.file_jobs).empty());
  EXPECT_TRUE(fs::exists(f.folder() / "a.mp4"));
}

TEST(ToolJobCollection, RecyclingOriginalsTakesOnlyThoseWithACopy) {
  ToolJobFixture f;
  f.finish(ToolKind::OptimizeVideos, 5, {{"a.mp4", 2 * MB}, {"b.mp4", 2 * MB}, {"c.mp4", 2 * MB}},
           {{std::nullopt, 0}, {"b (smaller).mp4", MB}, {"c (smaller).mp4", MB}}, true);
  f.poll_activities();
  collect_tool_jobs(f.state, f.registry);
  f.wait_for_jobs();
  std::vector<FileJobView> jobs = fileops_snapshot(*f.state.file_jobs);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].kind, FileJobKind::Recycle);
  EXPECT_EQ(jobs[0].total_files, 2u);
  EXPECT_TRUE(fs::exists(f.folder() / "a.mp4")) << "its copy failed, so it stays";
  EXPECT_FALSE(fs::exists(f.folder() / "b.mp4"));
  EXPECT_FALSE(fs::exists(f.folder() / "c.mp4"));
  ASSERT_EQ(recent_jobs().size(), 1u);
  EXPECT_EQ(recent_jobs().front().title, "Optimize Videos: 2 files");
  EXPECT_EQ(recent_jobs().front().detail, "2.0 MB smaller in all");
}

TEST(ToolJobCollection, ExtractedSoundNamesTheFirstTwoFiles) {
  ToolJobFixture f;
  const std::string odd = std::string("t\xE9l\xE9", 4) + ".m4a";
  f.finish(ToolKind::ExtractAudio, 9, {{"a.mp4", MB}, {"b.mp4", MB}, {"c.mp4", MB}},
           {{odd, 1}, {"b.m4a", 1}, {"c.m4a", 1}});
  f.poll_activities();
  collect_tool_jobs(f.state, f.registry);
  ASSERT_EQ(recent_jobs().size(), 1u);
  EXPECT_EQ(recent_jobs().front().title, "Extract Audio: 3 files");
  EXPECT_EQ(recent_jobs().front().detail, "t\uFFFDl\uFFFD.m4a, b.m4a");
  EXPECT_EQ(recent_jobs().front().outputs.size(), 3u);
}

TEST(RecentJobs, KeepsTheThreeNewestWithOneEntryPerKey) {
  recent_jobs().clear();
  struct Step {
    std::string key;
    std::string title;
    std::vector<std::string> keys_after;
  };
  const std::vector<Step> steps = {
      {"tools-1", "one", {"tools-1"}},
      {"reel-2", "two", {"reel-2", "tools-1"}},
      {"send-3", "three", {"send-3", "reel-2", "tools-1"}},
      {"tools-4", "four", {"tools-4", "send-3", "reel-2"}},
      {"send-3", "three again", {"send-3", "tools-4", "reel-2"}},
      {"reel-2", "two again", {"reel-2", "send-3", "tools-4"}},
  };
  for (const Step& step : steps) {
    recent_jobs_note(JobResult{std::nullopt, step.key, step.title, "", {}, std::nullopt});
    EXPECT_EQ(keys_of(recent_jobs()), step.keys_after) << step.title;
  }
  EXPECT_EQ(recent_jobs().front().title, "two again");
  recent_jobs_remove("send-3");
  EXPECT_EQ(keys_of(recent_jobs()), (std::vector<std::string>{"reel-2", "tools-4"}));
  recent_jobs().clear();
}

TEST(LibraryFileForPath, FindsTheFirstRecordOfExactlyThatPath) {
  JobsFixture f({"Clip.mp4", "sub/clip.mp4"});
  std::string inner = *core::add_project(f.state.library, (f.folder() / "sub").string());
  auto facts = core::file_facts(f.folder() / "sub/clip.mp4");
  (void)core::project_add_files(f.state.library, (f.folder() / "sub/clip.mp4").string(),
                                (f.folder() / "sub/clip.mp4").string(), false, *facts, true);
  auto found = library_file_for_path(f.state, f.folder() / "sub/clip.mp4");
  ASSERT_TRUE(found);
  const core::MediaProject& outer = f.project();
  auto first = std::find_if(outer.files.begin(), outer.files.end(),
                            [&](const core::MediaFile& file) { return file.name == "clip.mp4"; });
  ASSERT_NE(first, outer.files.end());
  EXPECT_EQ(found->id, first->id) << "the first project in library order";
  EXPECT_TRUE(library_file_for_path(f.state, f.folder() / "Clip.mp4"));
  EXPECT_FALSE(library_file_for_path(f.state, f.folder() / "clip.mp4")) << "names differing in case are two files";
  EXPECT_FALSE(library_file_for_path(f.state, f.folder() / "missing.mp4"));
}

TEST(SheetStashes, OnlyTheOpenSheetKeepsItsWorkingState) {
  struct Case {
    Sheet open;
    bool reel_kept;
    bool send_kept;
  };
  const std::vector<Case> cases = {
      {sheet::MakeReel{}, true, false},
      {sheet::MakeSmaller{}, false, true},
      {sheet::Settings{}, false, false},
      {sheet::None{}, false, false},
  };
  for (const Case& c : cases) {
    reel_sheet_stash() = std::make_shared<int>(1);
    send_sheet_stash() = std::make_shared<int>(2);
    clear_closed_sheet_stashes(c.open);
    EXPECT_EQ(reel_sheet_stash() != nullptr, c.reel_kept) << sheet_text(c.open);
    EXPECT_EQ(send_sheet_stash() != nullptr, c.send_kept) << sheet_text(c.open);
  }
  reel_sheet_stash().reset();
  send_sheet_stash().reset();
}

}  // namespace
}  // namespace fotarium::app
