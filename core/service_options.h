// Small records that the online service sends inside larger answers: the optional
// fields of the media-rights confirmation, the groups and categories of sight pages
// and the media of a gallery page. The service sends some texts as numbers or
// booleans, so they are read leniently (core/persist/json_lenient.h): a record that is
// an object, or an array of its values in field order, always reads; any other value
// is left out of its list.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/persist/json.h"

namespace fotarium::core {

// One optional field of the media-rights confirmation ("optionalFields" of the rights).
struct RightsField {
  std::string field;                     // "field"
  std::string label;                     // "label"
  std::optional<std::int64_t> max_length;  // "maxLength"
  friend bool operator==(const RightsField&, const RightsField&) = default;
};

// A group of sight categories, by the categories' values.
struct CategoryGroup {
  std::string value;
  std::string label;
  std::vector<std::string> categories;  // only the entries that are strings
  friend bool operator==(const CategoryGroup&, const CategoryGroup&) = default;
};

// One option of a choice list.
struct Choice {
  std::string value;
  std::string label;
  std::string description;
  friend bool operator==(const Choice&, const Choice&) = default;
};

// One category of sight pages with its subcategories.
struct Category {
  std::string value;
  std::string label;
  std::vector<Choice> subcategories;
  friend bool operator==(const Category&, const Category&) = default;
};

// One medium shown on a gallery page ("items" of a gallery's details).
struct MediaItem {
  std::string asset_id;                      // "assetId"
  std::string kind;
  std::string status;
  std::optional<std::string> filename;
  std::optional<std::string> thumbnail_url;  // "thumbnailUrl"
  friend bool operator==(const MediaItem&, const MediaItem&) = default;
};

// One record from its value; nothing when the value is neither an object nor an array
// of at most the record's number of values.
std::optional<RightsField> rights_field_from_json(const Json& value);
std::optional<CategoryGroup> category_group_from_json(const Json& value);
std::optional<Choice> choice_from_json(const Json& value);
std::optional<Category> category_from_json(const Json& value);
std::optional<MediaItem> media_item_from_json(const Json& value);

// The records of a list value (a null pointer for an absent key), those that do not
// read left out and the others in order; anything but an array gives none.
std::vector<RightsField> rights_fields_from_json(const Json* list);
std::vector<CategoryGroup> category_groups_from_json(const Json* list);
std::vector<Category> categories_from_json(const Json* list);
std::vector<MediaItem> media_items_from_json(const Json* list);

}  // namespace fotarium::core
