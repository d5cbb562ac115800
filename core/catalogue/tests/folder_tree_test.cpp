#include "core/catalogue/folder_tree.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/catalogue/model.h"
#include "core/catalogue/rules.h"
#include "core/catalogue/tests/library_fixtures.h"
#include "testing/strict_weak_order.h"

namespace fotarium::core {
namespace {

MediaFile file_in(const std::string& relative_path) {
  static int next_id = 0;
  MediaFile file;
  file.id = "f" + std::to_string(++next_id);
  file.relative_path = relative_path;
  file.name = relative_path.substr(relative_path.rfind('/') + 1);
  return file;
}

MediaProject project_with(std::vector<std::string> relative_paths, std::vector<std::string> disk_folders = {""},
                          std::vector<std::string> excluded = {}) {
  MediaProject project;
  project.id = "p1";
  project.name = "Photos";
  project.path = "/home/ann/Photos";
  for (const std::string& path : relative_paths) project.files.push_back(file_in(path));
  project.disk_folders = std::move(disk_folders);
  for (const std::string& folder : excluded) project.excluded_paths.push_back(project.path + "/" + folder);
  return project;
}

FolderCounts counts_of(std::initializer_list<std::pair<const char*, std::uint64_t>> entries) {
  FolderCounts counts;
  for (const auto& [folder, n] : entries) counts.emplace(folder, n);
  return counts;
}

TEST(FolderFileCounts, CountFilesForTheirFoldersAndEveryFolderAbove) {
  struct Case {
    const char* what;
    MediaProject project;
    FolderCounts counts;
  };
  const Case cases[] = {
      {"no files", project_with({}), {}},
      {"a file at the top counts for the project folder alone", project_with({"top.jpg"}), counts_of({{"", 1}})},
      {"runs of one folder, split and met again",
       project_with({"A/1.jpg", "A/2.jpg", "A/B/3.jpg", "A/4.jpg", "top.jpg", "A/B/C/5.jpg"}),
       counts_of({{"", 6}, {"A", 5}, {"A/B", 2}, {"A/B/C", 1}})},
      {"letter case makes two folders", project_with({"Trips/a.jpg", "trips/b.jpg", "trips/c.jpg"}),
       counts_of({{"", 3}, {"Trips", 1}, {"trips", 2}})},
      {"files in an excluded folder count for it and below, not above",
       project_with({"X/x.jpg", "X/Raw/1.cr2", "X/Raw/2.cr2", "X/Raw/sub/3.cr2", "X/RawNot/4.jpg"}, {""}, {"X/Raw"}),
       counts_of({{"", 2}, {"X", 2}, {"X/RawNot", 1}, {"X/Raw", 3}, {"X/Raw/sub", 1}})},
      {"the innermost excluded folder bounds the count",
       project_with({"X/Raw/1.cr2", "X/Raw/sub/2.cr2", "X/Raw/sub/deep/3.cr2"}, {""}, {"X/Raw", "X/Raw/sub"}),
       counts_of({{"X/Raw", 1}, {"X/Raw/sub", 2}, {"X/Raw/sub/deep", 1}})},
      {"an excluded folder spelled in another case excludes nothing",
       project_with({"X/Raw/1.cr2"}, {""}, {"x/raw"}), counts_of({{"", 1}, {"X", 1}, {"X/Raw", 1}})},
  };
  for (const Case& c : cases) EXPECT_EQ(folder_file_counts(c.project), c.counts) << c.what;
}

// A row's fields in one comparable line.
std::string describe(const FolderRow& row) {
  return row.path + " | " + row.label + " | " + std::to_string(row.depth) + " | " + std::to_string(row.count) +
         (row.has_children ? " | children" : "") + (row.excluded ? " | excluded" : "") +
         (row.collapsed ? " | collapsed" : "");
}

std::vector<std::string> describe(const std::vector<FolderRow>& rows) {
  std::vector<std::string> lines;
  for (const FolderRow& row : rows) lines.push_back(describe(row));
  return lines;
}

MediaProject trips_project() {
  return project_with({"top.jpg", "Trips/2024/img1.jpg", "Trips/2024/May/a.jpg", "Trips/2024/May/b.jpg",
                       "Trips/2023/c.jpg", "Z9/x.jpg", "X/Raw/r.cr2", "X/Raw/sub/s.cr2"},
                      {"", "Trips", "Trips/2024", "Trips/2024", "Empty", "Z10", "Z9"}, {"X/Raw"});
}

TEST(DiskFolderRows, ListEveryFolderOnceInFolderOrderWithCounts) {
  EXPECT_EQ(describe(disk_folder_rows(trips_project(), {})), (std::vector<std::string>{
                                                                 " | Photos | 0 | 6 | children",
                                                                 "Empty | Empty | 1 | 0",
                                                                 "Trips | Trips | 1 | 4 | children",
                                                                 "Trips/2023 | 2023 | 2 | 1",
                                                                 "Trips/2024 | 2024 | 2 | 3 | children",
                                                                 "Trips/2024/May | May | 3 | 2",
                                                                 "X | X | 1 | 0 | children",
                                                                 "X/Raw | Raw | 2 | 2 | children | excluded",
                                                                 "X/Raw/sub | sub | 3 | 1 | excluded",
                                                                 "Z9 | Z9 | 1 | 1",
                                                                 "Z10 | Z10 | 1 | 0",
                                                             }));
}

TEST(DiskFolderRows, LeaveOutWhatLiesBelowACollapsedFolder) {
  struct Case {
    TextSet collapsed;
    std::vector<std::string> rows;  // path, then "+" when collapsed
  };
  const std::vector<std::string> all = {"",  "Empty", "Trips", "Trips/2023", "Trips/2024", "Trips/2024/May",
                                        "X", "X/Raw", "X/Raw/sub", "Z9",   "Z10"};
  const Case cases[] = {
      {{}, all},
      {{"Nowhere", "Trips/2024/May/x"}, all},
      {{""}, {"+"}},
      {{"", "Trips"}, {"+"}},
      {{"Trips"}, {"", "Empty", "Trips+", "X", "X/Raw", "X/Raw/sub", "Z9", "Z10"}},
      // Paths compare exactly: "trips" names another folder.
      {{"trips", "TRIPS"}, all},
      {{"Trips/2024", "X/Raw/sub", "Z10"},
       {"", "Empty", "Trips", "Trips/2023", "Trips/2024+", "X", "X/Raw", "X/Raw/sub+", "Z9", "Z10+"}},
      {{"X", "X/Raw"}, {"", "Empty", "Trips", "Trips/2023", "Trips/2024", "Trips/2024/May", "X+", "Z9", "Z10"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> shown;
    for (const FolderRow& row : disk_folder_rows(trips_project(), c.collapsed)) {
      shown.push_back(row.path + (row.collapsed ? "+" : ""));
    }
    EXPECT_EQ(shown, c.rows) << ::testing::PrintToString(std::set<std::string>(c.collapsed.begin(), c.collapsed.end()));
  }
}

TEST(DiskFolderRows, AProjectWithoutFoldersHasItsOwnRowAlone) {
  EXPECT_EQ(describe(disk_folder_rows(project_with({}), {})), (std::vector<std::string>{" | Photos | 0 | 0"}));
  EXPECT_EQ(describe(disk_folder_rows(project_with({}, {}), {})), (std::vector<std::string>{" | Photos | 0 | 0"}));
  EXPECT_EQ(describe(disk_folder_rows(project_with({"a.jpg", "b.jpg"}), {})),
            (std::vector<std::string>{" | Photos | 0 | 2"}));
}

TEST(DiskFolderRows, FoldersThatDifferInCaseAreTwoFolders) {
  // The order passes over the case of equal components, so the two stay in the order
  // first met and their subfolders follow both.
  MediaProject project = project_with({"trips/b/1.jpg", "Trips/a/2.jpg", "Trips/a/3.jpg"}, {"", "Trips"});
  EXPECT_EQ(describe(disk_folder_rows(project, {})), (std::vector<std::string>{
                                                         " | Photos | 0 | 3 | children",
                                                         "Trips | Trips | 1 | 2 | children",
                                                         "trips | trips | 1 | 1 | children",
                                                         "Trips/a | a | 2 | 2",
                                                         "trips/b | b | 2 | 1",
                                                     }));
}

TEST(DiskFolderRows, NamesWithDigitsAndCaseEachGetOneRow) {
  // "a01", "A01" and "A1" are not ordered consistently among themselves ("a01" passes
  // over "A01" by case, yet "a01" > "A1" > "A01" by natural order); the rows must still
  // hold each folder exactly once.
  const std::vector<std::string> parts = {"a01", "A01", "A1", "a1", "a001", "A001", "b", "B", "a10", "A9"};
  std::vector<std::string> disk_folders = {""};
  std::vector<std::string> files;
  for (const std::string& first : parts) {
    disk_folders.push_back(first);
    for (const std::string& second : parts) files.push_back(first + "/" + second + "/x.jpg");
  }
  for (unsigned seed = 1; seed <= 5; ++seed) {
    MediaProject project = project_with(shuffled(files, seed), shuffled(disk_folders, seed));
    std::vector<FolderRow> rows = disk_folder_rows(project, {});
    ASSERT_EQ(rows.size(), 1 + parts.size() + parts.size() * parts.size()) << seed;
    std::set<std::string> paths;
    for (const FolderRow& row : rows) {
      paths.insert(row.path);
      EXPECT_EQ(row.count, row.depth == 0 ? files.size() : row.depth == 1 ? parts.size() : 1u) << row.path;
    }
    EXPECT_EQ(paths.size(), rows.size()) << seed;
    EXPECT_EQ(rows.front().path, "");
  }
}

std::vector<std::string> describe(const std::vector<FolderChoice>& choices) {
  std::vector<std::string> lines;
  for (const FolderChoice& choice : choices) {
    lines.push_back(choice.path + " | " + choice.label + " | " + std::to_string(choice.depth) +
                    (choice.excluded ? " | excluded" : "") + (choice.project_id == "p1" ? "" : " | wrong project"));
  }
  return lines;
}

TEST(FolderChoices, ListEveryFolderAndWhatLiesBelowExcludedOnes) {
  MediaProject project = project_with({"top.jpg", "Trips/2024/a.jpg", "X/Raw/a/r.cr2", "trips/b.jpg"},
                                      {"", "Trips", "Trips", "Z10", "Z9"}, {"X/Raw", "Old"});
  project.path = "/home/ann/Photos//";
  std::vector<std::string> asked;
  auto lister = [&](const std::string& folder) -> std::vector<std::optional<std::string>> {
    asked.push_back(folder);
    if (folder.ends_with("/X/Raw")) return {"b", "a", "a/deep", std::nullopt, "after the end"};
    std::vector<std::optional<std::string>> many;
    for (int i = 249; i >= 0; --i) many.push_back("s" + std::to_string(i));
    return many;
  };
  std::vector<std::string> expected = {" | Photos (top folder) | 0", "Old | Old · excluded | 1 | excluded"};
  std::vector<std::string> listed_below_old;
  // Only the first 200 that the lister gives are offered.
  for (int i = 50; i <= 249; ++i) listed_below_old.push_back("Old/s" + std::to_string(i) + " | s" +
                                                             std::to_string(i) + " · excluded | 2 | excluded");
  expected.insert(expected.end(), listed_below_old.begin(), listed_below_old.end());
  for (const char* line : {"Trips | Trips | 1", "trips | trips | 1", "Trips/2024 | 2024 | 2",
                           "X/Raw | Raw · excluded | 2 | excluded", "X/Raw/a | a · excluded | 3 | excluded",
                           "X/Raw/a/deep | deep · excluded | 4 | excluded", "X/Raw/b | b · excluded | 3 | excluded",
                           "Z9 | Z9 | 1", "Z10 | Z10 | 1"}) {
    expected.push_back(line);
  }
  EXPECT_EQ(describe(folder_choices(project, lister)), expected);
  EXPECT_EQ(asked, (std::vector<std::string>{"/home/ann/Photos/X/Raw", "/home/ann/Photos/Old"}));
}

TEST(FolderChoices, AskTheListerOnlyAboutExcludedFolders) {
  MediaProject project = project_with({"a/1.jpg", "b/c/2.jpg"}, {"", "a"});
  project.excluded_paths = {"/home/ann/Elsewhere/x", "/home/ann/Photos"};  // neither applies
  int asked = 0;
  auto lister = [&](const std::string&) -> std::vector<std::optional<std::string>> {
    ++asked;
    return {};
  };
  // The folders of files are listed without their parents.
  EXPECT_EQ(describe(folder_choices(project, lister)),
            (std::vector<std::string>{" | Photos (top folder) | 0", "a | a | 1", "b/c | c | 2"}));
  EXPECT_EQ(asked, 0);
}

// The walk's rows as "depth name" lines.
std::vector<std::string> describe(const std::vector<FolderTreeEntry>& entries) {
  std::vector<std::string> lines;
  for (const FolderTreeEntry& entry : entries) lines.push_back(std::to_string(entry.depth) + " " + entry.folder->name);
  return lines;
}

VirtualFolder named(std::string id, std::string name, std::optional<std::string> parent = std::nullopt) {
  VirtualFolder made = folder(std::move(id), std::move(parent));
  made.name = std::move(name);
  return made;
}

TextSet ids_of(const std::vector<VirtualFolder>& folders) {
  TextSet ids;
  for (const VirtualFolder& f : folders) ids.insert(f.id);
  return ids;
}

std::vector<std::string> walk(const std::vector<VirtualFolder>& folders, std::optional<std::string_view> parent = {},
                              std::uint32_t depth = 0) {
  std::vector<FolderTreeEntry> out;
  walk_folder_tree(folders, ids_of(folders), parent, depth, out);
  return describe(out);
}

TEST(WalkFolderTree, ListsChildrenDepthFirstInNaturalOrder) {
  const std::vector<VirtualFolder> folders = {
      named("a", "Trips"),      named("b", "2024", "a"),  named("c", "2023", "a"), named("d", "May", "b"),
      named("e", "Best 10"),    named("f", "Best 9"),     named("g", "Orphan", "gone"),
      named("h", "best 9"),     named("i", "Sub", "gone")};
  EXPECT_EQ(walk(folders), (std::vector<std::string>{"0 Best 9", "0 best 9", "0 Best 10", "0 Orphan", "0 Sub",
                                                     "0 Trips", "1 2023", "1 2024", "2 May"}));
  // Below a given parent, at a given depth; a parent that is no folder still has its
  // children.
  EXPECT_EQ(walk(folders, "a", 5), (std::vector<std::string>{"5 2023", "5 2024", "6 May"}));
  EXPECT_EQ(walk(folders, "gone", 1), (std::vector<std::string>{"1 Orphan", "1 Sub"}));
  EXPECT_EQ(walk(folders, "A"), std::vector<std::string>{});  // ids are exact
  EXPECT_EQ(walk({}), std::vector<std::string>{});
}

TEST(WalkFolderTree, NeverReachesACycle) {
  const std::vector<VirtualFolder> folders = {named("x", "X", "y"), named("y", "Y", "x"), named("s", "Self", "s"),
                                              named("t", "Top")};
  EXPECT_EQ(walk(folders), (std::vector<std::string>{"0 Top"}));
}

TEST(WalkFolderTree, StopsAtDepth32) {
  std::vector<VirtualFolder> chain = {named("0", "n0")};
  for (int i = 1; i < 40; ++i) {
    chain.push_back(named(std::to_string(i), "n" + std::to_string(i), std::to_string(i - 1)));
  }
  std::vector<std::string> rows = walk(chain);
  ASSERT_EQ(rows.size(), 33u);
  EXPECT_EQ(rows.back(), "32 n32");
  // Starting deeper leaves fewer levels.
  EXPECT_EQ(walk(chain, "0", 30), (std::vector<std::string>{"30 n1", "31 n2", "32 n3"}));
  EXPECT_EQ(walk(chain, "0", 33), (std::vector<std::string>{"33 n1"}));
}

TEST(WalkFolderTree, RepeatedIdsEndAtDepth32WithoutMultiplying) {
  // A folder whose id repeats its parent's appears below itself, down to depth 32.
  std::vector<std::string> chain = walk({named("x", "Top"), named("x", "Again", "x")});
  ASSERT_EQ(chain.size(), 33u);
  EXPECT_EQ(chain[1], "1 Again");
  EXPECT_EQ(chain.back(), "32 Again");

  // Two such folders would double the rows at every depth (2^32 at the last); each is
  // listed once per depth instead, and the folders after them are still reached.
  const std::vector<VirtualFolder> folders = {named("x", "A"), named("x", "B", "x"), named("x", "C", "x"),
                                              named("z", "Zeta")};
  auto started = std::chrono::steady_clock::now();
  std::vector<std::string> rows = walk(folders);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  ASSERT_EQ(rows.size(), 1 + 2 * 32 + 1u);
  EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + 5),
            (std::vector<std::string>{"0 A", "1 B", "2 B", "3 B", "4 B"}));
  EXPECT_EQ(rows[rows.size() - 2], "1 C");
  EXPECT_EQ(rows.back(), "0 Zeta");
  std::set<std::string> distinct(rows.begin(), rows.end());
  EXPECT_EQ(distinct.size(), rows.size());
}

TEST(ChildFolders, ListsDirectSubfoldersInFolderOrder) {
  MediaProject project;
  project.disk_folders = {"", "B", "a", "A", "A10", "A/y", "A2", "A/x", "A/x/deep", "a/z", "Ab/q", "A/Y"};
  struct Case {
    std::string folder;
    std::vector<std::string> children;
  };
  const Case cases[] = {
      // "a" and "A" are two folders; equal in folder order, they keep the listed order.
      {"", {"a", "A", "A2", "A10", "B"}},
      {"A", {"A/x", "A/y", "A/Y"}},
      {"a", {"a/z"}},
      {"A/x", {"A/x/deep"}},
      {"A/y", {}},
      {"Ab", {"Ab/q"}},  // not listed itself, yet its subfolder is
      {"missing", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(child_folders(project, c.folder), c.children) << c.folder;
}

}  // namespace
}  // namespace fotarium::core
