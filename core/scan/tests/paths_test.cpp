#include "core/scan/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/catalogue/model.h"
#include "testing/file_fixtures.h"
#include "testing/scoped_env.h"
#include "testing/temp_folder.h"

namespace fotarium::core {
namespace {

namespace fs = std::filesystem;

TEST(PathKeys, DropOnlyTrailingSeparators) {
  struct Case {
    std::string path;
    std::string key;
  };
  const Case cases[] = {
      {"/home/ann/Photos/2024//", "/home/ann/Photos/2024"},
      {"/home/ann/Photos", "/home/ann/Photos"},
      {"/", "/"},
      {"////", "/"},
      {"", ""},
      {"Photos/", "Photos"},
      {"/a/./b/../c/", "/a/./b/../c"},  // nothing is resolved
      {"/a//b", "/a//b"},
      {"/a\\", "/a\\"},  // "\" is part of the name
      {"/IMG_1.JPG", "/IMG_1.JPG"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(normalize_path_key(c.path), c.key) << c.path;
    EXPECT_EQ(path_key_view(c.path), c.key) << c.path;
  }
}

TEST(PathKeys, TheBaseForAppendingDropsTheRootsSeparatorToo) {
  const std::pair<std::string, std::string> cases[] = {
      {"/home/ann/", "/home/ann"}, {"/home/ann", "/home/ann"}, {"/", ""}, {"///", ""},
      {"", ""},                    {"a//", "a"},               {"/a//b/", "/a//b"},
  };
  for (const auto& [path, base] : cases) EXPECT_EQ(without_trailing_separators(path), base) << path;
}

TEST(PathKeys, EqualityMatchesTheKeys) {
  const std::vector<std::string> paths = {"",       "/",      "//",    "/a",    "/a/",   "/a//",   "/A",
                                          "/a\\",   "/a/b",   "/a/b/", "a",     "a/",    "/ä",     "/Ä/",
                                          "/IMG_1.JPG", "/img_1.jpg", "/a/./", "/a/."};
  for (const std::string& a : paths) {
    for (const std::string& b : paths) {
      bool keys_equal = normalize_path_key(a) == normalize_path_key(b);
      EXPECT_EQ(paths_equal(a, b), keys_equal) << a << " vs " << b;
      EXPECT_EQ(path_matches_key(a, normalize_path_key(b)), keys_equal) << a << " vs " << b;
    }
  }
  EXPECT_TRUE(paths_equal("/home/ann/A/", "/home/ann/A"));
  EXPECT_FALSE(paths_equal("/home/ann/A", "/home/ann/a"));
  EXPECT_FALSE(path_matches_key("/a/", "/a/"));  // a key never ends with "/" below the root
}

TEST(PathIsInside, TestsFolderThenPathByKeys) {
  struct Case {
    std::string folder;
    std::string path;
    bool inside;
  };
  const Case cases[] = {
      {"/photos", "/photos/a.jpg", true},
      {"/photos", "/photos/2024/a.jpg", true},
      {"/photos", "/photos2/a.jpg", false},
      {"/photos", "/pho", false},
      {"/photos/", "/photos", true},  // a folder is inside itself
      {"/photos", "/photos//", true},
      {"/photos//", "/photos/x", true},
      {"/Photos", "/photos/a.jpg", false},
      {"/", "/anything/below", true},
      {"/", "/", true},
      {"//", "/x", true},
      {"", "", false},  // nothing is inside an empty folder text
      {"", "/a", false},
      {"/a\\b", "/a\\b\\c", false},  // "\" does not separate
      {"/a", "/a\\b", false},
      {"photos", "photos/a", true},
  };
  for (const Case& c : cases) EXPECT_EQ(path_is_inside(c.folder, c.path), c.inside) << c.folder << " / " << c.path;
}

TEST(PathInAppFolders, RefusesTheDataAndCacheFoldersAndWhatIsBelow) {
  StorageFolders folders("/srv/fotarium/data/", "/var/cache/fotarium");
  EXPECT_TRUE(path_in_app_folders("/srv/fotarium/data"));
  EXPECT_TRUE(path_in_app_folders("/srv/fotarium/data/projects/x"));
  EXPECT_TRUE(path_in_app_folders("/var/cache/fotarium/thumbnails/"));
  EXPECT_FALSE(path_in_app_folders("/srv/fotarium"));
  EXPECT_FALSE(path_in_app_folders("/srv/fotarium/data2"));
  EXPECT_FALSE(path_in_app_folders("/var/cache/Fotarium"));
  EXPECT_FALSE(path_in_app_folders("/home/ann/Pictures"));
}

TEST(PathInAppFolders, SeesThroughALinkToTheDataFolder) {
  TempFolder root;
  fs::create_directories(root / "real/data");
  fs::create_directory_symlink(root / "real/data", root / "data");
  StorageFolders folders(root / "data", root / "cache");
  // A project folder made canonical names the real folder, not the link.
  EXPECT_TRUE(path_in_app_folders((root / "real/data/photos").string()));
  EXPECT_TRUE(path_in_app_folders((root / "data/photos").string()));
  EXPECT_FALSE(path_in_app_folders((root / "real").string()));
}

TEST(StripVerbatimPrefix, KeepsThePathAndReplacesInvalidBytes) {
  EXPECT_EQ(strip_verbatim_prefix(fs::path("/home/ann/Pictures/")), "/home/ann/Pictures/");
  EXPECT_EQ(strip_verbatim_prefix(fs::path("/mnt/nas/Ärger")), "/mnt/nas/Ärger");
  EXPECT_EQ(strip_verbatim_prefix(fs::path("/tmp/a\xff\xfe.jpg")), "/tmp/a\uFFFD\uFFFD.jpg");
}

TEST(FolderNameOfPath, TakesTheLastComponent) {
  struct Case {
    std::string path;
    std::string name;
  };
  const Case cases[] = {
      {"", ""},
      {"/", ""},
      {"///", ""},
      {"/home/ann/", "ann"},
      {"/home/ann/Pictures", "Pictures"},
      {"///x///", "x"},
      {"Trip", "Trip"},
      {"Trip/", "Trip"},
      {"/media/Ann\\Trip", "Ann\\Trip"},  // "\" is part of the name
  };
  for (const Case& c : cases) EXPECT_EQ(folder_name_of_path(c.path), c.name) << c.path;
}

TEST(ValidateProjectName, TrimsAndLimitsTheName) {
  const std::string refused = "Enter a name between 1 and 120 characters.";
  struct Case {
    std::string name;
    std::optional<std::string> accepted;
  };
  const Case cases[] = {
      {"  Trip  ", "Trip"},
      {"\u3000Trip\u00a0", "Trip"},  // Unicode white space
      {"\tTrip\n", "Trip"},          // control characters at the ends are trimmed away
      {"Trip 2024", "Trip 2024"},
      {"a\x7f", "a\x7f"},
      {std::string(120, 'a'), std::string(120, 'a')},
      {"  " + std::string(120, 'a') + "  ", std::string(120, 'a')},
      {std::string(121, 'a'), std::nullopt},
      {[] { std::string s; for (int i = 0; i < 120; ++i) s += "é"; return s; }(),
       [] { std::string s; for (int i = 0; i < 120; ++i) s += "é"; return s; }()},  // characters, not bytes
      {[] { std::string s; for (int i = 0; i < 121; ++i) s += "é"; return s; }(), std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"a\tb", std::nullopt},
      {"a\nb", std::nullopt},
      {std::string("a\0b", 3), std::nullopt},
  };
  for (const Case& c : cases) {
    auto checked = validate_project_name(c.name);
    if (c.accepted) {
      ASSERT_TRUE(checked.has_value()) << c.name;
      EXPECT_EQ(*checked, *c.accepted);
    } else {
      ASSERT_FALSE(checked.has_value()) << c.name;
      EXPECT_EQ(checked.error(), refused);
    }
  }
}

class FolderListing : public ::testing::Test {
 protected:
  void write_file(const std::string& name, const std::string& content) { write_bytes(root_ / name, content); }
  // Sets a file's last-write time without following a link.
  void set_modified(const std::string& name, std::int64_t seconds, long nanoseconds) {
    timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ASSERT_EQ(utimensat(AT_FDCWD, (root_ / name).c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << name;
  }

  TempFolder root_;
};

TEST_F(FolderListing, DescribesFilesFoldersLinksAndDotNames) {
  write_file("a.jpg", "12345");
  set_modified("a.jpg", 1'700'000'000, 123'999'999);
  write_file("old.jpg", "x");
  set_modified("old.jpg", -86'400, 0);
  write_file(".hidden.jpg", "");
  write_file("bad\xff.jpg", "xy");
  write_file("back\\slash.jpg", "");
  fs::create_directory(root_ / "sub");
  fs::create_directory(root_ / ".thumbnails");
  fs::create_directory_symlink(root_ / "sub", root_ / "link-to-sub");
  fs::create_symlink("a.jpg", root_ / "link-to-file");
  fs::create_symlink("nowhere", root_ / "broken");
  ASSERT_EQ(mkfifo((root_ / "pipe").c_str(), 0600), 0);

  auto listed = list_directory_entries(root_.path());
  ASSERT_TRUE(listed.has_value()) << listed.error();
  std::map<std::string, DirEntryInfo> by_name;
  for (const DirEntryInfo& entry : *listed) by_name[entry.name] = entry;
  ASSERT_EQ(listed->size(), by_name.size());

  std::set<std::string> names;
  for (const auto& [name, entry] : by_name) names.insert(name);
  EXPECT_EQ(names, (std::set<std::string>{"a.jpg", "old.jpg", ".hidden.jpg", "bad\uFFFD.jpg", "back\\slash.jpg", "sub",
                                          ".thumbnails", "link-to-sub", "link-to-file", "broken", "pipe"}));

  struct Expected {
    std::string name;
    bool is_file;
    bool is_dir;
    bool is_reparse_point;
    bool hidden;
  };
  const Expected kinds[] = {
      {"a.jpg", true, false, false, false},        {".hidden.jpg", true, false, false, true},
      {"bad\uFFFD.jpg", true, false, false, false}, {"back\\slash.jpg", true, false, false, false},
      {"sub", false, true, false, false},          {".thumbnails", false, true, false, true},
      {"link-to-sub", false, false, true, false},  {"link-to-file", false, false, true, false},
      {"broken", false, false, true, false},       {"pipe", false, false, false, false},
  };
  for (const Expected& e : kinds) {
    const DirEntryInfo& entry = by_name[e.name];
    EXPECT_EQ(entry.is_file, e.is_file) << e.name;
    EXPECT_EQ(entry.is_dir, e.is_dir) << e.name;
    EXPECT_EQ(entry.is_reparse_point, e.is_reparse_point) << e.name;
    EXPECT_EQ(entry.hidden_or_system, e.hidden) << e.name;
  }

  EXPECT_EQ(by_name["a.jpg"].size, 5u);
  EXPECT_EQ(by_name["a.jpg"].modified, 1'700'000'000'123.0);  // whole milliseconds
  EXPECT_EQ(by_name["bad\uFFFD.jpg"].size, 2u);
  EXPECT_EQ(by_name["old.jpg"].modified, 0.0);  // before 1970
  // A link is described by itself, not by what it points at.
  EXPECT_EQ(by_name["link-to-file"].size, std::string("a.jpg").size());
}

TEST_F(FolderListing, ListsAnEmptyFolderAsNothing) {
  auto listed = list_directory_entries(root_.path());
  ASSERT_TRUE(listed.has_value());
  EXPECT_TRUE(listed->empty());
}

TEST_F(FolderListing, FailsOnlyWhenTheFolderCannotBeOpened) {
  auto missing = list_directory_entries(root_ / "missing");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error(), "No such file or directory");

  write_file("a.jpg", "");
  auto not_a_folder = list_directory_entries(root_ / "a.jpg");
  ASSERT_FALSE(not_a_folder.has_value());
  EXPECT_EQ(not_a_folder.error(), "Not a directory");

  // Following a link to a folder is the caller's choice: a folder path that is a link
  // lists the folder it points at.
  fs::create_directory(root_ / "sub");
  write_file("sub/b.jpg", "");
  fs::create_directory_symlink(root_ / "sub", root_ / "link");
  auto through_link = list_directory_entries(root_ / "link");
  ASSERT_TRUE(through_link.has_value());
  ASSERT_EQ(through_link->size(), 1u);
  EXPECT_EQ(through_link->front().name, "b.jpg");
}

TEST(FolderSetToList, KeepsTheSetsByteOrder) {
  const std::set<std::string> folders = {"b", "B", "a/b", "", "é", "z", "a"};
  EXPECT_EQ(folder_set_to_list(folders), (std::vector<std::string>{"", "B", "a", "a/b", "b", "z", "é"}));
}

TEST(PathIsWithin, ComparesRelativePathsExactly) {
  struct Case {
    std::string path;
    std::string folder;
    bool within;
  };
  const Case cases[] = {
      {"Trips/2024/a.jpg", "Trips", true},
      {"Trips/2024/a.jpg", "Trips/2024", true},
      {"Trips", "Trips", true},
      {"Trips2", "Trips", false},
      {"Trips2/a.jpg", "Trips", false},
      {"Trips/a.jpg", "Trips/", false},  // a folder text ending in "/" matches only itself
      {"Trips/", "Trips/", true},
      {"trips/a.jpg", "Trips", false},  // letter case matters
      {"ÄRGER", "ärger", false},
      {"a\\b", "a", false},  // "\" does not separate
      {"x", "", false},
      {"", "", false},
      {"Trip", "Trips", false},
  };
  for (const Case& c : cases) EXPECT_EQ(path_is_within(c.path, c.folder), c.within) << c.path << " in " << c.folder;
}

TEST(RelativePathUnder, GivesThePartBelowTheRoot) {
  struct Case {
    std::string root;
    std::string path;
    std::optional<std::string> below;
  };
  const Case cases[] = {
      {"/photos/", "/photos/Trips/", "Trips"},
      {"/photos", "/photos/Trips/2024/a.jpg", "Trips/2024/a.jpg"},
      {"/photos", "/photos", ""},
      {"/photos//", "/photos/", ""},
      {"/photos", "/photos//a//", "a"},
      {"/", "/home/ann", "home/ann"},
      {"/photos", "/photos2/x", std::nullopt},
      {"/Photos", "/photos/x", std::nullopt},
      {"", "/photos", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(relative_path_under(c.root, c.path), c.below) << c.root << " / " << c.path;
}

MediaFile file_at(const std::string& id, const std::string& relative_path) {
  MediaFile file;
  file.id = id;
  file.relative_path = relative_path;
  return file;
}

TEST(ExcludedFolders, ApplyOnlyInsideTheProject) {
  MediaProject project;
  project.path = "/home/ann/Photos/";
  project.excluded_paths = {"/home/ann/Photos/Raw",      "/home/ann/Elsewhere/Raw", "/home/ann/Photos",
                            "/home/ann/Photos/Raw/",     "/home/ann/Photos/Trips/Old//", "/home/ann/PhotosOld/x",
                            "/home/ann/photos/Lower"};
  EXPECT_EQ(project_excluded_paths(project), (std::vector<std::string>{"Raw", "Raw", "Trips/Old"}));

  project.files = {file_at("f1", "Raw/a.cr2"),      file_at("f2", "Raw2/b.jpg"), file_at("f3", "Trips/Old/c.jpg"),
                   file_at("f4", "Trips/new.jpg"),  file_at("f5", "raw/d.jpg"),  file_at("f6", "Raw"),
                   file_at("f7", "Trips/Old/x/e.jpg"), file_at("f8", "top.jpg")};
  EXPECT_EQ(project_excluded_set(project), (std::unordered_set<std::string>{"f1", "f3", "f6", "f7"}));
}

TEST(ExcludedFolders, HideNothingWithoutExclusionsInsideTheProject) {
  MediaProject project;
  project.path = "/home/ann/Photos";
  project.files = {file_at("f1", "Raw/a.cr2"), file_at("f2", "b.jpg")};
  EXPECT_TRUE(project_excluded_set(project).empty());
  project.excluded_paths = {"/home/ann/Photos", "/home/ann/Other/Raw", ""};
  EXPECT_TRUE(project_excluded_paths(project).empty());
  EXPECT_TRUE(project_excluded_set(project).empty());
}

}  // namespace
}  // namespace fotarium::core
