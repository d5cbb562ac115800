#include "app/state/view_cache.h"

#include "app/state/state_text_forms.h"
#include "app/state/undo.h"
#include "app/state/selection.h"
#include "app/state/projects.h"
#include "app/state/library_edits.h"
#include "app/state/tests/state_fixtures.h"
#include "core/catalogue/library.h"
#include "core/scan/scan.h"

namespace fotarium::app {
namespace {

std::unique_ptr<AppState> state_with_names(const std::vector<std::string>& names) {
  auto state = std::make_unique<AppState>();
  core::MediaProject project;
  project.id = "p";
  project.path = "/p";
  for (const std::string& name : names) project.files.push_back(core::make_media_file(project, name, 1, 1));
  state->library.projects.push_back(project);
  state->current_project = "p";
  return state;
}

TEST(ViewCache, TheViewIsEvaluatedAgainOnlyWhenItsKeyChanges) {
  auto state = state_with_names({"b.jpg", "a.jpg"});
  auto first = current_view_files(*state);
  EXPECT_EQ(current_view_files(*state), first) << "two calls, one evaluation";
  EXPECT_EQ(first->positions, (std::vector<std::uint64_t>{1, 0}));

  ++state->metadata_revision;
  EXPECT_EQ(current_view_files(*state), first) << "sorted by name: new facts do not matter";
  state->settings.library.sort = core::SortKey::Captured;
  ++state->view_revision;
  auto by_date = current_view_files(*state);
  ++state->metadata_revision;
  EXPECT_NE(current_view_files(*state), by_date) << "sorted by capture date: they do";

  auto before = current_view_files(*state);
  ASSERT_TRUE(core::project_apply_mark(state->library, "p", {state->library.projects[0].files[0].id}, true, 2));
  EXPECT_NE(current_view_files(*state), before) << "an edit of the library";
  before = current_view_files(*state);
  set_search_text(*state, "a");
  auto searched = current_view_files(*state);
  EXPECT_NE(searched, before);
  EXPECT_EQ(searched->positions, (std::vector<std::uint64_t>{1}));
}

TEST(ViewCache, AMarkKeepsEveryViewButTheMarkedFilesOne) {
  auto state = state_with_names({"b.jpg", "a.jpg", "c.jpg"});
  auto all = current_view_files(*state);
  std::string a = state->library.projects[0].files[1].id;
  set_mark(*state, {a}, true);
  EXPECT_EQ(current_view_files(*state), all) << "the order, counts and names stay";
  set_collection(*state, Collection{Collection::Kind::marked, {}});
  EXPECT_EQ(current_view_files(*state)->positions, (std::vector<std::uint64_t>{1}));
  std::string c = state->library.projects[0].files[2].id;
  set_mark(*state, {c}, true);
  EXPECT_EQ(current_view_files(*state)->positions, (std::vector<std::uint64_t>{1, 2})) << "a mark shows at once";
  undo(*state);
  EXPECT_EQ(current_view_files(*state)->positions, (std::vector<std::uint64_t>{1})) << "and so does its undo";
  set_collection(*state, Collection{Collection::Kind::all, {}});
  EXPECT_EQ(current_view_files(*state)->positions, (std::vector<std::uint64_t>{1, 0, 2}));
  EXPECT_EQ(project_summary(*state).marked, 1u);
  set_mark(*state, {c, a}, true);
  EXPECT_EQ(project_summary(*state).marked, 2u) << "the kept count follows the marks";
  set_mark(*state, {a, c}, false);
  EXPECT_EQ(project_summary(*state).marked, 0u);
  undo(*state);
  EXPECT_EQ(project_summary(*state).marked, 2u);
}

TEST(ViewCache, WithoutAProjectTheViewIsEmptyAndNoFileIsFound) {
  auto state = state_with_names({"a.jpg"});
  std::string id = state->library.projects[0].files[0].id;
  EXPECT_TRUE(current_project_file(*state, id));
  state->current_project.reset();
  EXPECT_TRUE(current_view_files(*state)->positions.empty());
  EXPECT_FALSE(current_project_file(*state, id));
}

TEST(ViewCache, TheRadiusGroupsAndExtensionSummary) {
  auto state = state_with_names({"1.jpg", "2.png", "3.jpg", "4.png", "5.mp4", "6.mp4", "7.mp4", "8.txt"});
  struct Case {
    core::Json stored;
    double radius;
  } cases[] = {{core::Json(5), 10}, {core::Json("far"), 250}, {core::Json(1e9), 100000}, {core::Json(333.4), 333}};
  for (const Case& c : cases) {
    state->settings.extra["locationRadius"] = c.stored;
    EXPECT_EQ(view_query(*state).nearby_radius, c.radius);
  }
  state->settings.library.group = core::GroupBy::Kind;
  ++state->view_revision;
  auto view = current_view_files(*state);
  std::uint64_t start = 0;
  for (const ViewFileGroup& group : view->groups) {
    EXPECT_EQ(group.start, start) << group.title;
    start += group.count;
  }
  EXPECT_EQ(start, view->positions.size());
  std::vector<std::string> extensions;
  for (const ExtensionCount& e : view->extensions) extensions.push_back(e.extension);
  EXPECT_EQ(extensions, (std::vector<std::string>{"jpg", "png", "mp4", "txt"}))
      << "pictures first, equal counts by name, then videos, then the rest";
}

TEST(ViewCache, TheScansViewRequestIsStableAcrossFrames) {
  auto state = state_with_names({"a.jpg"});
  auto first = view_precompute_request(*state);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->key.metadata, 0u);
  EXPECT_TRUE(first->query_text.starts_with("ViewQuery { filters: ProjectFilters { dates: Any,")) << first->query_text;
  EXPECT_NE(first->query_text.find("search: \"\", folder: None"), std::string::npos) << first->query_text;
  EXPECT_NE(first->query_text.find("now_wall: 0.0, uploads: None, nearby_radius: 250.0 }"), std::string::npos);
  EXPECT_EQ(view_precompute_request(*state), first);
  set_search_text(*state, "x");
  EXPECT_NE(view_precompute_request(*state), first);
}

TEST(ViewCache, TheStatesRecordsPrintTheirTextForms) {
  ViewQuery query;
  query.search = "line\none";
  query.folder = "Trips/2019 \"Alps\"";
  query.only_ids = core::TextSet{"f2", "f10", "f1"};
  query.sort = core::SortKey::Captured;
  query.ascending = false;
  query.group = core::GroupBy::Month;
  query.now_wall = 1.5e12;
  query.uploads = std::make_shared<const core::TextSet>(core::TextSet{"/b.jpg", "/a.jpg"});
  query.nearby_radius = 100000;
  EXPECT_EQ(core::text_form(query),
            "ViewQuery { filters: ProjectFilters { dates: Any, types: [], kind: All, favorites_only: false, "
            "this_folder_only: false, cull: None, min_rating: None, uploaded: None, nearby: false, panoramas: false }, "
            "search: \"line\\none\", folder: Some(\"Trips/2019 \\\"Alps\\\"\"), virtual_folder: None, "
            "only_ids: Some([\"f1\", \"f10\", \"f2\"]), favorites_collection: false, marked_collection: false, "
            "sort: Captured, ascending: false, group: Month, stack_raw_pairs: true, now_wall: 1500000000000.0, "
            "uploads: Some([\"/a.jpg\", \"/b.jpg\"]), nearby_radius: 100000.0 }");
  EXPECT_EQ(core::text_form(ViewMode::Grid) + core::text_form(ViewMode::List) + core::text_form(ViewMode::Cull),
            "GridListCull");
  EXPECT_EQ(core::text_form(AutomationFile{"/home/ann/a\\b \"c\".jpg"}),
            "AutomationFile(\"/home/ann/a\\\\b \\\"c\\\".jpg\")");
}

}  // namespace
}  // namespace fotarium::app
