#include "app/editor/editor_document.h"

#include <chrono>
#include <filesystem>
#include <system_error>
#include <utility>

#include "app/state/app_state.h"
#include "core/catalogue/library.h"
#include "core/scan/paths.h"
#include "core/video/uuid.h"

namespace fotarium::app {

EditorDocument& editor_document(VideoEditor& editor) {
  if (!editor.document) {
    editor.document = std::make_shared<EditorDocument>();
    if (editor.edit) editor.document->edit.name = editor.edit->name;
  }
  return *editor.document;
}

void open_project_edit(AppState& state) {
  std::string project_id = standalone_edit_project;
  std::string name = untitled_edit_name;
  std::optional<std::string> folder;
  if (state.current_project) {
    if (const core::MediaProject* project = core::find_project(state.library, *state.current_project)) {
      project_id = project->id;
      name = project->name;
      folder = project->path;
    }
  }
  VideoEditor& editor = state.video_editor;
  if (editor.edit && editor.edit->project_id == project_id) {
    request_repaint(editor.repaint);
    return;
  }
  editor_open_project(editor, project_id, name, state.repaint);
  editor.project_folder = folder;
  editor_document(editor);
}

std::expected<std::string, std::string> editor_add_source(VideoEditor&, core::video::Edit& edit,
                                                          const std::string& path, const EditorProbe& probe) {
  const std::string key = core::normalize_path_key(path);
  for (const core::video::EditAsset& asset : edit.assets) {
    if (core::normalize_path_key(asset.path) == key) return asset.id;
  }
  auto facts = probe ? probe(path) : media::probe_video(path);
  if (!facts) return std::unexpected(facts.error());
  const std::filesystem::path file(path);
  core::video::EditAsset asset;
  asset.id = core::video::new_uuid();
  asset.path = path;
  asset.name = file.filename().string();
  std::error_code error;
  auto size = std::filesystem::file_size(file, error);
  if (!error) asset.size = static_cast<std::int64_t>(size);
  auto modified = std::filesystem::last_write_time(file, error);
  if (!error) {
    auto since_epoch = std::chrono::file_clock::to_sys(modified).time_since_epoch();
    asset.modified = std::chrono::duration<double>(since_epoch).count();
  }
  asset.duration = facts->duration;
  asset.width = facts->width;
  asset.height = facts->height;
  asset.fps = facts->fps;
  asset.codec = facts->video_codec.value_or("");
  asset.audio = facts->audio_codec.value_or("");
  asset.video_stream = facts->video_codec || facts->width > 0 ? 0 : -1;
  asset.streams = (asset.video_stream >= 0 ? 1 : 0) + (facts->has_audio ? 1 : 0);
  std::string extension = file.extension().string();
  if (!extension.empty()) asset.extension = extension.substr(1);
  edit.assets.push_back(asset);
  return asset.id;
}

void editor_commit(VideoEditor& editor, std::string label, core::video::Edit edit) {
  EditorDocument& document = editor_document(editor);
  document.undo.push_back({std::move(label), std::exchange(document.edit, std::move(edit))});
  document.redo.clear();
  request_repaint(editor.repaint);
}

bool editor_undo(VideoEditor& editor) {
  EditorDocument& document = editor_document(editor);
  if (document.undo.empty()) return false;
  EditorUndoStep step = std::move(document.undo.back());
  document.undo.pop_back();
  document.redo.push_back({step.label, std::exchange(document.edit, std::move(step.edit))});
  request_repaint(editor.repaint);
  return true;
}

void editor_notice(VideoEditor& editor, std::string text) {
  editor_document(editor).notice = std::move(text);
  request_repaint(editor.repaint);
}

void compound_close_to(VideoEditor& editor, std::size_t depth) {
  EditorDocument& document = editor_document(editor);
  while (document.compounds.size() > depth) {
    OpenCompound level = std::move(document.compounds.back());
    document.compounds.pop_back();
    core::video::Edit& edit = document.edit;
    for (core::video::CompoundClip& compound : edit.compounds) {
      if (compound.id != level.compound_id) continue;
      compound.clips = edit.clips;
      compound.items = edit.items;
      compound.markers = edit.markers;
    }
    edit.clips = std::move(level.parent_clips);
    edit.items = std::move(level.parent_items);
    edit.markers = std::move(level.parent_markers);
    document.playhead = level.parent_playhead;
  }
}

}  // namespace fotarium::app
