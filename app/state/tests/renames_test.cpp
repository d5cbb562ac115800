#include "app/state/renames.h"

#include <fstream>
#include <set>

#include "app/state/tests/state_fixtures.h"
#include "core/catalogue/library.h"
#include "core/catalogue/library_records.h"
#include "core/scan/paths.h"

namespace fotarium::app {
namespace {

using namespace testing;
namespace fs = std::filesystem;
using Names = std::set<std::string>;
using PathPairs = std::vector<std::pair<std::string, std::string>>;

// A state with one current project on a real folder whose files are written and
// recorded, sidecars too, as a scan records every file.
struct RenameFixture {
  TempStorage storage;
  AppState state;
  std::string project_id;
  PathPairs history_moves;

  explicit RenameFixture(const std::vector<std::string>& names) {
    fs::create_directories(folder());
    project_id = *core::add_project(state.library, folder().string());
    state.current_project = project_id;
    for (const std::string& name : names) {
      write(name);
      (void)core::project_add_files(state.library, path(name), path(name), false, *core::file_facts(path(name)), true);
    }
    state.upload_history_move_path = [this](const std::string& from, const std::string& to) {
      history_moves.emplace_back(from, to);
    };
  }
  fs::path folder() const { return storage / "Shots"; }
  std::string path(std::string_view name) const { return (folder() / name).string(); }
  void write(const std::string& name) const { std::ofstream(folder() / name, std::ios::binary) << name; }
  const core::MediaProject& project() const { return *core::find_project(state.library, project_id); }
  const core::MediaFile* record(std::string_view name) const {
    for (const core::MediaFile& file : project().files) {
      if (file.name == name) return &file;
    }
    return nullptr;
  }
  std::string id(std::string_view name) const { return record(name) ? record(name)->id : std::string("missing"); }
  Names record_names() const {
    Names names;
    for (const core::MediaFile& file : project().files) names.insert(file.name);
    return names;
  }
  // The folder's names as bytes, whatever their encoding.
  Names disk_names() const {
    Names names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder())) names.insert(entry.path().filename().native());
    return names;
  }
  const Notice* notice(std::string_view key) const {
    for (const Notice& n : state.activities.notices) {
      if (n.key == key) return &n;
    }
    return nullptr;
  }
  PathPairs last_step() const {
    if (state.undo_stack.empty()) return {};
    const auto* renames = std::get_if<Renames>(&state.undo_stack.back().change);
    return renames ? renames->items : PathPairs{};
  }
};

TEST(Renames, APairAndItsSidecarTakeTheNewStemInOneStepThatUndoAndRedoFollow) {
  RenameFixture f({"IMG_0001.jpg", "IMG_0001.CR3", "IMG_0001.xmp", "other.jpg"});
  for (core::MediaFile& file : core::find_project(f.state.library, f.project_id)->files) {
    file.favorite = file.name == "IMG_0001.jpg";
  }
  const std::string old_jpeg = f.path("IMG_0001.jpg");
  f.state.thumbnails.textures[ThumbnailKey{old_jpeg, 0, 256}] = CachedTexture{};
  f.state.thumbnails.textures[ThumbnailKey{f.path("other.jpg"), 0, 256}] = CachedTexture{};
  f.state.metadata.details[core::normalize_path_key(old_jpeg)] = FileDetails{};

  ASSERT_TRUE(rename_file(f.state, f.id("IMG_0001.jpg"), "Beach.jpg"));

  EXPECT_EQ(f.disk_names(), (Names{"Beach.CR3", "Beach.jpg", "Beach.xmp", "other.jpg"}));
  EXPECT_EQ(f.record_names(), f.disk_names()) << "each record followed its file";
  ASSERT_TRUE(f.record("Beach.jpg"));
  EXPECT_EQ(f.record("Beach.jpg")->path, f.path("Beach.jpg"));
  EXPECT_EQ(f.record("Beach.jpg")->relative_path, "Beach.jpg");
  EXPECT_TRUE(f.record("Beach.jpg")->favorite) << "what the user recorded goes with the file";
  const PathPairs expected{{old_jpeg, f.path("Beach.jpg")},
                           {f.path("IMG_0001.CR3"), f.path("Beach.CR3")},
                           {f.path("IMG_0001.xmp"), f.path("Beach.xmp")}};
  ASSERT_EQ(f.state.undo_stack.size(), 1u);
  EXPECT_EQ(f.state.undo_stack.back().label, "Rename");
  EXPECT_EQ(f.last_step(), expected);
  EXPECT_EQ(f.history_moves, expected) << "the upload history follows every file";
  EXPECT_FALSE(f.state.thumbnails.textures.contains(ThumbnailKey{old_jpeg, 0, 256}));
  EXPECT_TRUE(f.state.thumbnails.textures.contains(ThumbnailKey{f.path("other.jpg"), 0, 256}));
  EXPECT_FALSE(f.state.metadata.details.contains(core::normalize_path_key(old_jpeg)));
  EXPECT_TRUE(f.state.library_dirty_since);

  undo(f.state);
  EXPECT_EQ(f.disk_names(), (Names{"IMG_0001.CR3", "IMG_0001.jpg", "IMG_0001.xmp", "other.jpg"}));
  EXPECT_EQ(f.record_names(), f.disk_names());
  EXPECT_TRUE(f.record("IMG_0001.jpg")->favorite);
  EXPECT_TRUE(f.state.undo_stack.empty());
  ASSERT_EQ(f.state.redo_stack.size(), 1u);
  EXPECT_EQ(f.state.redo_stack.back().label, "Rename");

  redo(f.state);
  EXPECT_EQ(f.disk_names(), (Names{"Beach.CR3", "Beach.jpg", "Beach.xmp", "other.jpg"}));
  EXPECT_EQ(f.record_names(), f.disk_names());
  EXPECT_EQ(f.last_step(), expected) << "the step redone is the step first recorded";
  EXPECT_TRUE(f.state.redo_stack.empty());
}

TEST(Renames, WhoFollowsTheFileAndWhatUndoPutsBack) {
  struct Case {
    const char* what;
    std::vector<std::string> files;
    std::string renamed;
    std::string new_name;
    Names after;
  } cases[] = {
      {"the same stem with another extension moves the file alone",
       {"IMG_0001.jpg", "IMG_0001.CR3", "IMG_0001.xmp"}, "IMG_0001.jpg", "IMG_0001.jpeg",
       {"IMG_0001.CR3", "IMG_0001.jpeg", "IMG_0001.xmp"}},
      {"renaming the RAW file takes the picture and the sidecar along",
       {"IMG_0001.jpg", "IMG_0001.CR3", "IMG_0001.xmp"}, "IMG_0001.CR3", "Dawn.CR3",
       {"Dawn.CR3", "Dawn.jpg", "Dawn.xmp"}},
      {"a sidecar named after the RAW file's whole name keeps that form",
       {"IMG_0001.jpg", "IMG_0001.CR3", "IMG_0001.CR3.xmp"}, "IMG_0001.jpg", "Trip.jpg",
       {"Trip.CR3", "Trip.CR3.xmp", "Trip.jpg"}},
      {"a sidecar whose name does not begin with the RAW file's stem, byte for byte, keeps its name",
       {"IMG_0001.jpg", "IMG_0001.CR3", "img_0001.xmp"}, "IMG_0001.jpg", "Trip.jpg",
       {"Trip.CR3", "Trip.jpg", "img_0001.xmp"}},
      {"a RAW file without a picture leaves its sidecar as it is",
       {"IMG_0002.CR3", "IMG_0002.xmp"}, "IMG_0002.CR3", "Solo.CR3", {"IMG_0002.xmp", "Solo.CR3"}},
      {"white space around the new name goes before the stem is taken",
       {"IMG_0001.jpg", "IMG_0001.nef"}, "IMG_0001.jpg", " \tSea.jpg  ", {"Sea.jpg", "Sea.nef"}},
      {"two pictures are no pair", {"a.jpg", "a.png"}, "a.jpg", "b.jpg", {"a.png", "b.jpg"}},
      {"a name with a full stop only at its start is its own stem",
       {"IMG_0003.jpg", "IMG_0003.dng"}, "IMG_0003.jpg", ".hidden", {".hidden", ".hidden.dng"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RenameFixture f(c.files);
    const Names before = f.disk_names();
    ASSERT_TRUE(rename_file(f.state, f.id(c.renamed), c.new_name));
    EXPECT_EQ(f.disk_names(), c.after);
    std::size_t moved = 0;
    for (const std::string& name : before) moved += c.after.contains(name) ? 0 : 1;
    EXPECT_EQ(f.last_step().size(), moved) << "one pair per file that moved";
    EXPECT_EQ(f.record_names(), c.after) << "each record followed its file";

    undo(f.state);
    EXPECT_EQ(f.disk_names(), before);
    EXPECT_EQ(f.record_names(), before);
  }
}

TEST(Renames, ANameTakenAnywhereInTheGroupLeavesEveryFileAsItWas) {
  struct Case {
    const char* stranger;  // already in the folder
    std::string new_name;
    std::string message;
  } cases[] = {
      {"Beach.CR3", "Beach.jpg", "There is already a file named “Beach.CR3” in this folder. Choose another name."},
      {"Beach.xmp", "Beach.jpg", "There is already a file named “Beach.xmp” in this folder. Choose another name."},
      {"Beach.jpg", "Beach.jpg", "There is already a file named “Beach.jpg” in this folder. Choose another name."},
      {"Beach.txt", "Beach.", "A name can’t end with a space or a full stop."},
      {"Beach.txt", "Bad\x01name.jpg", "A name can’t contain control characters."},
      {"Beach.txt", "   ", "Enter a name."},
      {"Beach.txt", "Beach.xmp", "There is already a file named “Beach.xmp” in this folder. Choose another name."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.new_name);
    RenameFixture f({"IMG_0001.jpg", "IMG_0001.CR3", "IMG_0001.xmp", c.stranger});
    const Names before = f.disk_names();
    const Names records_before = f.record_names();
    auto renamed = rename_file(f.state, f.id("IMG_0001.jpg"), c.new_name);
    ASSERT_FALSE(renamed);
    EXPECT_EQ(renamed.error(), c.message);
    EXPECT_EQ(f.disk_names(), before);
    EXPECT_EQ(f.record_names(), records_before);
    EXPECT_TRUE(f.state.undo_stack.empty());
    EXPECT_TRUE(f.history_moves.empty());
  }
}

TEST(Renames, AFileThatLeftTheLibraryIsNotRenamed) {
  RenameFixture f({"a.jpg"});
  const std::string id = f.id("a.jpg");
  (void)core::take_files_by_paths(f.state.library, {f.path("a.jpg")});
  auto renamed = rename_file(f.state, id, "b.jpg");
  ASSERT_FALSE(renamed);
  EXPECT_EQ(renamed.error(), "The file is no longer in the library.");
  EXPECT_EQ(f.disk_names(), (Names{"a.jpg"}));

  f.state.current_project.reset();
  EXPECT_FALSE(pair_partner_id(f.state, id));
}

TEST(Renames, APartnerThatCannotFollowIsToldAndTheStepHoldsWhatMoved) {
  RenameFixture f({"IMG_0001.jpg", "IMG_0001.CR3"});
  fs::remove(f.folder() / "IMG_0001.CR3");  // gone from the disk, still in the catalogue
  ASSERT_TRUE(rename_file(f.state, f.id("IMG_0001.jpg"), "Beach.jpg"));
  EXPECT_EQ(f.disk_names(), (Names{"Beach.jpg"}));
  const Notice* told = f.notice("rename");
  ASSERT_NE(told, nullptr);
  EXPECT_TRUE(told->error);
  EXPECT_EQ(told->title, "The pair wasn’t renamed together");
  EXPECT_EQ(told->detail, "It is no longer there.");
  EXPECT_EQ(f.last_step(), (PathPairs{{f.path("IMG_0001.jpg"), f.path("Beach.jpg")}}));
}

TEST(Renames, UndoingTheRenameOfAFileDeletedSinceLeavesNothingToRedo) {
  RenameFixture f({"a.jpg"});
  ASSERT_TRUE(rename_file(f.state, f.id("a.jpg"), "b.jpg"));
  fs::remove(f.folder() / "b.jpg");
  undo(f.state);
  const Notice* told = f.notice("undo");
  ASSERT_NE(told, nullptr);
  EXPECT_TRUE(told->error);
  EXPECT_EQ(told->title, "Couldn’t undo the rename");
  EXPECT_EQ(told->detail, "It is no longer there.");
  EXPECT_TRUE(f.state.undo_stack.empty());
  EXPECT_TRUE(f.state.redo_stack.empty());
}

TEST(Renames, ANameThatIsNotUtf8RenamesThePairAndUndoBringsItBack) {
  RenameFixture f({"IMG_0001.jpg", "IMG_0001.CR3", "IMG_0001.xmp"});
  const std::string latin1 = "Caf\xe9";
  ASSERT_TRUE(rename_file(f.state, f.id("IMG_0001.jpg"), latin1 + ".jpg"));
  EXPECT_EQ(f.disk_names(), (Names{latin1 + ".CR3", latin1 + ".jpg", latin1 + ".xmp"}));
  EXPECT_EQ(f.last_step().size(), 3u);
  // The catalogue keeps names as text: the files left it, and no record names the old paths.
  EXPECT_TRUE(f.record_names().empty());

  undo(f.state);
  EXPECT_EQ(f.disk_names(), (Names{"IMG_0001.CR3", "IMG_0001.jpg", "IMG_0001.xmp"}));
  EXPECT_EQ(f.record_names(), f.disk_names()) << "back under text names, back in the catalogue";
}

}  // namespace
}  // namespace fotarium::app
