#include "core/upload_options.h"

#include "core/settings_keys.h"

namespace fotarium::core {

namespace {

// The object's text member; none when missing or not text.
std::optional<std::string> text_member(const Json& object, std::string_view key) {
  const Json* value = object.find(key);
  if (!value || !value->is_string()) return std::nullopt;
  return value->as_string();
}

std::optional<TypeOptions> read_type_options(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  TypeOptions options;
  if (const Json* move = value.find("moveAfter"); move && !move->is_null()) {
    auto target = read_move_after_target(*move);
    if (!target) return std::nullopt;
    options.move_after = std::move(*target);
  }
  if (const Json* only = value.find("onlyWhenCreating")) {
    if (!only->is_bool()) return std::nullopt;
    options.only_when_creating = only->as_bool();
  }
  return options;
}

}  // namespace

Json move_target_to_json(const MoveAfterTarget& target) {
  if (const auto* folder = std::get_if<MoveAfterFolder>(&target)) {
    return JsonObject{{"disk", JsonObject{{"projectId", folder->project_id}, {"path", folder->path}}}};
  }
  return JsonObject{{"folder", JsonObject{{"path", std::get<MoveAfterDisk>(target).path}}}};
}

std::optional<MoveAfterTarget> read_move_after_target(const Json& value) {
  if (!value.is_object() || value.as_object().size() != 1) return std::nullopt;
  const auto& [variant, body] = *value.as_object().begin();
  if (!body.is_object()) return std::nullopt;
  if (variant == "disk") {
    auto project = text_member(body, "projectId");
    auto path = text_member(body, "path");
    if (!project || !path) return std::nullopt;
    return MoveAfterFolder{*project, *path};
  }
  if (variant == "folder") {
    auto path = text_member(body, "path");
    if (!path) return std::nullopt;
    return MoveAfterDisk{*path};
  }
  return std::nullopt;
}

UploadOptions read_upload_options(const Settings& settings) {
  auto found = settings.extra.find(upload_options_key);
  if (found == settings.extra.end() || !found->second.is_object()) return {};
  UploadOptions options;
  for (const auto& [kind, value] : found->second.as_object()) {
    auto read = read_type_options(value);
    if (!read) return {};
    options.emplace(kind, std::move(*read));
  }
  return options;
}

Json upload_options_to_json(const UploadOptions& options) {
  JsonObject map;
  for (const auto& [kind, entry] : options) {
    JsonObject object;
    if (entry.move_after) object.emplace("moveAfter", move_target_to_json(*entry.move_after));
    object.emplace("onlyWhenCreating", entry.only_when_creating);
    map.emplace(kind, std::move(object));
  }
  return map;
}

void store_upload_move_option(Settings& settings, std::string_view kind, const TypeOptions& options) {
  UploadOptions map = read_upload_options(settings);
  if (options.move_after || options.only_when_creating) {
    map.insert_or_assign(std::string(kind), options);
  } else if (auto it = map.find(kind); it != map.end()) {
    map.erase(it);
  }
  set_settings_value(settings, upload_options_key, upload_options_to_json(map));
}

}  // namespace fotarium::core
