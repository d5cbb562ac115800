#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "core/catalogue/library.h"
#include "core/catalogue/model.h"
#include "core/catalogue/tests/library_fixtures.h"
#include "core/persist/json.h"
#include "core/scan/scan.h"
#include "testing/file_fixtures.h"
#include "testing/temp_folder.h"

namespace fotarium::core {
namespace {

namespace fs = std::filesystem;

class LibraryFilesTest : public ::testing::Test {
 protected:
  std::string write(const std::string& relative, std::string_view content = "x") {
    fs::path path = temp_ / relative;
    write_bytes(path, content);
    return path.string();
  }

  MediaProject project(const std::string& id, const std::string& relative_folder,
                       const std::vector<std::string>& files = {}) {
    MediaProject made;
    made.id = id;
    made.name = "Project " + id;
    made.path = (temp_ / relative_folder).string();
    for (const std::string& file : files) made.files.push_back(make_media_file(made, file, 1, 1000));
    sort_files_naturally(made.files);
    return made;
  }

  static FileFacts facts_of(std::uint64_t size, double modified) {
    FileFacts facts;
    facts.size = size;
    facts.modified = modified;
    facts.is_file = true;
    return facts;
  }

  TempFolder temp_;
};

TEST_F(LibraryFilesTest, FileFactsDescribeWithoutFollowingLinks) {
  std::string file = write("Photos/a.jpg", "12345");
  timespec times[2] = {{1'600'000'000, 999'999'999}, {1'600'000'000, 999'999'999}};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  auto facts = file_facts(file);
  ASSERT_TRUE(facts);
  EXPECT_EQ(facts->size, 5u);
  EXPECT_EQ(facts->modified, 1'600'000'000'999.0);
  EXPECT_TRUE(facts->is_file);
  EXPECT_FALSE(facts->is_folder || facts->is_link || facts->hidden_or_system);

  auto folder = file_facts(temp_ / "Photos");
  ASSERT_TRUE(folder);
  EXPECT_TRUE(folder->is_folder);
  EXPECT_FALSE(folder->is_file || folder->is_link);

  fs::create_symlink(file, temp_ / "Photos/.link.jpg");
  auto link = file_facts(temp_ / "Photos/.link.jpg");
  ASSERT_TRUE(link);
  EXPECT_TRUE(link->is_link);
  EXPECT_TRUE(link->hidden_or_system);
  EXPECT_FALSE(link->is_file || link->is_folder);
  EXPECT_EQ(link->size, file.size());  // the link's own size: the length of its target text

  timespec early[2] = {{-86'400, 0}, {-86'400, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), early, 0), 0);
  EXPECT_EQ(file_facts(file)->modified, 0.0);

  EXPECT_FALSE(file_facts(temp_ / "missing.jpg"));
}

TEST_F(LibraryFilesTest, NewFileInTwoProjectsIsRecordedInBoth) {
  Library library;
  library.projects = {project("outer", "Photos"), project("inner", "Photos/Trips", {"img10.jpg"}),
                      project("elsewhere", "Other")};
  std::string path = write("Photos/Trips/2024/img2.jpg");

  auto added = project_add_files(library, path, path, false, facts_of(7, 2000), true);
  ASSERT_TRUE(added);
  ASSERT_TRUE(*added);
  EXPECT_EQ((*added)->relative_path, "Trips/2024/img2.jpg");  // the first project's record
  EXPECT_EQ((*added)->id, file_id_for("outer", "Trips/2024/img2.jpg"));
  EXPECT_EQ((*added)->path, path);
  EXPECT_EQ((*added)->size, 7u);
  EXPECT_EQ((*added)->modified, 2000);
  EXPECT_EQ(library.revision, 1u);
  EXPECT_EQ(library.structure_revision, 1u);

  EXPECT_EQ(relative_paths(library.projects[0]), std::vector<std::string>{"Trips/2024/img2.jpg"});
  EXPECT_EQ(library.projects[0].disk_folders, (std::vector<std::string>{"", "Trips", "Trips/2024"}));
  // Inserted at its place in the natural order.
  EXPECT_EQ(relative_paths(library.projects[1]), (std::vector<std::string>{"2024/img2.jpg", "img10.jpg"}));
  EXPECT_EQ(library.projects[1].disk_folders, (std::vector<std::string>{"", "2024"}));
  EXPECT_TRUE(library.projects[2].files.empty());

  // The project folder itself is no file of the project; no project matching still counts.
  auto none =
      project_add_files(library, library.projects[2].path, library.projects[2].path, false, facts_of(1, 1), true);
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);
  EXPECT_TRUE(library.projects[2].files.empty());
  EXPECT_EQ(library.structure_revision, 2u);
}

TEST_F(LibraryFilesTest, APathThatIsNotUtf8IsNotRecorded) {
  Library library;
  library.projects = {project("p", "Photos", {"IMG_\uFFFD.jpg"})};
  for (const char* name : {"Photos/IMG_\xff.jpg", "Photos/Sub\xfe/a.jpg"}) {
    std::string path = write(name);
    auto added = project_add_files(library, path, path, false, facts_of(1, 1), true);
    ASSERT_TRUE(added) << name;
    EXPECT_FALSE(*added) << name;
  }
  EXPECT_EQ(relative_paths(library.projects[0]), std::vector<std::string>{"IMG_\uFFFD.jpg"});
  EXPECT_EQ(library.projects[0].disk_folders, std::vector<std::string>{""});
  EXPECT_EQ(library.structure_revision, 0u);
}

TEST_F(LibraryFilesTest, CopiesMovesAndOverwritesCarryTheRightMarks) {
  Library library;
  library.projects = {project("p", "Photos", {"a/rated.jpg", "a/clip.mp4", "target.jpg"})};
  std::vector<MediaFile>& files = library.projects[0].files;
  ASSERT_EQ(relative_paths(files), (std::vector<std::string>{"a/clip.mp4", "a/rated.jpg", "target.jpg"}));
  files[0].rating = 2;  // not something the library sets, but a copy of a video never carries it
  files[0].favorite = true;
  files[1].rating = 4;
  files[1].flag = Flag::Pick;
  files[1].favorite = true;
  files[1].marked = true;
  files[1].folder_ids = {"f1"};
  files[1].image_edit = Json(JsonObject{{"exposure", Json(0.5)}});
  files[1].captured = 1.5e12;
  files[1].width = 10;
  files[2].rating = 1;
  files[2].folder_ids = {"t"};
  const MediaFile clip = files[0];
  const MediaFile picture_before = files[1];
  const MediaFile target_before = files[2];
  std::string root = library.projects[0].path;

  // A copy takes the marks but not the memberships, the recipe or the source's id.
  auto copy = project_add_files(library, picture_before.path, root + "/b/copy.jpg", false, facts_of(5, 9), false);
  ASSERT_TRUE(copy && *copy);
  EXPECT_EQ((*copy)->id, file_id_for("p", "b/copy.jpg"));
  EXPECT_EQ((*copy)->rating, 4);
  EXPECT_EQ((*copy)->flag, Flag::Pick);
  EXPECT_TRUE((*copy)->favorite && (*copy)->marked);
  EXPECT_TRUE((*copy)->folder_ids.empty());
  EXPECT_FALSE((*copy)->image_edit);
  EXPECT_EQ((*copy)->captured, 1.5e12);
  EXPECT_EQ((*copy)->width, 10u);

  auto video = project_add_files(library, clip.path, root + "/b/clip copy.mp4", false, facts_of(5, 9), false);
  ASSERT_TRUE(video && *video);
  EXPECT_FALSE((*video)->rating || (*video)->flag);
  EXPECT_TRUE((*video)->favorite);

  // A move (or rename) also takes the memberships and the edit recipe.
  auto moved = project_add_files(library, picture_before.path, root + "/c/moved.jpg", true, facts_of(5, 9), false);
  ASSERT_TRUE(moved && *moved);
  EXPECT_EQ((*moved)->folder_ids, std::vector<std::string>{"f1"});
  EXPECT_EQ((*moved)->image_edit, picture_before.image_edit);
  EXPECT_EQ((*moved)->rating, 4);

  // Overwriting a catalogued file keeps the marks of the record that was there.
  auto over = project_add_files(library, picture_before.path, target_before.path, false, facts_of(3, 9), false);
  ASSERT_TRUE(over && *over);
  EXPECT_EQ((*over)->rating, 1);
  EXPECT_FALSE((*over)->flag);
  EXPECT_TRUE((*over)->folder_ids.empty());
  EXPECT_EQ((*over)->id, target_before.id);  // make_media_file gives the same path the same id
  EXPECT_EQ((*over)->size, 3u);

  // Moving onto it keeps that record (its id and marks) and stores the path as passed.
  auto onto = project_add_files(library, picture_before.path, target_before.path + "/", true, facts_of(4, 9), false);
  ASSERT_TRUE(onto && *onto);
  EXPECT_EQ((*onto)->rating, 1);
  EXPECT_EQ((*onto)->path, target_before.path + "/");  // the path as passed

  const MediaProject& stored = library.projects[0];
  EXPECT_EQ(relative_paths(stored), (std::vector<std::string>{"a/clip.mp4", "a/rated.jpg", "b/clip copy.mp4",
                                                              "b/copy.jpg", "c/moved.jpg", "target.jpg"}));
  EXPECT_EQ(file_at(stored, "a/rated.jpg")->rating, 4);  // the source of a move is the caller's to take out
  EXPECT_EQ(stored.disk_folders, (std::vector<std::string>{"", "b", "c"}));
}

TEST_F(LibraryFilesTest, FileLimitRefusesTheHundredThousandAndFirst) {
  Library library;
  library.projects = {project("p", "Full")};
  MediaProject& full = library.projects[0];
  full.files.reserve(100'000);
  for (int i = 0; i < 100'000; ++i) {
    full.files.push_back(make_media_file(full, "f" + std::to_string(i) + ".jpg", 1, 1));
  }
  sort_files_naturally(full.files);
  std::string path = full.path + "/one-more.jpg";

  auto refused = project_add_files(library, path, path, false, facts_of(1, 1), true);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "This would exceed the file limit in Project p.");
  EXPECT_EQ(library.projects[0].files.size(), 100'000u);
  EXPECT_EQ(library.revision, 0u);

  // Replacing a record already there does not grow the project.
  std::string existing = full.path + "/f5.jpg";
  auto replaced = project_add_files(library, existing, existing, true, facts_of(2, 2), false);
  ASSERT_TRUE(replaced && *replaced);
  EXPECT_EQ(library.projects[0].files.size(), 100'000u);
}

TEST_F(LibraryFilesTest, TakeAndPutBackFiles) {
  std::string kept = write("A/kept.jpg", "1");
  std::string grown = write("A/grown.jpg", "1");
  std::string deleted = write("A/deleted.jpg", "1");
  std::string other = write("B/other.jpg", "1");
  Library library;
  library.projects = {project("a", "A", {"kept.jpg", "grown.jpg", "deleted.jpg", "stay.jpg"}),
                      project("b", "B", {"other.jpg"}), project("c", "C", {"x.jpg"})};
  library.projects[0].files[1].rating = 5;  // grown.jpg in natural order: deleted, grown, kept, stay
  ASSERT_EQ(library.projects[0].files[1].relative_path, "grown.jpg");

  TakenFiles none = take_files_by_paths(library, {(temp_ / "nowhere.jpg").string()});
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(library.revision, 0u);

  TakenFiles taken = take_files_by_paths(library, {kept, grown + "/", deleted, other});
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_EQ(relative_paths(taken["a"]), (std::vector<std::string>{"deleted.jpg", "grown.jpg", "kept.jpg"}));
  EXPECT_EQ(taken["b"].size(), 1u);
  EXPECT_EQ(relative_paths(library.projects[0]), std::vector<std::string>{"stay.jpg"});
  EXPECT_TRUE(library.projects[1].files.empty());
  EXPECT_EQ(library.structure_revision, 1u);

  // Meanwhile: one file deleted, one grown, and a record made at a path being undone.
  fs::remove(deleted);
  write("A/grown.jpg", "grown bigger");
  library.projects[0].files.push_back(make_media_file(library.projects[0], "new.jpg", 1, 1));
  std::string made = library.projects[0].path + "/new.jpg";

  put_files_back(library, taken, {made});
  EXPECT_EQ(relative_paths(library.projects[0]), (std::vector<std::string>{"grown.jpg", "kept.jpg", "stay.jpg"}));
  const MediaFile* back = file_at(library.projects[0], "grown.jpg");
  EXPECT_EQ(back->size, 12u);
  EXPECT_EQ(back->rating, 5);
  EXPECT_EQ(back->modified, file_facts(grown)->modified);
  EXPECT_EQ(relative_paths(library.projects[1]), std::vector<std::string>{"other.jpg"});
  EXPECT_EQ(library.structure_revision, 2u);

  // Putting back what is already there replaces it rather than doubling it.
  put_files_back(library, taken, {});
  EXPECT_EQ(library.projects[0].files.size(), 3u);
  EXPECT_EQ(library.structure_revision, 3u);
}

TEST_F(LibraryFilesTest, SetModifiedByPath) {
  Library library;
  library.projects = {project("a", "A", {"x.jpg", "y.jpg"}), project("b", "A", {"x.jpg"})};
  std::string path = library.projects[0].path + "/x.jpg";

  EXPECT_FALSE(set_modified_by_path(library, library.projects[0].path + "/none.jpg", 5));
  EXPECT_FALSE(set_modified_by_path(library, path, 1000));  // already so
  EXPECT_EQ(library.revision, 0u);

  EXPECT_TRUE(set_modified_by_path(library, path + "/", 5000));
  EXPECT_EQ(library.projects[0].files[0].modified, 5000);
  EXPECT_EQ(library.projects[1].files[0].modified, 5000);
  EXPECT_EQ(library.projects[0].files[1].modified, 1000);
  EXPECT_EQ(library.revision, 1u);
  EXPECT_EQ(library.structure_revision, 1u);

  // A time that is not a number would cost the record at the next start.
  for (double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
    EXPECT_FALSE(set_modified_by_path(library, path, bad));
    EXPECT_EQ(library.projects[0].files[0].modified, 5000);
  }
  EXPECT_EQ(library.revision, 1u);

  // A stored time that is not a number is always replaced.
  library.projects[0].files[0].modified = std::nan("");
  EXPECT_TRUE(set_modified_by_path(library, path, 5000));
  EXPECT_EQ(library.projects[0].files[0].modified, 5000);
}

}  // namespace
}  // namespace fotarium::core
