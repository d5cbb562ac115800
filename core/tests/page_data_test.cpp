#include "core/page_data.h"

#include <thread>

#include <gtest/gtest.h>

#include "core/tests/json_fixtures.h"

namespace fotarium::core {
namespace {

using Points = std::vector<std::pair<double, double>>;

TEST(PageData, SummariesNeedAnIdAndTakeOnlyValuesOfTheirKind) {
  const Json pages = parsed(R"([
    {"id": "", "title": "empty id"},
    {"id": 7, "title": "number id"},
    {"id": "p1", "title": "  Tower \n", "createdAt": "2024-05-01T10:00:00Z", "mediaCount": "12", "itemCount": 3,
     "mediaLimit": 2.9, "url": "", "coverUrl": "https://c", "hobbySlug": 5, "status": "live",
     "visibility": "Private", "isPrivate": "yes"},
    {"id": " ", "mediaCount": 2.9, "itemLimit": 40, "visibility": "public", "isPrivate": true},
    {"id": "p3", "mediaCount": 1e300, "mediaLimit": -1e300, "visibility": "private", "title": 4},
    {"id": "p4", "mediaCount": 18446744073709551615},
    "p5"
  ])");
  const std::vector<PageSummary> summaries = page_summary_from_json(pages.as_array(), PageKind::Sight).rest();
  ASSERT_EQ(summaries.size(), 4u);
  PageSummary first;
  first.kind = PageKind::Sight;
  first.id = "p1";
  first.title = "Tower";
  first.created_at = "2024-05-01T10:00:00Z";
  first.media_count = 3;
  first.media_limit = 2;
  first.cover_url = "https://c";
  first.status = "live";
  EXPECT_EQ(summaries[0], first);
  EXPECT_EQ(summaries[1].id, " ");
  EXPECT_EQ(summaries[1].media_count, 2);
  EXPECT_EQ(summaries[1].media_limit, 40);
  EXPECT_TRUE(summaries[1].is_private);
  EXPECT_EQ(summaries[2].title, "");
  EXPECT_EQ(summaries[2].media_count, std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(summaries[2].media_limit, std::numeric_limits<std::int64_t>::min());
  EXPECT_TRUE(summaries[2].is_private);
  EXPECT_EQ(summaries[3].media_count, std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(summaries[3].media_limit, std::nullopt);
}

TEST(PageData, PointsComeFromTheListsElseFromThePageItself) {
  const Json pages = parsed(R"([
    {"id": "a", "points": [{"lat": 0, "lng": 0}, {"lat": 0, "lng": 10}, {"lat": 10, "lng": 0},
                           {"lat": 91, "lng": 0}, {"lat": 0, "lng": 181}, {"lat": -90, "lng": -180},
                           {"lat": "1", "lng": 2}, [1, 2], {"lat": 5}],
     "gatheringPoints": [{"lat": 1.5, "lng": 2.5}], "lat": 3, "lng": 4},
    {"id": "b", "points": [], "lat": 48.2, "lng": 16.4},
    {"id": "c", "gatheringPoints": [{"lat": 1, "lng": 1}], "lat": 48.2, "lng": 16.4},
    {"id": "d", "points": {"lat": 1, "lng": 1}, "lat": 0, "lng": 0}
  ])");
  const std::vector<PageSummary> summaries = page_summary_from_json(pages.as_array(), PageKind::Event).rest();
  ASSERT_EQ(summaries.size(), 4u);
  EXPECT_EQ(summaries[0].points, (Points{{0, 10}, {10, 0}, {-90, -180}, {1.5, 2.5}}));
  EXPECT_EQ(summaries[1].points, (Points{{48.2, 16.4}}));
  EXPECT_EQ(summaries[2].points, (Points{{1, 1}}));
  EXPECT_EQ(summaries[3].points, Points{});
}

TEST(PageData, HobbiesBecomeOptionsAndChoices) {
  const Json hobbies = parsed(R"([
    {"slug": "bird-watching"},
    {"slug": "  ", "label": "Spaces"},
    {"slug": "", "label": ""},
    {"slug": "ébénisterie-fine", "label": " "},
    {"slug": "chess", "label": "Chess"},
    {"slug": 3, "label": "Number"},
    "plain"
  ])");
  const std::vector<HobbyOption> options = hobby_options(hobbies.as_array()).rest();
  const std::vector<HobbyOption> expected_options = {
      {"bird-watching", "Bird watching"}, {"  ", "Spaces"}, {"", ""}, {"ébénisterie-fine", " "}, {"chess", "Chess"}};
  EXPECT_EQ(options, expected_options);
  const std::vector<EditorChoice> choices = hobby_choices(hobbies.as_array()).rest();
  const std::vector<EditorChoice> expected_choices = {
      editor_choice("bird-watching", "bird-watching"), editor_choice("ébénisterie-fine", "ébénisterie-fine"),
      editor_choice("chess", "Chess")};
  EXPECT_EQ(choices, expected_choices);
  EXPECT_EQ(humanize_slug("élan-vital"), "Élan vital");
  EXPECT_EQ(humanize_slug(""), "");
}

TEST(PageData, GatheringPointLabelsMustHoldMoreThanWhiteSpace) {
  const Json points = parsed(R"([{"label": " Gate A "}, {"label": "\u2003"}, {"label": 1}, {}, "B", {"label": "C"}])");
  EXPECT_EQ(gathering_point_labels(points.as_array()).rest(), (std::vector<std::string>{" Gate A ", "C"}));
}

TEST(PageData, SearchMatchesTitleOrDescriptionLowerCased) {
  const Json pages = parsed(R"([
    {"id": "1", "title": "ÜBER Mountains"},
    {"id": "2", "description": "A trip over the MOUNTAINS"},
    {"id": "3", "description": "   "},
    {"id": "4"},
    5
  ])");
  auto title = [](const Json& page) {
    const Json* text = page.find("title");
    return text && text->is_string() ? text->as_string() : std::string("Untitled · page");
  };
  auto ids = [](std::vector<Json> found) {
    std::vector<std::string> out;
    for (const Json& page : found) out.push_back(page.is_object() ? page.find("id")->as_string() : "?");
    return out;
  };
  EXPECT_EQ(ids(pages_matching_search(pages.as_array(), "", title).rest()),
            (std::vector<std::string>{"1", "2", "3", "4", "?"}));
  EXPECT_EQ(ids(pages_matching_search(pages.as_array(), "mountains", title).rest()),
            (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(ids(pages_matching_search(pages.as_array(), "über", title).rest()), (std::vector<std::string>{"1"}));
  EXPECT_EQ(ids(pages_matching_search(pages.as_array(), "untitled", title).rest()),
            (std::vector<std::string>{"2", "3", "4", "?"}));
}

TEST(PageData, LookupsByIdFollowTheIdsOrder) {
  const Json pages = parsed(R"([{"id": "a", "n": 1}, {"id": "b"}, {"id": "a", "n": 2}, {"id": " "}])");
  const std::vector<Json> found = pages_by_ids({"b", "a", "zz", " ", "a"}, pages.as_array()).rest();
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0], pages.as_array()[1]);
  EXPECT_EQ(found[1], pages.as_array()[0]);
  EXPECT_EQ(found[2], pages.as_array()[0]);
  EXPECT_TRUE(pages_by_ids({"a"}, {}).rest().empty());

  auto projects = std::make_shared<GalleryProjects>();
  EXPECT_TRUE(gallery_project_titles({"g1"}, projects).rest().empty());
  projects->list = parsed(R"([{"id": "g1", "title": "  Alps "}, {"id": "g2", "title": " "}, {"id": "g3"}])").as_array();
  EXPECT_EQ(gallery_project_titles({"g3", "g1", "missing", "g2"}, projects).rest(),
            (std::vector<std::string>{"Untitled gallery project", "Alps", "Untitled gallery project"}));

  // Between two steps the lock is free for the service's workers.
  LazySequence<std::string> titles = gallery_project_titles({"g1", "g9"}, projects);
  EXPECT_EQ(titles.next(), "Alps");
  std::thread([&] {
    std::lock_guard lock(projects->mutex);
    projects->list->push_back(parsed(R"({"id": "g9", "title": "Late"})"));
  }).join();
  EXPECT_EQ(titles.next(), "Late");
}

}  // namespace
}  // namespace fotarium::core
