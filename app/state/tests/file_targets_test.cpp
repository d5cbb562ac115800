#include "app/state/file_targets.h"

#include "app/state/tests/state_fixtures.h"
#include "core/catalogue/library.h"
#include "core/catalogue/library_marks.h"
#include "core/scan/scan.h"

namespace fotarium::app {
namespace {

using Paths = std::vector<std::string>;

// A current project "p" at "/p" whose folder "private" is excluded; the view sorts by
// name.
struct Project {
  std::unique_ptr<AppState> state = std::make_unique<AppState>();

  explicit Project(const Paths& paths) {
    core::MediaProject project;
    project.id = "p";
    project.path = "/p";
    project.excluded_paths = {"/p/private"};
    for (const std::string& path : paths) project.files.push_back(core::make_media_file(project, path, 1, 1));
    core::sort_files_naturally(project.files);
    state->library.projects.push_back(project);
    state->current_project = "p";
  }

  std::string id(std::string_view path) const {
    for (const core::MediaFile& file : state->library.projects[0].files)
      if (file.relative_path == path) return file.id;
    return "no such file: " + std::string(path);
  }
  std::vector<std::string> ids(const Paths& paths) const {
    std::vector<std::string> out;
    for (const std::string& path : paths) out.push_back(id(path));
    return out;
  }
  void mark(const Paths& paths) { ASSERT_TRUE(core::project_set_marked(state->library, "p", ids(paths), true)); }
  void select(const Paths& paths) {
    state->selection.clear();
    for (const std::string& path : paths) state->selection.insert(id(path));
  }
};

const Paths files = {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg", "private/f.jpg"};

TEST(FileTargets, MarkedOrSelectedFilesOrTheQuestion) {
  struct Case {
    std::string name;
    Paths marked, selected;
    ActionTargets targets;  // by relative path, turned into ids below
  } cases[] = {
      {"nothing marked, nothing selected", {}, {}, OnlySelected{}},
      {"only selected files", {}, {"d.jpg", "b.jpg"}, OnlySelected{{"b.jpg", "d.jpg"}}},
      {"three marked, nothing selected", {"a.jpg", "c.jpg", "e.jpg"}, {}, OnlyMarked{{"a.jpg", "c.jpg", "e.jpg"}}},
      {"the same three selected", {"a.jpg", "c.jpg", "e.jpg"}, {"e.jpg", "a.jpg", "c.jpg"},
       OnlyMarked{{"a.jpg", "c.jpg", "e.jpg"}}},
      {"one other file selected", {"a.jpg", "c.jpg", "e.jpg"}, {"b.jpg"},
       MarkedAndSelected{{"a.jpg", "c.jpg", "e.jpg"}, {"b.jpg"}}},
      {"some of the marked files selected", {"a.jpg", "c.jpg"}, {"a.jpg"},
       MarkedAndSelected{{"a.jpg", "c.jpg"}, {"a.jpg"}}},
      {"a marked file in an excluded folder is never a target", {"private/f.jpg"}, {"b.jpg"},
       OnlySelected{{"b.jpg"}}},
      {"an excluded marked file does not make the sets differ", {"a.jpg", "private/f.jpg"}, {"a.jpg"},
       OnlyMarked{{"a.jpg"}}},
  };
  for (const Case& c : cases) {
    Project p(files);
    p.mark(c.marked);
    p.select(c.selected);
    ActionTargets want = std::visit(
        [&](const auto& t) -> ActionTargets {
          using T = std::decay_t<decltype(t)>;
          if constexpr (std::is_same_v<T, MarkedAndSelected>) return T{p.ids(t.marked), p.ids(t.selected)};
          else return T{p.ids(t.ids)};
        },
        c.targets);
    EXPECT_EQ(files_for_action(*p.state), want) << c.name;
  }
}

TEST(FileTargets, MarkedFilesTheViewShowsComeFirstThenTheRestInNaturalOrder) {
  Project p({"x10.jpg", "x9.jpg", "clip.mp4", "b.mp4", "a.jpg", "sub/z.jpg"});
  p.mark({"x10.jpg", "x9.jpg", "clip.mp4", "b.mp4", "sub/z.jpg"});
  set_search_text(*p.state, ".jpg");
  EXPECT_EQ(view_context(*p.state).marked, p.ids({"x9.jpg", "x10.jpg", "sub/z.jpg", "b.mp4", "clip.mp4"}))
      << "the view sorts by name; b.mp4 and clip.mp4 are hidden by the search";
}

TEST(FileTargets, JobsTakeTheMarkedFilesWithoutAsking) {
  struct Case {
    std::string name;
    Paths marked, selected, ids;
  } cases[] = {
      {"marked and other selected files", {"a.jpg", "b.jpg"}, {"c.jpg"}, {"a.jpg", "b.jpg"}},
      {"only selected files", {}, {"c.jpg", "a.jpg"}, {"a.jpg", "c.jpg"}},
      {"nothing", {}, {}, {}},
  };
  for (const Case& c : cases) {
    Project p(files);
    p.mark(c.marked);
    p.select(c.selected);
    EXPECT_EQ(files_for_job(*p.state, "Trip"), (JobRequest{"p", p.ids(c.ids), "Trip"})) << c.name;
    EXPECT_FALSE(p.state->marked_question) << c.name;
  }
  Project none(files);
  none.state->current_project.reset();
  EXPECT_EQ(files_for_job(*none.state, std::nullopt), JobRequest{});
}

TEST(FileTargets, FileToolsStartAtOnceOrAskWhichFiles) {
  const FileTool watermark = OpenSheetTool{"watermark"};
  struct Case {
    std::string name;
    Paths marked, selected;
    std::optional<MarkedAnswer> remembered;
    std::optional<Paths> started;  // the watermark sheet's request
    bool asking;
  } cases[] = {
      {"clear targets start at once", {"a.jpg"}, {}, {}, Paths{"a.jpg"}, false},
      {"nothing at all starts with no files", {}, {}, {}, Paths{}, false},
      {"marked and other selected files ask", {"a.jpg"}, {"b.jpg"}, {}, {}, true},
      {"a remembered answer: the marked files", {"a.jpg"}, {"b.jpg"}, MarkedAnswer::marked, Paths{"a.jpg"}, false},
      {"a remembered answer: the selected files", {"a.jpg"}, {"b.jpg"}, MarkedAnswer::selected, Paths{"b.jpg"},
       false},
      {"a remembered cancel drops the question", {"a.jpg"}, {"b.jpg"}, MarkedAnswer::cancel, {}, false},
      {"a remembered answer is not needed for clear targets", {}, {"b.jpg"}, MarkedAnswer::cancel, Paths{"b.jpg"},
       false},
  };
  for (const Case& c : cases) {
    Project p(files);
    p.mark(c.marked);
    p.select(c.selected);
    p.state->marked_answer = c.remembered;
    run_file_tool(*p.state, "Add Watermark", watermark);
    std::vector<ToolRequest> want;
    if (c.started) want.push_back({"watermark", p.ids(*c.started)});
    EXPECT_EQ(p.state->tool_requests, want) << c.name;
    ASSERT_EQ(p.state->marked_question.has_value(), c.asking) << c.name;
    if (c.asking) {
      EXPECT_EQ(*p.state->marked_question, (MarkedQuestion{watermark, "Add Watermark", p.ids(c.marked), p.ids(c.selected)}))
          << c.name;
    }
    EXPECT_EQ(p.state->marked_answer, c.remembered) << c.name << ": the answer stays remembered";
  }
}

TEST(FileTargets, TheQuestionIsAnsweredOnceAndANewToolReplacesIt) {
  Project p(files);
  p.mark({"a.jpg"});
  p.select({"b.jpg"});
  run_file_tool(*p.state, "Add Watermark", OpenSheetTool{"watermark"});
  run_file_tool(*p.state, "Remove Private Info", OpenSheetTool{"private-info"});
  ASSERT_TRUE(p.state->marked_question);
  EXPECT_EQ(p.state->marked_question->title, "Remove Private Info") << "the newer request replaces the question";

  answer_marked_question(*p.state, MarkedAnswer::selected);
  EXPECT_FALSE(p.state->marked_question);
  EXPECT_EQ(p.state->tool_requests, (std::vector<ToolRequest>{{"private-info", p.ids({"b.jpg"})}}));
  answer_marked_question(*p.state, MarkedAnswer::marked);
  EXPECT_EQ(p.state->tool_requests.size(), 1u) << "no question left: nothing starts";

  run_file_tool(*p.state, "Add Watermark", OpenSheetTool{"watermark"});
  answer_marked_question(*p.state, MarkedAnswer::cancel);
  EXPECT_FALSE(p.state->marked_question);
  EXPECT_EQ(p.state->tool_requests.size(), 1u);
}

TEST(FileTargets, TheSendToolOpensItsSheetInPlaceOfTheOpenOne) {
  Project p(files);
  p.select({"c.jpg", "a.jpg"});
  p.state->sheet = sheet::Dates{};
  run_file_tool(*p.state, "Make Smaller to Send", SendTool{"discord"});
  EXPECT_EQ(sheet_id(p.state->sheet), "send");
  EXPECT_EQ(*open_send_request(p.state->sheet), (SendRequest{"p", p.ids({"a.jpg", "c.jpg"}), "discord"}));
  EXPECT_TRUE(p.state->tool_requests.empty());

  Project none(files);
  none.state->current_project.reset();
  start_file_tool(*none.state, SendTool{}, {});
  EXPECT_EQ(*open_send_request(none.state->sheet), (SendRequest{"", {}, std::nullopt}));
}

TEST(FileTargets, TheViewContextNamesTheProjectAndItsLists) {
  Project p(files);
  p.mark({"e.jpg"});
  p.select({"b.jpg"});
  EXPECT_EQ(view_context(*p.state),
            (ViewContext{"p", p.ids({"b.jpg"}), p.ids({"e.jpg"}), p.ids({"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"})}))
      << "the excluded folder's file is not in the view";
  p.state->current_project.reset();
  EXPECT_EQ(view_context(*p.state), ViewContext{});
}

}  // namespace
}  // namespace fotarium::app
