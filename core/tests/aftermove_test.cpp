#include "core/aftermove.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace fotarium::core {
namespace {

MediaProject project(std::string id, std::string path, bool temporary = false) {
  MediaProject p;
  p.id = std::move(id);
  p.name = p.id;
  p.path = std::move(path);
  p.temporary = temporary;
  return p;
}

TEST(AftermovePathWithin, IsTheFolderOrContinuesItWithASeparator) {
  struct Case {
    std::string path;
    std::string folder;
    bool within;
  };
  const Case cases[] = {
      {"/photos", "/photos", true},
      {"/photos", "/photos/", true},
      {"/photos", "/photos///", true},
      {"/photos/2024", "/photos", true},
      {"/photos/2024/Edits", "/photos/", true},
      {"/photos/", "/photos", true},
      {"/photos2024", "/photos", false},
      {"/photo", "/photos", false},
      {"/photos", "/photos/2024", false},
      {"/PHOTOS", "/photos", false},  // letter case matters
      {"/photos/2024", "/Photos", false},
      {"/photos\\2024", "/photos", false},  // "\" is part of a name
      {"/photos", "/", true},
      {"/", "/", true},
      {"", "", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(aftermove_path_within(c.path, c.folder), c.within) << c.path << " in " << c.folder;
  }
}

TEST(AftermoveDestination, TheInnermostProjectHoldingTheFolderWins) {
  const std::vector<MediaProject> projects = {project("outer", "/photos"), project("inner", "/photos/2024")};
  struct Case {
    std::string folder;
    MoveAfterTarget target;
  };
  const Case cases[] = {
      {"/photos/2024/Edits/", MoveAfterFolder{"inner", "Edits"}},
      {"/photos/2024/Edits///", MoveAfterFolder{"inner", "Edits"}},
      {"/photos/2024/a/b", MoveAfterFolder{"inner", "a/b"}},
      {"/photos/2024", MoveAfterFolder{"inner", ""}},
      {"/photos/2023/Rome", MoveAfterFolder{"outer", "2023/Rome"}},
      {"/photos", MoveAfterFolder{"outer", ""}},
      {"/photos/", MoveAfterFolder{"outer", ""}},
      {"/PHOTOS", MoveAfterDisk{"/PHOTOS"}},  // another folder on this file system
      {"/photos2024", MoveAfterDisk{"/photos2024"}},
      {"/elsewhere/", MoveAfterDisk{"/elsewhere"}},
      {"/", MoveAfterDisk{"/"}},  // the root stays itself
      {"///", MoveAfterDisk{"/"}},
      {"", MoveAfterDisk{""}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(aftermove_destination_for_folder(c.folder, projects), c.target) << c.folder;
  }
}

TEST(AftermoveDestination, SkipsTemporaryProjectsAndPrefersTheLaterOfEqualPaths) {
  std::vector<MediaProject> projects = {project("first", "/shoots"), project("viewer", "/shoots/day1", true),
                                        project("second", "/shoots")};
  EXPECT_EQ(aftermove_destination_for_folder("/shoots/day1/raw", projects),
            MoveAfterTarget(MoveAfterFolder{"second", "day1/raw"}));

  std::vector<MediaProject> only_viewer = {project("viewer", "/loose", true)};
  EXPECT_EQ(aftermove_destination_for_folder("/loose/a", only_viewer), MoveAfterTarget(MoveAfterDisk{"/loose/a"}));
}

TEST(AftermoveDestination, AProjectAtTheRootHoldsEveryFolder) {
  std::vector<MediaProject> projects = {project("root", "/")};
  EXPECT_EQ(aftermove_destination_for_folder("/", projects), MoveAfterTarget(MoveAfterFolder{"root", ""}));
  EXPECT_EQ(aftermove_destination_for_folder("/srv/media/", projects),
            MoveAfterTarget(MoveAfterFolder{"root", "srv/media"}));
  EXPECT_EQ(resolve_aftermove_destination(MoveAfterFolder{"root", "srv/media"}, projects), "/srv/media");
  EXPECT_EQ(resolve_aftermove_destination(MoveAfterFolder{"root", ""}, projects), "/");
}

TEST(ResolveAftermove, FindsTheFolderUnderTheProjectsPath) {
  std::vector<MediaProject> projects = {project("p", "/photos"), project("shoots", "/shoots/"),
                                        project("viewer", "/loose", true), project("p", "/other")};
  struct Case {
    MoveAfterTarget target;
    std::optional<std::string> path;
  };
  const Case cases[] = {
      {MoveAfterFolder{"p", ""}, "/photos"},  // the first project with the id
      {MoveAfterFolder{"p", "2024/Rome"}, "/photos/2024/Rome"},
      {MoveAfterFolder{"shoots", "A/B"}, "/shoots/A/B"},
      {MoveAfterFolder{"shoots", ""}, "/shoots/"},  // as stored
      {MoveAfterFolder{"viewer", "x"}, "/loose/x"},
      {MoveAfterFolder{"removed", "x"}, std::nullopt},
      {MoveAfterFolder{"P", ""}, std::nullopt},
      {MoveAfterDisk{"/gone/folder/"}, "/gone/folder/"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(resolve_aftermove_destination(c.target, projects), c.path);
  }
}

TEST(ResolveAftermove, GivesBackTheChosenFolder) {
  std::vector<MediaProject> projects = {project("a", "/photos"), project("b", "/photos/2024/"),
                                        project("c", "/video")};
  for (std::string folder : {"/photos/x", "/photos/2024/y/z", "/video", "/music/live"}) {
    MoveAfterTarget target = aftermove_destination_for_folder(folder, projects);
    EXPECT_EQ(resolve_aftermove_destination(target, projects), folder);
  }
}

}  // namespace
}  // namespace fotarium::core
