// A project's virtual folders and their rules as library.json holds them: a strict
// reader per folder (a malformed value drops that folder alone), the forgiving reader of
// the whole list, and the writer.
#include "core/catalogue/virtual_folder.h"

#include <array>

#include "core/catalogue/model.h"
#include "core/persist/json_fields.h"

namespace fotarium::core {

namespace {

constexpr std::array<std::string_view, 2> folder_type_names = {"manual", "smart"};

enum FolderKey : std::uint8_t { Id, Name, ParentId, Type, Rules, Excluded, FolderKeyCount };
constexpr std::array<std::string_view, FolderKeyCount> folder_key_names = {"id",   "name",  "parentId",
                                                                           "type", "rules", "excluded"};

enum RuleKey : std::uint8_t { Kind, Extensions, Status, DateFrom, DateTo, RuleKeyCount };
constexpr std::array<std::string_view, RuleKeyCount> rule_key_names = {"kind", "extensions", "status",
                                                                       "dateFrom", "dateTo"};

// Reads one present criterion; false when its value refuses the folder.
bool read_rule_field(FolderRule& rule, RuleKey key, JsonView value) {
  switch (key) {
    case Kind:
      // A kind that is not a kind restricts nothing and refuses nothing.
      rule.kind = media_kind_from_json(value);
      return true;
    case Extensions:
      if (value.is_null()) {
        rule.extensions.reset();
        return true;
      }
      rule.extensions = json_string_list(value);
      return rule.extensions.has_value();
    case Status:
      if (value.is_null()) rule.status.reset();
      else rule.status = value.to_json();
      return true;
    case DateFrom:
    case DateTo: {
      auto& date = key == DateFrom ? rule.date_from : rule.date_to;
      if (value.is_null()) {
        date.reset();
        return true;
      }
      if (!value.is_string()) return false;
      // Kept as stored; only matching interprets it.
      date = std::string(value.as_string());
      return true;
    }
    case RuleKeyCount:
      break;
  }
  return true;
}

// Reads one present field; false when its value refuses the folder.
bool read_folder_field(VirtualFolder& folder, FolderKey key, JsonView value) {
  switch (key) {
    case Id:
    case Name:
      if (!value.is_string()) return false;
      (key == Id ? folder.id : folder.name) = value.as_string();
      return true;
    case ParentId:
      if (value.is_null()) {
        folder.parent_id.reset();
        return true;
      }
      if (!value.is_string()) return false;
      folder.parent_id = std::string(value.as_string());
      return true;
    case Type: {
      auto type = folder_type_from_json(value);
      if (!type) return false;
      folder.type = *type;
      return true;
    }
    case Rules: {
      auto rules = folder_rule_from_json(value);
      if (!rules) return false;
      folder.rules = std::move(*rules);
      return true;
    }
    case Excluded:
      if (!value.is_bool()) return false;
      folder.excluded = value.as_bool();
      return true;
    case FolderKeyCount:
      break;
  }
  return true;
}

void write_folder_rule(JsonWriter& writer, const FolderRule& rule) {
  writer.begin_object();
  writer.optional_member("kind", rule.kind, [](JsonWriter& out, MediaKind kind) { out.string(to_string(kind)); });
  writer.optional_member("extensions", rule.extensions, write_json_string_list);
  writer.optional_member("status", rule.status);
  writer.optional_member("dateFrom", rule.date_from);
  writer.optional_member("dateTo", rule.date_to);
  writer.end_object();
}

}  // namespace

std::string_view to_string(FolderType type) { return folder_type_names[static_cast<std::size_t>(type)]; }

std::optional<FolderType> folder_type_from_json(JsonView value) {
  auto name = json_choice_name(value);
  if (!name) return std::nullopt;
  std::optional<std::size_t> index = json_name_index(folder_type_names, *name);
  if (!index) return std::nullopt;
  return static_cast<FolderType>(*index);
}

std::optional<FolderRule> folder_rule_from_json(JsonView value) {
  FolderRule rule;
  if (value.is_object()) {
    auto values = json_last_values(value, rule_key_names);
    for (std::size_t i = 0; i < RuleKeyCount; ++i) {
      if (values[i] && !read_rule_field(rule, static_cast<RuleKey>(i), *values[i])) return std::nullopt;
    }
    return rule;
  }
  if (value.is_array()) {
    if (value.size() > RuleKeyCount) return std::nullopt;
    std::size_t i = 0;
    for (JsonView element : value.elements()) {
      if (!read_rule_field(rule, static_cast<RuleKey>(i++), element)) return std::nullopt;
    }
    return rule;
  }
  return std::nullopt;
}

std::optional<VirtualFolder> virtual_folder_from_json(JsonView value) {
  VirtualFolder folder;
  if (value.is_object()) {
    auto values = json_last_values(value, folder_key_names);
    if (!values[Id] || !values[Name]) return std::nullopt;
    for (std::size_t i = 0; i < FolderKeyCount; ++i) {
      if (values[i] && !read_folder_field(folder, static_cast<FolderKey>(i), *values[i])) return std::nullopt;
    }
    return folder;
  }
  if (value.is_array()) {
    if (value.size() < 2 || value.size() > FolderKeyCount) return std::nullopt;
    std::size_t i = 0;
    for (JsonView element : value.elements()) {
      if (!read_folder_field(folder, static_cast<FolderKey>(i++), element)) return std::nullopt;
    }
    return folder;
  }
  return std::nullopt;
}

std::vector<VirtualFolder> virtual_folders_from_json(JsonView folders) {
  std::vector<VirtualFolder> list;
  if (!folders.is_array()) return list;
  list.reserve(folders.size());
  for (JsonView element : folders.elements()) {
    if (auto folder = virtual_folder_from_json(element)) list.push_back(std::move(*folder));
  }
  return list;
}

void write_virtual_folder(JsonWriter& writer, const VirtualFolder& folder) {
  writer.begin_object();
  writer.key("id");
  writer.string(folder.id);
  writer.key("name");
  writer.string(folder.name);
  writer.key("parentId");
  if (folder.parent_id) writer.string(*folder.parent_id);
  else writer.null();
  writer.key("type");
  writer.string(to_string(folder.type));
  writer.key("rules");
  write_folder_rule(writer, folder.rules);
  if (folder.excluded) {
    writer.key("excluded");
    writer.boolean(true);
  }
  writer.end_object();
}

}  // namespace fotarium::core
