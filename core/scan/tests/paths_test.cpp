#include "core/scan/paths.h"

#include <filesystem>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include <gtest/gtest.h>

#include "core/catalogue/model.h"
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

TEST(PathsInLowercaseSet, KeepsPathsOfTheSetInListOrder) {
  const std::vector<std::string> paths = {"/p/b.jpg", "/p/A.jpg", "/p/a.jpg", "/p/c.jpg", "/p/b.jpg"};
  const std::unordered_set<std::string> set = {"/p/a.jpg", "/p/b.jpg", "/p/zzz.jpg"};
  // Exact: the upper-case name is another file.
  EXPECT_EQ(paths_in_lowercase_set(paths, set), (std::vector<std::string>{"/p/b.jpg", "/p/a.jpg", "/p/b.jpg"}));
  EXPECT_TRUE(paths_in_lowercase_set(paths, {}).empty());
}

}  // namespace
}  // namespace fotarium::core
