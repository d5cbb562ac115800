#include "core/service_stub_lookups.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "core/tests/json_fixtures.h"

namespace fotarium::core {
namespace {

TEST(ServiceStubLookups, OnlyPagesMarkedNotMineAreLeftOut) {
  const Json pages = parsed(R"([
    {"id": "1", "mine": false},
    {"id": "2", "mine": true},
    {"id": "3", "mine": "no"},
    {"id": "4"},
    {"id": "5", "mine": null},
    "not an object",
    [{"mine": false}]
  ])");
  const std::vector<Json> listed = stub_listed_pages(pages.as_array());
  const std::vector<Json> expected(pages.as_array().begin() + 1, pages.as_array().end());
  EXPECT_EQ(listed, expected);
}

TEST(ServiceStubLookups, UsesNameEveryGalleryHoldingTheAsset) {
  const Json galleries = parsed(R"([
    {"id": "g1", "title": "Alps"},
    {"id": "g2"},
    {"id": "g2", "title": "Second with the same id"},
    {"id": "g4", "title": 4},
    "g5"
  ])");
  const StubGalleryContents contents = {{"g1", {"a", "b"}},  {"g2", {"b"}},  {"g3", {"b", "c"}},
                                        {"g4", {"b"}},       {"g5", {"B"}},  {"g6", {}}};
  // The map has no order, so the uses are compared by their written text, sorted.
  std::vector<std::string> uses;
  for (const Json& use : stub_asset_uses(contents, "b", galleries.as_array()).rest()) {
    uses.push_back(json_to_compact_text(use));
  }
  std::sort(uses.begin(), uses.end());
  const std::vector<std::string> expected = {R"({"id":"g1","kind":"gallery","title":"Alps","url":null})",
                                             R"({"id":"g2","kind":"gallery","title":"Gallery","url":null})",
                                             R"({"id":"g3","kind":"gallery","title":"Gallery","url":null})",
                                             R"({"id":"g4","kind":"gallery","title":"Gallery","url":null})"};
  EXPECT_EQ(uses, expected);
  EXPECT_TRUE(stub_asset_uses(contents, "zzz", galleries.as_array()).rest().empty());
}

}  // namespace
}  // namespace fotarium::core
