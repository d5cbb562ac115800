#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include <gtest/gtest.h>

#include "core/catalogue/library.h"
#include "core/catalogue/model.h"
#include "core/catalogue/tests/library_fixtures.h"
#include "core/persist/json.h"
#include "core/recipe.h"
#include "core/tests/json_fixtures.h"

namespace fotarium::core {
namespace {

using Ids = std::vector<std::string>;

MediaFile file(std::string id, std::string extension, MediaKind kind = MediaKind::Image) {
  MediaFile made;
  made.id = std::move(id);
  made.extension = std::move(extension);
  made.name = made.id + made.extension;
  made.relative_path = made.name;
  made.path = "/photos/" + made.name;
  made.kind = kind;
  return made;
}

class MarkOperations : public ::testing::Test {
 protected:
  MarkOperations() {
    MediaProject project;
    project.id = "p";
    project.path = "/photos";
    project.files = {file("raw", ".NEF"),  file("jpg", ".jpg"), file("clip", ".mp4", MediaKind::Video),
                     file("dng", " .dng"), file("png", ".png")};
    project.files[1].flag = Flag::Pick;
    project.files[1].rating = 2;
    project.files[3].flag = Flag::Reject;
    library_.projects = {project};
  }
  MediaProject& project() { return library_.projects[0]; }
  MediaFile& at(std::string_view id) {
    for (MediaFile& held : project().files) {
      if (held.id == id) return held;
    }
    throw std::out_of_range(std::string(id));
  }
  FileMark mark_of(std::string_view id) { return {at(id).rating, at(id).flag}; }

  Library library_;
};

TEST_F(MarkOperations, RatingSetsPicturesOnlyAndAsksForSidecarsOfRawFiles) {
  auto rated = project_apply_mark(library_, "p", {"clip", "jpg", "raw", "missing"}, true, 4);
  ASSERT_TRUE(rated);
  EXPECT_EQ(rated->previous, (std::unordered_map<std::string, FileMark>{{"raw", {}}, {"jpg", {2, Flag::Pick}}}));
  ASSERT_EQ(rated->sidecars.size(), 1u);
  EXPECT_EQ(rated->sidecars[0], (SidecarRequest{"/photos/raw.NEF", 4, std::nullopt}));
  EXPECT_EQ(mark_of("jpg"), (FileMark{4, Flag::Pick}));  // the flag stays
  EXPECT_EQ(mark_of("clip"), FileMark{});
  EXPECT_EQ(counters(library_), (Counters{1, 0}));
}

TEST_F(MarkOperations, RatingsOutsideOneToFiveClearAndFlagsFollowTheirCode) {
  struct Case {
    bool rating_mode;
    std::uint8_t value;
    FileMark jpg;  // starts as rating 2, picked
  };
  const Case cases[] = {
      {true, 0, {std::nullopt, Flag::Pick}}, {true, 6, {std::nullopt, Flag::Pick}}, {true, 5, {5, Flag::Pick}},
      {false, 1, {2, Flag::Reject}},        {false, 2, {2, std::nullopt}},         {false, 0, {2, Flag::Pick}},
  };
  for (const Case& c : cases) {
    at("jpg").rating = 2;
    at("jpg").flag = Flag::Pick;
    auto result = project_apply_mark(library_, "p", {"jpg"}, c.rating_mode, c.value);
    ASSERT_TRUE(result);
    EXPECT_EQ(mark_of("jpg"), c.jpg) << c.rating_mode << " " << int(c.value);
    bool changed = !(c.jpg == FileMark{2, Flag::Pick});
    EXPECT_EQ(result->previous.size(), changed ? 1u : 0u) << c.rating_mode << " " << int(c.value);
    EXPECT_TRUE(result->sidecars.empty());
  }
}

TEST_F(MarkOperations, FlaggingAnAlreadyPickedPictureIsNoChange) {
  auto picked = project_apply_mark(library_, "p", {"jpg"}, false, 0);
  ASSERT_TRUE(picked);
  EXPECT_TRUE(picked->previous.empty());
  EXPECT_TRUE(picked->sidecars.empty());
  EXPECT_EQ(counters(library_), (Counters{0, 0}));
}

TEST_F(MarkOperations, RestoringMarksUndoesAndRedoesExactly) {
  const MediaProject before = project();
  auto flagged = project_apply_mark(library_, "p", {"raw", "jpg", "dng", "png"}, false, 0);
  ASSERT_TRUE(flagged);
  const MediaProject after = project();
  // RAW files in the project's file order, the extension trimmed before it is judged.
  ASSERT_EQ(flagged->sidecars.size(), 2u);
  EXPECT_EQ(flagged->sidecars[0], (SidecarRequest{"/photos/raw.NEF", std::nullopt, Flag::Pick}));
  EXPECT_EQ(flagged->sidecars[1], (SidecarRequest{"/photos/dng .dng", std::nullopt, Flag::Pick}));

  auto undone = project_restore_marks(library_, "p", flagged->previous);
  ASSERT_TRUE(undone);
  EXPECT_EQ(project(), before);
  // Sidecars of RAW files get the restored values back as well.
  ASSERT_EQ(undone->sidecars.size(), 2u);
  EXPECT_EQ(undone->sidecars[1], (SidecarRequest{"/photos/dng .dng", std::nullopt, Flag::Reject}));

  auto redone = project_restore_marks(library_, "p", undone->previous);
  ASSERT_TRUE(redone);
  EXPECT_EQ(project(), after);
  EXPECT_EQ(redone->previous, flagged->previous);
  EXPECT_EQ(counters(library_), (Counters{3, 0}));
}

TEST_F(MarkOperations, RestoringMarksReachesFilesOfEveryKind) {
  auto restored = project_restore_marks(library_, "p", {{"clip", {3, Flag::Reject}}, {"png", {}}});
  ASSERT_TRUE(restored);
  EXPECT_EQ(mark_of("clip"), (FileMark{3, Flag::Reject}));
  EXPECT_EQ(restored->previous, (std::unordered_map<std::string, FileMark>{{"clip", {}}}));
  EXPECT_TRUE(restored->sidecars.empty());
}

TEST_F(MarkOperations, MarkingAndUnmarkingRecordThePreviousStates) {
  auto marked = project_set_marked(library_, "p", {"jpg", "clip", "missing"}, true);
  ASSERT_TRUE(marked);
  EXPECT_EQ(*marked, (FlagStates{{"jpg", false}, {"clip", false}}));
  EXPECT_TRUE(at("jpg").marked);
  EXPECT_TRUE(at("clip").marked);
  EXPECT_EQ(counters(library_), (Counters{1, 0}));

  const MediaProject all_marked = project();
  auto cleared = project_clear_marks(library_, "p");
  ASSERT_TRUE(cleared);
  EXPECT_EQ(*cleared, (FlagStates{{"jpg", true}, {"clip", true}}));
  EXPECT_FALSE(at("jpg").marked);

  auto undone = project_restore_marked(library_, "p", *cleared);
  ASSERT_TRUE(undone);
  EXPECT_EQ(project(), all_marked);
  EXPECT_EQ(*undone, (FlagStates{{"jpg", false}, {"clip", false}}));
  EXPECT_EQ(counters(library_), (Counters{3, 0}));

  ASSERT_TRUE(project_clear_marks(library_, "p"));
  auto nothing = project_clear_marks(library_, "p");
  ASSERT_TRUE(nothing);
  EXPECT_TRUE(nothing->empty());
  EXPECT_EQ(counters(library_), (Counters{4, 0}));
}

TEST_F(MarkOperations, MarkingThroughAnIndexChangesWhatTheWalkWouldAndOnlyMarksRaiseTheMarkedRevision) {
  // Positions as a caller's index holds them: right, stale (another file there now), out
  // of range, or missing. The result is the walk's in every case.
  struct Case {
    const char* name;
    FilePositions positions;
  };
  const Case cases[] = {
      {"current", {{"raw", 0}, {"jpg", 1}, {"clip", 2}, {"dng", 3}, {"png", 4}}},
      {"stale", {{"raw", 0}, {"jpg", 4}, {"clip", 2}, {"dng", 3}, {"png", 1}}},
      {"beyond the files", {{"jpg", 9}, {"clip", 2}}},
      {"incomplete", {{"clip", 2}}},
  };
  const Library original = library_;
  for (const Case& c : cases) {
    library_ = original;
    Library& library = library_;
    auto marked = project_set_marked(library, "p", {"jpg", "clip", "missing"}, true, &c.positions);
    ASSERT_TRUE(marked) << c.name;
    EXPECT_EQ(*marked, (FlagStates{{"jpg", false}, {"clip", false}})) << c.name;
    EXPECT_TRUE(at("jpg").marked && at("clip").marked) << c.name;
    EXPECT_FALSE(at("png").marked || at("raw").marked) << c.name;
    EXPECT_EQ(library.marked_revision, 1u) << c.name;
    EXPECT_EQ(library.revision, 1u) << c.name;
    auto again = project_set_marked(library, "p", {"jpg", "jpg"}, true, &c.positions);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->empty()) << c.name << ": no change raises nothing";
    EXPECT_EQ(library.marked_revision, 1u) << c.name;
  }
  library_ = original;
  ASSERT_TRUE(project_set_favorite(library_, "p", {"jpg"}, true));
  ASSERT_TRUE(project_apply_mark(library_, "p", {"jpg"}, true, 3));
  EXPECT_EQ(library_.revision, 2u);
  EXPECT_EQ(library_.marked_revision, 0u) << "favourites and ratings are no marks";
  ASSERT_TRUE(project_restore_marked(library_, "p", {{"png", true}}));
  EXPECT_EQ(library_.marked_revision, 1u);
}

TEST_F(MarkOperations, FavouritesChangeOnlyFilesThatDiffer) {
  at("raw").favorite = true;
  auto favourite = project_set_favorite(library_, "p", {"raw", "png"}, true);
  ASSERT_TRUE(favourite);
  EXPECT_EQ(*favourite, (FlagStates{{"png", false}}));
  auto again = project_set_favorite(library_, "p", {"raw", "png"}, true);
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->empty());
  EXPECT_EQ(counters(library_), (Counters{1, 0}));

  auto undone = project_restore_favorites(library_, "p", *favourite);
  ASSERT_TRUE(undone);
  EXPECT_FALSE(at("png").favorite);
  EXPECT_TRUE(at("raw").favorite);
  auto redone = project_restore_favorites(library_, "p", *undone);
  ASSERT_TRUE(redone);
  EXPECT_TRUE(at("png").favorite);
  EXPECT_EQ(*redone, *favourite);
  EXPECT_EQ(counters(library_), (Counters{3, 0}));
}

TEST_F(MarkOperations, EditsStoreTheNormalisedRecipeOnlyWhenItChangesThePicture) {
  const Json bright = parsed(R"({"exposure":0.5,"future":"kept"})");
  auto edited = project_set_edits(library_, "p", {{"jpg", bright}, {"png", parsed(R"({"contrast":0})")}});
  ASSERT_TRUE(edited);
  EXPECT_EQ(*edited, (RecipeChanges{{"jpg", std::nullopt}}));
  EXPECT_EQ(at("jpg").image_edit, recipe_with_defaults(bright));
  EXPECT_FALSE(at("png").image_edit);
  EXPECT_EQ(counters(library_), (Counters{1, 0}));

  // The same recipe again, normalised or not, is no change.
  for (const Json& same : {bright, recipe_with_defaults(bright)}) {
    auto unchanged = project_set_edits(library_, "p", {{"jpg", same}});
    ASSERT_TRUE(unchanged);
    EXPECT_TRUE(unchanged->empty());
  }
  EXPECT_EQ(counters(library_), (Counters{1, 0}));

  // A recipe whose only edits are switched off removes the stored one; undo brings it back.
  const MediaProject with_edit = project();
  auto removed = project_set_edits(library_, "p", {{"jpg", parsed(R"({"exposure":0.5,"off":["light"]})")}});
  ASSERT_TRUE(removed);
  EXPECT_FALSE(at("jpg").image_edit);
  EXPECT_EQ(*removed, (RecipeChanges{{"jpg", recipe_with_defaults(bright)}}));
  auto undone = project_set_edits(library_, "p", *removed);
  ASSERT_TRUE(undone);
  EXPECT_EQ(project(), with_edit);
  EXPECT_EQ(*undone, (RecipeChanges{{"jpg", std::nullopt}}));
  EXPECT_EQ(counters(library_), (Counters{3, 0}));
}

TEST_F(MarkOperations, AMissingProjectFailsEveryOperation) {
  const Library before = library_;
  std::vector<std::string> failures;
  auto note = [&](const auto& result) {
    if (!result) failures.push_back(result.error());
  };
  note(project_apply_mark(library_, "P", {"jpg"}, true, 3));
  note(project_restore_marks(library_, "P", {{"jpg", {}}}));
  note(project_set_marked(library_, "P", {"jpg"}, true));
  note(project_clear_marks(library_, "P"));
  note(project_restore_marked(library_, "P", {{"jpg", true}}));
  note(project_set_favorite(library_, "P", {"jpg"}, true));
  note(project_restore_favorites(library_, "P", {{"jpg", true}}));
  note(project_set_edits(library_, "P", {{"jpg", recipe_new()}}));
  EXPECT_EQ(failures, Ids(8, "Project not found."));
  EXPECT_EQ(library_.projects, before.projects);
  EXPECT_EQ(counters(library_), (Counters{0, 0}));
}

}  // namespace
}  // namespace fotarium::core
