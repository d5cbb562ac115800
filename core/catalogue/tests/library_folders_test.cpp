#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/catalogue/library.h"
#include "core/catalogue/model.h"
#include "core/catalogue/tests/library_fixtures.h"

namespace fotarium::core {
namespace {

using Ids = std::vector<std::string>;

MediaFile file(std::string id, Ids folder_ids = {}) {
  MediaFile made;
  made.id = std::move(id);
  made.name = made.id + ".jpg";
  made.relative_path = made.name;
  made.path = "/photos/" + made.name;
  made.kind = MediaKind::Image;
  made.folder_ids = std::move(folder_ids);
  return made;
}

Ids folder_ids_of(const std::vector<VirtualFolder>& folders) {
  Ids ids;
  for (const VirtualFolder& held : folders) ids.push_back(held.id);
  return ids;
}

class FolderOperations : public ::testing::Test {
 protected:
  FolderOperations() {
    MediaProject project;
    project.id = "p";
    project.path = "/photos";
    // trips ── italy ── rome; family; work
    project.folders = {folder("trips"), folder("family"), folder("italy", "trips"), folder("work"),
                       folder("rome", "italy")};
    project.files = {file("f1", {"trips", "family"}), file("f2", {"rome"}), file("f3", {"work"}),
                     file("f4", {"italy", "work", "rome"}), file("f5")};
    library_.projects = {project};
  }
  MediaProject& project() { return library_.projects[0]; }
  Ids memberships(std::string_view file_id) {
    for (const MediaFile& held : project().files) {
      if (held.id == file_id) return held.folder_ids;
    }
    return {};
  }

  Library library_;
};

TEST_F(FolderOperations, CreatingReplacesAFolderWithTheSameIdInPlace) {
  VirtualFolder renamed = folder("italy", "family");
  renamed.name = "Italia";
  ASSERT_TRUE(project_create_folder(library_, "p", renamed));
  EXPECT_EQ(folder_ids_of(project().folders), (Ids{"trips", "family", "italy", "work", "rome"}));
  EXPECT_EQ(project().folders[2], renamed);

  ASSERT_TRUE(project_create_folder(library_, "p", folder("new", "nowhere")));  // the parent need not exist
  EXPECT_EQ(folder_ids_of(project().folders), (Ids{"trips", "family", "italy", "work", "rome", "new"}));
  EXPECT_EQ(counters(library_), (Counters{2, 2}));
}

TEST_F(FolderOperations, CreatingRefusesABlankNameOrAPlaceInsideItself) {
  const std::vector<VirtualFolder> before = project().folders;
  VirtualFolder blank = folder("x");
  blank.name = " \t ";
  struct Case {
    VirtualFolder folder;
    std::string failure;
  };
  const Case cases[] = {
      {blank, "Name the folder to create it."},
      {folder("trips", "trips"), "A folder can’t be inside itself."},
      {folder("trips", "rome"), "A folder can’t be inside itself."},
  };
  for (const Case& c : cases) {
    auto created = project_create_folder(library_, "p", c.folder);
    ASSERT_FALSE(created) << c.folder.id;
    EXPECT_EQ(created.error(), c.failure);
  }
  EXPECT_EQ(project().folders, before);
  EXPECT_EQ(counters(library_), (Counters{0, 0}));
}

TEST_F(FolderOperations, DeletingTakesTheSubtreeAndItsMembershipsAndUndoGivesThemBack) {
  const MediaProject before = project();
  auto deletion = project_delete_folder(library_, "p", "trips");
  ASSERT_TRUE(deletion);
  EXPECT_EQ(folder_ids_of(deletion->folders), (Ids{"trips", "italy", "rome"}));
  EXPECT_EQ(folder_ids_of(project().folders), (Ids{"family", "work"}));
  EXPECT_EQ(memberships("f1"), (Ids{"family"}));
  EXPECT_EQ(memberships("f2"), (Ids{}));
  EXPECT_EQ(memberships("f4"), (Ids{"work"}));
  EXPECT_EQ(deletion->memberships, (MembershipMap{{"f1", {"trips", "family"}},
                                                  {"f2", {"rome"}},
                                                  {"f4", {"italy", "work", "rome"}}}));
  EXPECT_EQ(counters(library_), (Counters{1, 1}));
  const MediaProject deleted = project();

  // Undo: the folders come back at the end of the list, the memberships as they were.
  ASSERT_TRUE(project_put_back_folders(library_, "p", deletion->folders));
  auto replaced = project_restore_memberships(library_, "p", deletion->memberships);
  ASSERT_TRUE(replaced);
  EXPECT_EQ(folder_ids_of(project().folders), (Ids{"family", "work", "trips", "italy", "rome"}));
  EXPECT_EQ(project().files, before.files);
  EXPECT_EQ(*replaced, (MembershipMap{{"f1", {"family"}}, {"f2", {}}, {"f4", {"work"}}}));
  EXPECT_EQ(counters(library_), (Counters{3, 3}));

  // Redo deletes the same things again.
  auto again = project_delete_folder(library_, "p", "trips");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->memberships, deletion->memberships);
  EXPECT_EQ(project().files, deleted.files);
  EXPECT_EQ(project().folders, deleted.folders);
}

TEST_F(FolderOperations, DeletingAFolderThatDoesNotExistStillCounts) {
  const MediaProject before = project();
  auto deletion = project_delete_folder(library_, "p", "nothing");
  ASSERT_TRUE(deletion);
  EXPECT_TRUE(deletion->folders.empty());
  EXPECT_TRUE(deletion->memberships.empty());
  EXPECT_EQ(project(), before);
  EXPECT_EQ(counters(library_), (Counters{1, 1}));
}

TEST_F(FolderOperations, PuttingBackSkipsIdsThatAreThere) {
  ASSERT_TRUE(project_put_back_folders(library_, "p", {folder("work"), folder("new"), folder("new")}));
  EXPECT_EQ(folder_ids_of(project().folders), (Ids{"trips", "family", "italy", "work", "rome", "new"}));
  EXPECT_EQ(project().folders[3], folder("work"));
  ASSERT_TRUE(project_put_back_folders(library_, "p", {}));
  EXPECT_EQ(counters(library_), (Counters{2, 2}));
}

TEST_F(FolderOperations, ChangingMembersRecordsOnlyTheFilesThatChanged) {
  project().files[4].folder_ids = {"work", "x", "work"};
  auto added = folder_change_members(library_, "p", {"f1", "f3", "f5", "missing"}, "work", true);
  ASSERT_TRUE(added);
  EXPECT_EQ(*added, (MembershipMap{{"f1", {"trips", "family"}}}));
  EXPECT_EQ(memberships("f1"), (Ids{"trips", "family", "work"}));
  EXPECT_EQ(counters(library_), (Counters{1, 1}));

  auto removed = folder_change_members(library_, "p", {"f5", "f2"}, "work", false);
  ASSERT_TRUE(removed);
  EXPECT_EQ(*removed, (MembershipMap{{"f5", {"work", "x", "work"}}}));
  EXPECT_EQ(memberships("f5"), (Ids{"x"}));  // both occurrences go
  EXPECT_EQ(counters(library_), (Counters{2, 2}));

  // Nothing to change: an empty map and no counter moves.
  auto unchanged = folder_change_members(library_, "p", {"f1", "f3"}, "work", true);
  ASSERT_TRUE(unchanged);
  EXPECT_TRUE(unchanged->empty());
  EXPECT_EQ(counters(library_), (Counters{2, 2}));
}

TEST_F(FolderOperations, RestoringMembershipsIsItsOwnRedo) {
  const MediaProject before = project();
  auto added = folder_change_members(library_, "p", {"f2", "f3", "f5"}, "family", true);
  ASSERT_TRUE(added);
  const MediaProject after = project();

  auto undone = project_restore_memberships(library_, "p", *added);
  ASSERT_TRUE(undone);
  EXPECT_EQ(project(), before);
  auto redone = project_restore_memberships(library_, "p", *undone);
  ASSERT_TRUE(redone);
  EXPECT_EQ(project(), after);
  EXPECT_EQ(*redone, *added);

  // Restoring what is already there changes no file, yet counts.
  Counters counted = counters(library_);
  auto same = project_restore_memberships(library_, "p", *undone);
  ASSERT_TRUE(same);
  ASSERT_TRUE(project_restore_memberships(library_, "p", {{"f5", {"family"}}}));
  auto nothing = project_restore_memberships(library_, "p", {{"f5", {"family"}}, {"missing", {"x"}}});
  ASSERT_TRUE(nothing);
  EXPECT_TRUE(nothing->empty());
  EXPECT_EQ(counters(library_), (Counters{counted.revision + 3, counted.structure + 3}));
}

TEST_F(FolderOperations, ExcludingKeepsOneEntryPerFolderInNaturalOrder) {
  ASSERT_TRUE(project_set_folder_excluded(library_, "p", "/photos/img10", true));
  ASSERT_TRUE(project_set_folder_excluded(library_, "p", "/photos/img2/", true));
  ASSERT_TRUE(project_set_folder_excluded(library_, "p", "/photos/B/x", true));
  EXPECT_EQ(project().excluded_paths, (Ids{"/photos/B/x", "/photos/img2", "/photos/img10"}));
  EXPECT_EQ(counters(library_), (Counters{3, 3}));

  // The same folder again, however it is spelled, changes nothing.
  for (const char* again : {"/photos/img2", "/photos/img2//", "/photos//img2"}) {
    ASSERT_TRUE(project_set_folder_excluded(library_, "p", again, true)) << again;
  }
  EXPECT_EQ(project().excluded_paths.size(), 3u);
  EXPECT_EQ(counters(library_), (Counters{3, 3}));

  ASSERT_TRUE(project_set_folder_excluded(library_, "p", "/photos/img2/", false));
  EXPECT_EQ(project().excluded_paths, (Ids{"/photos/B/x", "/photos/img10"}));
  ASSERT_TRUE(project_set_folder_excluded(library_, "p", "/photos/img2", false));  // not excluded: no change
  ASSERT_TRUE(project_set_folder_excluded(library_, "p", "/photos/b/x", false));   // paths are exact
  EXPECT_EQ(project().excluded_paths, (Ids{"/photos/B/x", "/photos/img10"}));
  EXPECT_EQ(counters(library_), (Counters{4, 4}));
}

TEST_F(FolderOperations, ExcludingNeedsAFolderInsideTheProject) {
  project().path = "/photos/";
  for (const char* outside : {"/photos", "/photos/", "/photos2/a", "/other", ""}) {
    auto excluded = project_set_folder_excluded(library_, "p", outside, true);
    ASSERT_FALSE(excluded) << outside;
    EXPECT_EQ(excluded.error(), "Choose a folder inside the project.");
  }
  ASSERT_TRUE(project_set_folder_excluded(library_, "p", "/photos/a/b", true));
  EXPECT_EQ(project().excluded_paths, (Ids{"/photos/a/b"}));  // the project's trailing "/" is not doubled
}

TEST_F(FolderOperations, AMissingProjectFailsEveryOperation) {
  const Library before = library_;
  std::vector<std::string> failures;
  auto note = [&](const auto& result) {
    if (!result) failures.push_back(result.error());
  };
  note(project_create_folder(library_, "P", folder("x")));
  note(project_delete_folder(library_, "P", "trips"));
  note(project_put_back_folders(library_, "P", {folder("x")}));
  note(folder_change_members(library_, "P", {"f1"}, "work", true));
  note(project_restore_memberships(library_, "P", {{"f1", {}}}));
  note(project_set_folder_excluded(library_, "P", "/photos/a", true));
  EXPECT_EQ(failures, Ids(6, "Project not found."));
  EXPECT_EQ(library_.projects, before.projects);
  EXPECT_EQ(counters(library_), (Counters{0, 0}));
}

}  // namespace
}  // namespace fotarium::core
