#include "app/editor/editor_add_videos.h"

#include <algorithm>

#include "core/video/uuid.h"

namespace fotarium::app {

std::size_t editor_add_videos(VideoEditor& editor, const std::vector<EditorAddItem>& items,
                              std::optional<std::size_t> at, const EditorProbe& probe) {
  EditorDocument& document = editor_document(editor);
  core::video::Edit edit = document.edit;
  std::vector<core::video::Clip> added;
  std::optional<std::string> failure;
  for (const EditorAddItem& item : items) {
    if (item.photo) continue;
    auto source = editor_add_source(editor, edit, item.path, probe);
    if (!source) {
      if (!failure) failure = source.error();
      continue;
    }
    auto asset = std::ranges::find(edit.assets, *source, &core::video::EditAsset::id);
    core::video::Clip clip;
    clip.id = core::video::new_uuid();
    clip.asset_id = *source;
    clip.out = asset != edit.assets.end() ? std::max(0.0, asset->duration) : 0.0;
    added.push_back(std::move(clip));
  }
  if (failure) editor_notice(editor, *failure);
  if (added.empty()) return 0;
  std::size_t position = std::min(at.value_or(edit.clips.size()), edit.clips.size());
  edit.clips.insert(edit.clips.begin() + static_cast<std::ptrdiff_t>(position), added.begin(), added.end());
  std::size_t count = added.size();
  editor_commit(editor, count == 1 ? "Add Video" : "Add Videos", std::move(edit));
  return count;
}

}  // namespace fotarium::app
