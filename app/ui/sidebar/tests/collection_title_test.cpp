#include "app/ui/sidebar/collection_title.h"

#include <gtest/gtest.h>

#include "app/state/app_state.h"

namespace fotarium::app::ui {
namespace {

core::VirtualFolder folder(std::string id, std::string name) {
  core::VirtualFolder made;
  made.id = std::move(id);
  made.name = std::move(name);
  return made;
}

void add_project(AppState& state) {
  core::MediaProject project;
  project.id = "p1";
  project.name = "Holiday";
  project.path = "/photos/holiday-2024";
  project.folders = {folder("f1", "Best of"), folder("f2", "Clips \xff")};
  project.folders[1].type = core::FolderType::Smart;
  state.library.projects.push_back(project);
  state.current_project = "p1";
}

TEST(CollectionTitle, NamesEveryKindOfCollection) {
  struct Case {
    Collection collection;
    const char* title;
  };
  using Kind = Collection::Kind;
  const Case cases[] = {
      {{Kind::all, ""}, "All Files"},
      {{Kind::favorites, ""}, "Favorites"},
      {{Kind::marked, ""}, "Marked"},
      {{Kind::camera_originals, ""}, "Camera Originals"},
      {{Kind::disk, ""}, "Holiday"},  // the project's name, not its folder's
      {{Kind::disk, "Trips"}, "Trips"},
      {{Kind::disk, "2024/Trips"}, "Trips"},
      {{Kind::disk, "2024/Summer/Italy trip"}, "Italy trip"},
      {{Kind::disk, "Trips/trips"}, "trips"},
      {{Kind::disk, "2024\\Trips"}, "2024\\Trips"},  // a backslash is part of a name here
      {{Kind::disk, "raw/\xff\xfe"}, "\xff\xfe"},
      {{Kind::folder, "f1"}, "Best of"},
      {{Kind::folder, "f2"}, "Clips \xff"},
      {{Kind::folder, "F1"}, "Folder"},
      {{Kind::folder, "gone"}, "Folder"},
      {{Kind::folder, ""}, "Folder"},
  };
  AppState state;
  add_project(state);
  for (const Case& c : cases) {
    state.collection = c.collection;
    EXPECT_EQ(collection_title(state), c.title) << collection_key(c.collection);
  }
}

TEST(CollectionTitle, WithoutTheProject) {
  struct Case {
    Collection collection;
    const char* title;
  };
  using Kind = Collection::Kind;
  const Case cases[] = {
      {{Kind::all, ""}, "All Files"},         {{Kind::favorites, ""}, "Favorites"},
      {{Kind::disk, ""}, ""},                 {{Kind::disk, "2024/Trips"}, "Trips"},
      {{Kind::folder, "f1"}, "Folder"},       {{Kind::camera_originals, ""}, "Camera Originals"},
  };
  for (bool other_id : {false, true}) {
    AppState state;
  add_project(state);
    if (other_id) {
      state.current_project = "p9";  // an id that no project has
    } else {
      state.current_project.reset();
    }
    for (const Case& c : cases) {
      state.collection = c.collection;
      EXPECT_EQ(collection_title(state), c.title) << collection_key(c.collection) << " " << other_id;
    }
  }
}

TEST(CollectionTitle, ADeletedFolderReadsFolderUntilAnotherIsChosen) {
  AppState state;
  add_project(state);
  state.collection = Collection{Collection::Kind::folder, "f1"};
  EXPECT_EQ(collection_title(state), "Best of");
  state.library.projects[0].folders[0].name = "Best";
  EXPECT_EQ(collection_title(state), "Best") << "a renamed folder is titled by its new name at once";
  state.library.projects[0].folders.erase(state.library.projects[0].folders.begin());
  EXPECT_EQ(collection_title(state), "Folder");
  state.collection = Collection{Collection::Kind::folder, "f2"};
  EXPECT_EQ(collection_title(state), "Clips \xff");
}

}  // namespace
}  // namespace fotarium::app::ui
