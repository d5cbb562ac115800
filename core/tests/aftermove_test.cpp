#include "core/aftermove.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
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

MediaProject named(std::string id, std::string name, std::string path, bool temporary = false) {
  MediaProject p = project(std::move(id), std::move(path), temporary);
  p.name = std::move(name);
  return p;
}

// Projects with folders of their own, so that each destination shows it gets the
// folder choices of its own project.
MediaProject with_folders(MediaProject p) {
  p.disk_folders = {"", p.id + "-a", p.id + "-a/b"};
  return p;
}

// Nothing is listed below excluded folders in these projects.
std::vector<std::optional<std::string>> no_subfolders(const std::string&) { return {}; }

struct Offered {
  std::string id;
  std::string label;
  bool current;
  friend bool operator==(const Offered&, const Offered&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Offered& o) {
    return out << o.id << " [" << o.label << "]" << (o.current ? " current" : "");
  }
};

TEST(MoveDestinationChoices, OffersLibraryProjectsCurrentFirstWithDistinctLabels) {
  const std::vector<MediaProject> projects = {
      named("d", "Trips", "/mnt/d/Trips"), named("home", "Home", "/home/ann/Pictures"),
      named("e", "Trips", "/mnt/e/Trips"), named("viewer", "Trips", "/tmp/Trips", true),
      named("best", "Best", "/srv/Best"),  named("viewer-best", "Best", "/tmp/Best", true),
      named("lower", "trips", "/srv/trips"),
  };
  struct Case {
    std::optional<std::string_view> current;
    std::vector<Offered> offered;
  };
  const Offered d{"d", "Trips — /mnt/d/Trips", false};
  const Offered home{"home", "Home", false};
  const Offered e{"e", "Trips — /mnt/e/Trips", false};
  const Offered best{"best", "Best", false};  // a viewer project does not make it a duplicate
  const Offered lower{"lower", "trips", false};  // names are the same only when exactly so
  auto as_current = [](Offered o) {
    o.current = true;
    return o;
  };
  const Case cases[] = {
      {std::nullopt, {d, home, e, best, lower}},
      {"e", {as_current(e), d, home, best, lower}},
      {"d", {as_current(d), home, e, best, lower}},
      {"lower", {as_current(lower), d, home, e, best}},
      {"viewer", {d, home, e, best, lower}},  // never offered, so never current
      {"gone", {d, home, e, best, lower}},
  };
  std::vector<MediaProject> foldered;
  for (const MediaProject& p : projects) foldered.push_back(with_folders(p));
  for (const Case& c : cases) {
    auto destinations = move_destination_choices(foldered, c.current, no_subfolders);
    std::vector<Offered> offered;
    for (const auto& destination : destinations) {
      offered.push_back({destination.project_id, destination.label, destination.current});
      const MediaProject& own =
          *std::find_if(foldered.begin(), foldered.end(), [&](const MediaProject& p) { return p.id == destination.project_id; });
      EXPECT_EQ(destination.folders, folder_choices(own, no_subfolders));
      EXPECT_EQ(destination.folders.size(), 3u);
    }
    EXPECT_EQ(offered, c.offered) << c.current.value_or("(none)");
  }
  EXPECT_TRUE(move_destination_choices({}, "d", no_subfolders).empty());
}

TEST(AfterMoveSummary, WordsTheMovedAndTheStayingFiles) {
  struct Case {
    std::uint64_t moved;
    std::uint64_t not_uploaded;
    const char* text;
  };
  const Case cases[] = {
      {1, 0, "Moved 1 file to Best."},
      {3, 2, "Moved 3 files to Best. 2 files that didn’t upload stayed where they were."},
      {0, 1, "Nothing was moved: the files are no longer in a project. 1 file that didn’t upload stayed where it was."},
      {0, 0, "Nothing was moved: the files are no longer in a project."},
      {1200, 0, "Moved 1,200 files to Best."},
      {2, 1'234'567, "Moved 2 files to Best. 1,234,567 files that didn’t upload stayed where they were."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(after_move_summary(c.moved, c.not_uploaded, "Best"), c.text) << c.moved << " " << c.not_uploaded;
  }
}

TEST(FolderPathLabel, NamesTheProjectAndItsFolders) {
  std::vector<MediaProject> projects(3);
  projects[0].id = "trips";
  projects[0].name = "Trips";
  projects[1].id = "trips";
  projects[1].name = "Second";
  projects[2].id = "work";
  projects[2].name = "Work";
  struct Case {
    MoveAfterTarget target;
    std::string label;
  };
  const Case cases[] = {
      {MoveAfterDisk{"/mnt/card/DCIM/"}, "/mnt/card/DCIM/"},
      {MoveAfterFolder{"trips", ""}, "Trips"},
      {MoveAfterFolder{"trips", "2024/Rome"}, "Trips \u203A 2024 \u203A Rome"},
      {MoveAfterFolder{"work", "a\\b"}, "Work \u203A a\\b"},
      {MoveAfterFolder{"removed", "2024"}, "the project"},
      {MoveAfterFolder{"Trips", ""}, "the project"},
  };
  for (const Case& c : cases) EXPECT_EQ(folder_path_label(c.target, projects), c.label);
}

}  // namespace
}  // namespace fotarium::core
