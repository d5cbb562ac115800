#include "app/ui/folders/folder_editor.h"

#include <ctime>

#include <gtest/gtest.h>

#include "app/state/library_edits.h"
#include "app/state/selection.h"
#include "app/state/tests/jobs_fixture.h"
#include "core/catalogue/library.h"

namespace fotarium::app::ui {
namespace {

using testing::JobsFixture;

// UTC milliseconds of a local wall-clock time.
double local_ms(int year, int month, int day, int hour, int minute) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_isdst = -1;
  return static_cast<double>(std::mktime(&t)) * 1000.0;
}

struct EditorFixture : JobsFixture {
  EditorFixture() : JobsFixture({"a.jpg", "b.JPG", "c.mp4", "d.mov", "e.png", "old/f.mp4"}) {
    folder_editor_store(std::nullopt);
  }
  ~EditorFixture() { folder_editor_store(std::nullopt); }
  core::MediaProject& project_record() { return *core::find_project(state.library, project_id); }
  core::MediaFile& file(std::string_view name) {
    for (core::MediaFile& f : project_record().files) {
      if (f.name == name) return f;
    }
    throw std::runtime_error("no file");
  }
  const core::VirtualFolder* folder_named(std::string_view name) {
    for (const core::VirtualFolder& f : project_record().folders) {
      if (f.name == name) return &f;
    }
    return nullptr;
  }
  void add_folder(std::string id, std::string name, std::optional<std::string> parent = std::nullopt) {
    core::VirtualFolder f;
    f.id = std::move(id);
    f.name = std::move(name);
    f.parent_id = std::move(parent);
    ASSERT_TRUE(core::project_create_folder(state.library, project_id, f));
  }
};

TEST(FolderEditor, BuildsTheFolderSavingWouldStore) {
  struct Case {
    const char* what;
    FolderEditor editor;
    core::FolderRule rule;
    std::string name;
  };
  FolderEditor manual;
  manual.name = "  Trips  ";
  manual.extensions = "jpg";
  manual.from = "2026-10-16";
  manual.kind = core::MediaKind::Image;
  FolderEditor smart;
  smart.smart = true;
  smart.name = "Clips";
  smart.extensions = "JPG, .jpg  jpeg";
  smart.from = " 16.10.2026 ";
  smart.until = "16 Oct 2027";
  smart.kind = core::MediaKind::Video;
  FolderEditor loose = smart;
  loose.extensions = " , ";
  loose.from = " 16.10.26 ";
  loose.until = "   ";
  loose.kind.reset();
  const Case cases[] = {
      {"a manual folder keeps no rule", manual, {}, "Trips"},
      {"a smart folder's texts are read", smart,
       {core::MediaKind::Video, std::vector<std::string>{"jpg", "jpeg"}, std::nullopt, "2026-10-16", "2027-10-16"},
       "Clips"},
      {"texts that are no days are kept trimmed", loose, {std::nullopt, std::nullopt, std::nullopt, "16.10.26", std::nullopt},
       "Clips"},
  };
  EditorFixture f;
  for (const Case& c : cases) {
    core::VirtualFolder built = folder_editor_build(f.state, c.editor);
    EXPECT_EQ(built.rules, c.rule) << c.what;
    EXPECT_EQ(built.name, c.name) << c.what;
    EXPECT_EQ(built.type, c.editor.smart ? core::FolderType::Smart : core::FolderType::Manual) << c.what;
    EXPECT_EQ(built.id.size(), 32u) << c.what;
    EXPECT_EQ(built.id.find_first_not_of("0123456789abcdef"), std::string::npos) << built.id;
  }
  // Two folders built one after the other get different ids.
  EXPECT_NE(folder_editor_build(f.state, manual).id, folder_editor_build(f.state, manual).id);
}

TEST(FolderEditor, EditingKeepsTheIdTheExcludedFlagAndTheStatus) {
  EditorFixture f;
  core::VirtualFolder clips;
  clips.id = "clips";
  clips.name = "Clips";
  clips.type = core::FolderType::Smart;
  clips.excluded = true;
  clips.rules.kind = core::MediaKind::Video;
  clips.rules.extensions = std::vector<std::string>{"mp4", "mov"};
  clips.rules.status = core::Json("kept");
  clips.rules.date_from = "2026-01-02";
  ASSERT_TRUE(core::project_create_folder(f.state.library, f.project_id, clips));

  virtual_folder_editor_edit(f.state, "clips");
  std::optional<FolderEditor> editor = folder_editor_copy();
  ASSERT_TRUE(editor);
  EXPECT_EQ(sheet_id(f.state.sheet), kVirtualFolderSheet);
  EXPECT_EQ(editor->extensions, "mp4, mov");
  EXPECT_EQ(editor->from, "2026-01-02");
  EXPECT_EQ(editor->until, "");
  EXPECT_EQ(editor->editing_id, std::optional<std::string>("clips"));
  EXPECT_TRUE(editor->smart);
  EXPECT_FALSE(editor->with_selection);

  // Switched to manual: the rule goes, its status stays.
  folder_editor_change([](FolderEditor& e) {
    e.smart = false;
    e.name = " Clips 2 ";
  });
  ASSERT_TRUE(folder_editor_save(f.state));
  const core::VirtualFolder* saved = f.folder_named("Clips 2");
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->id, "clips");
  EXPECT_TRUE(saved->excluded);
  EXPECT_EQ(saved->type, core::FolderType::Manual);
  core::FolderRule status_only;
  status_only.status = core::Json("kept");
  EXPECT_EQ(saved->rules, status_only);
  EXPECT_EQ(f.project_record().folders.size(), 1u);
  EXPECT_FALSE(folder_editor_copy());
  EXPECT_FALSE(sheet_open(f.state.sheet));

  // An unknown id or no project opens nothing.
  virtual_folder_editor_edit(f.state, "nowhere");
  EXPECT_FALSE(folder_editor_copy());
  f.state.current_project.reset();
  virtual_folder_editor_edit(f.state, "clips");
  EXPECT_FALSE(folder_editor_copy());
}

TEST(FolderEditor, OpeningTakesTheShownFolderAsParent) {
  EditorFixture f;
  f.add_folder("a", "A");
  virtual_folder_editor_open(f.state, false, true);
  EXPECT_EQ(folder_editor_copy()->parent_id, std::nullopt);
  EXPECT_EQ(folder_editor_copy()->name, "New Folder");
  set_collection(f.state, Collection{Collection::Kind::folder, "a"});
  virtual_folder_editor_open(f.state, true, false);
  std::optional<FolderEditor> editor = folder_editor_copy();
  EXPECT_EQ(editor->parent_id, std::optional<std::string>("a"));
  EXPECT_EQ(editor->name, "New Smart Folder");
  EXPECT_TRUE(editor->smart);
  EXPECT_FALSE(editor->with_selection);
  EXPECT_EQ(sheet_id(f.state.sheet), kVirtualFolderSheet);
}

TEST(FolderEditor, SavingANewFolderTakesTheSelectionOrBecomesTheView) {
  EditorFixture f;
  // With files selected, a new manual folder takes them and the view stays.
  f.state.selection = {f.file("a.jpg").id, f.file("c.mp4").id};
  virtual_folder_editor_open(f.state, false, true);
  folder_editor_change([](FolderEditor& e) { e.name = "Trips"; });
  ASSERT_TRUE(folder_editor_save(f.state));
  const core::VirtualFolder* trips = f.folder_named("Trips");
  ASSERT_TRUE(trips);
  EXPECT_EQ(f.file("a.jpg").folder_ids, std::vector<std::string>{trips->id});
  EXPECT_EQ(f.file("c.mp4").folder_ids, std::vector<std::string>{trips->id});
  EXPECT_TRUE(f.file("b.JPG").folder_ids.empty());
  EXPECT_EQ(f.state.collection.kind, Collection::Kind::all);
  EXPECT_EQ(f.state.undo_stack.back().label, "Add to Folder");

  // A smart folder with the same selection becomes the view instead.
  virtual_folder_editor_open(f.state, true, true);
  folder_editor_change([](FolderEditor& e) { e.extensions = "mp4"; });
  ASSERT_TRUE(folder_editor_save(f.state));
  const core::VirtualFolder* smart = f.folder_named("New Smart Folder");
  ASSERT_TRUE(smart);
  EXPECT_EQ(f.state.collection, (Collection{Collection::Kind::folder, smart->id}));
  EXPECT_TRUE(f.file("e.png").folder_ids.empty());

  // Nothing selected: the new manual folder becomes the view.
  f.state.selection.clear();
  virtual_folder_editor_open(f.state, false, true);
  ASSERT_TRUE(folder_editor_save(f.state));
  const core::VirtualFolder* plain = f.folder_named("New Folder");
  ASSERT_TRUE(plain);
  EXPECT_EQ(f.state.collection, (Collection{Collection::Kind::folder, plain->id}));
  // ...and inside the folder shown, since the editor opened while it was shown.
  virtual_folder_editor_open(f.state, false, false);
  folder_editor_change([](FolderEditor& e) { e.name = "Inner"; });
  ASSERT_TRUE(folder_editor_save(f.state));
  EXPECT_EQ(f.folder_named("Inner")->parent_id, std::optional<std::string>(plain->id));
}

TEST(FolderEditor, AFailedSaveKeepsTheEditorWithItsMessage) {
  EditorFixture f;
  f.add_folder("a", "A");
  f.add_folder("b", "B", "a");
  EXPECT_EQ(folder_editor_save(f.state).error(), "no folder sheet");

  struct Case {
    const char* what;
    std::function<void(FolderEditor&)> change;
    bool drop_project;
    std::string message;
  };
  const Case cases[] = {
      {"blank name", [](FolderEditor& e) { e.name = "   "; }, false, "Name the folder to create it."},
      {"inside itself",
       [](FolderEditor& e) {
         e.editing_id = "a";
         e.parent_id = "b";
       },
       false, "A folder can’t be inside itself."},
      {"no project", [](FolderEditor&) {}, true, "Open a project first."},
  };
  for (const Case& c : cases) {
    std::vector<core::VirtualFolder> before = f.project_record().folders;
    virtual_folder_editor_open(f.state, false, false);
    folder_editor_change(c.change);
    std::optional<std::string> project = f.state.current_project;
    if (c.drop_project) f.state.current_project.reset();
    auto saved = folder_editor_save(f.state);
    f.state.current_project = project;
    ASSERT_FALSE(saved) << c.what;
    EXPECT_EQ(saved.error(), c.message) << c.what;
    std::optional<FolderEditor> kept = folder_editor_copy();
    ASSERT_TRUE(kept) << c.what;
    EXPECT_EQ(kept->save_error, std::optional<std::string>(c.message)) << c.what;
    EXPECT_EQ(sheet_id(f.state.sheet), kVirtualFolderSheet) << c.what;
    EXPECT_EQ(f.project_record().folders, before) << c.what;
  }

  // The sheet's own checks, before any save.
  FolderEditor editing;
  editing.name = "A";
  editing.editing_id = "a";
  editing.parent_id = "b";
  EXPECT_EQ(folder_editor_check(f.state, folder_editor_build(f.state, editing)),
            std::optional<std::string>("A folder can’t be inside itself."));
  editing.parent_id.reset();
  EXPECT_EQ(folder_editor_check(f.state, folder_editor_build(f.state, editing)), std::nullopt);
  editing.smart = true;
  editing.until = "31.02.2026";
  EXPECT_EQ(folder_editor_day_message(editing), std::optional<std::string>("Dates like 2026-10-16 or 16.10.2026."));
  editing.smart = false;
  EXPECT_EQ(folder_editor_day_message(editing), std::nullopt);
}

TEST(FolderEditor, TheMatchCountFollowsTheRuleAndLeavesExcludedFoldersOut) {
  EditorFixture f;
  double late_on_the_16th = local_ms(2026, 10, 16, 23, 30);
  double early_on_the_17th = local_ms(2026, 10, 17, 0, 10);
  for (core::MediaFile& file : f.project_record().files) file.modified = local_ms(2026, 10, 10, 12, 0);
  f.file("c.mp4").modified = late_on_the_16th;
  f.file("d.mov").modified = early_on_the_17th;
  f.file("c.mp4").kind = f.file("d.mov").kind = f.file("f.mp4").kind = core::MediaKind::Video;

  struct Case {
    const char* what;
    core::FolderRule rule;
    std::uint64_t count;
  };
  const Case cases[] = {
      {"no criteria", {}, 6},
      {"videos", {core::MediaKind::Video, {}, {}, {}, {}}, 3},
      {"extensions in any case", {std::nullopt, std::vector<std::string>{".JPG"}, {}, {}, {}}, 2},
      {"until includes the whole last day", {core::MediaKind::Video, {}, {}, "2026-10-11", "2026-10-16"}, 1},
      {"from starts at midnight", {std::nullopt, {}, {}, "2026-10-17", {}}, 1},
      {"a day that is no day matches nothing", {std::nullopt, {}, {}, "16.10.26", {}}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(folder_rule_match_count(f.state, c.rule), c.count) << c.what;

  // Files inside an excluded disk folder are not counted.
  f.project_record().excluded_paths.push_back((f.folder() / "old").string());
  EXPECT_EQ(folder_rule_match_count(f.state, core::FolderRule{core::MediaKind::Video, {}, {}, {}, {}}), 2u);
  f.state.current_project.reset();
  EXPECT_EQ(folder_rule_match_count(f.state, {}), 0u);

  EXPECT_EQ(match_count_text(0), "0 files match");
  EXPECT_EQ(match_count_text(1), "1 file matches");
  EXPECT_EQ(match_count_text(1234), "1,234 files match");
}

}  // namespace
}  // namespace fotarium::app::ui
