#include "core/view/filters.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "core/tests/json_fixtures.h"

namespace fotarium::core {
namespace {

std::string entry_text(const ProjectFilters& filters) {
  std::string out;
  JsonWriter writer(out);
  write_project_filters(writer, filters);
  return out;
}

TEST(FiltersFromJson, OnlyANonObjectFails) {
  for (const char* text : {"[]", "null", "5", "\"p1\""}) {
    EXPECT_FALSE(filters_from_json(parsed(text)).has_value()) << text;
  }
  auto empty = filters_from_json(parsed("{}"));
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->empty());

  // Entries that are not objects, or are empty, are kept with every default.
  auto map = filters_from_json(parsed(R"({"p1": 5, "p2": {}, "p3": null, "p4": [true]})"));
  ASSERT_TRUE(map.has_value());
  ASSERT_EQ(map->size(), 4u);
  for (const auto& [id, entry] : *map) EXPECT_EQ(entry, ProjectFilters{}) << id;
}

TEST(FiltersFromJson, EachMemberFallsBackOnItsOwn) {
  struct Case {
    const char* entry;
    std::function<void(ProjectFilters&)> expect;
  };
  const Case cases[] = {
      {R"({"types": [" .JPG", 7, "Png", null]})", [](auto& f) { f.types = {"jpg", "png"}; }},
      {R"({"types": "jpg"})", [](auto&) {}},
      {R"({"kind": "images"})", [](auto& f) { f.kind = FilterKind::Images; }},
      {R"({"kind": "Images"})", [](auto&) {}},
      {R"({"kind": {"videos": null}})", [](auto& f) { f.kind = FilterKind::Videos; }},
      {R"({"kind": {"videos": 1}})", [](auto&) {}},
      {R"({"kind": {"videos": null, "images": null}})", [](auto&) {}},
      {R"({"kind": {}})", [](auto&) {}},
      {R"({"minRating": 5})", [](auto& f) { f.min_rating = 5; }},
      {R"({"minRating": 1})", [](auto& f) { f.min_rating = 1; }},
      {R"({"minRating": 5.0})", [](auto&) {}},
      {R"({"minRating": 0})", [](auto&) {}},
      {R"({"minRating": 6})", [](auto&) {}},
      {R"({"minRating": -3})", [](auto&) {}},
      {R"({"minRating": "3"})", [](auto&) {}},
      {R"({"cull": "picks"})", [](auto& f) { f.cull = CullFilter::Picks; }},
      {R"({"cull": "unflagged"})", [](auto& f) { f.cull = CullFilter::Unflagged; }},
      {R"({"cull": "Picks"})", [](auto&) {}},
      {R"({"cull": null})", [](auto&) {}},
      {R"({"cull": {"rejects": null}})", [](auto&) {}},
      {R"({"favoritesOnly": "true", "thisFolderOnly": 1})", [](auto&) {}},
      {R"({"favoritesOnly": true, "thisFolderOnly": true, "nearby": true, "panoramas": true})",
       [](auto& f) { f.favorites_only = f.this_folder_only = f.nearby = f.panoramas = true; }},
      {R"({"uploaded": false})", [](auto& f) { f.uploaded = false; }},
      {R"({"uploaded": "yes"})", [](auto&) {}},
      {R"({"dates": {"kind": "last", "count": 2, "unit": "weeks"}})",
       [](auto& f) { f.dates = {DateRange::Last{2, DateUnit::Weeks}}; }},
      {R"({"dates": "today"})", [](auto&) {}},
      // One damaged member never costs the others.
      {R"({"kind": "tiles", "minRating": 4, "cull": 3, "types": ["MOV"], "extra": 1})",
       [](auto& f) {
         f.min_rating = 4;
         f.types = {"mov"};
       }},
  };
  for (const auto& c : cases) {
    auto map = filters_from_json(parsed(std::string(R"({"p": )") + c.entry + "}"));
    ASSERT_TRUE(map.has_value()) << c.entry;
    ProjectFilters expected;
    c.expect(expected);
    EXPECT_EQ(map->at("p"), expected) << c.entry;
  }
}

TEST(ProjectFiltersWriter, WritesInFixedOrderWithConditionalKeys) {
  struct Case {
    std::function<void(ProjectFilters&)> set;
    const char* text;
  };
  const Case cases[] = {
      {[](auto&) {},
       R"({"dates":{"kind":"any"},"types":[],"kind":"all","favoritesOnly":false,"thisFolderOnly":false,)"
       R"("cull":null,"minRating":null})"},
      {[](auto& f) { f.uploaded = false; },
       R"({"dates":{"kind":"any"},"types":[],"kind":"all","favoritesOnly":false,"thisFolderOnly":false,)"
       R"("cull":null,"minRating":null,"uploaded":false})"},
      {[](auto& f) {
         f.dates = {DateRange::Last{3, DateUnit::Months}};
         f.types = {"jpg", "heic"};
         f.kind = FilterKind::Videos;
         f.favorites_only = true;
         f.this_folder_only = true;
         f.cull = CullFilter::Rejects;
         f.min_rating = 2;
         f.uploaded = true;
         f.nearby = true;
         f.panoramas = true;
       },
       R"({"dates":{"count":3,"kind":"last","unit":"months"},"types":["jpg","heic"],"kind":"videos",)"
       R"("favoritesOnly":true,"thisFolderOnly":true,"cull":"rejects","minRating":2,"uploaded":true,)"
       R"("nearby":true,"panoramas":true})"},
      {[](auto& f) {
         f.dates = {DateRange::Range{IsoDate{2024, 3, 1}, IsoDate{2024, 3, 10}}};
         f.panoramas = true;
       },
       R"({"dates":{"from":"2024-03-01","kind":"range","to":"2024-03-10"},"types":[],"kind":"all",)"
       R"("favoritesOnly":false,"thisFolderOnly":false,"cull":null,"minRating":null,"panoramas":true})"},
  };
  for (const auto& c : cases) {
    ProjectFilters filters;
    c.set(filters);
    std::string text = entry_text(filters);
    EXPECT_EQ(text, c.text);
    // What was written reads back as the same record, as text and as a tree.
    auto map = filters_from_json(parsed(std::string(R"({"p":)") + text + "}"));
    ASSERT_TRUE(map.has_value());
    EXPECT_EQ(map->at("p"), filters) << text;
    EXPECT_EQ(project_filters_to_json(filters), parsed(text));
  }
}

TEST(SetProjectFilters, DropsEntriesBackAtTheirDefaults) {
  ProjectFiltersMap map;
  ProjectFilters nearby;
  nearby.nearby = true;
  set_project_filters(map, "p1", nearby);
  ASSERT_EQ(map.size(), 1u);
  EXPECT_EQ(map.at("p1"), nearby);

  ProjectFilters rated;
  rated.min_rating = 3;
  set_project_filters(map, "p1", rated);
  EXPECT_EQ(map.at("p1"), rated);

  set_project_filters(map, "p2", ProjectFilters{});
  EXPECT_FALSE(map.contains("p2"));

  set_project_filters(map, "p1", ProjectFilters{});
  EXPECT_TRUE(map.empty());

  // A range with neither day restricts nothing, so it is a default too; an uploaded
  // filter set to false is not.
  ProjectFilters open_range;
  open_range.dates = {DateRange::Range{}};
  set_project_filters(map, "p3", open_range);
  EXPECT_TRUE(map.empty());
  ProjectFilters not_uploaded;
  not_uploaded.uploaded = false;
  set_project_filters(map, "p4", not_uploaded);
  EXPECT_TRUE(map.contains("p4"));
}

TEST(ParseFlagStatus, ReadsOnlyTheExactWords) {
  EXPECT_EQ(parse_flag_status("picks"), CullFilter::Picks);
  EXPECT_EQ(parse_flag_status("rejects"), CullFilter::Rejects);
  EXPECT_EQ(parse_flag_status("unflagged"), CullFilter::Unflagged);
  for (const char* word : {"Picks", "pick", "PICKS", " picks", "picks ", "reject", "flagged", "", "all"}) {
    EXPECT_EQ(parse_flag_status(word), std::nullopt) << word;
  }
  // The words are the stored names, so each choice reads back from its own name.
  for (CullFilter cull : {CullFilter::Picks, CullFilter::Rejects, CullFilter::Unflagged}) {
    EXPECT_EQ(parse_flag_status(to_string(cull)), cull);
  }
}

}  // namespace
}  // namespace fotarium::core
