#include "app/ui/inspector/inspector_summary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/state/app_state.h"
#include "app/state/library_edits.h"
#include "app/state/selection.h"
#include "core/scan/scan.h"

namespace fotarium::app::ui {
namespace {

using core::Flag;

// One file of the project: its name (bytes), size, flag and rating, and its manual folders.
struct FileEntry {
  std::string name;
  std::uint64_t size = 0;
  std::optional<Flag> flag;
  std::optional<std::uint8_t> rating;
  std::vector<std::string> folders;
};

// A current project "p" of the files in natural order, with the manual folders "trips" and
// "family" and a smart folder of videos.
std::unique_ptr<AppState> state_of(const std::vector<FileEntry>& entries) {
  auto state = std::make_unique<AppState>();
  core::MediaProject project;
  project.id = "p";
  project.path = "/p";
  for (const FileEntry& entry : entries) {
    core::MediaFile file = core::make_media_file(project, entry.name, entry.size, 1.7e12);
    file.flag = entry.flag;
    file.rating = entry.rating;
    file.folder_ids = entry.folders;
    project.files.push_back(file);
  }
  core::sort_files_naturally(project.files);
  core::VirtualFolder trips{"trips", "Trips", std::nullopt, core::FolderType::Manual, {}, false};
  core::VirtualFolder family{"family", "Family", std::nullopt, core::FolderType::Manual, {}, false};
  core::VirtualFolder videos{"videos", "Videos", std::nullopt, core::FolderType::Smart, {}, false};
  videos.rules.kind = core::MediaKind::Video;
  project.folders = {trips, family, videos};
  state->library.projects.push_back(project);
  state->current_project = "p";
  return state;
}

std::string id_of(const AppState& state, std::string_view name) {
  for (const core::MediaFile& f : state.library.projects.front().files) {
    if (f.name == name) return f.id;
  }
  return "no such file";
}

// The membership as "Name n" texts in folder order.
std::vector<std::string> membership_of(const FolderMembershipList& list) {
  std::vector<std::string> texts;
  for (const FolderMembership& entry : list.folders) texts.push_back(entry.folder.name + " " + std::to_string(entry.members));
  return texts;
}

const std::vector<FileEntry> kFiles = {
    {"a1.jpg", 1000, Flag::Pick, 4, {"trips"}},
    {"a2.jpg", 2000, Flag::Pick, 4, {"trips", "family"}},
    {"a3.jpg", 3000, std::nullopt, 4, {}},
    {"b1.jpg", 500, Flag::Reject, std::nullopt, {"family"}},
    {"c1.mp4", 10000, std::nullopt, std::nullopt, {"trips"}},
    {"c2.mov", 20000, std::nullopt, std::nullopt, {}},
    {"d1.pdf", 7, std::nullopt, std::nullopt, {}},
};

TEST(InspectorSummary, ContentForATableOfSelections) {
  using Case = InspectorContent::Case;
  struct Row {
    std::vector<std::string> selected;
    Case shown;
    std::string title;
    std::string size_line;
    std::string preview;  // the name previewed
    bool flag_rows;
    std::uint8_t flag;
    bool has_rating;
    std::uint8_t rating;
    std::vector<std::string> membership;
  };
  const std::vector<Row> rows = {
      // Nothing selected: the view's count and total size.
      {{}, Case::nothing, "7 files · 37 KB", "", "", false, 2, false, 0, {}},
      // One photo: its own flag and rating.
      {{"a2.jpg"}, Case::one, "", "", "a2.jpg", true, 0, true, 4, {}},
      {{"b1.jpg"}, Case::one, "", "", "b1.jpg", true, 1, false, 0, {}},
      // One video or document: no flag or star rows.
      {{"c1.mp4"}, Case::one, "", "", "c1.mp4", false, 2, false, 0, {}},
      {{"d1.pdf"}, Case::one, "", "", "d1.pdf", false, 2, false, 0, {}},
      // Photos picked alike and rated alike.
      {{"a1.jpg", "a2.jpg"}, Case::several, "2 photos selected", "3 KB", "a1.jpg", true, 0, true, 4,
       {"Trips 2", "Family 1", "Videos 0"}},
      // Picked, picked and unflagged: no flag shown; ratings 4, 4, 4 shown.
      {{"a1.jpg", "a2.jpg", "a3.jpg"}, Case::several, "3 photos selected", "6 KB", "a1.jpg", true, 2, true, 4,
       {"Trips 2", "Family 1", "Videos 0"}},
      // Pick and reject; 4 and none: neither flag nor rating.
      {{"a1.jpg", "b1.jpg"}, Case::several, "2 photos selected", "2 KB", "a1.jpg", true, 2, false, 4,
       {"Trips 1", "Family 1", "Videos 0"}},
      // Photos and videos: the flag and rating of the photos alone.
      {{"c2.mov", "a1.jpg", "c1.mp4", "a2.jpg"}, Case::several, "4 files selected", "33 KB", "a1.jpg", true, 0,
       true, 4, {"Trips 3", "Family 1", "Videos 2"}},
      // Videos alone: no flag or star rows.
      {{"c1.mp4", "c2.mov"}, Case::several, "2 videos selected", "30 KB", "c1.mp4", false, 2, false, 0,
       {"Trips 1", "Family 0", "Videos 2"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.selected.empty() ? std::string("nothing") : row.selected.front());
    auto state = state_of(kFiles);
    select_by_names(*state, row.selected);
    InspectorContent c = inspector_content(*state, selected_files_cached(*state));
    EXPECT_EQ(c.shown, row.shown);
    EXPECT_EQ(c.title, row.title);
    EXPECT_EQ(c.size_line, row.size_line);
    EXPECT_EQ(c.preview ? c.preview->name : "", row.preview);
    EXPECT_EQ(c.flag_rows, row.flag_rows);
    if (row.flag_rows) {
      EXPECT_EQ(c.flag, row.flag);
      EXPECT_EQ(c.has_rating, row.has_rating);
      if (row.has_rating) {
        EXPECT_EQ(c.rating, row.rating);
      }
    }
    if (row.shown == Case::several) {
      EXPECT_EQ(membership_of(c.summary->membership), row.membership);
      EXPECT_EQ(c.ids.size(), row.selected.size());
    }
  }
}

TEST(InspectorSummary, WithoutAProjectOrWithAnEmptyView) {
  AppState none;
  EXPECT_EQ(inspector_content(none, selected_files_cached(none)).shown, InspectorContent::Case::no_project);
  auto gone = state_of(kFiles);
  gone->current_project = "removed";
  EXPECT_EQ(inspector_content(*gone, selected_files_cached(*gone)).shown, InspectorContent::Case::no_project);
  auto empty = state_of({});
  InspectorContent c = inspector_content(*empty, selected_files_cached(*empty));
  EXPECT_EQ(c.shown, InspectorContent::Case::nothing);
  EXPECT_EQ(c.title, "0 files · 0 bytes");
  auto one = state_of({{"only.jpg", 1, std::nullopt, std::nullopt, {}}});
  EXPECT_EQ(inspector_content(*one, selected_files_cached(*one)).title, "1 file · 1 byte");
  EXPECT_EQ(no_selection_line(1204, 2'100'000'000), "1,204 files · 2.10 GB");
}

TEST(InspectorSummary, PreviewIsTheFirstInViewOrderNotTheLastClicked) {
  auto state = state_of(kFiles);
  std::vector<std::string> view = view_file_ids(*state);
  ASSERT_EQ(view.size(), kFiles.size());
  click_select(*state, view[2], false, false);
  click_select(*state, view[5], true, false);  // clicked last, later in the view
  InspectorContent c = inspector_content(*state, selected_files_cached(*state));
  ASSERT_TRUE(c.preview);
  EXPECT_EQ(c.preview->id, view[2]);
  EXPECT_EQ(c.ids, (std::vector<std::string>{view[2], view[5]}));
}

TEST(InspectorSummary, MadeAgainOnlyWhenTheSelectionOrTheLibraryChanged) {
  auto state = state_of(kFiles);
  select_by_names(*state, {"a1.jpg", "a2.jpg", "c1.mp4"});
  InspectorContent first = inspector_content(*state, selected_files_cached(*state));
  std::uint64_t made = selection_summaries_made();
  for (int frame = 0; frame < 3; ++frame) inspector_content(*state, selected_files_cached(*state));
  EXPECT_EQ(selection_summaries_made(), made);
  EXPECT_TRUE(first.has_rating);

  // Rating the photos 2 changes the library: the next frame shows the new rating.
  set_rating_or_flag(*state, first.ids, true, 2);
  InspectorContent rated = inspector_content(*state, selected_files_cached(*state));
  EXPECT_EQ(selection_summaries_made(), made + 1);
  EXPECT_EQ(rated.rating, 2);

  // A changed selection gives a fresh summary too.
  select_by_names(*state, {"a1.jpg", "b1.jpg"});
  InspectorContent other = inspector_content(*state, selected_files_cached(*state));
  EXPECT_EQ(other.title, "2 photos selected");
  EXPECT_EQ(other.flag, shown_flag_none);
}

TEST(InspectorSummary, ButtonsAndPathsFollowTheFilesStillInTheProject) {
  auto state = state_of(kFiles);
  struct Row {
    std::vector<std::string> names;
    bool edit, export_images;
  };
  for (const Row& row : std::vector<Row>{{{"a1.jpg"}, true, true},
                                         {{"c1.mp4"}, false, false},
                                         {{"a1.jpg", "c1.mp4"}, false, true},
                                         {{"c1.mp4", "c2.mov"}, false, false},
                                         {{"gone.jpg"}, false, false}}) {
    std::vector<std::string> ids;
    for (const std::string& n : row.names) ids.push_back(id_of(*state, n));
    InspectorButtons b = inspector_buttons(*state, ids);
    EXPECT_EQ(b.edit, row.edit) << row.names.front();
    EXPECT_EQ(b.export_images, row.export_images) << row.names.front();
  }
  std::vector<std::string> ids = {id_of(*state, "c1.mp4"), "gone", id_of(*state, "a1.jpg")};
  EXPECT_EQ(inspector_paths(*state, ids), (std::vector<std::string>{"/p/c1.mp4", "/p/a1.jpg"}));
}

TEST(InspectorSummary, SmallTexts) {
  EXPECT_EQ(inspector_preview_height(264), 174);
  EXPECT_EQ(inspector_preview_height(265), 175);
  for (auto [extension, text] : std::vector<std::pair<std::string, std::string>>{
           {".heic", "HEIC"}, {"..jpg", "JPG"}, {"", ""}, {".", ""}, {".r\xE9w", "R\xE9W"}}) {
    EXPECT_EQ(preview_extension_text(extension), text);
  }
  EXPECT_EQ(preview_hover_text(core::MediaKind::Video), "Play (Space)");
  EXPECT_EQ(preview_hover_text(core::MediaKind::Image), "Open the viewer (Space)");
  std::vector<std::string> stars;
  for (int i = 1; i <= 5; ++i) stars.push_back(star_hover_text(i));
  EXPECT_EQ(stars, (std::vector<std::string>{"1 star", "2 stars", "3 stars", "4 stars", "5 stars"}));
  EXPECT_EQ(star_click_rating(3, 3), 0);
  EXPECT_EQ(star_click_rating(5, 3), 5);
  EXPECT_EQ(flag_click_value(true, shown_flag_pick), shown_flag_none);
  EXPECT_EQ(flag_click_value(false, shown_flag_pick), shown_flag_reject);
  EXPECT_EQ(flag_click_value(true, shown_flag_none), shown_flag_pick);
}

}  // namespace
}  // namespace fotarium::app::ui
