#include "app/ui/video_preview/open_videos.h"

#include <filesystem>
#include <utility>

#include <fmt/format.h>

#include "app/state/selection.h"
#include "app/ui/video_preview/viewer_video.h"
#include "core/scan/paths.h"
#include "core/video/uuid.h"

namespace fotarium::app {

namespace {

std::string joined(const std::vector<std::string>& entries) {
  std::string text;
  for (const std::string& entry : entries) {
    if (!text.empty()) text += ", ";
    text += entry;
  }
  return text;
}

// The keys of the sources the storyline plays, in order, a repeat of the one before left
// out: what the timeline "shows".
std::vector<std::string> storyline_keys(const core::video::Edit& edit) {
  std::vector<std::string> keys;
  for (const core::video::Clip& clip : edit.clips) {
    const core::video::EditAsset* asset = core::video::edit_find_asset(edit, clip.asset_id);
    if (asset == nullptr) continue;
    std::string key = core::normalize_path_key(asset->path);
    if (!keys.empty() && keys.back() == key) continue;
    keys.push_back(std::move(key));
  }
  return keys;
}

}  // namespace

void open_videos_in_editor(AppState& state, const std::string& file_id, const EditorProbe& probe) {
  ui::viewer_video_stop();
  close_viewer(state);
  select_only(state, file_id);
  std::vector<std::string> paths;
  for (const core::MediaFile& file : selected_files_in_view(state)) {
    if (file.kind == core::MediaKind::Video) paths.push_back(file.path);
  }

  open_project_edit(state);
  if (paths.empty()) return;
  VideoEditor& editor = state.video_editor;
  compound_close_to(editor, 0);

  EditorDocument& document = editor_document(editor);
  std::vector<std::string> chosen;
  for (const std::string& path : paths) chosen.push_back(core::normalize_path_key(path));
  if (chosen == storyline_keys(document.edit)) return;

  core::video::Edit next = document.edit;
  next.clips.clear();
  next.items.clear();
  next.markers.clear();
  std::vector<std::string> failures;
  std::size_t added = 0;
  for (const std::string& path : paths) {
    auto source = editor_add_source(editor, next, path, probe);
    if (!source) {
      failures.push_back(fmt::format("{} ({})", std::filesystem::path(path).filename().string(), source.error()));
      continue;
    }
    const core::video::EditAsset* asset = core::video::edit_find_asset(next, *source);
    if (asset == nullptr) {
      failures.emplace_back();
      continue;
    }
    if (asset->video_stream < 0 || !(asset->duration > 0.01)) {
      failures.push_back(asset->name);
      continue;
    }
    core::video::Clip clip;
    clip.id = core::video::new_uuid();
    clip.asset_id = asset->id;
    clip.in_ = 0;
    clip.out = asset->duration;
    next.clips.push_back(std::move(clip));
    ++added;
  }

  if (added == 0) {
    editor_notice(editor, fmt::format("Couldn’t open {}.", joined(failures)));
    return;
  }
  bool had_clips = !document.edit.clips.empty();
  std::string first_clip = next.clips.front().id;
  editor_commit(editor, open_videos_undo_label, std::move(next));
  document.selection = EditorSelection{{first_clip}, std::nullopt, std::nullopt};
  std::string notice = "To add more clips, use the media list on the left.";
  if (had_clips) notice += " Edit › Undo brings back the previous timeline.";
  if (!failures.empty()) notice = fmt::format("Couldn’t add {}. {}", joined(failures), notice);
  editor_notice(editor, std::move(notice));
}

}  // namespace fotarium::app
