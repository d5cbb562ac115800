#include "core/service_options.h"

#include <array>
#include <string_view>

#include "core/persist/json_lenient.h"

namespace fotarium::core {

std::optional<RightsField> rights_field_from_json(const Json& value) {
  static constexpr std::array<std::string_view, 3> keys = {"field", "label", "maxLength"};
  auto values = lenient_record_values(value, keys);
  if (!values) return std::nullopt;
  return RightsField{lenient_text((*values)[0]), lenient_text((*values)[1]), lenient_optional_integer((*values)[2])};
}

std::optional<CategoryGroup> category_group_from_json(const Json& value) {
  static constexpr std::array<std::string_view, 3> keys = {"value", "label", "categories"};
  auto values = lenient_record_values(value, keys);
  if (!values) return std::nullopt;
  std::vector<std::string> categories = lenient_list<std::string>((*values)[2], [](const Json& entry) {
    return entry.is_string() ? std::optional<std::string>(entry.as_string()) : std::nullopt;
  });
  return CategoryGroup{lenient_text((*values)[0]), lenient_text((*values)[1]), std::move(categories)};
}

std::optional<Choice> choice_from_json(const Json& value) {
  static constexpr std::array<std::string_view, 3> keys = {"value", "label", "description"};
  auto values = lenient_record_values(value, keys);
  if (!values) return std::nullopt;
  return Choice{lenient_text((*values)[0]), lenient_text((*values)[1]), lenient_text((*values)[2])};
}

std::optional<Category> category_from_json(const Json& value) {
  static constexpr std::array<std::string_view, 3> keys = {"value", "label", "subcategories"};
  auto values = lenient_record_values(value, keys);
  if (!values) return std::nullopt;
  return Category{lenient_text((*values)[0]), lenient_text((*values)[1]),
                  lenient_list<Choice>((*values)[2], choice_from_json)};
}

std::optional<MediaItem> media_item_from_json(const Json& value) {
  static constexpr std::array<std::string_view, 5> keys = {"assetId", "kind", "status", "filename", "thumbnailUrl"};
  auto values = lenient_record_values(value, keys);
  if (!values) return std::nullopt;
  return MediaItem{lenient_text((*values)[0]), lenient_text((*values)[1]), lenient_text((*values)[2]),
                   lenient_optional_text((*values)[3]), lenient_optional_text((*values)[4])};
}

std::vector<RightsField> rights_fields_from_json(const Json* list) {
  return lenient_list<RightsField>(list, rights_field_from_json);
}

std::vector<CategoryGroup> category_groups_from_json(const Json* list) {
  return lenient_list<CategoryGroup>(list, category_group_from_json);
}

std::vector<Category> categories_from_json(const Json* list) {
  return lenient_list<Category>(list, category_from_json);
}

std::vector<MediaItem> media_items_from_json(const Json* list) {
  return lenient_list<MediaItem>(list, media_item_from_json);
}

}  // namespace fotarium::core
