#include "app/ui/folders/folder_drops.h"

#include <gtest/gtest.h>

#include "app/state/file_job_results.h"
#include "app/state/tests/jobs_fixture.h"
#include "core/catalogue/library.h"
#include "testing/file_fixtures.h"

namespace fotarium::app::ui {
namespace {

using testing::JobsFixture;
using testing::write_file;
namespace fs = std::filesystem;

struct DropFixture : JobsFixture {
  DropFixture() : JobsFixture({"a.jpg", "Photo.jpg", "sub/b.jpg"}) {
    clear_pending_folder_drops();
    core::VirtualFolder trips;
    trips.id = "trips";
    trips.name = "Trips";
    EXPECT_TRUE(core::project_create_folder(state.library, project_id, trips));
  }
  ~DropFixture() { clear_pending_folder_drops(); }
  std::vector<std::string> members() const {
    std::vector<std::string> paths;
    for (const core::MediaFile& file : project().files) {
      if (std::ranges::find(file.folder_ids, "trips") != file.folder_ids.end()) paths.push_back(file.relative_path);
    }
    std::ranges::sort(paths);
    return paths;
  }
  void finish_jobs() {
    wait_for_jobs();
    collect_file_job_results(state);
  }
};

TEST(FolderDrops, FilesOfTheProjectJoinAtOnceAndFoldersAndLinksAreSkipped) {
  DropFixture f;
  fs::create_directories(f.storage / "outside/dir");
  fs::create_symlink(f.folder() / "a.jpg", f.storage / "outside/link.jpg");
  drop_files_on_folder(f.state, "trips",
                       {f.folder() / "a.jpg", f.folder() / "sub/b.jpg", std::nullopt, f.storage / "outside/dir",
                        f.storage / "outside/link.jpg", f.storage / "outside/missing.jpg"});
  EXPECT_EQ(f.members(), (std::vector<std::string>{"a.jpg", "sub/b.jpg"}));
  EXPECT_EQ(f.state.undo_stack.size(), 1u);
  EXPECT_EQ(f.state.undo_stack.back().label, "Add to Folder");
  f.finish_jobs();
  EXPECT_EQ(f.record_names().size(), 3u) << "nothing was copied";
  EXPECT_TRUE(pending_folder_drops().empty());

  // A smart folder or a folder that is gone takes no drop.
  core::VirtualFolder smart;
  smart.id = "smart";
  smart.name = "Smart";
  smart.type = core::FolderType::Smart;
  ASSERT_TRUE(core::project_create_folder(f.state.library, f.project_id, smart));
  write_file(f.storage / "outside/new.jpg");
  for (const char* folder : {"smart", "gone"}) {
    drop_files_on_folder(f.state, folder, {f.folder() / "Photo.jpg", f.storage / "outside/new.jpg"});
  }
  f.finish_jobs();
  EXPECT_EQ(f.state.undo_stack.size(), 1u);
  EXPECT_FALSE(fs::exists(f.folder() / "new.jpg"));
}

TEST(FolderDrops, PathsCompareExactly) {
  DropFixture f;
  // "photo.jpg" outside the project is another file than the project's "Photo.jpg": it is
  // copied, and the copy (not the project's Photo.jpg) joins the folder.
  write_file(f.storage / "outside/photo.jpg", "outside");
  drop_files_on_folder(f.state, "trips", {f.storage / "outside/photo.jpg"});
  EXPECT_TRUE(f.members().empty());
  f.finish_jobs();
  EXPECT_EQ(f.members(), (std::vector<std::string>{"photo.jpg"}));
  EXPECT_EQ(core::read_bytes(f.folder() / "photo.jpg"), "outside");
}

TEST(FolderDrops, ACopyGivenANumberedNameJoinsAndTheOlderFileOfThatNameDoesNot) {
  DropFixture f;
  write_file(f.storage / "outside/a.jpg", "dropped");
  drop_files_on_folder(f.state, "trips", {f.storage / "outside/a.jpg"});
  EXPECT_TRUE(f.members().empty()) << "the project's own a.jpg is not the dropped file";
  f.finish_jobs();
  std::vector<std::string> members = f.members();
  ASSERT_EQ(members.size(), 1u);
  EXPECT_NE(members[0], "a.jpg");
  EXPECT_EQ(core::read_bytes(f.folder() / members[0]), "dropped");
  EXPECT_TRUE(pending_folder_drops().empty());
  EXPECT_EQ(core::read_bytes(f.folder() / "a.jpg"), "bytes") << "the older file is untouched";
}

TEST(FolderDrops, AWaitingDropJoinsWhenCataloguedAndGivesUpAfterItsTime) {
  DropFixture f;
  auto now = std::chrono::steady_clock::now();
  std::string later = (f.folder() / "later.jpg").string();
  std::string never = (f.folder() / "never.jpg").string();
  queue_pending_folder_drop({"trips", {later, never}, now});
  queue_pending_folder_drop({"trips", {never}, now - kFolderDropPatience - std::chrono::seconds(1)});
  resolve_pending_folder_drops(f.state);
  ASSERT_EQ(pending_folder_drops().size(), 1u) << "the old drop is given up";

  // The scan brings one of the two files in: it joins, the drop waits for the other.
  write_file(f.folder() / "later.jpg");
  auto facts = core::file_facts(later);
  ASSERT_TRUE(core::project_add_files(f.state.library, later, later, false, *facts, true));
  resolve_pending_folder_drops(f.state);
  EXPECT_EQ(f.members(), (std::vector<std::string>{"later.jpg"}));
  std::vector<PendingFolderDrop> left = pending_folder_drops();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].paths, std::vector<std::string>{never});

  // Without a current project the drop waits; without anything to drop nothing happens.
  f.state.current_project.reset();
  resolve_pending_folder_drops(f.state);
  EXPECT_EQ(pending_folder_drops().size(), 1u);
  drop_files_on_folder(f.state, "trips", {f.folder() / "a.jpg"});
  f.state.current_project = f.project_id;
  EXPECT_EQ(f.members(), (std::vector<std::string>{"later.jpg"}));
}

}  // namespace
}  // namespace fotarium::app::ui
