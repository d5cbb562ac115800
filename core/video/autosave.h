// The editor's autosave record: the whole edit document with what the editor needs to
// recognise it later (which edit, which project, which file, when).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/persist/json.h"

namespace fotarium::core::video {

struct Autosave {
  std::string key;   // the editor's key of the edit, which also names the record's file
  std::string name;  // the edit's name when written
  std::optional<std::string> project;
  double saved_at = 0;  // seconds since 1970-01-01 UTC, with its fraction
  std::string edit_file;
  Json document = Json(JsonObject{});  // the edit as `edit_to_json` gives it
  friend bool operator==(const Autosave&, const Autosave&) = default;
};

// All seven keys; "savedAt" always with a decimal point or exponent, "project" null when
// there is none, "version" 1.
Json autosave_to_json(const Autosave& autosave);
// None unless the value is an object holding "document" as an object.
std::optional<Autosave> autosave_from_json(const Json& value);

// The video editor's folder in the data folder, where edit files and autosaves live.
std::filesystem::path video_editor_folder();
// Whether the record's edit file lies inside `folder` (after "." and ".." are resolved
// in the text), so that a record can never point the editor at a file elsewhere.
bool autosave_edit_file_is_inside(const Autosave& autosave, const std::filesystem::path& folder);
// An autosave file's text read as a record (with the document size and nesting limits);
// none when it is no record or its edit file lies outside `folder`.
std::optional<Autosave> autosave_parse(std::string_view text, const std::filesystem::path& folder);

}  // namespace fotarium::core::video
