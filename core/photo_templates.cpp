#include "core/photo_templates.h"

#include <array>

#include "core/persist/json_record_names.h"

namespace fotarium::core {

namespace {

constexpr std::array<JsonField, 5> template_fields = {
    JsonField{"id", true}, JsonField{"name", true}, JsonField{"recipe", true}, JsonField{"createdAt"},
    JsonField{"updatedAt"}};

template <typename Value>
JsonRead<Template> read_template(const Value& value) {
  return read_json_record_as<Template>(
      value, record_names::template_record, template_fields,
      [](Template& record, std::size_t field, const auto& member) -> JsonRead<void> {
        switch (field) {
          case 0: return json_store(json_read_string(member), record.id);
          case 1: return json_store(json_read_string(member), record.name);
          case 2: record.recipe = json_copy(member); return {};
          case 3: return json_store(json_read_f64(member), record.created_at);
          default: return json_store(json_read_f64(member), record.updated_at);
        }
      });
}

}  // namespace

JsonRead<Template> template_from_json(const Json& value) { return read_template(value); }
JsonRead<Template> template_from_json(JsonView value) { return read_template(value); }

std::vector<Template> templates_from_json(std::span<const Json> presets) {
  std::vector<Template> templates;
  for (const Json& value : presets) {
    if (JsonRead<Template> entry = template_from_json(value)) templates.push_back(std::move(*entry));
  }
  return templates;
}

}  // namespace fotarium::core
