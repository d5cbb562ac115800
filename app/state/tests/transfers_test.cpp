#include "app/state/transfers.h"

#include "app/state/file_job_results.h"
#include "app/state/tests/jobs_fixture.h"
#include "core/catalogue/library.h"
#include "testing/scoped_env.h"

namespace fotarium::app {
namespace {

using namespace testing;

std::string id_of(const core::MediaProject& project, std::string_view name) {
  for (const core::MediaFile& file : project.files) {
    if (file.name == name) return file.id;
  }
  ADD_FAILURE() << "no record " << name;
  return {};
}

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  if (!fs::exists(folder)) return names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(DiskFolderLabel, NamesTheInnermostProjectAndTheFoldersBelowIt) {
  TempStorage storage;
  AppState state;
  fs::create_directories(storage / "Trips/Italy/Rome/Day 1");
  fs::create_directories(storage / "Other");
  std::string outer = *core::add_project(state.library, (storage / "Trips").string());
  std::string inner = *core::add_project(state.library, (storage / "Trips/Italy").string());
  core::find_project(state.library, outer)->name = "All Trips";
  core::find_project(state.library, inner)->name = "Italia";
  const std::string root = storage.root().string();
  const std::string odd_name = std::string("caf\xE9", 4);

  struct Case {
    std::string folder;
    std::string label;
  };
  const std::vector<Case> cases = {
      {root + "/Trips/Italy/Rome/Day 1", "Italia › Rome › Day 1"},
      {root + "/Trips/Italy/Rome/", "Italia › Rome"},
      {root + "/Trips/Italy", "Italia"},
      {root + "/Trips/Italy/", "Italia"},
      {root + "/Trips", "All Trips"},
      {root + "/Trips/Spain", "All Trips › Spain"},
      // A name that only begins like a project's folder is outside it.
      {root + "/Trips2/Spain", "Spain"},
      {root + "/Other/", "Other"},
      {"/mnt/backup/Holidays", "Holidays"},
      {root + "/" + odd_name, "caf\uFFFD"},
      {root + "/Trips/" + odd_name + "/x", "All Trips › caf\uFFFD › x"},
  };
  for (const Case& c : cases) EXPECT_EQ(disk_folder_label(state, c.folder), c.label) << c.folder;
}

TEST(DiskFolderLabel, OfTwoProjectsOnOneFolderTheLaterNamesIt) {
  TempStorage storage;
  AppState state;
  fs::create_directories(storage / "Shared/sub");
  core::MediaProject first;
  first.id = "first";
  first.name = "First";
  first.path = (storage / "Shared").string();
  core::MediaProject second = first;
  second.id = "second";
  second.name = "Second";
  second.path = (storage / "Shared/").string();
  state.library.projects = {first, second};
  EXPECT_EQ(disk_folder_label(state, (storage / "Shared/sub").string()), "Second › sub");
}

TEST(CopyOrMoveSelected, AStackedPairTravelsTogetherAndAnUnstackedOneDoesNot) {
  for (bool stacked : {true, false}) {
    JobsFixture f({"IMG_1.jpg", "IMG_1.cr2", "IMG_2.jpg"});
    f.state.settings.library.stack_raw_pairs = stacked;
    fs::path destination = f.storage / (stacked ? "Stacked" : "Unstacked");
    fs::create_directories(destination);
    std::vector<std::string> ids{id_of(f.project(), "IMG_1.jpg")};
    copy_or_move_selected(f.state, ids, destination, false);
    f.wait_for_jobs();
    std::vector<FileJobView> jobs = fileops_snapshot(*f.state.file_jobs);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].kind, FileJobKind::Copy);
    EXPECT_EQ(jobs[0].destination_label, stacked ? "Stacked" : "Unstacked");
    EXPECT_EQ(names_in(destination),
              stacked ? (std::vector<std::string>{"IMG_1.cr2", "IMG_1.jpg"}) : (std::vector<std::string>{"IMG_1.jpg"}))
        << "stacked " << stacked;
    EXPECT_TRUE(fs::exists(f.folder() / "IMG_1.cr2")) << "a copy leaves the originals";
  }
}

TEST(CopyOrMoveSelected, AMoveIntoASubfolderIsLabelledByTheProjectAndUnknownIdsAreSkipped) {
  JobsFixture f({"a.jpg", "b.jpg"});
  fs::create_directories(f.folder() / "Best");
  std::vector<std::string> ids{"no-such-id", id_of(f.project(), "b.jpg")};
  copy_or_move_selected(f.state, ids, f.folder() / "Best", true);
  f.wait_for_jobs();
  std::vector<FileJobView> jobs = fileops_snapshot(*f.state.file_jobs);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].kind, FileJobKind::Move);
  EXPECT_EQ(jobs[0].destination_label, f.project().name + " › Best");
  EXPECT_EQ(names_in(f.folder() / "Best"), (std::vector<std::string>{"b.jpg"}));
  EXPECT_FALSE(fs::exists(f.folder() / "b.jpg"));
}

TEST(CopyOrMoveSelected, OnlyFoldersOrNothingKnownGivesTheNoticeAndNoJob) {
  JobsFixture f({"a.jpg", "Sub.jpg"});
  // The catalogued file was replaced by a folder of the same name since the last scan.
  fs::remove(f.folder() / "Sub.jpg");
  fs::create_directories(f.folder() / "Sub.jpg");
  std::string folder_id = id_of(f.project(), "Sub.jpg");
  for (const std::vector<std::string>& ids : {std::vector<std::string>{folder_id}, std::vector<std::string>{"gone"}}) {
    f.state.activities.notices.clear();
    copy_or_move_selected(f.state, ids, f.storage / "Target", true);
    const Notice* notice = f.notice("transfer");
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->error);
    EXPECT_EQ(notice->title, "Nothing to copy");
    EXPECT_EQ(notice->detail, "Only files can be copied or moved; folders are left as they are.");
  }
  EXPECT_TRUE(fileops_snapshot(*f.state.file_jobs).empty());
  EXPECT_TRUE(fs::is_directory(f.folder() / "Sub.jpg"));
}

TEST(RecycleSelected, TrashesThePairAndDoesNothingForUnknownIds) {
  JobsFixture f({"IMG_1.jpg", "IMG_1.cr2", "keep.jpg"});
  core::ScopedEnv xdg("XDG_DATA_HOME", (f.storage / "xdg").string());
  recycle_selected(f.state, std::vector<std::string>{"unknown"});
  EXPECT_TRUE(fileops_snapshot(*f.state.file_jobs).empty());
  EXPECT_TRUE(f.state.activities.notices.empty()) << "nothing is reported";

  recycle_selected(f.state, std::vector<std::string>{id_of(f.project(), "IMG_1.jpg")});
  f.wait_for_jobs();
  std::vector<FileJobView> jobs = fileops_snapshot(*f.state.file_jobs);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].kind, FileJobKind::Recycle);
  EXPECT_EQ(names_in(f.folder()), (std::vector<std::string>{"keep.jpg"}));
}

}  // namespace
}  // namespace fotarium::app
