#include "core/catalogue/library.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <regex>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include <gtest/gtest.h>

#include "core/catalogue/library_json.h"
#include "core/catalogue/model.h"
#include "core/persist/data_folders.h"
#include "testing/file_fixtures.h"
#include "testing/scoped_env.h"
#include "testing/temp_folder.h"

namespace fotarium::core {
namespace {

namespace fs = std::filesystem;

MediaProject project(std::string id, std::string name = "") {
  MediaProject made;
  made.id = std::move(id);
  made.name = name.empty() ? made.id : std::move(name);
  made.path = "/photos/" + made.id;
  return made;
}

std::vector<std::string> names_of(const Library& library) {
  std::vector<std::string> names;
  for (const MediaProject& held : library.projects) names.push_back(held.name);
  return names;
}

// A folder tree for adding projects, with the application's storage inside it.
class AddProjectTest : public ::testing::Test {
 protected:
  AddProjectTest() : storage_(root_ / "data", root_ / "cache") {
    for (const char* folder : {"data/projects", "cache/thumbnails", "Photos/2024", "Other"}) {
      fs::create_directories(root_ / folder);
    }
    write_bytes(root_ / "Photos/a.jpg", "x");
  }
  std::string at(std::string_view relative) const { return (root_ / relative).string(); }

  TempFolder root_;
  StorageFolders storage_;
  Library library_;
};

TEST_F(AddProjectTest, MakesAProjectOfTheCanonicalFolder) {
  fs::create_directory_symlink(root_ / "Photos", root_ / "link");
  double before = now_ms();
  auto id = add_project(library_, at("link/2024/../"));
  ASSERT_TRUE(id) << id.error();

  ASSERT_EQ(library_.projects.size(), 1u);
  const MediaProject& added = library_.projects[0];
  EXPECT_EQ(added.id, *id);
  EXPECT_EQ(added.id.size(), 32u);
  EXPECT_EQ(added.id.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(added.path, at("Photos"));  // links and ".." resolved
  EXPECT_EQ(added.name, "Photos");
  EXPECT_GE(added.created_at, before);
  EXPECT_LE(added.created_at, now_ms());
  EXPECT_EQ(added.last_scanned, 0);
  EXPECT_EQ(added.disk_folders, std::vector<std::string>{""});
  EXPECT_TRUE(added.files.empty());
  EXPECT_TRUE(added.excluded_paths.empty());
  EXPECT_TRUE(added.warnings.empty());
  EXPECT_TRUE(added.folders.empty());
  EXPECT_FALSE(added.temporary);
  EXPECT_EQ(library_.revision, 1u);
  EXPECT_EQ(library_.structure_revision, 1u);
}

TEST_F(AddProjectTest, NamesTheProjectFromTheGivenNameOrTheFolder) {
  struct Case {
    std::string folder;
    std::optional<std::string> name;
    std::string stored;
  };
  const Case cases[] = {
      {"Photos", "  Summer  ", "Summer"},
      {"Photos/2024", " \t ", "2024"},  // a blank name falls back to the folder's
      {"Other", std::nullopt, "Other"},
  };
  for (const Case& c : cases) {
    std::optional<std::string_view> name;
    if (c.name) name = *c.name;
    auto id = add_project(library_, at(c.folder), name);
    ASSERT_TRUE(id) << c.folder << ": " << id.error();
    EXPECT_EQ(find_project(library_, *id)->name, c.stored);
  }
}

TEST_F(AddProjectTest, RefusesWithTheFirstFailingCheck) {
  const std::string missing = at("Missing");
  const std::string name_rule = "Enter a name between 1 and 120 characters.";
  const std::string storage_rule = "Choose a source folder outside the application's library storage.";
  struct Case {
    std::string folder;
    std::optional<std::string> name;
    std::string failure;
  };
  const Case cases[] = {
      {missing, std::nullopt, "Cannot access source folder " + missing + "."},
      {"", std::nullopt, "Cannot access source folder ."},
      {at("Photos/a.jpg"), std::nullopt, "Choose an existing folder."},
      {at("data"), std::nullopt, storage_rule},
      {at("data/projects/"), std::nullopt, storage_rule},
      {at("cache/thumbnails"), std::nullopt, storage_rule},
      {at("Photos"), std::string(121, 'n'), name_rule},
      {at("Photos"), "Bad\x01name", name_rule},
      {"/", std::nullopt, name_rule},  // the root has no folder name
  };
  for (const Case& c : cases) {
    std::optional<std::string_view> name;
    if (c.name) name = *c.name;
    auto id = add_project(library_, c.folder, name);
    ASSERT_FALSE(id) << c.folder;
    EXPECT_EQ(id.error(), c.failure) << c.folder;
  }
  EXPECT_TRUE(add_project(library_, at("Photos"), std::string(120, 'n')));
  EXPECT_TRUE(add_project(library_, at("Other"), "\u00e9t\u00e9 " + std::string(116, 'n')));  // 120 characters
}

// A folder's path is bytes; one that is not UTF-8 would be kept as a text that names
// another folder, or none.
TEST_F(AddProjectTest, RefusesAFolderWhosePathIsNotUtf8) {
  fs::create_directories(root_ / "P\xff/Inner");
  fs::create_directories(root_ / "P\uFFFD");
  for (const char* folder : {"P\xff", "P\xff/Inner"}) {
    auto id = add_project(library_, at(folder));
    ASSERT_FALSE(id) << folder;
    EXPECT_EQ(id.error(), "Choose an existing folder.") << folder;
  }
  EXPECT_TRUE(library_.projects.empty());
  ASSERT_TRUE(add_project(library_, at("P\uFFFD")));
  ASSERT_EQ(library_.projects.size(), 1u);
  EXPECT_EQ(library_.projects[0].path, at("P\uFFFD"));
  EXPECT_EQ(library_.projects[0].name, "P\uFFFD");
}

TEST_F(AddProjectTest, RefusesAFolderThatIsAlreadyAProject) {
  ASSERT_TRUE(add_project(library_, at("Photos")));
  Library before = library_;
  fs::create_directory_symlink(root_ / "Photos", root_ / "link");
  for (std::string again : {at("Photos"), at("Photos/"), at("Photos//"), at("link"), at("Photos/2024/..")}) {
    auto id = add_project(library_, again);
    ASSERT_FALSE(id) << again;
    EXPECT_EQ(id.error(), "This folder is already a project.");
  }
  EXPECT_EQ(library_.projects, before.projects);
  EXPECT_EQ(library_.revision, before.revision);
  EXPECT_EQ(library_.structure_revision, before.structure_revision);

  // A folder inside a project, or one holding a project, may be a project of its own.
  EXPECT_TRUE(add_project(library_, at("Photos/2024")));
  EXPECT_TRUE(add_project(library_, root_.path().string()));
  // Paths are exact: a folder spelled in another case is another folder.
  fs::create_directories(root_ / "photos");
  EXPECT_TRUE(add_project(library_, at("photos")));
}

TEST_F(AddProjectTest, HoldsAtMostTwoHundredProjects) {
  for (int i = 0; i < 200; ++i) library_.projects.push_back(project("p" + std::to_string(i)));
  auto full = add_project(library_, at("Photos"));
  ASSERT_FALSE(full);
  EXPECT_EQ(full.error(), "The library supports up to 200 projects.");
  // The checks before the limit still come first.
  auto missing = add_project(library_, at("Missing"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "Cannot access source folder " + at("Missing") + ".");
  EXPECT_EQ(library_.projects.size(), 200u);
  EXPECT_EQ(library_.revision, 0u);

  library_.projects.pop_back();
  EXPECT_TRUE(add_project(library_, at("Photos")));
}

TEST(LibraryProjects, TakeReplaceAndPutKeepTheListInOrder) {
  Library library;
  library.projects = {project("a", "A"), project("b", "B"), project("c", "C")};

  auto taken = take_project(library, "b");
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->name, "B");
  EXPECT_EQ(names_of(library), (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(library.revision, 1u);
  EXPECT_EQ(library.structure_revision, 1u);

  auto replaced = replace_project(library, project("a", "A2"));
  ASSERT_TRUE(replaced);
  EXPECT_EQ(replaced->name, "A");
  EXPECT_EQ(names_of(library), (std::vector<std::string>{"A2", "C"}));
  EXPECT_EQ(library.structure_revision, 2u);

  put_project(library, project("v", "Viewer"));
  EXPECT_EQ(names_of(library), (std::vector<std::string>{"A2", "C", "Viewer"}));
  EXPECT_EQ(library.revision, 3u);
  EXPECT_EQ(library.structure_revision, 3u);
}

TEST(LibraryProjects, RepeatedIdsUseTheFirstAndPutLeavesOneCopyAtTheEnd) {
  Library library;
  library.projects = {project("x", "X1"), project("a", "A"), project("x", "X2"), project("b", "B")};
  EXPECT_EQ(find_project(library, "x")->name, "X1");

  auto replaced = replace_project(library, project("x", "X3"));
  ASSERT_TRUE(replaced);
  EXPECT_EQ(replaced->name, "X1");
  EXPECT_EQ(names_of(library), (std::vector<std::string>{"X3", "A", "X2", "B"}));

  put_project(library, project("x", "X4"));
  EXPECT_EQ(names_of(library), (std::vector<std::string>{"A", "B", "X4"}));
}

TEST(LibraryProjects, AMissingProjectChangesNothing) {
  Library library;
  library.projects = {project("a"), project("b")};
  const std::vector<MediaProject> before = library.projects;

  auto taken = take_project(library, "A");  // ids are exact
  ASSERT_FALSE(taken);
  EXPECT_EQ(taken.error(), "Project not found.");
  auto replaced = replace_project(library, project("zz"));
  ASSERT_FALSE(replaced);
  EXPECT_EQ(replaced.error(), "Project not found.");

  EXPECT_EQ(library.projects, before);
  EXPECT_EQ(library.revision, 0u);
  EXPECT_EQ(library.structure_revision, 0u);
  EXPECT_EQ(find_project(library, "zz"), nullptr);
}

TEST(LibraryProjects, FindsAFileOfTheFirstProjectWithTheId) {
  Library library;
  library.projects = {project("a"), project("a")};
  MediaFile first;
  first.id = "f";
  first.name = "first.jpg";
  MediaFile second = first;
  second.name = "second.jpg";
  library.projects[0].files = {first, second};
  MediaFile other = first;
  other.id = "g";
  library.projects[1].files = {other};

  ASSERT_NE(find_project_file(library, "a", "f"), nullptr);
  EXPECT_EQ(find_project_file(library, "a", "f")->name, "first.jpg");
  EXPECT_EQ(find_project_file(library, "a", "g"), nullptr);  // only the first project is looked at
  EXPECT_EQ(find_project_file(library, "b", "f"), nullptr);
}


// --- Loading library.json ---------------------------------------------------

// Runs `check` as a user other than the owner of the test's files, so that folder
// permissions bind it; its exit status is `check`'s result. Nothing when there is no
// other user to be, which takes root.
std::optional<int> run_as_other_user(const std::function<int()>& check) {
  if (::geteuid() != 0) return std::nullopt;
  pid_t child = ::fork();
  if (child == 0) {
    constexpr uid_t nobody = 65534;
    if (::setgid(nobody) != 0 || ::setuid(nobody) != 0) ::_exit(100);
    ::_exit(check());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

constexpr std::string_view not_json = "{\"version\":1,\"projects\":[\xff";
constexpr std::string_view not_json_notice_start = "The library couldn’t be read (";

TEST(LibraryParse, AMissingFileStartsAnEmptyLibrarySilently) {
  TempFolder folder;
  Library library = library_parse(folder / "library.json");
  EXPECT_EQ(library.version, 1u);
  EXPECT_TRUE(library.projects.empty());
  EXPECT_EQ(library.source_path, folder / "library.json");
  EXPECT_FALSE(library.load_notice);
  EXPECT_FALSE(library.keep_source_file);
  EXPECT_EQ(library.revision, 0u);
  EXPECT_EQ(library.structure_revision, 0u);
  EXPECT_TRUE(names_in(folder.path()).empty());
}

TEST(LibraryParse, ReadsTheLibraryAndStartsItsCountersAtZero) {
  TempFolder folder;
  write_bytes(folder / "library.json",
              "\xEF\xBB\xBF{\"version\":3,\"projects\":[{\"id\":\"p1\",\"name\":\"Trips\",\"path\":\"/photos/trips\","
              "\"createdAt\":5,\"lastScanned\":0,\"files\":[]}]}");
  Library library = library_parse(folder / "library.json");
  EXPECT_EQ(library.version, 3u);
  ASSERT_EQ(library.projects.size(), 1u);
  EXPECT_EQ(library.projects[0].name, "Trips");
  EXPECT_EQ(library.projects[0].disk_folders, std::vector<std::string>{""});
  EXPECT_FALSE(library.load_notice);
  EXPECT_FALSE(library.keep_source_file);
  EXPECT_EQ(library.revision, 0u);
  EXPECT_EQ(library.structure_revision, 0u);
}

TEST(LibraryParse, TextThatIsNotJsonIsMovedAsideAndNamedInTheNotice) {
  TempFolder folder;
  write_bytes(folder / "library.json", not_json);
  Library library = library_parse(folder / "library.json");

  EXPECT_EQ(library.version, 1u);
  EXPECT_TRUE(library.projects.empty());
  EXPECT_FALSE(library.keep_source_file);
  std::vector<std::string> names = names_in(folder.path());
  ASSERT_EQ(names.size(), 1u);
  EXPECT_TRUE(std::regex_match(names[0], std::regex("library\\.unreadable-[0-9a-f]+\\.json"))) << names[0];
  EXPECT_EQ(read_bytes(folder / names[0]), not_json);  // the bytes as they were, invalid ones included
  ASSERT_TRUE(library.load_notice);
  EXPECT_EQ(*library.load_notice, "The library couldn’t be read (expected value at line 1 column 26). "
                                  "It was kept as " + names[0] + " and an empty library was started.");
}

// JSON that holds no catalogue the reader can use may still be the user's catalogue in
// a shape that it does not know: it is set aside before the next save can replace it.
TEST(LibraryParse, JsonOfAnotherShapeIsSetAsideLikeTextThatIsNotJson) {
  const std::string good = R"({"id":"p","name":"N","path":"/p"})";
  const std::string nameless = R"({"id":"p","path":"/p","files":[{"id":"f"}]})";
  struct Case {
    std::string text;
    std::string fault;  // empty: read as it is, nothing set aside
  };
  const Case cases[] = {
      {"[" + good + "]", "expected a library object"},
      {"5", "expected a library object"},
      {R"("library")", "expected a library object"},
      {"null", "expected a library object"},
      {R"({"version":1,"projects":{"p":)" + good + "}}", "expected a list of projects"},
      {R"({"version":1,"projects":null})", "expected a list of projects"},
      {R"({"version":4,"projects":[)" + nameless + "," + nameless + "]}", "no project could be read"},
      {R"({"version":1,"projects":[7]})", "no project could be read"},
      // An empty catalogue, or one of which some project can be read, is read as usual.
      {"{}", ""},
      {R"({"version":3,"projects":[]})", ""},
      {R"({"version":1,"projects":[)" + nameless + "," + good + "]}", ""},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    const fs::path library_file = folder / "library.json";
    write_bytes(library_file, c.text);
    Library library = library_parse(library_file);
    std::vector<std::string> names = names_in(folder.path());
    if (c.fault.empty()) {
      EXPECT_FALSE(library.load_notice) << c.text;
      EXPECT_EQ(names, std::vector<std::string>{"library.json"}) << c.text;
      continue;
    }
    EXPECT_EQ(library.version, 1u) << c.text;
    EXPECT_TRUE(library.projects.empty()) << c.text;
    EXPECT_FALSE(library.keep_source_file) << c.text;
    ASSERT_EQ(names.size(), 1u) << c.text;
    EXPECT_TRUE(std::regex_match(names[0], std::regex("library\\.unreadable-[0-9a-f]+\\.json"))) << names[0];
    ASSERT_TRUE(library.load_notice) << c.text;
    EXPECT_EQ(*library.load_notice, "The library couldn’t be read (" + c.fault + "). It was kept as " + names[0] +
                                        " and an empty library was started.");
    // The next save writes a new catalogue beside the one set aside, which keeps its bytes.
    ASSERT_TRUE(library_write_json(library_file, library).has_value());
    EXPECT_EQ(read_bytes(folder / names[0]), c.text);
    EXPECT_EQ(names_in(folder.path()).size(), 2u) << c.text;
  }
}

TEST(LibraryParse, AFileThatCannotBeMovedIsCopiedAside) {
  // In a sticky folder another user's file cannot be moved, but new files can be made.
  TempFolder folder;
  fs::permissions(folder.path(), fs::perms::all | fs::perms::sticky_bit);
  write_bytes(folder / "library.json", not_json);
  const fs::path library_file = folder / "library.json";
  std::optional<int> status = run_as_other_user([&] {
    Library library = library_parse(library_file);
    if (!library.load_notice || !library.load_notice->starts_with(not_json_notice_start)) return 1;
    if (library.load_notice->find("It was kept as library.unreadable-") == std::string::npos) return 2;
    if (library.keep_source_file || !library.projects.empty()) return 3;
    return 0;
  });
  if (!status) GTEST_SKIP() << "needs root to act as another user";
  EXPECT_EQ(*status, 0);
  std::vector<std::string> names = names_in(folder.path());
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0], "library.json");
  EXPECT_EQ(read_bytes(library_file), not_json);
  EXPECT_EQ(read_bytes(folder / names[1]), not_json);
}

TEST(LibraryParse, AFileThatCannotBeSetAsideIsKeptWhereItIs) {
  TempFolder folder;
  write_bytes(folder / "library.json", not_json);
  fs::permissions(folder.path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  const fs::path library_file = folder / "library.json";
  auto check = [&] {
    Library library = library_parse(library_file);
    if (!library.load_notice || !library.load_notice->starts_with(not_json_notice_start)) return 1;
    if (!library.load_notice->ends_with(" It was kept as library.json and an empty library was started.")) return 2;
    if (!library.keep_source_file || !library.projects.empty()) return 3;
    return 0;
  };
  // Without root the folder's permissions already bind this process.
  std::optional<int> status = run_as_other_user(check);
  EXPECT_EQ(status ? *status : check(), 0);
  fs::permissions(folder.path(), fs::perms::owner_all);
  EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"library.json"});
  EXPECT_EQ(read_bytes(library_file), not_json);
}

TEST(LibraryParse, AFileThatExistsButCannotBeReadIsKeptSilently) {
  TempFolder folder;
  fs::create_directory(folder / "library.json");
  Library library = library_parse(folder / "library.json");
  EXPECT_TRUE(library.projects.empty());
  EXPECT_FALSE(library.load_notice);
  EXPECT_TRUE(library.keep_source_file);
  EXPECT_TRUE(fs::is_directory(folder / "library.json"));
}

TEST(LibraryParse, SavingNeverWritesOverAFileThatWasKept) {
  TempFolder folder;
  const fs::path library_file = folder / "library.json";
  write_bytes(library_file, not_json);
  Library library;
  library.source_path = library_file;
  library.keep_source_file = true;

  auto refused = library_write_json(folder.path() / "." / "library.json", library);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), std::make_error_code(std::errc::file_exists));
  EXPECT_EQ(read_bytes(library_file), not_json);

  // Another file, or the same library once nothing is kept, is written as usual.
  EXPECT_TRUE(library_write_json(folder / "other.json", library).has_value());
  library.keep_source_file = false;
  EXPECT_TRUE(library_write_json(library_file, library).has_value());
  EXPECT_NE(read_bytes(library_file), not_json);
}

TEST(LibraryReadWhole, GivesTheLibraryOnlyWhenItReadsWholeAndTouchesNothing) {
  TempFolder folder;
  EXPECT_FALSE(library_read_whole(folder / "library.json")) << "missing";
  write_bytes(folder / "library.json", not_json);
  EXPECT_FALSE(library_read_whole(folder / "library.json"));
  EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"library.json"}) << "not set aside";
  EXPECT_EQ(read_bytes(folder / "library.json"), not_json);
  write_bytes(folder / "library.json",
              "{\"version\":3,\"projects\":[{\"id\":\"p1\",\"name\":\"Trips\",\"path\":\"/photos/trips\",\"files\":[]}]}");
  std::optional<Library> whole = library_read_whole(folder / "library.json");
  ASSERT_TRUE(whole);
  Library parsed = library_parse(folder / "library.json");
  EXPECT_EQ(whole->version, 3u);
  EXPECT_EQ(whole->source_path, parsed.source_path);
  ASSERT_EQ(whole->projects.size(), 1u);
  EXPECT_EQ(whole->projects, parsed.projects);
  EXPECT_FALSE(whole->load_notice);
}

TEST(LibraryLoad, ReadsLibraryJsonInTheDataFolder) {
  TempFolder root;
  StorageFolders storage(root / "data", root / "cache");
  fs::create_directories(root / "data");
  write_bytes(root / "data/library.json", R"({"version":7,"projects":[]})");
  Library library = library_load();
  EXPECT_EQ(library.source_path, root / "data/library.json");
  EXPECT_EQ(library.version, 7u);
}

// --- Marked files ------------------------------------------------------------

std::vector<std::string> ids_of(const std::vector<MediaFile>& files) {
  std::vector<std::string> ids;
  for (const MediaFile& file : files) ids.push_back(file.id);
  return ids;
}

TEST(MarkedFilesOutside, KeepsMarkedFilesNotInTheSetInListOrder) {
  std::vector<MediaFile> files(5);
  const char* ids[] = {"e", "b", "c", "a", "d"};
  const bool marked[] = {true, true, false, true, true};
  for (std::size_t i = 0; i < files.size(); ++i) {
    files[i].id = ids[i];
    files[i].marked = marked[i];
    files[i].name = std::string(ids[i]) + ".jpg";
  }
  EXPECT_EQ(ids_of(marked_files_outside(files, {})), (std::vector<std::string>{"e", "b", "a", "d"}));
  EXPECT_EQ(ids_of(marked_files_outside(files, {"b", "c", "D"})), (std::vector<std::string>{"e", "a", "d"}));
  EXPECT_TRUE(marked_files_outside(files, {"a", "b", "d", "e"}).empty());
  // Copies of the whole records.
  EXPECT_EQ(marked_files_outside(files, {"b", "a", "d"}), std::vector<MediaFile>{files[0]});
}

}  // namespace
}  // namespace fotarium::core
