#include "core/service_options.h"

#include <gtest/gtest.h>

#include "core/photo_templates.h"
#include "core/tests/json_fixtures.h"

namespace fotarium::core {
namespace {

TEST(ServiceOptions, RightsFieldsTakeTextsAndLengthsLeniently) {
  const Json list = parsed(R"([
    {"field": 7, "label": true},
    {"field": "a", "label": "A", "maxLength": " 40 "},
    {"field": "b", "maxLength": "forty"},
    {"field": "c", "maxLength": 12.9},
    {"field": "d", "maxLength": -3.5},
    {"field": "e", "maxLength": null, "label": null},
    ["f", 1.5, "8"],
    ["g", "G", 1, "too many"],
    5, "text", null,
    {"FIELD": "case counts", "field": 2.0}
  ])");
  const std::vector<RightsField> expected = {
      {"7", "true", std::nullopt}, {"a", "A", 40}, {"b", "", std::nullopt}, {"c", "", 12},
      {"d", "", -3},               {"e", "", std::nullopt}, {"f", "1.5", 8}, {"2.0", "", std::nullopt}};
  EXPECT_EQ(rights_fields_from_json(&list), expected);
  EXPECT_TRUE(rights_fields_from_json(nullptr).empty());
  const Json object = parsed(R"({"field": "x"})");
  EXPECT_TRUE(rights_fields_from_json(&object).empty());
}

TEST(ServiceOptions, GroupsKeepOnlyStringCategories) {
  const Json list = parsed(R"([
    {"value": "g", "label": "G", "categories": "single"},
    {"value": "h", "categories": ["a", 5, "b", null, ["c"]]},
    {"value": 3}
  ])");
  const std::vector<CategoryGroup> expected = {{"g", "G", {}}, {"h", "", {"a", "b"}}, {"3", "", {}}};
  EXPECT_EQ(category_groups_from_json(&list), expected);
}

TEST(ServiceOptions, CategoriesKeepTheSubcategoriesThatRead) {
  const Json list = parsed(R"([
    {"value": "c", "label": "C", "subcategories": [
      {"value": "s", "label": "S", "description": "D"}, 4, ["t", "T"], {"value": false}]},
    {"value": "d", "subcategories": {"value": "x"}}
  ])");
  const std::vector<Category> expected = {
      {"c", "C", {{"s", "S", "D"}, {"t", "T", ""}, {"false", "", ""}}}, {"d", "", {}}};
  EXPECT_EQ(categories_from_json(&list), expected);
}

TEST(ServiceOptions, MediaItemsTellAbsentFromEmpty) {
  const Json list = parsed(R"([
    {"assetId": "a1", "kind": "photo"},
    {"assetId": 12, "status": "ready", "filename": "x.jpg", "thumbnailUrl": null},
    {"assetId": "a3", "filename": 5, "thumbnailUrl": "https://t/3"},
    true
  ])");
  const std::vector<MediaItem> items = media_items_from_json(&list);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0], (MediaItem{"a1", "photo", "", std::nullopt, std::nullopt}));
  EXPECT_EQ(items[1], (MediaItem{"12", "", "ready", "x.jpg", std::nullopt}));
  EXPECT_EQ(items[2], (MediaItem{"a3", "", "", "5", "https://t/3"}));
}

TEST(PhotoTemplates, TemplatesThatDoNotReadAreLeftOut) {
  const Json presets = parsed(R"([
    {"id": "t1", "name": "Warm", "recipe": {"exposure": 0.5}, "createdAt": 1700000000000, "updatedAt": 1.5},
    {"id": "t2", "name": "No times", "recipe": null},
    {"id": "t3", "name": "Null time", "recipe": {}, "createdAt": null},
    {"id": 12, "name": "Number id", "recipe": {}},
    {"id": "t5", "name": "No recipe"},
    {"id": "t6", "name": "Text time", "recipe": {}, "updatedAt": "5"},
    ["t7", "As array", [1, 2], -4],
    ["t8", "Too many", {}, 1, 2, 3],
    "t9"
  ])");
  const std::vector<Template> templates = templates_from_json(presets.as_array());
  ASSERT_EQ(templates.size(), 3u);
  EXPECT_EQ(templates[0].id, "t1");
  EXPECT_EQ(templates[0].recipe, parsed(R"({"exposure": 0.5})"));
  EXPECT_EQ(templates[0].created_at, 1700000000000.0);
  EXPECT_EQ(templates[0].updated_at, 1.5);
  EXPECT_EQ(templates[1], (Template{"t2", "No times", Json(), 0, 0}));
  EXPECT_EQ(templates[2], (Template{"t7", "As array", parsed("[1, 2]"), -4, 0}));
}

}  // namespace
}  // namespace fotarium::core
