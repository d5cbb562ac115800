#include "core/persist/entry_lists.h"

#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace fotarium::core {
namespace {

Json parse_array(std::string_view text) {
  auto parsed = parse_json(text);
  EXPECT_TRUE(parsed.has_value()) << text;
  return parsed ? *parsed : Json(JsonArray{});
}

std::vector<HistoryUse> all_uses(const Json& array) {
  std::vector<HistoryUse> uses;
  std::span<const Json> rest = array.as_array();
  while (auto use = next_history_use(rest)) uses.push_back(std::move(*use));
  EXPECT_TRUE(rest.empty());
  return uses;
}

struct ExpectedUse {
  std::string kind;
  std::string id;
  std::string title;
  std::optional<std::string> url;
};

void expect_uses(const std::vector<HistoryUse>& uses, const std::vector<ExpectedUse>& expected) {
  ASSERT_EQ(uses.size(), expected.size());
  for (std::size_t i = 0; i < uses.size(); ++i) {
    EXPECT_EQ(uses[i].kind, expected[i].kind) << i;
    EXPECT_EQ(uses[i].id, expected[i].id) << i;
    EXPECT_EQ(uses[i].title, expected[i].title) << i;
    EXPECT_EQ(uses[i].url, expected[i].url) << i;
  }
}

TEST(EntryListsHistoryUses, KeepsUsableEntriesInOrderAndSkipsTheRest) {
  Json array = parse_array(R"([
    "gallery", 5, null, [],
    {"kind": "gallery", "type": "page", "id": "g1", "title": "Trip", "url": "https://example.test/g1"},
    {"kind": 3, "type": "page", "id": "p1"},
    {"id": "n1", "title": "no kind"},
    {"kind": "gallery", "id": 7, "title": "numeric id"},
    {"kind": "gallery", "title": "no id"},
    {"kind": "gallery", "id": "g2", "title": 5, "url": null},
    {"Kind": "gallery", "ID": "g3"},
    {"type": "album", "id": "a1", "url": "https://example.test/a1", "views": 12}
  ])");
  expect_uses(all_uses(array), {
                                   {"gallery", "g1", "Trip", "https://example.test/g1"},
                                   {"page", "p1", "", std::nullopt},
                                   {"gallery", "g2", "", std::nullopt},
                                   {"album", "a1", "", "https://example.test/a1"},
                               });
}

TEST(EntryListsHistoryUses, ListsWithoutUsableEntriesGiveNothing) {
  for (std::string_view text : {"[]", R"(["a", "b"])", R"([{"kind": "gallery"}, {"id": "x"}])"}) {
    EXPECT_TRUE(all_uses(parse_array(text)).empty()) << text;
  }
}

TEST(EntryListsHistoryUses, EachCallGoesOnAfterTheEntryItReturned) {
  Json array = parse_array(R"([1, {"kind": "k", "id": "a"}, 2, {"kind": "k", "id": "b"}, 3])");
  std::span<const Json> rest = array.as_array();
  auto first = next_history_use(rest);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->id, "a");
  EXPECT_EQ(rest.size(), 3u);
  auto second = next_history_use(rest);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->id, "b");
  EXPECT_EQ(rest.size(), 1u);
  EXPECT_FALSE(next_history_use(rest));
  EXPECT_TRUE(rest.empty());
  EXPECT_FALSE(next_history_use(rest));
}

TEST(EntryListsMulticams, KeepsWholeObjectsWithAStringId) {
  Json array = parse_array(R"([
    {"id": "cam-a", "angles": [{"clip": 1}, {"clip": 2}], "futureKey": {"x": true}, "sync": 1.5},
    {"id": 3, "angles": []},
    {"name": "no id"},
    {"id": null},
    "cam-b",
    {"id": "cam-c"}
  ])");
  std::vector<Json> kept;
  std::span<const Json> rest = array.as_array();
  while (auto entry = next_multicam_entry(rest)) kept.push_back(std::move(*entry));
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0], array.as_array()[0]);
  EXPECT_EQ(kept[1], array.as_array()[5]);
  EXPECT_EQ(json_to_compact_text(kept[0]),
            R"({"angles":[{"clip":1},{"clip":2}],"futureKey":{"x":true},"id":"cam-a","sync":1.5})");
}

TEST(JsonXyPoints, TakesObjectsWithNumericXAndY) {
  Json array = parse_array(R"([
    {"x": 0, "y": 1},
    {"x": -2, "y": 0.25, "extra": true},
    {"x": "1", "y": 2},
    {"x": 1},
    {"y": 1},
    {"x": 1, "y": null},
    {"x": true, "y": 1},
    [3, 4],
    5,
    null,
    {"x": 1e300, "y": 18446744073709551615},
    {"x": 0.5, "y": -0.5}
  ])");
  using Points = std::vector<std::pair<double, double>>;
  EXPECT_EQ(json_xy_points(array),
            (Points{{0, 1}, {-2, 0.25}, {1e300, 18446744073709551615.0}, {0.5, -0.5}}));
  EXPECT_TRUE(json_xy_points(parse_array("[]")).empty());
  EXPECT_TRUE(json_xy_points(parse_array(R"({"x": 1, "y": 2})")).empty());
}

}  // namespace
}  // namespace fotarium::core
