#include "core/catalogue/folder_membership.h"

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include <gtest/gtest.h>

#include "core/catalogue/tests/library_fixtures.h"
#include "core/scan/paths.h"
#include "testing/time_zone.h"

namespace fotarium::core {
namespace {

using Ids = std::vector<std::string>;

TEST(FolderSubtreeIds, BreadthFirstInFolderOrder) {
  // a
  // ├── b ── d ── f
  // └── c ── e
  // g (another tree), h whose parent does not exist
  const std::vector<VirtualFolder> folders = {folder("d", "b"), folder("a"),      folder("c", "a"),
                                              folder("b", "a"), folder("e", "c"), folder("f", "d"),
                                              folder("g"),      folder("h", "zz")};
  EXPECT_EQ(folder_subtree_ids(folders, "a"), (Ids{"a", "c", "b", "e", "d", "f"}));
  EXPECT_EQ(folder_subtree_ids(folders, "b"), (Ids{"b", "d", "f"}));
  EXPECT_EQ(folder_subtree_ids(folders, "f"), (Ids{"f"}));
  EXPECT_EQ(folder_subtree_ids(folders, "missing"), (Ids{"missing"}));
  EXPECT_EQ(folder_subtree_ids(folders, "zz"), (Ids{"zz", "h"}));
  EXPECT_EQ(folder_subtree_ids(folders, "A"), (Ids{"A"}));  // ids are exact
}

TEST(FolderSubtreeIds, CyclesAndRepeatedIdsEnd) {
  const std::vector<VirtualFolder> cycle = {folder("a", "b"), folder("b", "a"), folder("c", "c")};
  EXPECT_EQ(folder_subtree_ids(cycle, "a"), (Ids{"a", "b"}));
  EXPECT_EQ(folder_subtree_ids(cycle, "c"), (Ids{"c"}));
  const std::vector<VirtualFolder> repeated = {folder("a"), folder("b", "a"), folder("b", "a"), folder("c", "b")};
  EXPECT_EQ(folder_subtree_ids(repeated, "a"), (Ids{"a", "b", "c"}));
}

TEST(ValidateFolderPlacement, NameThenPlace) {
  const std::vector<VirtualFolder> folders = {folder("a"), folder("b", "a"), folder("c", "b"), folder("x")};
  struct Case {
    std::string name;
    std::optional<std::string> parent;
    std::optional<std::string> own_id;  // none for a folder being created
    std::optional<std::string> failure;
  };
  const std::string blank = "Name the folder to create it.";
  const std::string inside = "A folder can’t be inside itself.";
  const Case cases[] = {
      {"Trips", std::nullopt, "a", std::nullopt},
      {"  Trips ", "x", "a", std::nullopt},
      {"Trips", "nowhere", "a", std::nullopt},  // the parent need not exist
      {"Trips", "a", "a", inside},
      {"Trips", "c", "a", inside},              // its own grandchild
      {"Trips", "a", "c", std::nullopt},        // under its own grandparent
      {"Trips", "new", "new", inside},          // a new folder as its own parent
      {"", std::nullopt, "a", blank},
      {" \t\u3000", std::nullopt, "a", blank},  // Unicode white space
      {" ", "a", "a", blank},                   // the name is checked first
      // A folder being created is checked by its name alone.
      {"Trips", "a", std::nullopt, std::nullopt},
      {"Trips", std::nullopt, std::nullopt, std::nullopt},
      {"\u00a0", "a", std::nullopt, blank},
  };
  for (const Case& c : cases) {
    std::optional<std::string_view> parent;
    if (c.parent) parent = *c.parent;
    std::optional<std::string_view> own_id;
    if (c.own_id) own_id = *c.own_id;
    auto checked = validate_folder_placement(c.name, parent, own_id, folders);
    if (c.failure) {
      ASSERT_FALSE(checked) << c.name << " under " << c.parent.value_or("-");
      EXPECT_EQ(checked.error(), *c.failure);
    } else {
      EXPECT_TRUE(checked) << c.name << " under " << c.parent.value_or("-");
    }
  }
}

TEST(ParseExtensionList, CutsAtWhiteSpaceAndCommas) {
  struct Case {
    std::string text;
    Ids extensions;
  };
  const Case cases[] = {
      {".JPG, .jpeg  RAW,,jpg", {"jpg", "jpeg", "raw"}},
      {"MP4, .mov jpg", {"mp4", "mov", "jpg"}},
      {".Tif tif TIF", {"tif"}},
      {", , ..", {}},
      {"", {}},
      {" \t\n", {}},
      // Unicode white space cuts too; letters lower-case fully.
      {"heic\u3000HEIF\u00a0..ÉPS\u2028ẞX", {"heic", "heif", "éps", "ßx"}},
      // Dots inside a piece stay; only leading ones go.
      {"tar.gz .TAR.GZ", {"tar.gz"}},
      {"a;b", {"a;b"}},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_extension_list(c.text), c.extensions) << c.text;
}

// The tree rows as "depth id" lines.
Ids describe(const std::vector<FolderTreeEntry>& rows) {
  Ids lines;
  for (const FolderTreeEntry& row : rows) lines.push_back(std::to_string(row.depth) + " " + row.folder->id);
  return lines;
}

TEST(FolderTreeRows, WalkFromTheTopWithEveryFolderKnown) {
  std::vector<VirtualFolder> folders = {folder("b", "a"), folder("a"), folder("c", "gone"), folder("d", "b"),
                                        folder("e", "e"), folder("10"), folder("9", "10")};
  // Named after their ids, so "Folder 10" comes before "Folder a" ("e" names itself as
  // parent and is never reached).
  EXPECT_EQ(describe(folder_tree_rows(folders)), (Ids{"0 10", "1 9", "0 a", "1 b", "2 d", "0 c"}));
  EXPECT_TRUE(folder_tree_rows({}).empty());
  // The rows point into the list they were made from.
  std::vector<FolderTreeEntry> rows = folder_tree_rows(folders);
  EXPECT_EQ(rows.front().folder, &folders[5]);
}

MediaFile member(std::string id, MediaKind kind, std::string extension, Ids folder_ids) {
  MediaFile file;
  file.id = std::move(id);
  file.relative_path = file.id + extension;
  file.name = file.relative_path;
  file.kind = kind;
  file.extension = std::move(extension);
  file.folder_ids = std::move(folder_ids);
  return file;
}

FolderRule kind_rule(MediaKind kind) {
  FolderRule rule;
  rule.kind = kind;
  return rule;
}

FolderRule extensions_rule(Ids extensions) {
  FolderRule rule;
  rule.extensions = std::move(extensions);
  return rule;
}

FolderRule from_rule(std::string date) {
  FolderRule rule;
  rule.date_from = std::move(date);
  return rule;
}

VirtualFolder smart(std::string id, FolderRule rule, bool excluded = false) {
  VirtualFolder made = folder(std::move(id));
  made.type = FolderType::Smart;
  made.rules = std::move(rule);
  made.excluded = excluded;
  return made;
}

MediaProject membership_project() {
  MediaProject project;
  project.folders = {folder("m1"), folder("m2"), folder("empty"),
                     smart("photos", kind_rule(MediaKind::Image)),
                     smart("raw", extensions_rule({" .CR2"})),
                     smart("never", from_rule("2024-02-30")),
                     smart("nothing listed", extensions_rule({})),
                     smart("from 2024", from_rule("2024-01-01"))};
  project.files = {member("f1", MediaKind::Image, ".jpg", {"m1", "m2"}),
                   member("f2", MediaKind::Image, ".cr2", {"m1", "gone"}),
                   member("f3", MediaKind::Video, ".mp4", {}),
                   member("f4", MediaKind::Image, ".jpg", {"m1"}),
                   member("f5", MediaKind::Audio, ".mp3", {"photos"})};
  // Mid-year, so that the year is the same on the local wall clock of any zone.
  for (MediaFile& file : project.files) file.modified = calendar_ms(2023, 6, 15, 12, 0, 0);
  project.files[2].modified = calendar_ms(2024, 6, 15, 12, 0, 0);
  return project;
}

TEST(FolderMemberCounts, CountManualIdsAndSmartRules) {
  const MediaProject project = membership_project();
  // A rule without criteria but an empty extension list takes every file.
  const std::size_t every_file = project.files.size();
  EXPECT_EQ(folder_member_counts(project, {}),
            (FolderMemberCounts{{"m1", 3},
                                {"m2", 1},
                                {"gone", 1},
                                {"photos", 3 + 1},  // three images, and f5 lists the smart folder's id
                                {"raw", 1},
                                {"nothing listed", every_file},
                                {"from 2024", 1}}));
  auto leave_out_f1_f5 = [](const MediaFile& file) { return file.id == "f1" || file.id == "f5"; };
  EXPECT_EQ(folder_member_counts(project, leave_out_f1_f5),
            (FolderMemberCounts{{"m1", 2}, {"gone", 1}, {"photos", 2}, {"raw", 1}, {"nothing listed", 3},
                                {"from 2024", 1}}));
  EXPECT_TRUE(folder_member_counts(project, [](const MediaFile&) { return true; }).empty());
}

TEST(ExcludedFolderFileIds, GatherWhatExcludedFoldersHold) {
  MediaProject project = membership_project();
  using Set = std::unordered_set<std::string>;
  EXPECT_EQ(excluded_folder_file_ids(project), Set{});

  project.folders[1].excluded = true;  // manual m2
  EXPECT_EQ(excluded_folder_file_ids(project), (Set{"f1"}));

  // A smart folder is matched by its rule only: f5 lists its id but is no photo.
  project.folders[3].excluded = true;  // smart: every photo
  EXPECT_EQ(excluded_folder_file_ids(project), (Set{"f1", "f2", "f4"}));

  project.folders[1].excluded = false;
  project.folders[3].excluded = false;
  project.folders[5].excluded = true;  // a rule with a date that is no date holds nothing
  EXPECT_EQ(excluded_folder_file_ids(project), Set{});
}

MediaFile marked_at(std::string id, std::string relative_path, bool marked = true) {
  MediaFile file;
  file.id = std::move(id);
  file.relative_path = std::move(relative_path);
  file.marked = marked;
  return file;
}

TEST(MarkedFilesInOrder, ListedFilesFirstThenByPath) {
  MediaProject project;
  project.path = "/home/ann/Photos";
  project.excluded_paths = {"/home/ann/Photos/Raw"};
  project.files = {marked_at("i10", "img10.jpg"),       marked_at("i2", "img2.jpg"),
                   marked_at("a", "a.jpg"),             marked_at("b", "b.jpg", false),
                   marked_at("raw", "Raw/c.jpg"),       marked_at("d", "d.jpg"),
                   marked_at("sub", "Raw2/e.jpg")};
  project.files[0].rating = 4;
  const std::unordered_set<std::string> excluded = project_excluded_set(project);
  struct Case {
    Ids listed;
    Ids marked;
  };
  const Case cases[] = {
      // Listed twice, "d" takes its last place; "b" is listed but not marked.
      {{"d", "b", "a", "d"}, {"a", "d", "i2", "i10", "sub"}},
      {{"i10", "sub"}, {"i10", "sub", "a", "d", "i2"}},
      {{}, {"a", "d", "i2", "i10", "sub"}},
      {{"nowhere", "raw"}, {"a", "d", "i2", "i10", "sub"}},
  };
  for (const Case& c : cases) {
    std::vector<MediaFile> marked = marked_files_in_order(project.files, c.listed, excluded);
    Ids ids;
    for (const MediaFile& file : marked) ids.push_back(file.id);
    EXPECT_EQ(ids, c.marked) << ::testing::PrintToString(c.listed);
  }
  // Whole copies of the records.
  std::vector<MediaFile> marked = marked_files_in_order(project.files, Ids{"i10"}, excluded);
  EXPECT_EQ(marked.front(), project.files[0]);
  // Without the excluded set, files in excluded folders are kept.
  EXPECT_EQ(marked_files_in_order(project.files, Ids{}, {}).size(), 6u);
  for (MediaFile& file : project.files) file.marked = false;
  EXPECT_TRUE(marked_files_in_order(project.files, Ids{"a"}, excluded).empty());
}

}  // namespace
}  // namespace fotarium::core
