#include "core/video/autosave.h"

#include <algorithm>

#include "core/persist/data_folders.h"
#include "core/video/edit.h"
#include "core/video/json_forms.h"

namespace fotarium::core::video {

Json autosave_to_json(const Autosave& autosave) {
  JsonObject object;
  object.emplace("version", 1);
  object.emplace("key", autosave.key);
  object.emplace("name", autosave.name);
  object.emplace("project", autosave.project ? Json(*autosave.project) : Json(nullptr));
  // Written as a float whatever its value, so a whole time keeps its point.
  object.emplace("savedAt", Json(autosave.saved_at));
  object.emplace("editFile", autosave.edit_file);
  object.emplace("document", autosave.document);
  return Json(std::move(object));
}

std::optional<Autosave> autosave_from_json(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  const JsonObject& object = value.as_object();
  const Json* document = json_member(object, "document");
  if (document == nullptr || !document->is_object()) return std::nullopt;
  Autosave autosave;
  autosave.key = json_text(json_member(object, "key")).value_or("");
  autosave.name = json_text(json_member(object, "name")).value_or("");
  autosave.edit_file = json_text(json_member(object, "editFile")).value_or("");
  autosave.project = json_text(json_member(object, "project"));
  autosave.saved_at = json_double(json_member(object, "savedAt")).value_or(0);
  autosave.document = *document;
  return autosave;
}

std::filesystem::path video_editor_folder() { return data_dir() / "editor"; }

bool autosave_edit_file_is_inside(const Autosave& autosave, const std::filesystem::path& folder) {
  if (autosave.edit_file.empty() || autosave.edit_file.find('\0') != std::string::npos) return false;
  std::filesystem::path file = std::filesystem::path(autosave.edit_file).lexically_normal();
  std::filesystem::path base = folder.lexically_normal();
  if (file.is_absolute() != base.is_absolute()) return false;
  auto [in_base, in_file] = std::ranges::mismatch(base, file);
  // Past the folder's own parts the file must have a name of its own, not "..".
  bool base_done = in_base == base.end() || (in_base->empty() && std::next(in_base) == base.end());
  if (!base_done || in_file == file.end()) return false;
  return std::none_of(in_file, file.end(), [](const std::filesystem::path& part) {
    return part == ".." || part.empty();
  });
}

std::optional<Autosave> autosave_parse(std::string_view text, const std::filesystem::path& folder) {
  if (text.size() > edit_document_size_limit) return std::nullopt;
  std::expected<Json, std::string> json = parse_json(text);
  if (!json) return std::nullopt;
  std::optional<Autosave> autosave = autosave_from_json(*json);
  if (!autosave || !autosave_edit_file_is_inside(*autosave, folder)) return std::nullopt;
  return autosave;
}

}  // namespace fotarium::core::video
