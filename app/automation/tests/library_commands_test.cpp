#include "app/automation/library_commands.h"

#include <gtest/gtest.h>

#include "app/automation/commands.h"
#include "app/fileops/file_ops.h"
#include "app/state/selection.h"
#include "app/state/tests/state_fixtures.h"
#include "core/catalogue/library.h"
#include "core/catalogue/library_json.h"
#include "testing/file_fixtures.h"
#include "testing/scoped_env.h"

namespace fotarium::app {
namespace {

namespace fs = std::filesystem;
using testing::TempStorage;

// Two projects on real folders; "Holiday" is current and holds three pictures and a
// RAW+JPEG pair that the view stacks.
struct LibraryFixture {
  TempStorage storage;
  AppState state;
  AutomationRunner runner = automation_from_text("");
  std::string holiday;
  std::string summer;

  LibraryFixture() {
    state.file_jobs = fileops_start({});
    holiday = add("Holiday", {"a.jpg", "b.jpg", "c.png", "IMG_1.JPG", "IMG_1.CR2"});
    summer = add("Été 2024", {"x.jpg"});
    state.current_project = holiday;
  }
  std::string add(const std::string& name, const std::vector<std::string>& files) {
    fs::path folder = storage / name;
    fs::create_directories(folder);
    std::string id = *core::add_project(state.library, folder.string());
    for (const std::string& file : files) {
      core::write_bytes(folder / file, file);
      auto facts = core::file_facts(folder / file);
      (void)core::project_add_files(state.library, (folder / file).string(), (folder / file).string(), false, *facts,
                                    true);
    }
    return id;
  }
  core::MediaFile& file(std::string_view name) {
    for (core::MediaFile& record : core::find_project(state.library, holiday)->files) {
      if (record.name == name) return record;
    }
    throw std::runtime_error("no record " + std::string(name));
  }
  AutomationOutcome run(std::string_view word, std::string_view argument = "") {
    return run_automation_command(runner, state, word, argument);
  }
  void select(std::vector<std::string> names) {
    clear_selection(state);
    ASSERT_EQ(select_by_names(state, names), names.size());
  }
  std::string top_label() const { return state.undo_stack.empty() ? "" : state.undo_stack.back().label; }
};

TEST(LibraryCommands, BadArgumentsGiveTheirPhraseAndChangeNothing) {
  LibraryFixture f;
  f.select({"a.jpg"});
  std::string radius = R"(radius <metres> ("250", "1.5 km"))";
  struct Case {
    std::string word;
    std::string argument;
    std::string error;
  } cases[] = {
      {"cull", "", "cull pick|reject|unflag|0…5"},
      {"cull", "Pick", "cull pick|reject|unflag|0…5"},
      {"cull", "300", "cull pick|reject|unflag|0…5"},
      {"cull", "6", "cull pick|reject|unflag|0…5"},
      {"cull", "-1", "cull pick|reject|unflag|0…5"},
      {"cull", "+", "cull pick|reject|unflag|0…5"},
      {"cull", "2.5", "cull pick|reject|unflag|0…5"},
      {"cull", "3x", "cull pick|reject|unflag|0…5"},
      {"project", "", "no such project"},
      {"project", "Holiday 2", "no such project"},
      {"project", "été 2024", "no such project"},
      {"remove-project", "Holidays", "no such project"},
      {"radius", "", radius},
      {"radius", "far", radius},
      {"radius", "-5", radius},
      {"radius", "0", radius},
      {"radius", "nan", radius},
      {"add-project", (f.storage / "missing").string(), "Cannot access source folder " + (f.storage / "missing").string() + "."},
      {"rename-to", "b.jpg", ""},
  };
  std::string library = core::library_to_json_text(f.state.library);
  for (const Case& c : cases) {
    AutomationOutcome outcome = f.run(c.word, c.argument);
    ASSERT_FALSE(outcome) << c.word << " " << c.argument;
    if (!c.error.empty()) {
      EXPECT_EQ(outcome.error(), c.error) << c.word << " " << c.argument;
    }
  }
  EXPECT_EQ(core::library_to_json_text(f.state.library), library);
  EXPECT_TRUE(f.state.undo_stack.empty());
  EXPECT_FALSE(f.state.settings.extra.contains("locationRadius"));
  EXPECT_EQ(f.state.current_project, f.holiday);
  EXPECT_EQ(core::read_bytes(f.storage / "Holiday/a.jpg"), "a.jpg");

  clear_selection(f.state);
  EXPECT_EQ(f.run("rename-to", "z.jpg").error(), "select a file first");
}

TEST(LibraryCommands, CullMarkAndFavoriteActOnTheSelectedFilesAsOneStepEach) {
  LibraryFixture f;
  ASSERT_TRUE(f.run("cull", "3"));  // nothing selected: nothing changes
  EXPECT_TRUE(f.state.undo_stack.empty());

  f.select({"a.jpg", "b.jpg"});
  ASSERT_TRUE(f.run("cull", "3"));
  EXPECT_EQ(f.file("a.jpg").rating, 3);
  EXPECT_EQ(f.file("b.jpg").rating, 3);
  EXPECT_EQ(f.top_label(), "Rate 3 Stars");
  ASSERT_TRUE(f.run("cull", "+2 extra words"));
  EXPECT_EQ(f.file("b.jpg").rating, 2);
  ASSERT_TRUE(f.run("cull", "reject"));
  EXPECT_EQ(f.top_label(), "Reject");
  EXPECT_EQ(f.state.undo_stack.size(), 3u);

  // One unmarked file among them marks all; again, all marked, unmarks all.
  f.select({"a.jpg"});
  ASSERT_TRUE(f.run("mark"));
  f.select({"a.jpg", "b.jpg"});
  ASSERT_TRUE(f.run("mark"));
  EXPECT_EQ(f.top_label(), "Mark");
  EXPECT_TRUE(f.file("a.jpg").marked && f.file("b.jpg").marked);
  ASSERT_TRUE(f.run("mark"));
  EXPECT_EQ(f.top_label(), "Unmark");
  EXPECT_FALSE(f.file("a.jpg").marked || f.file("b.jpg").marked);

  // The stacked RAW file goes along with its picture.
  f.select({"IMG_1.JPG"});
  ASSERT_TRUE(f.run("favorite"));
  EXPECT_TRUE(f.file("IMG_1.JPG").favorite && f.file("IMG_1.CR2").favorite);
  ASSERT_TRUE(f.run("favorite"));
  EXPECT_EQ(f.top_label(), "Unfavorite");
  EXPECT_FALSE(f.file("IMG_1.CR2").favorite);
  ASSERT_TRUE(f.run("undo"));
  EXPECT_TRUE(f.file("IMG_1.CR2").favorite);
}

TEST(LibraryCommands, ProjectsAreFoundByTheirWholeNameInEitherCaseOfAToZ) {
  LibraryFixture f;
  ASSERT_TRUE(f.run("project", "Été 2024"));
  EXPECT_EQ(f.state.current_project, f.summer);
  ASSERT_TRUE(f.run("project", "hOLIDAY"));
  EXPECT_EQ(f.state.current_project, f.holiday);
  ASSERT_TRUE(f.run("remove-project", "ÉTé 2024")) << "letters beyond A to Z match as written";
  ASSERT_EQ(f.state.library.projects.size(), 1u);
  EXPECT_EQ(f.state.library.projects[0].id, f.holiday);
  EXPECT_TRUE(fs::exists(f.storage / "Été 2024/x.jpg")) << "removing a project leaves its files";
}

TEST(LibraryCommands, RadiusStoresWholeMetresBetweenTenAndAHundredKilometres) {
  struct Case {
    std::string argument;
    std::int64_t stored;
  } cases[] = {{"5", 10}, {"250000", 100000}, {"1.5 km", 1500}, {"249.6", 250}, {"2km", 2000}};
  for (const Case& c : cases) {
    LibraryFixture f;
    std::uint64_t revision = f.state.view_revision;
    ASSERT_TRUE(f.run("radius", c.argument)) << c.argument;
    EXPECT_EQ(f.state.settings.extra.at("locationRadius"), core::Json(c.stored)) << c.argument;
    EXPECT_GT(f.state.view_revision, revision);
  }
}

TEST(LibraryCommands, PlaceNamePairsStopAtTheFirstPieceWithoutEquals) {
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    std::string text;
    Pairs pairs;
  } cases[] = {
      {"48.857,2.352=Paris; 51.507,-0.128 = London ;", {{"48.857,2.352", "Paris"}, {"51.507,-0.128", "London"}}},
      {"bad; 48.857,2.352=Paris", {}},
      {"1.000,2.000=A;;3.000,4.000=B", {{"1.000,2.000", "A"}}},
      {"k=a=b", {{"k", "a=b"}}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(place_name_pairs(c.text), c.pairs) << c.text;
  LibraryFixture f;
  EXPECT_TRUE(f.run("place-names-fixture", "bad;;"));
}

TEST(LibraryCommands, SendOpensTheSheetForTheTargetsOrLeavesTheQuestion) {
  LibraryFixture f;
  f.select({"a.jpg"});
  ASSERT_TRUE(f.run("mark"));
  f.select({"b.jpg"});
  ASSERT_TRUE(f.run("send", "small"));
  ASSERT_TRUE(f.state.marked_question);
  EXPECT_EQ(f.state.marked_question->title, "Make Smaller to Send");
  EXPECT_FALSE(open_send_request(f.state.sheet));

  f.state.marked_question.reset();
  f.state.marked_answer = MarkedAnswer::selected;
  ASSERT_TRUE(f.run("send", "small"));
  EXPECT_FALSE(f.state.marked_question);
  ASSERT_TRUE(open_send_request(f.state.sheet));
  EXPECT_EQ(open_send_request(f.state.sheet)->files, std::vector<std::string>{f.file("b.jpg").id});
  EXPECT_EQ(open_send_request(f.state.sheet)->destination, "small");
  EXPECT_EQ(sheet_id(f.state.sheet), "send");
}

TEST(LibraryCommands, RenameToRenamesTheRawPartnerAlongAndPassesOnTheStatesRefusal) {
  LibraryFixture f;
  f.select({"IMG_1.JPG"});
  ASSERT_TRUE(f.run("rename-to", " Trip.JPG"));
  EXPECT_TRUE(fs::exists(f.storage / "Holiday/Trip.JPG"));
  EXPECT_TRUE(fs::exists(f.storage / "Holiday/Trip.CR2"));
  EXPECT_FALSE(fs::exists(f.storage / "Holiday/IMG_1.CR2"));
  EXPECT_EQ(f.top_label(), "Rename");
  f.select({"a.jpg"});
  AutomationOutcome clash = f.run("rename-to", "b.jpg");
  ASSERT_FALSE(clash);
  EXPECT_FALSE(clash.error().empty());
  EXPECT_EQ(core::read_bytes(f.storage / "Holiday/b.jpg"), "b.jpg");
}


TEST(LibraryCommands, ExcludeIncludeAndRescanReachEveryProjectsFolders) {
  LibraryFixture f;
  fs::create_directories(f.storage / "Holiday/two words");
  ASSERT_TRUE(f.run("exclude", "two words"));
  const core::MediaProject& holiday = *core::find_project(f.state.library, f.holiday);
  EXPECT_EQ(holiday.excluded_paths, std::vector<std::string>{(f.storage / "Holiday/two words").string()});
  ASSERT_TRUE(f.run("include", "two words"));
  EXPECT_TRUE(holiday.excluded_paths.empty());
  f.state.scanning.clear();
  ASSERT_TRUE(f.run("rescan"));
  EXPECT_EQ(f.state.scanning, (std::unordered_set<std::string>{f.holiday, f.summer}));
}

// Waits up to ten seconds for the job's work to show on disk.
bool appears(const std::function<bool()>& done) {
  for (int i = 0; i < 200 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return done();
}

TEST(LibraryCommands, CopiesMovesAndTheTrashTakeTheSelectedFilesWithTheirRawPartners) {
  LibraryFixture f;
  core::ScopedEnv data_home("XDG_DATA_HOME", (f.storage / "share").string());
  fs::path copies = f.storage / "copies of";
  fs::path moved = f.storage / "moved";
  fs::create_directories(copies);
  fs::create_directories(moved);
  f.select({"IMG_1.JPG"});
  ASSERT_TRUE(f.run("copy-to", copies.string()));
  EXPECT_TRUE(appears([&] { return fs::exists(copies / "IMG_1.JPG") && fs::exists(copies / "IMG_1.CR2"); }));
  EXPECT_TRUE(fs::exists(f.storage / "Holiday/IMG_1.CR2"));
  f.select({"a.jpg"});
  ASSERT_TRUE(f.run("move-to", moved.string()));
  EXPECT_TRUE(appears([&] { return fs::exists(moved / "a.jpg") && !fs::exists(f.storage / "Holiday/a.jpg"); }));
  f.select({"b.jpg"});
  ASSERT_TRUE(f.run("recycle"));
  EXPECT_TRUE(appears([&] { return fs::exists(f.storage / "share/Trash/files/b.jpg"); }));
  EXPECT_FALSE(fs::exists(f.storage / "Holiday/b.jpg"));
}

}  // namespace
}  // namespace fotarium::app
