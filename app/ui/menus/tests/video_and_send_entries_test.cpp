#include <gtest/gtest.h>

#include "app/editor/editor_add_videos.h"
#include "app/state/tool_jobs.h"
#include "app/ui/menus/send_smaller_menu.h"
#include "app/ui/menus/tests/menu_entries_fixture.h"
#include "app/ui/menus/video_entries.h"
#include "app/ui/menus/video_tools_menu.h"

namespace fotarium::app::ui {
namespace {

const SendRequest* send_request(const AppState& state) { return open_send_request(state.sheet); }

struct VideoEntries : MenuEntriesFixture {
  void select(std::initializer_list<std::size_t> which) {
    state.selection.clear();
    for (std::size_t i : which) state.selection.insert(ids[i]);
    ++state.selection_generation;
  }
};

TEST_F(VideoEntries, PhotosOnlyHaveNoVideoToolsAndADimEditorRow) {
  std::vector<std::string> targets = {ids[0], ids[1]};
  auto menu = [&](Ui& ui) { video_entries(state, ui, ids[0], targets); };
  // Add to Video Editor, Make a Reel…, Make Smaller to Send.
  EXPECT_EQ(rows(menu), 3 * 34);
  click_at(row_y(0), menu);
  EXPECT_FALSE(state.video_editor.edit_open()) << "the row is disabled";
  click_at(row_y(1), menu);
  ASSERT_TRUE(std::holds_alternative<sheet::MakeReel>(state.sheet));
  EXPECT_EQ(std::get<sheet::MakeReel>(state.sheet).request->project_id, "p1");

  std::vector<std::string> mixed = {ids[0], ids[3]};
  EXPECT_EQ(rows([&](Ui& ui) { video_entries(state, ui, ids[0], mixed); }), 4 * 34) << "Video Tools joins";
}

TEST_F(VideoEntries, MakeAReelReplacesAnOpenSheet) {
  state.sheet = sheet::Rename{ids[0]};
  select({0, 2});
  std::vector<std::string> targets = {ids[0]};
  click_at(row_y(1), [&](Ui& ui) { video_entries(state, ui, ids[0], targets); });
  ASSERT_TRUE(std::holds_alternative<sheet::MakeReel>(state.sheet));
  EXPECT_EQ(std::get<sheet::MakeReel>(state.sheet).request->selected, (std::vector<std::string>{ids[0], ids[2]}));
}

TEST_F(VideoEntries, AddingAnUnselectedVideoSelectsItAloneAndOpensTheEdit) {
  select({0, 1});
  add_selection_to_video_editor(state, ids[3]);
  EXPECT_EQ(state.selection, (std::unordered_set<std::string>{ids[3]}));
  ASSERT_TRUE(state.video_editor.edit_open());
  EXPECT_EQ(state.video_editor.edit->project_id, "p1");

  // A selected file keeps the selection.
  select({0, 3});
  add_selection_to_video_editor(state, ids[0]);
  EXPECT_EQ(state.selection.size(), 2u);
}

TEST(EditorAddVideos, AppendsTheVideosInOrderAsOneStep) {
  AppState state;
  editor_open_project(state.video_editor, "p1", "Holiday", {});
  int probes = 0;
  EditorProbe probe = [&](const std::string& path) -> std::expected<media::VideoInfo, std::string> {
    ++probes;
    if (path.ends_with("bad.mp4")) return std::unexpected(std::string("Not a video the program can read."));
    media::VideoInfo info;
    info.duration = path.ends_with("one.mp4") ? 4.5 : 12;
    return info;
  };
  std::size_t added = editor_add_videos(
      state.video_editor, {{"/v/one.mp4", false}, {"/v/still.jpg", true}, {"/v/bad.mp4", false}, {"/v/two.mp4", false}},
      std::nullopt, probe);
  EXPECT_EQ(added, 2u);
  EditorDocument& doc = editor_document(state.video_editor);
  ASSERT_EQ(doc.edit.clips.size(), 2u);
  auto path_of = [&](const core::video::Clip& clip) {
    return std::ranges::find(doc.edit.assets, clip.asset_id, &core::video::EditAsset::id)->path;
  };
  EXPECT_EQ(path_of(doc.edit.clips[0]), "/v/one.mp4");
  EXPECT_EQ(doc.edit.clips[0].out, 4.5);
  EXPECT_EQ(path_of(doc.edit.clips[1]), "/v/two.mp4");
  ASSERT_EQ(doc.undo.size(), 1u);
  EXPECT_EQ(doc.undo.back().label, "Add Videos");
  EXPECT_EQ(doc.notice, std::optional<std::string>("Not a video the program can read."));

  // One more goes at the end, under the singular label; the same file is not probed again.
  editor_add_videos(state.video_editor, {{"/v/one.mp4", false}}, std::nullopt, probe);
  ASSERT_EQ(doc.edit.clips.size(), 3u);
  EXPECT_EQ(path_of(doc.edit.clips[2]), "/v/one.mp4");
  EXPECT_EQ(doc.undo.back().label, "Add Video");
  EXPECT_EQ(probes, 3);
}

TEST_F(VideoEntries, VideoToolsWorkOnTheVideosAmongTheTargetsInTargetOrder) {
  std::vector<std::string> targets = {ids[0], ids[3], "gone"};
  EXPECT_EQ(video_subset(state, targets), (std::vector<std::string>{ids[3]}));
  auto menu = [&](Ui& ui) { video_tools_menu(state, targets, ui); };
  click_at(row_y(0), menu);
  ASSERT_TRUE(named_sheet_open(state.sheet, "optimize"));
  EXPECT_EQ(named_arguments(state.sheet), (std::vector<std::string>{ids[3]}));

  // Remove Audio and Extract Audio reach the video tool start; its refusal is the "tools"
  // notice titled with the row, and a second refusal replaces the first.
  click_at(row_y(1), menu);
  ASSERT_FALSE(state.activities.notices.empty());
  const Notice& refused = state.activities.notices.back();
  EXPECT_EQ(refused.key, "tools");
  EXPECT_EQ(refused.title, "Remove Audio");
  EXPECT_TRUE(refused.error);
  EXPECT_EQ(refused.detail, "Remove Audio isn’t available in this version yet.");
  click_at(row_y(2), menu);
  EXPECT_EQ(std::ranges::count(state.activities.notices, std::string("tools"), &Notice::key), 1);
  EXPECT_EQ(state.activities.notices.back().title, "Extract Audio");
}

TEST_F(VideoEntries, VideoToolsAreDisabledWithoutVideosOrWhileAToolRuns) {
  std::vector<std::string> photos = {ids[0], "gone"};
  click_at(row_y(0), [&](Ui& ui) { video_tools_menu(state, photos, ui); });
  EXPECT_FALSE(sheet_open(state.sheet));
  EXPECT_EQ(start_sound_tool(state, ToolKind::RemoveAudio, {}),
            std::optional<std::string>("Select one or more videos first."));

  auto job = std::make_shared<SharedToolJob>();
  tool_jobs_register(tool_jobs(), job);
  std::vector<std::string> videos = {ids[3]};
  click_at(row_y(0), [&](Ui& ui) { video_tools_menu(state, videos, ui); });
  EXPECT_FALSE(sheet_open(state.sheet)) << "disabled while the job runs";
  EXPECT_EQ(start_sound_tool(state, ToolKind::RemoveAudio, videos),
            std::optional<std::string>("A video tool is already running. Wait for it or cancel it first."));
  {
    std::lock_guard lock(job->mutex);
    job->job.done = true;
  }
  click_at(row_y(0), [&](Ui& ui) { video_tools_menu(state, videos, ui); });
  EXPECT_TRUE(named_sheet_open(state.sheet, "optimize")) << "enabled again once it finished";
}

TEST_F(VideoEntries, TheContextFormSendsTheTargetsWithTheChosenSize) {
  struct Case {
    int row;
    std::string target;
  };
  const std::vector<Case> cases = {{0, "discord"}, {1, "email"}, {2, "whatsapp"}, {3, "custom"}};
  // Rows stay enabled for targets that are neither photo nor video: the sheet decides.
  std::vector<std::string> targets = {ids[2], "gone", ids[0]};
  for (const Case& c : cases) {
    state.sheet = sheet::Settings{};
    click_at(row_y(c.row), [&](Ui& ui) { send_smaller_context_menu(state.current_project, state.sheet, targets, ui); });
    const SendRequest* request = send_request(state);
    ASSERT_NE(request, nullptr) << c.target;
    EXPECT_EQ(*request, (SendRequest{"p1", targets, c.target}));
  }
  std::optional<std::string> no_project;
  click_at(row_y(1), [&](Ui& ui) { send_smaller_context_menu(no_project, state.sheet, targets, ui); });
  ASSERT_NE(send_request(state), nullptr);
  EXPECT_EQ(send_request(state)->project_id, "");
}

TEST_F(VideoEntries, TheSharedFormUsesMarkedOrSelectedFiles) {
  auto menu = [&](Ui& ui) { send_smaller_menu(state, ui); };
  // Nothing selected, nothing marked: four dim rows, a separator and the note.
  EXPECT_GT(rows(menu), 4 * 34 + 9);
  click_at(row_y(1), menu);
  EXPECT_FALSE(sheet_open(state.sheet));

  select({2, 0});
  EXPECT_EQ(rows(menu), 4 * 34);
  click_at(row_y(1), menu);
  ASSERT_NE(send_request(state), nullptr);
  EXPECT_EQ(*send_request(state), (SendRequest{"p1", {ids[0], ids[2]}, "email"}));

  // Marked files and a different selection: the question comes first; Cancel opens nothing.
  state.sheet = sheet::None{};
  file(1).marked = true;
  ++state.library.revision;
  EXPECT_EQ(send_smaller_file_count(state), 1u) << "the marked list counts when asking";
  click_at(row_y(2), menu);
  EXPECT_FALSE(sheet_open(state.sheet));
  ASSERT_TRUE(state.marked_question);
  EXPECT_EQ(state.marked_question->title, "Make Smaller to Send");
  answer_marked_question(state, MarkedAnswer::cancel);
  EXPECT_FALSE(sheet_open(state.sheet));
}

}  // namespace
}  // namespace fotarium::app::ui
