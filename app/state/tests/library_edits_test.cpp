#include "app/state/library_edits.h"

#include <sys/stat.h>

#include <fstream>

#include <fmt/ranges.h>

#include "app/state/folder_watch.h"
#include "app/state/poll.h"
#include "app/state/tests/state_fixtures.h"
#include "core/catalogue/library.h"
#include "core/scan/xmp.h"
#include "platform/watch/watch_keys.h"
#include "platform/files/file_times.h"
#include "platform/watch/folder_watcher.h"
#include "testing/file_fixtures.h"
#include "testing/scoped_env.h"

namespace fotarium::app {
namespace {

using namespace testing;
using namespace std::chrono_literals;
namespace fs = std::filesystem;
using core::read_bytes;

// The catalogued files of the folder "Project": three pictures, a RAW+JPEG pair that the
// view stacks, and a video.
const std::vector<std::string> project_files = {"a.jpg", "b.jpg", "c.jpg", "IMG_1.JPG", "IMG_1.CR2", "clip.mp4"};

struct EditsFixture {
  TempStorage storage;
  AppState state;
  std::string project_id;

  EditsFixture() {
    state.file_jobs = fileops_start({});
    fs::create_directories(folder());
    project_id = *core::add_project(state.library, folder().string());
    state.current_project = project_id;
    for (const std::string& name : project_files) add_file(name);
  }
  fs::path folder() const { return storage / "Project"; }
  void add_file(const std::string& name) {
    core::write_bytes(folder() / name, name);
    auto facts = core::file_facts(folder() / name);
    (void)core::project_add_files(state.library, (folder() / name).string(), (folder() / name).string(), false,
                                  *facts, true);
  }
  core::MediaProject& project() { return *core::find_project(state.library, project_id); }
  core::MediaFile& file(std::string_view name) {
    for (core::MediaFile& record : project().files) {
      if (record.name == name) return record;
    }
    throw std::runtime_error("no record " + std::string(name));
  }
  std::string id(std::string_view name) { return file(name).id; }
  std::vector<std::string> ids(std::initializer_list<std::string_view> names) {
    std::vector<std::string> out;
    for (std::string_view name : names) out.push_back(id(name));
    return out;
  }
  void create_folder(std::string id, std::string name, std::optional<std::string> parent = std::nullopt) {
    core::VirtualFolder folder;
    folder.id = std::move(id);
    folder.name = std::move(name);
    folder.parent_id = std::move(parent);
    ASSERT_TRUE(core::project_create_folder(state.library, project_id, folder));
  }
  // Everything an edit may touch: the records' user values, the virtual folders and the
  // files of the project folder with their bytes.
  std::string describe() {
    std::string text;
    for (const core::MediaFile& f : project().files) {
      text += fmt::format("{} m{} f{} r{} fl{} e{} in[{}]\n", f.name, f.marked, f.favorite,
                          f.rating ? int(*f.rating) : -1, f.flag ? int(*f.flag) : -1, f.image_edit.has_value(),
                          fmt::join(f.folder_ids, ","));
    }
    // Folders put back join the end of the list: their order is not compared.
    std::set<std::string> folders;
    for (const core::VirtualFolder& v : project().folders) {
      folders.insert(fmt::format("folder {} {} {} x{}\n", v.id, v.name, v.parent_id.value_or("-"), v.excluded));
    }
    for (const std::string& line : folders) text += line;
    for (const auto& entry : fs::directory_iterator(folder())) {
      if (entry.path().extension() != ".xmp") {
        text += fmt::format("disk {} {}\n", entry.path().filename().string(), read_bytes(entry.path()));
        continue;
      }
      // A sidecar that says nothing is as good as none.
      std::optional<core::FileMark> mark = core::read_sidecar_mark(entry.path()).value_or(std::nullopt);
      if (mark && *mark != core::FileMark{}) {
        text += fmt::format("sidecar {} r{} fl{}\n", entry.path().filename().string(), mark->rating ? int(*mark->rating) : -1,
                            mark->flag ? int(*mark->flag) : -1);
      }
    }
    return text;
  }
  const Notice* notice(std::string_view key) const {
    for (const Notice& n : state.activities.notices) {
      if (n.key == key) return &n;
    }
    return nullptr;
  }
  void wait_for_jobs() {
    auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (fileops_any_unfinished(*state.file_jobs) && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(2ms);
    }
  }
};

struct EditCase {
  const char* name;
  std::function<void(EditsFixture&)> before;  // sets the scene without a step of its own
  std::function<void(EditsFixture&)> edit;
  const char* label;
  std::function<void(EditsFixture&)> check;  // what the edit must have done
};

TEST(LibraryEdits, EveryEditIsOneStepThatUndoPutsBackAndRedoMakesAgain) {
  auto nothing = [](EditsFixture&) {};
  auto rate = [](std::string_view name, std::uint8_t value, bool rating = true) {
    return [=](EditsFixture& f) { ASSERT_TRUE(core::project_apply_mark(f.state.library, f.project_id, {f.id(name)}, rating, value)); };
  };
  auto in_folder = [](EditsFixture& f) {
    f.create_folder("trips", "Trips");
    ASSERT_TRUE(core::folder_change_members(f.state.library, f.project_id, f.ids({"a.jpg", "b.jpg"}), "trips", true));
  };
  const std::vector<EditCase> cases = {
      {"mark two, one already marked",
       [](EditsFixture& f) { ASSERT_TRUE(core::project_set_marked(f.state.library, f.project_id, {f.id("a.jpg")}, true)); },
       [](EditsFixture& f) { set_mark(f.state, f.ids({"a.jpg", "b.jpg"}), true); }, "Mark",
       [](EditsFixture& f) {
         EXPECT_TRUE(f.file("b.jpg").marked);
         EXPECT_EQ(std::get<MarkValues>(f.state.undo_stack.back().change).previous.size(), 1u);
       }},
      {"unmark",
       [](EditsFixture& f) { ASSERT_TRUE(core::project_set_marked(f.state.library, f.project_id, f.ids({"a.jpg", "b.jpg"}), true)); },
       [](EditsFixture& f) { toggle_mark(f.state, f.ids({"a.jpg", "b.jpg"})); }, "Unmark",
       [](EditsFixture& f) { EXPECT_FALSE(f.file("a.jpg").marked || f.file("b.jpg").marked); }},
      {"toggle a mix marks all",
       [](EditsFixture& f) { ASSERT_TRUE(core::project_set_marked(f.state.library, f.project_id, {f.id("a.jpg")}, true)); },
       [](EditsFixture& f) { toggle_mark(f.state, f.ids({"a.jpg", "c.jpg"})); }, "Mark",
       [](EditsFixture& f) { EXPECT_TRUE(f.file("a.jpg").marked && f.file("c.jpg").marked); }},
      {"unmark all",
       [](EditsFixture& f) { ASSERT_TRUE(core::project_set_marked(f.state.library, f.project_id, f.ids({"a.jpg", "clip.mp4"}), true)); },
       [](EditsFixture& f) { unmark_all(f.state); }, "Unmark All",
       [](EditsFixture& f) { EXPECT_FALSE(f.file("a.jpg").marked || f.file("clip.mp4").marked); }},
      {"favourite of a stacked pair", nothing, [](EditsFixture& f) { toggle_favorite(f.state, {f.id("IMG_1.JPG")}); },
       "Favorite", [](EditsFixture& f) { EXPECT_TRUE(f.file("IMG_1.JPG").favorite && f.file("IMG_1.CR2").favorite); }},
      {"unfavourite", [](EditsFixture& f) {
         ASSERT_TRUE(core::project_set_favorite(f.state.library, f.project_id, {f.id("a.jpg")}, true)); },
       [](EditsFixture& f) { toggle_favorite(f.state, {f.id("a.jpg")}); }, "Unfavorite",
       [](EditsFixture& f) { EXPECT_FALSE(f.file("a.jpg").favorite); }},
      {"rating", nothing, [](EditsFixture& f) { set_rating_or_flag(f.state, f.ids({"a.jpg", "clip.mp4"}), true, 4); },
       "Rate 4 Stars", [](EditsFixture& f) {
         EXPECT_EQ(f.file("a.jpg").rating, 4);
         EXPECT_FALSE(f.file("clip.mp4").rating) << "videos are not rated";
       }},
      {"clear rating", rate("a.jpg", 2), [](EditsFixture& f) { set_rating_or_flag(f.state, {f.id("a.jpg")}, true, 0); },
       "Clear Rating", [](EditsFixture& f) { EXPECT_FALSE(f.file("a.jpg").rating); }},
      {"pick", nothing, [](EditsFixture& f) { set_rating_or_flag(f.state, {f.id("a.jpg")}, false, 0); }, "Pick",
       [](EditsFixture& f) { EXPECT_EQ(f.file("a.jpg").flag, core::Flag::Pick); }},
      {"reject", rate("a.jpg", 0, false), [](EditsFixture& f) { set_rating_or_flag(f.state, {f.id("a.jpg")}, false, 1); },
       "Reject", [](EditsFixture& f) { EXPECT_EQ(f.file("a.jpg").flag, core::Flag::Reject); }},
      {"clear flag", rate("a.jpg", 1, false),
       [](EditsFixture& f) { set_rating_or_flag(f.state, {f.id("a.jpg")}, false, 2); }, "Clear Flag",
       [](EditsFixture& f) { EXPECT_FALSE(f.file("a.jpg").flag); }},
      {"add to folder with the stacked partner", in_folder,
       [](EditsFixture& f) { folder_add_or_remove_files(f.state, "trips", {f.id("IMG_1.JPG")}, true); }, "Add to Folder",
       [](EditsFixture& f) { EXPECT_EQ(f.file("IMG_1.CR2").folder_ids, std::vector<std::string>{"trips"}); }},
      {"remove from folder", in_folder,
       [](EditsFixture& f) { folder_add_or_remove_files(f.state, "trips", {f.id("a.jpg")}, false); },
       "Remove from Folder", [](EditsFixture& f) { EXPECT_TRUE(f.file("a.jpg").folder_ids.empty()); }},
      {"new edit recipes", nothing,
       [](EditsFixture& f) {
         core::Json bright(core::JsonObject{{"exposure", core::Json(0.5)}});
         apply_file_edits(f.state, {{f.id("a.jpg"), bright}, {f.id("b.jpg"), bright}}, "Paste Edit Settings");
       },
       "Paste Edit Settings",
       [](EditsFixture& f) { EXPECT_TRUE(f.file("a.jpg").image_edit && f.file("b.jpg").image_edit); }},
      {"sidecar of a RAW file follows its rating",
       [](EditsFixture& f) { f.state.settings.cull.xmp_sidecars = true; },
       [](EditsFixture& f) { set_rating_or_flag(f.state, {f.id("IMG_1.JPG")}, true, 5); }, "Rate 5 Stars",
       [](EditsFixture& f) {
         EXPECT_EQ(f.file("IMG_1.CR2").rating, 5);
         EXPECT_NE(read_bytes(f.folder() / "IMG_1.xmp").find("xmp:Rating=\"5\""), std::string::npos);
       }},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    EditsFixture f;
    c.before(f);
    const std::string before = f.describe();
    f.state.library_dirty_since.reset();

    c.edit(f);
    const std::string after = f.describe();
    ASSERT_EQ(f.state.undo_stack.size(), 1u);
    EXPECT_EQ(f.state.undo_stack.back().label, c.label);
    EXPECT_TRUE(f.state.library_dirty_since) << "the library is saved after the edit";
    EXPECT_NE(after, before);
    c.check(f);

    undo(f.state);
    EXPECT_EQ(f.describe(), before) << "undo puts every value back";
    ASSERT_EQ(f.state.redo_stack.size(), 1u);
    EXPECT_EQ(f.state.redo_stack.back().label, c.label);
    redo(f.state);
    EXPECT_EQ(f.describe(), after) << "redo makes the edit again";
    ASSERT_EQ(f.state.undo_stack.size(), 1u);
    EXPECT_EQ(f.state.undo_stack.back().label, c.label);
    undo(f.state);
    EXPECT_EQ(f.describe(), before) << "and undo once more";
  }
}

TEST(LibraryEdits, DeletingAShownFolderShowsTheProjectAndUndoBringsFoldersAndMembersBack) {
  EditsFixture f;
  f.create_folder("trips", "Trips");
  f.create_folder("day1", "Day 1", "trips");
  f.create_folder("keep", "Keep");
  ASSERT_TRUE(core::folder_change_members(f.state.library, f.project_id, f.ids({"a.jpg"}), "trips", true));
  ASSERT_TRUE(core::folder_change_members(f.state.library, f.project_id, f.ids({"a.jpg", "b.jpg"}), "day1", true));
  ASSERT_TRUE(core::folder_change_members(f.state.library, f.project_id, f.ids({"b.jpg"}), "keep", true));
  const std::string before = f.describe();
  set_collection(f.state, Collection{Collection::Kind::folder, "day1"});

  delete_folder(f.state, "trips");
  ASSERT_EQ(f.state.undo_stack.size(), 1u);
  EXPECT_EQ(f.state.undo_stack.back().label, "Delete Folder");
  EXPECT_EQ(f.project().folders.size(), 1u) << "the sub-folder went with it";
  EXPECT_TRUE(f.file("a.jpg").folder_ids.empty());
  EXPECT_EQ(f.file("b.jpg").folder_ids, std::vector<std::string>{"keep"});
  EXPECT_EQ(f.state.collection, Collection{}) << "a view of a deleted sub-folder shows the whole project";
  const std::string deleted = f.describe();

  undo(f.state);
  EXPECT_EQ(f.describe(), before) << "folders, their order of members and the untouched folder as they were";
  EXPECT_EQ(f.state.collection, Collection{}) << "undo does not switch the view back";
  ASSERT_EQ(f.state.redo_stack.size(), 1u);
  EXPECT_EQ(std::get<FoldersRestored>(f.state.redo_stack.back().change).folder_ids,
            (std::vector<std::string>{"trips", "day1"}));

  set_collection(f.state, Collection{Collection::Kind::folder, "day1"});
  redo(f.state);
  EXPECT_EQ(f.describe(), deleted);
  EXPECT_EQ(f.state.collection, (Collection{Collection::Kind::folder, "day1"})) << "redo leaves the view alone";
  undo(f.state);
  EXPECT_EQ(f.describe(), before);

  // An empty folder changes no file, and its deletion can still be taken back.
  ASSERT_TRUE(core::folder_change_members(f.state.library, f.project_id, f.ids({"b.jpg"}), "keep", false));
  delete_folder(f.state, "keep");
  EXPECT_EQ(f.state.undo_stack.back().label, "Delete Folder");
  undo(f.state);
  EXPECT_EQ(f.project().folders.back().id, "keep");
}

struct LabelCase {
  const char* name;
  std::vector<std::optional<std::uint8_t>> ratings;  // of a.jpg, b.jpg, c.jpg
  std::vector<std::optional<core::Flag>> flags;
  bool rating;
  std::uint8_t value;
  std::optional<std::string> label;  // none: nothing is recorded or changed
};

TEST(LibraryEdits, RatingsTakeTheirLabelFromTheFinalValueAndFlagsNeverToggle) {
  using core::Flag;
  const std::optional<std::uint8_t> no_rating;
  const std::optional<Flag> no_flag;
  const std::vector<LabelCase> cases = {
      {"the same rating again clears it", {4, 4, 4}, {}, true, 4, "Clear Rating"},
      {"one picture lacks the rating", {4, 3, 4}, {}, true, 4, "Rate 4 Stars"},
      {"one star", {}, {}, true, 1, "Rate 1 Star"},
      {"clearing ratings that none has", {}, {}, true, 0, std::nullopt},
      {"clearing one rating", {no_rating, 2, no_rating}, {}, true, 0, "Clear Rating"},
      {"a rating beyond five stars", {}, {}, true, 6, std::nullopt},
      {"pick on picked files", {}, {Flag::Pick, Flag::Pick, Flag::Pick}, false, 0, std::nullopt},
      {"pick when one is rejected", {}, {Flag::Pick, Flag::Reject, Flag::Pick}, false, 0, "Pick"},
      {"reject on rejected files", {}, {Flag::Reject, Flag::Reject, Flag::Reject}, false, 1, std::nullopt},
      {"clear flags that none has", {}, {}, false, 2, std::nullopt},
      {"clear one flag", {}, {no_flag, Flag::Reject, no_flag}, false, 2, "Clear Flag"},
  };
  for (const LabelCase& c : cases) {
    SCOPED_TRACE(c.name);
    EditsFixture f;
    const std::vector<std::string> ids = f.ids({"a.jpg", "b.jpg", "c.jpg"});
    for (std::size_t i = 0; i < ids.size(); ++i) {
      if (i < c.ratings.size()) f.project().files[i].rating = c.ratings[i];
      if (i < c.flags.size()) f.project().files[i].flag = c.flags[i];
    }
    const std::string before = f.describe();
    set_rating_or_flag(f.state, ids, c.rating, c.value);
    if (!c.label) {
      EXPECT_TRUE(f.state.undo_stack.empty());
      EXPECT_EQ(f.describe(), before);
      EXPECT_FALSE(f.state.library_dirty_since);
      continue;
    }
    ASSERT_EQ(f.state.undo_stack.size(), 1u);
    EXPECT_EQ(f.state.undo_stack.back().label, *c.label);
  }

  // Only videos: nothing is rated, flagged or recorded.
  EditsFixture f;
  set_rating_or_flag(f.state, {f.id("clip.mp4")}, true, 3);
  set_rating_or_flag(f.state, {f.id("clip.mp4")}, false, 0);
  EXPECT_TRUE(f.state.undo_stack.empty());
  EXPECT_FALSE(f.file("clip.mp4").rating || f.file("clip.mp4").flag);
}

TEST(LibraryEdits, TheHistoryKeepsTwoHundredStepsAndANewEditEndsRedo) {
  EditsFixture f;
  const std::vector<std::string> a = {f.id("a.jpg")};
  for (int i = 0; i < 201; ++i) toggle_mark(f.state, a);
  EXPECT_EQ(f.state.undo_stack.size(), 200u);
  EXPECT_TRUE(f.file("a.jpg").marked) << "201 toggles leave it marked";
  for (int i = 0; i < 201; ++i) undo(f.state);
  EXPECT_TRUE(f.state.undo_stack.empty());
  EXPECT_EQ(f.state.redo_stack.size(), 200u);
  EXPECT_TRUE(f.file("a.jpg").marked) << "the first step was dropped, so its mark stays";

  // Undo, a new edit, then redo: the new edit emptied the redo stack.
  redo(f.state);
  EXPECT_FALSE(f.file("a.jpg").marked);
  undo(f.state);
  toggle_favorite(f.state, a);
  EXPECT_TRUE(f.state.redo_stack.empty());
  redo(f.state);
  EXPECT_TRUE(f.file("a.jpg").marked);
  EXPECT_EQ(f.state.undo_stack.back().label, "Favorite");

  // A step of a project that is gone leaves both stacks.
  f.state.library.projects.clear();
  undo(f.state);
  EXPECT_TRUE(f.state.undo_stack.empty());
  EXPECT_TRUE(f.state.redo_stack.empty());
}

TEST(LibraryEdits, TrashingARawPairWithItsSidecarThroughTheJobQueueIsUndoneWhole) {
  EditsFixture f;
  core::ScopedEnv data_home("XDG_DATA_HOME", (f.storage / "xdg").string());
  core::write_bytes(f.folder() / "IMG_1.xmp", "sidecar");
  const std::string before = f.describe();
  fileops_queue_recycle(*f.state.file_jobs, {f.folder() / "IMG_1.JPG", f.folder() / "IMG_1.CR2"});
  f.wait_for_jobs();
  poll_state(f.state);
  ASSERT_EQ(f.state.undo_stack.size(), 1u);
  EXPECT_EQ(f.state.undo_stack.back().label, "Move to Trash");
  for (const char* name : {"IMG_1.JPG", "IMG_1.CR2", "IMG_1.xmp"}) EXPECT_FALSE(fs::exists(f.folder() / name)) << name;
  EXPECT_EQ(f.project().files.size(), 4u);

  undo(f.state);
  EXPECT_EQ(f.describe(), before) << "the pair, its sidecar and their records are back, bytes and all";
  EXPECT_TRUE(fs::is_empty(f.storage / "xdg/Trash/files"));
  EXPECT_TRUE(fs::is_empty(f.storage / "xdg/Trash/info"));

  redo(f.state);
  f.wait_for_jobs();
  poll_state(f.state);
  EXPECT_FALSE(fs::exists(f.folder() / "IMG_1.xmp"));
  EXPECT_EQ(f.state.undo_stack.size(), 1u);
}

// Sets the file's modified time in whole milliseconds.
void set_mtime(const fs::path& path, double ms) {
  ASSERT_TRUE(platform::files::set_file_times_ms(path, ms, std::nullopt));
}
double mtime(const fs::path& path) {
  struct stat facts {};
  EXPECT_EQ(::stat(path.c_str(), &facts), 0);
  return double(facts.st_mtim.tv_sec) * 1000 + double(facts.st_mtim.tv_nsec / 1'000'000);
}

TEST(LibraryEdits, FileDatesGoBackAndForthAndAVanishedFileIsSkippedQuietly) {
  EditsFixture f;
  const fs::path a = f.folder() / "a.jpg";
  const double old_time = 1'500'000'000'000, new_time = 1'600'000'000'000;
  set_mtime(a, new_time);
  FileDatesChange change{{a.string(), old_time, std::nullopt}, {(f.folder() / "gone.jpg").string(), old_time, std::nullopt}};
  push_undo(f.state, set_dates_label, change);

  undo(f.state);
  EXPECT_EQ(mtime(a), old_time);
  EXPECT_EQ(f.file("a.jpg").modified, old_time) << "the catalogue follows";
  EXPECT_EQ(f.notice("file-dates"), nullptr) << "the vanished file is no failure";
  ASSERT_EQ(f.state.redo_stack.size(), 1u);
  const auto& reverse = std::get<FileDatesChange>(f.state.redo_stack.back().change);
  ASSERT_EQ(reverse.size(), 1u);
  EXPECT_EQ(reverse[0].modified, new_time);

  redo(f.state);
  EXPECT_EQ(mtime(a), new_time);
  EXPECT_EQ(f.file("a.jpg").modified, new_time);

  // A creation time cannot be put back here: the modified time is, and the notice says
  // what was not.
  push_undo(f.state, set_dates_label, FileDatesChange{{a.string(), old_time, 1'000'000'000'000.0}});
  undo(f.state);
  EXPECT_EQ(mtime(a), old_time);
  const Notice* partial = f.notice("file-dates");
  ASSERT_NE(partial, nullptr);
  EXPECT_TRUE(partial->error);
  EXPECT_EQ(partial->title, "Couldn’t change the dates back");
  EXPECT_EQ(partial->detail, a.string() + ": its creation time can’t be changed on this system");

  // Only vanished files: nothing to redo.
  push_undo(f.state, set_dates_label, FileDatesChange{{(f.folder() / "gone.jpg").string(), old_time, std::nullopt}});
  undo(f.state);
  EXPECT_TRUE(f.state.redo_stack.empty());
}

// An earlier version of a file in the desktop's Trash, as the rewriting job leaves it.
fs::path plant_in_trash(const fs::path& trash, const std::string& name, std::string_view bytes) {
  core::write_bytes(trash / "files" / name, bytes);
  core::write_bytes(trash / "info" / (name + ".trashinfo"), "[Trash Info]\n");
  return trash / "files" / name;
}

TEST(LibraryEdits, RewrittenFilesSwapWithTheirEarlierVersionsInTheTrash) {
  EditsFixture f;
  core::ScopedEnv data_home("XDG_DATA_HOME", (f.storage / "xdg").string());
  const fs::path trash = f.storage / "xdg/Trash";
  const fs::path a = f.folder() / "a.jpg", b = f.folder() / "b.jpg";
  core::write_bytes(a, "scrubbed a");
  const fs::path earlier_a = plant_in_trash(trash, "a.jpg", "original a");
  std::vector<std::string> forgotten;
  f.state.privacy_cache_forget = [&](const std::vector<std::string>& paths) { forgotten = paths; };
  push_undo(f.state, "Remove Private Info", ReplacedFiles{{{a.string(), earlier_a.string()}}});

  undo(f.state);
  EXPECT_EQ(read_bytes(a), "original a");
  EXPECT_FALSE(fs::exists(trash / "info/a.jpg.trashinfo")) << "the earlier version's record left with it";
  ASSERT_EQ(f.state.redo_stack.size(), 1u);
  const auto& reverse = std::get<ReplacedFiles>(f.state.redo_stack.back().change);
  ASSERT_EQ(reverse.items.size(), 1u);
  EXPECT_EQ(read_bytes(reverse.items[0].second), "scrubbed a") << "the rewritten version waits in the Trash";
  EXPECT_TRUE(fs::exists(trash / "info" / (fs::path(reverse.items[0].second).filename().string() + ".trashinfo")));
  EXPECT_EQ(forgotten, std::vector<std::string>{a.string()});
  EXPECT_TRUE(f.state.scanning.contains(f.project_id)) << "the project is scanned again";

  redo(f.state);
  EXPECT_EQ(read_bytes(a), "scrubbed a");
  ASSERT_EQ(f.state.undo_stack.size(), 1u);
  EXPECT_EQ(read_bytes(std::get<ReplacedFiles>(f.state.undo_stack.back().change).items[0].second), "original a");

  // An earlier version that left the Trash: the current file stays where it is, and so
  // does a file that is gone.
  f.state.undo_stack.clear();
  core::write_bytes(b, "scrubbed b");
  push_undo(f.state, "Remove Private Info",
            ReplacedFiles{{{b.string(), (trash / "files/emptied.jpg").string()},
                           {(f.folder() / "gone.jpg").string(), earlier_a.string()}}});
  undo(f.state);
  EXPECT_EQ(read_bytes(b), "scrubbed b");
  const Notice* failed = f.notice("undo");
  ASSERT_NE(failed, nullptr);
  EXPECT_EQ(failed->title, "Couldn’t put the file back");
  EXPECT_TRUE(failed->error);
  EXPECT_TRUE(f.state.redo_stack.empty());
}

TEST(LibraryEdits, SidecarsReadBackWithExiftoolAndTheWatcherTakesThemForTheProgramsOwn) {
  EditsFixture f;
  f.state.settings.cull.xmp_sidecars = true;
  f.state.folder_watch = platform::watch::watcher_new(100ms, [] {});
  sync_folder_watch(f.state);
  std::this_thread::sleep_for(300ms);  // the watch thread sets its watches up
  (void)platform::watch::watcher_take_changed(*f.state.folder_watch);
  const fs::path sidecar = f.folder() / "IMG_1.xmp";

  struct Step {
    bool rating;
    std::uint8_t value;
    const char* expected;  // what exiftool prints of the sidecar's XMP
  };
  for (const Step& step : {Step{true, 3, "Rating 3"}, Step{false, 0, "Tagged Yes"}, Step{false, 1, "Rating -1"}}) {
    SCOPED_TRACE(step.expected);
    set_rating_or_flag(f.state, {f.id("IMG_1.CR2")}, step.rating, step.value);
    core::CommandResult all = core::run_command("exiftool -S -XMP:all " + core::shell_quoted(sidecar) + " 2>&1");
    ASSERT_EQ(all.status, 0) << all.output;
    std::string words = std::string(step.expected);
    std::string key = words.substr(0, words.find(' ')), value = words.substr(words.find(' ') + 1);
    EXPECT_NE(all.output.find(key + ": " + value), std::string::npos) << all.output;
  }
  {
    std::lock_guard lock(f.state.folder_watch->shared->mutex);
    EXPECT_TRUE(f.state.folder_watch->shared->muted.contains(platform::watch::watch_path_key(sidecar)));
  }
  std::this_thread::sleep_for(500ms);
  sync_folder_watch(f.state);
  EXPECT_TRUE(f.state.scan_queue.empty()) << "the program's own sidecar writes start no scan";

  // A sidecar that cannot be written is reported; the rating is made all the same.
  fs::remove(sidecar);
  fs::create_directories(sidecar / "blocked");
  set_rating_or_flag(f.state, {f.id("IMG_1.CR2")}, true, 5);
  EXPECT_EQ(f.file("IMG_1.CR2").rating, 5);
  const Notice* failed = f.notice("xmp");
  ASSERT_NE(failed, nullptr);
  EXPECT_EQ(failed->title, "XMP sidecar not saved");
  EXPECT_FALSE(failed->detail.empty());

  // Switched off, sidecars are left alone.
  fs::remove_all(sidecar);
  f.state.settings.cull.xmp_sidecars = false;
  set_rating_or_flag(f.state, {f.id("IMG_1.CR2")}, true, 2);
  EXPECT_FALSE(fs::exists(sidecar));
}

TEST(LibraryEdits, SavingFoldersTakesTheSelectionOrShowsTheNewFolder) {
  EditsFixture f;
  core::VirtualFolder spec;
  spec.id = "picks";
  spec.name = "Picks";
  core::VirtualFolder nameless;
  nameless.id = "x";
  EXPECT_EQ(save_folder(f.state, nameless, false).error(), "Name the folder to create it.");

  f.state.selection = {f.id("a.jpg"), f.id("IMG_1.JPG"), f.id("b.jpg")};
  ASSERT_TRUE(save_folder(f.state, spec, true));
  ASSERT_EQ(f.state.undo_stack.size(), 1u);
  EXPECT_EQ(f.state.undo_stack.back().label, "Add to Folder");
  for (const char* name : {"a.jpg", "b.jpg", "IMG_1.JPG", "IMG_1.CR2"}) {
    EXPECT_EQ(f.file(name).folder_ids, std::vector<std::string>{"picks"}) << name;
  }
  EXPECT_EQ(f.state.collection, Collection{}) << "the view stays where it was";

  // Saved again (renamed, excluded): nothing else happens.
  spec.name = "Best";
  ASSERT_TRUE(save_folder(f.state, spec, true));
  EXPECT_EQ(f.project().folders[0].name, "Best");
  EXPECT_EQ(f.state.undo_stack.size(), 1u);
  set_virtual_folder_excluded(f.state, "picks", true);
  EXPECT_TRUE(f.project().folders[0].excluded);
  EXPECT_EQ(f.state.undo_stack.size(), 1u);

  // Nothing selected, or a smart folder: the new folder becomes the view.
  f.state.selection.clear();
  spec.id = "empty";
  ASSERT_TRUE(save_folder(f.state, spec, true));
  EXPECT_EQ(f.state.collection, (Collection{Collection::Kind::folder, "empty"}));

  f.state.current_project.reset();
  EXPECT_EQ(save_folder(f.state, spec, false).error(), "Open a project first.");
}

TEST(LibraryEdits, ExcludedDiskFoldersRescanTheProjectAndFoldersOutsideItAreRefused) {
  EditsFixture f;
  fs::create_directories(f.folder() / "private");
  f.state.watched_roots = {f.folder().string()};
  set_folder_excluded(f.state, "private", true);
  EXPECT_EQ(f.project().excluded_paths, std::vector<std::string>{(f.folder() / "private").string()});
  EXPECT_TRUE(f.state.watched_roots.empty()) << "the watcher gets the new exclusions";
  EXPECT_TRUE(f.state.scanning.contains(f.project_id));
  EXPECT_TRUE(f.state.library_dirty_since);

  set_folder_excluded(f.state, "private", false);
  EXPECT_TRUE(f.project().excluded_paths.empty());

  set_folder_excluded(f.state, "", true);
  const Notice* refused = f.notice("exclude");
  ASSERT_NE(refused, nullptr);
  EXPECT_EQ(refused->title, "The folder couldn’t be changed");
  EXPECT_EQ(refused->detail, "Choose a folder inside the project.");
}

TEST(LibraryEdits, FilesTheProgramWroteAreCataloguedAndNestedProjectsRescanTogether) {
  EditsFixture f;
  const fs::path written = f.folder() / "export.jpg";
  core::write_bytes(written, "exported");
  library_add_new_file(f.state, written);
  EXPECT_EQ(f.project().files.size(), project_files.size() + 1);
  EXPECT_EQ(f.project().files.back().kind, core::MediaKind::Image);
  EXPECT_TRUE(f.state.library_dirty_since);

  // A name that is not UTF-8 cannot be kept in library.json: the library refuses it
  // quietly, as a scan does, and the file stays as it is.
  f.state.library_dirty_since.reset();
  core::write_bytes(f.folder() / "export \xff.jpg", "exported");
  library_add_new_file(f.state, f.folder() / "export \xff.jpg");
  EXPECT_EQ(f.project().files.size(), project_files.size() + 1);
  EXPECT_TRUE(f.state.library_dirty_since);

  f.state.library_dirty_since.reset();
  library_add_new_file(f.state, f.folder() / "never written.jpg");
  EXPECT_EQ(f.project().files.size(), project_files.size() + 1);
  EXPECT_FALSE(f.state.library_dirty_since);

  // Outside every project: no record, and still a save.
  core::write_bytes(f.storage / "Elsewhere/x.jpg", "bytes");
  library_add_new_file(f.state, f.storage / "Elsewhere/x.jpg");
  EXPECT_TRUE(f.state.library_dirty_since);

  fs::create_directories(f.folder() / "inner");
  fs::create_directories(f.storage / "Project2");
  fs::create_directories(f.storage / "project");
  std::string inner = *core::add_project(f.state.library, (f.folder() / "inner").string());
  std::string sibling = *core::add_project(f.state.library, (f.storage / "Project2").string());
  std::string other_case = *core::add_project(f.state.library, (f.storage / "project").string());
  refresh_projects_for_paths(f.state, {(f.folder() / "inner/x.jpg").string()});
  EXPECT_TRUE(f.state.scanning.contains(f.project_id));
  EXPECT_TRUE(f.state.scanning.contains(inner));
  EXPECT_FALSE(f.state.scanning.contains(sibling)) << "a folder whose name merely begins alike";
  EXPECT_FALSE(f.state.scanning.contains(other_case)) << "names compare exactly";
}

TEST(LibraryEdits, ANewEditTakesTheCurrentProjectOrNone) {
  EditsFixture f;
  int repaints = 0;
  f.state.repaint = [&] { ++repaints; };
  new_edit_from_project(f.state);
  ASSERT_TRUE(f.state.video_editor.edit_open());
  EXPECT_EQ(f.state.video_editor.edit->project_id, f.project_id);
  EXPECT_EQ(f.state.video_editor.edit->name, f.project().name);
  EXPECT_EQ(f.state.video_editor.project_folder, f.project().path);
  EXPECT_EQ(repaints, 1);

  f.state.current_project.reset();
  new_edit_from_project(f.state);
  EXPECT_EQ(f.state.video_editor.edit, (OpenEdit{"standalone", "Untitled project"}));
  EXPECT_FALSE(f.state.video_editor.project_folder);
}

}  // namespace
}  // namespace fotarium::app
