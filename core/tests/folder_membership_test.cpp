#include "core/folder_membership.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/tests/library_fixtures.h"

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
    std::string own_id;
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
  };
  for (const Case& c : cases) {
    std::optional<std::string_view> parent;
    if (c.parent) parent = *c.parent;
    auto checked = validate_folder_placement(c.name, parent, c.own_id, folders);
    if (c.failure) {
      ASSERT_FALSE(checked) << c.name << " under " << c.parent.value_or("-");
      EXPECT_EQ(checked.error(), *c.failure);
    } else {
      EXPECT_TRUE(checked) << c.name << " under " << c.parent.value_or("-");
    }
  }
}

}  // namespace
}  // namespace fotarium::core
