#include "app/state/selection.h"

#include <climits>

#include "app/state/tests/state_fixtures.h"
#include "core/catalogue/library.h"
#include "core/catalogue/library_marks.h"
#include "core/scan/scan.h"

namespace fotarium::app {
namespace {

using Ids = std::unordered_set<std::string>;

// A current project "p" at "/p" holding the files of these relative paths; the view
// sorts them by name.
std::unique_ptr<AppState> state_with(const std::vector<std::string>& paths) {
  auto state = std::make_unique<AppState>();
  core::MediaProject project;
  project.id = "p";
  project.path = "/p";
  for (const std::string& path : paths) project.files.push_back(core::make_media_file(project, path, 1, 1));
  core::sort_files_naturally(project.files);
  state->library.projects.push_back(project);
  state->current_project = "p";
  return state;
}

std::string id_of(const AppState& state, std::string_view path) {
  for (const core::MediaFile& file : state.library.projects[0].files)
    if (file.relative_path == path) return file.id;
  return "no such file: " + std::string(path);
}

// The relative paths of the ids, for messages a reader can follow.
std::set<std::string> paths_of(const AppState& state, const Ids& ids) {
  std::set<std::string> paths;
  for (const std::string& id : ids) {
    bool found = false;
    for (const core::MediaFile& file : state.library.projects[0].files)
      if (file.id == id) paths.insert(file.relative_path), found = true;
    if (!found) paths.insert(id);
  }
  return paths;
}

std::optional<std::string> path_of(const AppState& state, const std::optional<std::string>& id) {
  if (!id) return std::nullopt;
  return *paths_of(state, {*id}).begin();
}

const std::vector<std::string> six = {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg", "f.jpg"};

// Where a case starts: the selected files, the anchor and the focused file by name
// ("gone" names an id no file has).
struct Start {
  std::set<std::string> selected;
  std::optional<std::string> anchor;
  std::optional<std::string> focused;
};

void set_start(AppState& state, const Start& start) {
  auto id = [&](const std::string& path) { return path == "gone" ? std::string("gone") : id_of(state, path); };
  state.selection.clear();
  for (const std::string& path : start.selected) state.selection.insert(id(path));
  state.selection_anchor = start.anchor ? std::optional(id(*start.anchor)) : std::nullopt;
  state.focused_file = start.focused ? std::optional(id(*start.focused)) : std::nullopt;
  state.scroll_to_focused = true;
}

struct After {
  std::set<std::string> selected;
  std::optional<std::string> anchor;
  std::optional<std::string> focused;
  bool scroll;
  bool stamped;  // the selection's change stamp moved on
};

void expect_after(const AppState& state, const After& want, std::uint64_t stamp_before, const std::string& name) {
  EXPECT_EQ(paths_of(state, state.selection), want.selected) << name;
  EXPECT_EQ(path_of(state, state.selection_anchor), want.anchor) << name;
  EXPECT_EQ(path_of(state, state.focused_file), want.focused) << name;
  EXPECT_EQ(state.scroll_to_focused, want.scroll) << name;
  EXPECT_EQ(state.selection_generation != stamp_before, want.stamped) << name;
}

TEST(Selection, ClicksWithAndWithoutModifierKeys) {
  struct Case {
    std::string name;
    Start start;
    std::string clicked;
    bool ctrl, shift;
    After after;
  } cases[] = {
      {"a plain click selects only the file and never scrolls", {{"a.jpg", "b.jpg"}, "a.jpg", "a.jpg"}, "c.jpg",
       false, false, {{"c.jpg"}, "c.jpg", "c.jpg", false, true}},
      {"Ctrl on a selected file takes it out, yet focuses it", {{"a.jpg", "b.jpg"}, "a.jpg", "a.jpg"}, "b.jpg", true,
       false, {{"a.jpg"}, "b.jpg", "b.jpg", true, true}},
      {"Ctrl on another file adds it", {{"a.jpg"}, "a.jpg", "a.jpg"}, "c.jpg", true, false,
       {{"a.jpg", "c.jpg"}, "c.jpg", "c.jpg", true, true}},
      {"Shift selects from the anchor, dropping the rest", {{"a.jpg", "f.jpg"}, "b.jpg", "b.jpg"}, "d.jpg", false,
       true, {{"b.jpg", "c.jpg", "d.jpg"}, "b.jpg", "d.jpg", true, true}},
      {"Shift before the anchor selects backwards", {{}, "e.jpg", "e.jpg"}, "b.jpg", false, true,
       {{"b.jpg", "c.jpg", "d.jpg", "e.jpg"}, "e.jpg", "b.jpg", true, true}},
      {"Shift with no anchor selects the file alone and sets no anchor", {{"a.jpg"}, {}, {}}, "c.jpg", false, true,
       {{"c.jpg"}, {}, "c.jpg", true, true}},
      {"Ctrl+Shift adds the range to the selection", {{"a.jpg"}, "c.jpg", "c.jpg"}, "e.jpg", true, true,
       {{"a.jpg", "c.jpg", "d.jpg", "e.jpg"}, "c.jpg", "e.jpg", true, true}},
      {"Shift on a file the view does not show only moves the focus", {{"a.jpg"}, "b.jpg", "b.jpg"}, "gone", false,
       true, {{"a.jpg"}, "b.jpg", "gone", true, false}},
      {"Shift from an anchor the view does not show only moves the focus", {{"a.jpg"}, "gone", "a.jpg"}, "d.jpg",
       false, true, {{"a.jpg"}, "gone", "d.jpg", true, false}},
  };
  auto state = state_with(six);
  for (const Case& c : cases) {
    set_start(*state, c.start);
    std::uint64_t stamp = state->selection_generation;
    click_select(*state, c.clicked == "gone" ? "gone" : id_of(*state, c.clicked), c.ctrl, c.shift);
    expect_after(*state, c.after, stamp, c.name);
  }
}

TEST(Selection, KeyboardStepsOfTheFocus) {
  struct Case {
    std::string name;
    Start start;
    std::int64_t step;
    bool shift;
    After after;
  } cases[] = {
      {"no focus, one forward: the first file", {{}, {}, {}}, 1, false, {{"a.jpg"}, "a.jpg", "a.jpg", true, true}},
      {"no focus, backwards: the first file", {{}, {}, {}}, -1, false, {{"a.jpg"}, "a.jpg", "a.jpg", true, true}},
      {"no focus, a step as large as the view: the last file", {{}, {}, {}}, 6, false,
       {{"f.jpg"}, "f.jpg", "f.jpg", true, true}},
      {"a focus the view does not show counts as none", {{}, {}, "gone"}, 3, false,
       {{"a.jpg"}, "a.jpg", "a.jpg", true, true}},
      {"from the third file five back: the first", {{"c.jpg"}, "c.jpg", "c.jpg"}, -5, false,
       {{"a.jpg"}, "a.jpg", "a.jpg", true, true}},
      {"one forward", {{"c.jpg"}, "c.jpg", "c.jpg"}, 1, false, {{"d.jpg"}, "d.jpg", "d.jpg", true, true}},
      {"past the end stops at the last file", {{"c.jpg"}, "c.jpg", "c.jpg"}, 100, false,
       {{"f.jpg"}, "f.jpg", "f.jpg", true, true}},
      {"the largest steps clamp without overflow", {{"c.jpg"}, "c.jpg", "c.jpg"}, INT64_MIN, false,
       {{"a.jpg"}, "a.jpg", "a.jpg", true, true}},
      {"Shift extends the range from the anchor", {{"c.jpg"}, "c.jpg", "c.jpg"}, 2, true,
       {{"c.jpg", "d.jpg", "e.jpg"}, "c.jpg", "e.jpg", true, true}},
      {"Shift back over the anchor", {{"c.jpg", "d.jpg"}, "c.jpg", "d.jpg"}, -3, true,
       {{"a.jpg", "b.jpg", "c.jpg"}, "c.jpg", "a.jpg", true, true}},
  };
  auto state = state_with(six);
  for (const Case& c : cases) {
    set_start(*state, c.start);
    state->scroll_to_focused = false;
    std::uint64_t stamp = state->selection_generation;
    move_focus(*state, c.step, c.shift);
    expect_after(*state, c.after, stamp, c.name);
  }

  auto empty = state_with({});
  set_start(*empty, {});
  std::uint64_t stamp = empty->selection_generation;
  move_focus(*empty, 1, false);
  expect_after(*empty, {{}, {}, {}, true, false}, stamp, "an empty view: nothing to step to");
}

TEST(Selection, SelectAllKeepsAFocusAndFocusesTheFirstFileOtherwise) {
  struct Case {
    std::string name;
    std::vector<std::string> files;
    Start start;
    After after;
  } cases[] = {
      {"nothing focused: the first file", six, {{"c.jpg"}, {}, {}},
       {{six.begin(), six.end()}, "a.jpg", "a.jpg", true, true}},
      {"a focus and anchor stay", six, {{}, "b.jpg", "d.jpg"}, {{six.begin(), six.end()}, "b.jpg", "d.jpg", true, true}},
      {"an empty view with nothing focused", {}, {{}, {}, {}}, {{}, {}, {}, true, true}},
      {"an empty view keeps the focus", {}, {{}, "gone", "gone"}, {{}, "gone", "gone", true, true}},
  };
  for (const Case& c : cases) {
    auto state = state_with(c.files);
    set_start(*state, c.start);
    std::uint64_t stamp = state->selection_generation;
    select_all(*state);
    expect_after(*state, c.after, stamp, c.name);
  }
}

TEST(Selection, SelectByNamesComparesNamesAsExactBytes) {
  const std::vector<std::string> files = {"2024/IMG_1.jpg", "2023/IMG_1.jpg", "2024/img_2.jpg", "2024/IMG_2.jpg",
                                          "caf\xe9.jpg", "notes.txt"};
  struct Case {
    std::string name;
    std::vector<std::string> names;
    std::size_t count;
    std::set<std::string> selected;
    std::optional<std::string> last;
  } cases[] = {
      {"each name once, the last match focused", {"IMG_2.jpg", "notes.txt"}, 2, {"2024/IMG_2.jpg", "notes.txt"},
       "notes.txt"},
      {"a name in two folders: the view's first of them", {"IMG_1.jpg"}, 1, {"2023/IMG_1.jpg"}, "2023/IMG_1.jpg"},
      {"names differing in case are different files", {"img_2.jpg"}, 1, {"2024/img_2.jpg"}, "2024/img_2.jpg"},
      {"no file of that case: nothing", {"IMG_1.JPG", "NOTES.TXT"}, 0, {}, {}},
      {"a name given twice counts once", {"notes.txt", "notes.txt"}, 1, {"notes.txt"}, "notes.txt"},
      {"names that are not UTF-8 match byte for byte", {"caf\xe9.jpg", "caf\xc3\xa9.jpg"}, 1, {"caf\xe9.jpg"},
       "caf\xe9.jpg"},
      {"unmatched names are skipped", {"nothing.jpg", "IMG_2.jpg", "missing.png"}, 1, {"2024/IMG_2.jpg"},
       "2024/IMG_2.jpg"},
      {"no names", {}, 0, {}, {}},
  };
  auto state = state_with(files);
  for (const Case& c : cases) {
    set_start(*state, {{"notes.txt", "2024/img_2.jpg"}, "notes.txt", "notes.txt"});
    state->scroll_to_focused = false;
    std::uint64_t stamp = state->selection_generation;
    EXPECT_EQ(select_by_names(*state, c.names), c.count) << c.name;
    expect_after(*state, {c.selected, c.last, c.last, true, true}, stamp, c.name);
  }
}

TEST(Selection, TheViewerOpensOnOneFileAndFocusesItWhenClosed) {
  auto state = state_with(six);
  open_in_viewer(*state, id_of(*state, "c.jpg"));
  EXPECT_EQ(state->viewer_file, id_of(*state, "c.jpg"));
  EXPECT_EQ(paths_of(*state, state->selection), (std::set<std::string>{"c.jpg"}));

  // The selection moves on while the viewer is open (its own arrows step through files).
  click_select(*state, id_of(*state, "e.jpg"), true, false);
  state->viewer_file = id_of(*state, "d.jpg");
  state->scroll_to_focused = false;
  std::uint64_t stamp = state->selection_generation;
  close_viewer(*state);
  EXPECT_FALSE(state->viewer_file);
  expect_after(*state, {{"c.jpg", "e.jpg"}, "e.jpg", "d.jpg", true, false}, stamp, "the viewer's file is focused");

  state->scroll_to_focused = false;
  close_viewer(*state);
  expect_after(*state, {{"c.jpg", "e.jpg"}, "e.jpg", "d.jpg", false, false}, stamp, "closed already: nothing");
}

TEST(Selection, ClearingAndPruningTakeAStamp) {
  auto state = state_with(six);
  select_all(*state);
  std::uint64_t stamp = state->selection_generation;
  prune_selection(*state, [&](const std::string& id) { return id == id_of(*state, "b.jpg"); });
  expect_after(*state, {{"b.jpg"}, "a.jpg", "a.jpg", false, true}, stamp, "pruned to one");
  stamp = state->selection_generation;
  clear_selection(*state);
  expect_after(*state, {{}, {}, {}, false, true}, stamp, "cleared; the scroll request untouched");
}

TEST(Selection, TheViewListsFollowTheViewOrder) {
  auto state = state_with({"b.jpg", "a.jpg", "c.mp4", "d.jpg"});
  set_search_text(*state, ".jpg");
  std::vector<std::string> view = view_file_ids(*state);
  EXPECT_EQ(view, (std::vector<std::string>{id_of(*state, "a.jpg"), id_of(*state, "b.jpg"), id_of(*state, "d.jpg")}));
  std::vector<core::MediaFile> records = view_file_records(*state);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[2].relative_path, "d.jpg");

  state->selection = {id_of(*state, "d.jpg"), id_of(*state, "c.mp4"), id_of(*state, "a.jpg")};
  EXPECT_EQ(selected_files(*state), (std::vector<std::string>{id_of(*state, "a.jpg"), id_of(*state, "d.jpg")}))
      << "the view's order; a selected file the view hides is left out";
  std::vector<core::MediaFile> selected = selected_files_in_view(*state);
  ASSERT_EQ(selected.size(), 2u);
  EXPECT_EQ(selected[0].relative_path, "a.jpg");

  state->current_project = "gone";
  EXPECT_TRUE(view_file_ids(*state).empty());
  EXPECT_TRUE(selected_files(*state).empty());
}

TEST(Selection, TheSelectedRecordsAreCachedUntilTheSelectionTheViewOrTheLibraryChanges) {
  auto state = state_with(six);
  select_only(*state, id_of(*state, "b.jpg"));
  SharedFiles first = selected_files_cached(*state);
  ASSERT_EQ(first->size(), 1u);
  EXPECT_EQ(selected_files_cached(*state), first) << "nothing changed: the same list";

  // Each change of the selection, the view, the library or the facts builds a new list.
  const std::vector<std::pair<std::string, std::function<void()>>> changes = {
      {"a Ctrl-click", [&] { click_select(*state, id_of(*state, "d.jpg"), true, false); }},
      {"a Ctrl-click taking the file out again", [&] { click_select(*state, id_of(*state, "d.jpg"), true, false); }},
      {"a search", [&] { set_search_text(*state, "b"); }},
      {"new facts", [&] { ++state->metadata_revision; }},
      {"stacked pairs", [&] { state->settings.library.stack_raw_pairs = false; }},
      {"another project", [&] { state->current_project = "elsewhere"; }},
  };
  SharedFiles before = first;
  for (const auto& [name, change] : changes) {
    change();
    SharedFiles after = selected_files_cached(*state);
    EXPECT_NE(after, before) << name;
    EXPECT_EQ(selected_files_cached(*state), after) << name << ", then nothing";
    before = after;
  }

  state->current_project = "p";
  set_search_text(*state, "");
  ASSERT_TRUE(core::project_set_marked(state->library, "p", {id_of(*state, "b.jpg")}, true));
  SharedFiles marked = selected_files_cached(*state);
  ASSERT_EQ(marked->size(), 1u);
  EXPECT_TRUE((*marked)[0].marked) << "an edit of the library shows in the cached records";
  EXPECT_FALSE((*first)[0].marked) << "a list handed out earlier stays as it was";
}

TEST(Selection, TheProjectSummaryIsCountedOncePerEdit) {
  auto state = state_with(six);
  EXPECT_EQ(project_summary(*state), (ProjectSummary{6, 0, 0}));
  ASSERT_TRUE(core::project_set_marked(state->library, "p", {id_of(*state, "a.jpg"), id_of(*state, "b.jpg")}, true));
  ASSERT_TRUE(core::project_set_favorite(state->library, "p", {id_of(*state, "c.jpg")}, true));
  EXPECT_EQ(project_summary(*state), (ProjectSummary{6, 1, 2}));

  // A record changed behind the library's back is not counted: the frame calls do not
  // walk the files while the revision stands.
  state->library.projects[0].files[5].favorite = true;
  EXPECT_EQ(project_summary(*state), (ProjectSummary{6, 1, 2}));
  ++state->library.revision;
  EXPECT_EQ(project_summary(*state), (ProjectSummary{6, 2, 2}));

  state->current_project = "gone";
  EXPECT_EQ(project_summary(*state), (ProjectSummary{}));
  state->current_project.reset();
  EXPECT_EQ(project_summary(*state), (ProjectSummary{}));
}

TEST(Selection, TheCurrentFolderIsTheDiskCollectionsFolder) {
  auto state = state_with({"2024/trip/a.jpg"});
  EXPECT_EQ(current_folder_path(*state), "/p");
  state->collection = {Collection::Kind::disk, "2024/trip"};
  EXPECT_EQ(current_folder_path(*state), "/p/2024/trip");
  state->collection = {Collection::Kind::disk, ""};
  EXPECT_EQ(current_folder_path(*state), "/p");
  state->collection = {Collection::Kind::folder, "best"};
  EXPECT_EQ(current_folder_path(*state), "/p");
  state->current_project = "gone";
  EXPECT_EQ(current_folder_path(*state), std::nullopt);
}

}  // namespace
}  // namespace fotarium::app
