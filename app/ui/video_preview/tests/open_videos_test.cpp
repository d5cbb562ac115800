// Taking the viewer's video into the editor: the viewer closes onto the file, the timeline
// becomes the video as one undoable step unless it already shows exactly that file
// (paths compared byte for byte), failures leave the timeline whole, and an open compound
// clip is closed first.
#include "app/ui/video_preview/open_videos.h"

#include <gtest/gtest.h>

#include <map>

#include "app/automation/tests/state_fixture.h"
#include "app/state/selection.h"
#include "core/video/uuid.h"
#include "media/tests/video_fixtures.h"
#include "testing/temp_folder.h"

namespace fotarium::app {
namespace {

const std::string kClip = "/photos/holiday/clip.mp4";
const std::string kNoPicture = "/photos/holiday/voice.mp4";
const std::string kFlash = "/photos/holiday/flash.mov";
const std::string kBroken = "/photos/holiday/broken.mp4";

// Probe answers by path, as the media layer would give them.
EditorProbe fake_probe() {
  return [](const std::string& path) -> std::expected<media::VideoInfo, std::string> {
    media::VideoInfo info;
    info.width = 1920;
    info.height = 1080;
    info.fps = 30;
    info.video_codec = "H.264";
    info.duration = 12.5;
    if (path == kNoPicture) {
      info.width = info.height = 0;
      info.video_codec.reset();
      info.has_audio = true;
    } else if (path == kFlash) {
      info.duration = 0.01;
    } else if (path == kBroken) {
      return std::unexpected(std::string("This file can’t be read as a video."));
    }
    return info;
  };
}

core::video::Clip clip_of(std::string id, std::string asset_id, double in, double out) {
  core::video::Clip clip;
  clip.id = std::move(id);
  clip.asset_id = std::move(asset_id);
  clip.in_ = in;
  clip.out = out;
  return clip;
}

class OpenVideosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    add_project(state_, {"a.jpg", "clip.mp4", "voice.mp4", "flash.mov", "broken.mp4", "b.jpg"});
    for (const core::MediaFile& file : state_.library.projects[0].files) ids_[file.path] = file.id;
  }

  // Opens the file in the viewer, then takes it to the editor.
  void open(const std::string& path) {
    open_in_viewer(state_, ids_.at(path));
    open_videos_in_editor(state_, ids_.at(path), fake_probe());
  }

  EditorDocument& document() { return editor_document(state_.video_editor); }

  std::vector<std::string> timeline_paths() {
    std::vector<std::string> paths;
    for (const core::video::Clip& clip : document().edit.clips) {
      const core::video::EditAsset* asset = core::video::edit_find_asset(document().edit, clip.asset_id);
      paths.push_back(asset ? asset->path : "?");
    }
    return paths;
  }

  // A timeline of one clip of an earlier source, with an item and a marker.
  void give_timeline(const std::string& path) {
    core::video::Edit& edit = document().edit;
    core::video::EditAsset asset;
    asset.id = "old";
    asset.path = path;
    asset.name = "old.mp4";
    asset.duration = 4;
    edit.assets.push_back(asset);
    edit.clips.push_back(clip_of("c-old", "old", 0, 4));
    edit.items.push_back(core::video::EditItem{});
    edit.items.back().id = "i-old";
    edit.markers.push_back(core::video::EditMarker{});
  }

  AppState state_;
  std::map<std::string, std::string> ids_;
};

TEST_F(OpenVideosTest, ClosesTheViewerOntoTheFileAndMakesItTheWholeTimeline) {
  select_all(state_);
  open(kClip);
  EXPECT_FALSE(state_.viewer_file);
  EXPECT_EQ(state_.focused_file, ids_.at(kClip));
  EXPECT_TRUE(state_.scroll_to_focused);
  EXPECT_EQ(selected_files(state_), std::vector<std::string>{ids_.at(kClip)});

  ASSERT_TRUE(state_.video_editor.edit);
  EXPECT_EQ(state_.video_editor.edit->project_id, "p1");
  EXPECT_EQ(state_.video_editor.edit->name, "Holiday");
  ASSERT_EQ(document().edit.clips.size(), 1u);
  const core::video::Clip& clip = document().edit.clips[0];
  EXPECT_EQ(clip.in_, 0);
  EXPECT_EQ(clip.out, 12.5);
  EXPECT_FALSE(clip.speed);
  EXPECT_EQ(clip.id.size(), 36u);
  EXPECT_EQ(timeline_paths(), std::vector<std::string>{kClip});
  ASSERT_EQ(document().undo.size(), 1u);
  EXPECT_EQ(document().undo[0].label, "Open Videos");
  EXPECT_EQ(document().selection.clips, std::vector<std::string>{clip.id});
  EXPECT_EQ(document().notice, "To add more clips, use the media list on the left.");
}

TEST_F(OpenVideosTest, TheSameVideoAgainChangesNothing) {
  open(kClip);
  document().notice = "earlier";
  std::string clip_id = document().edit.clips[0].id;
  open(kClip);
  EXPECT_EQ(document().undo.size(), 1u);
  EXPECT_EQ(document().notice, "earlier");
  EXPECT_EQ(document().edit.clips[0].id, clip_id);
}

TEST_F(OpenVideosTest, TimelinesOfOtherPathsAreReplacedAndUndoBringsThemBack) {
  struct Case {
    std::string shown;  // the earlier timeline's source
    bool replaced;
  };
  // Paths are bytes: the same name in other letter case is another file.
  const Case cases[] = {
      {"/photos/holiday/other.mp4", true},
      {"/photos/holiday/Clip.mp4", true},
      {"/photos/Holiday/clip.mp4", true},
      {kClip + "/", false},  // the same path key
      {kClip, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    state_.video_editor = VideoEditor{};
    open_project_edit(state_);
    give_timeline(c.shown);
    core::video::Edit before = document().edit;
    open(kClip);
    if (!c.replaced) {
      EXPECT_EQ(document().edit, before);
      EXPECT_TRUE(document().undo.empty());
      continue;
    }
    EXPECT_EQ(timeline_paths(), std::vector<std::string>{kClip});
    EXPECT_TRUE(document().edit.items.empty());
    EXPECT_TRUE(document().edit.markers.empty());
    EXPECT_EQ(document().notice,
              "To add more clips, use the media list on the left. Edit › Undo brings back the previous timeline.");
    // The earlier source stays among the sources.
    EXPECT_TRUE(core::video::edit_find_asset(document().edit, "old"));
    ASSERT_TRUE(editor_undo(state_.video_editor));
    EXPECT_EQ(document().edit, before);
  }
}

TEST_F(OpenVideosTest, AVideoThatCannotBeAddedLeavesTheTimelineAsItWas) {
  struct Case {
    std::string path;
    std::string notice;
  };
  const Case cases[] = {
      {kNoPicture, "Couldn’t open voice.mp4."},
      {kFlash, "Couldn’t open flash.mov."},
      {kBroken, "Couldn’t open broken.mp4 (This file can’t be read as a video.)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    state_.video_editor = VideoEditor{};
    open_project_edit(state_);
    give_timeline("/photos/holiday/other.mp4");
    core::video::Edit before = document().edit;
    open(c.path);
    EXPECT_EQ(document().edit, before);
    EXPECT_TRUE(document().undo.empty());
    EXPECT_EQ(document().notice, c.notice);
  }
}

TEST_F(OpenVideosTest, AnOpenCompoundClipIsClosedFirst) {
  open_project_edit(state_);
  give_timeline("/photos/holiday/other.mp4");
  core::video::Edit& edit = document().edit;
  edit.compounds.emplace_back();
  edit.compounds.back().id = "compound-1";
  // Inside the compound: its own clip stands in the storyline.
  document().compounds.push_back({"compound-1", edit.clips, edit.items, edit.markers, 7.5});
  edit.clips = {clip_of("inner", "old", 1, 2)};
  edit.items.clear();
  document().playhead = 0.5;

  open(kClip);
  EXPECT_TRUE(document().compounds.empty());
  EXPECT_EQ(document().playhead, 7.5);
  ASSERT_EQ(document().edit.compounds.size(), 1u);
  ASSERT_EQ(document().edit.compounds[0].clips.size(), 1u);
  EXPECT_EQ(document().edit.compounds[0].clips[0].id, "inner");
  EXPECT_EQ(timeline_paths(), std::vector<std::string>{kClip});
  ASSERT_TRUE(editor_undo(state_.video_editor));
  EXPECT_EQ(document().edit.clips[0].id, "c-old");
}

TEST_F(OpenVideosTest, APhotoOpensTheEditorAndNothingMore) {
  open_in_viewer(state_, ids_.at("/photos/holiday/a.jpg"));
  open_videos_in_editor(state_, ids_.at("/photos/holiday/a.jpg"), fake_probe());
  EXPECT_FALSE(state_.viewer_file);
  ASSERT_TRUE(state_.video_editor.edit);
  EXPECT_TRUE(document().edit.clips.empty());
  EXPECT_FALSE(document().notice);
}

TEST(OpenVideosWithoutProject, OpensAnUntitledEditOfItsOwnOnARealFile) {
  core::TempFolder folder;
  auto path = folder / "Ünïcode clip.mp4";
  ASSERT_TRUE(media::make_with_ffmpeg("-f lavfi -i testsrc=size=64x36:rate=25:duration=2 -c:v libx264 -pix_fmt yuv420p",
                                      path));
  AppState state;
  core::MediaProject project;
  project.id = "p9";
  project.name = "Loose";
  project.path = folder.path().string();
  project.files.push_back(core::make_media_file(project, path.filename().string(), 1, 1.6e12));
  state.library.projects.push_back(project);
  state.current_project = "p9";
  std::string id = project.files[0].id;
  open_in_viewer(state, id);
  open_videos_in_editor(state, id);
  EditorDocument& document = editor_document(state.video_editor);
  ASSERT_EQ(document.edit.clips.size(), 1u);
  const core::video::EditAsset* asset = core::video::edit_find_asset(document.edit, document.edit.clips[0].asset_id);
  ASSERT_TRUE(asset);
  EXPECT_EQ(asset->path, path.string());
  EXPECT_EQ(asset->name, "Ünïcode clip.mp4");
  EXPECT_NEAR(asset->duration, 2.0, 0.05);
  EXPECT_EQ(asset->width, 64);
  EXPECT_EQ(asset->video_stream, 0);
  EXPECT_EQ(asset->size, static_cast<std::int64_t>(std::filesystem::file_size(path)));

  // With no project current, the editor opens an untitled edit of its own.
  AppState loose;
  open_project_edit(loose);
  ASSERT_TRUE(loose.video_editor.edit);
  EXPECT_EQ(loose.video_editor.edit->project_id, "standalone");
  EXPECT_EQ(loose.video_editor.edit->name, "Untitled project");
}

}  // namespace
}  // namespace fotarium::app
