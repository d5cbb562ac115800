#include "core/editor_lists.h"

#include <array>
#include <optional>
#include <system_error>

#include "core/persist/file_io.h"
#include "core/persist/json_fields.h"
#include "core/persist/json_record_names.h"

namespace fotarium::core {

namespace {

constexpr std::array<JsonField, 4> look_fields = {JsonField{"id", true}, JsonField{"name", true},
                                                  JsonField{"size"}, JsonField{"createdAt"}};

template <typename Value>
JsonRead<LookTable> read_look_table(const Value& value) {
  return read_json_record_as<LookTable>(
      value, record_names::look_table, look_fields,
      [](LookTable& record, std::size_t field, const auto& member) -> JsonRead<void> {
        switch (field) {
          case 0: return json_store(json_read_string(member), record.id);
          case 1: return json_store(json_read_string(member), record.name);
          case 2: return json_store(json_read_u64(member), record.size);
          default: return json_store(json_read_f64(member), record.created_at);
        }
      });
}

// The string member `key` as a text of its own.
std::optional<std::string> string_member(const Json& object, std::string_view key) {
  const std::string* text = json_string_member(object, key);
  return text ? std::optional<std::string>(*text) : std::nullopt;
}

std::optional<EditTemplate> edit_template_from_file(const std::filesystem::path& path) {
  // Only regular files are read: a pipe or a device in the folder would never end.
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  std::expected<std::string, std::error_code> bytes = read_file(path);
  if (!bytes) return std::nullopt;
  std::expected<Json, std::string> json = parse_json(*bytes);
  if (!json || !json->is_object()) return std::nullopt;
  std::optional<std::string> id = string_member(*json, "id");
  std::optional<std::string> name = string_member(*json, "name");
  const Json* edit = json->find("edit");
  if (!id || !name || !edit) return std::nullopt;
  return EditTemplate{std::move(*id), std::move(*name), *edit};
}

}  // namespace

JsonRead<LookTable> look_table_from_json(const Json& value) { return read_look_table(value); }
JsonRead<LookTable> look_table_from_json(JsonView value) { return read_look_table(value); }

LazySequence<LookTable> look_tables_from_json(std::span<const Json> entries) {
  return json_list_sequence<LookTable>(entries, [](const Json& value) -> std::optional<LookTable> {
    JsonRead<LookTable> look = look_table_from_json(value);
    if (!look || look->id.starts_with("builtin:")) return std::nullopt;
    return std::move(*look);
  });
}

LazySequence<SavedStyle> saved_styles_from_json(std::span<const Json> entries) {
  return json_list_sequence<SavedStyle>(entries, [](const Json& value) -> std::optional<SavedStyle> {
    if (!value.is_object()) return std::nullopt;
    std::optional<std::string> id = string_member(value, "id");
    if (!id) return std::nullopt;
    std::optional<std::string> name = string_member(value, "name");
    if (!name) return std::nullopt;
    std::optional<std::string> kind = string_member(value, "kind");
    if (!kind) return std::nullopt;
    const Json* style = value.find("value");
    return SavedStyle{std::move(*id), std::move(*name), std::move(*kind), style ? *style : Json()};
  });
}

LazySequence<SavedTextStyle> saved_text_styles_from_json(std::span<const Json> entries) {
  return json_list_sequence<SavedTextStyle>(entries, [](const Json& value) -> std::optional<SavedTextStyle> {
    if (!value.is_object()) return std::nullopt;
    std::optional<std::string> id = string_member(value, "id");
    std::optional<std::string> name = string_member(value, "name");
    const Json* style = value.find("style");
    if (!id || !name || !style) return std::nullopt;
    return SavedTextStyle{std::move(*id), std::move(*name), *style};
  });
}

LazySequence<EditTemplate> edit_templates_from_dir(std::vector<std::filesystem::path> listing) {
  return LazySequence<EditTemplate>(
      [listing = std::move(listing), index = std::size_t{0}]() mutable -> std::optional<EditTemplate> {
        while (index < listing.size()) {
          if (std::optional<EditTemplate> entry = edit_template_from_file(listing[index++])) return entry;
        }
        return std::nullopt;
      });
}

}  // namespace fotarium::core
