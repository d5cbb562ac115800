// The whole program on a virtual display: an automation script drives it on a temporary
// library, and it is killed at random moments while it saves.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/tests/program_process.h"
#include "core/catalogue/library.h"
#include "testing/run_command.h"
#include "testing/temp_folder.h"

namespace fotarium::app {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

void make_photos(const std::filesystem::path& folder, int count) {
  std::filesystem::create_directories(folder);
  for (int i = 0; i < count; ++i) {
    auto made = core::run_command("convert -size 48x32 xc:'rgb(" + std::to_string(i * 20) + ",90,160)' " +
                                  core::shell_quoted(folder / ("p" + std::to_string(i) + ".jpg")));
    ASSERT_EQ(made.status, 0);
  }
}

TEST(Program, AScriptAddsAFolderRatesAFileSavesTakesAScreenshotAndQuits) {
  core::TempFolder root;
  make_photos(root / "photos", 3);
  std::ofstream(root / "script.txt") << "# a comment\n\nadd-folder " << (root / "photos").string()
                                     << "\nwait-scan\nwait-thumbnails 10\nrate 1 4\nwait-saved\nscreenshot "
                                     << (root / "shot.png").string() << "\nno-such-command\nquit\n";
  Program program(root.path(), root / "script.txt");
  std::vector<std::string> lines;
  Clock::time_point deadline = Clock::now() + 60s;
  while (auto line = program.line(deadline)) lines.push_back(*line);
  EXPECT_EQ(program.wait(), 0);
  std::vector<std::string> expected = {
      "automation: add-folder " + (root / "photos").string(),
      "automation: wait-scan",
      "automation: wait-thumbnails 10",
      "automation: rate 1 4",
      "automation: wait-saved"};
  ASSERT_GE(lines.size(), expected.size() + 3);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 5), expected);
  EXPECT_TRUE(lines[5].starts_with("automation: saved revision ")) << lines[5];
  EXPECT_TRUE(lines[7].starts_with("automation: saved " + (root / "shot.png").string() + " (")) << lines[7];
  EXPECT_EQ(lines[9], "automation error: no-such-command: unknown command");
  auto identify = core::command_output("identify -format '%m' " + core::shell_quoted(root / "shot.png"));
  EXPECT_EQ(identify, "PNG");
  core::Library library = core::library_parse(root / "data/library.json");
  ASSERT_EQ(library.projects.size(), 1u);
  EXPECT_EQ(library.projects[0].files[1].rating, 4);
}

// Runs of one lane of the kill test: each run starts the program on the lane's library
// and photos, gives ratings with a save after every third, and kills it at a random
// moment; library.json must then read whole and hold every rating whose save had been
// reported finished. Failures are reported with EXPECT (the lanes run on threads).
struct KillLane {
  int kills = 0;
  int confirmed_saves = 0;
};

void kill_runs(const std::filesystem::path& root, unsigned seed, int runs, KillLane& lane) {
  constexpr int files = 6;
  make_photos(root / "photos", files);
  std::mt19937 random(seed);
  // Per file: its rating when a save last reported its end, and every rating given since
  // then (the program may or may not have written those before it was killed).
  std::map<int, std::optional<int>> given, confirmed;
  std::map<int, std::set<std::optional<int>>> since;
  for (int run = 0; run < runs; ++run) {
    std::ofstream script(root / "script.txt", std::ios::trunc);
    script << "add-folder " << (root / "photos").string() << "\nwait-scan\n";
    std::vector<std::pair<int, int>> ratings;
    for (int i = 0; i < 40; ++i) {
      int file = static_cast<int>(random() % files), stars = 1 + static_cast<int>(random() % 5);
      ratings.emplace_back(file, stars);
      script << "rate " << file << " " << stars << "\n";
      if (i % 3 == 2) script << "wait-saved\n";
    }
    script.close();
    Program program(root, root / "script.txt");
    // Killed at a random moment once the script has begun (starting takes its own time).
    std::chrono::milliseconds after(random() % 2000);
    Clock::time_point kill_at = Clock::now() + 30s;
    std::size_t next_rating = 0;
    std::optional<std::pair<int, std::optional<int>>> undo;  // of the last rating, if it fails
    while (auto line = program.line(kill_at)) {
      if (*line == "automation: wait-scan") kill_at = Clock::now() + after;
      if (line->starts_with("automation: rate ")) {
        auto [file, stars] = ratings[next_rating++];
        undo = std::pair(file, given[file]);
        // As the number keys: the rating the file has already clears it.
        given[file] = given[file] == stars ? std::nullopt : std::optional<int>(stars);
        since[file].insert(given[file]);
      } else if (line->starts_with("automation error: rate") && undo) {
        // Before the scan has put the files in, there is no file to rate.
        given[undo->first] = undo->second;
      } else if (line->starts_with("automation: saved revision ")) {
        confirmed = given;
        since.clear();
        ++lane.confirmed_saves;
      }
    }
    program.kill();
    ++lane.kills;
    std::string where = root.filename().string() + " run " + std::to_string(run);
    core::Library library = core::library_parse(root / "data/library.json");
    if (library.load_notice || library.keep_source_file) {
      ADD_FAILURE() << where << ": " << library.load_notice.value_or("the file was set aside");
      return;
    }
    if (library.projects.empty()) {
      EXPECT_EQ(lane.confirmed_saves, 0) << where << ": a finished save was lost";
      // Nothing was saved: the next run starts from files without ratings, not from the
      // ratings this run gave.
      given.clear();
      confirmed.clear();
      since.clear();
      continue;
    }
    const auto& on_disk = library.projects[0].files;
    if (library.projects.size() != 1 || on_disk.size() != std::size_t{files}) {
      ADD_FAILURE() << where << ": " << library.projects.size() << " projects, " << on_disk.size() << " files";
      return;
    }
    for (int file = 0; file < files; ++file) {
      std::optional<int> rating;
      if (on_disk[file].rating) rating = *on_disk[file].rating;
      bool later = since[file].contains(rating);
      EXPECT_TRUE(rating == confirmed[file] || later)
          << where << ", file " << file << ": saved " << confirmed[file].value_or(0) << ", on disk "
          << rating.value_or(0);
      // The next run starts from what is on disk.
      given[file] = confirmed[file] = rating;
    }
    since.clear();
  }
}

TEST(Program, KilledAtRandomMomentsItsLibraryIsWholeAndHoldsEverySavedChange) {
  core::TempFolder root;
  // Five programs at once, each on a library of its own, ten kills each: the test takes
  // the time of ten starts, not of fifty.
  constexpr int lanes = 5, runs = 10;
  std::vector<KillLane> results(lanes);
  {
    std::vector<std::jthread> threads;
    for (int i = 0; i < lanes; ++i) {
      threads.emplace_back([&, i] { kill_runs(root / ("lane" + std::to_string(i)), 20240611u + i, runs, results[i]); });
    }
  }
  int kills = 0, confirmed_saves = 0;
  for (const KillLane& lane : results) {
    kills += lane.kills;
    confirmed_saves += lane.confirmed_saves;
  }
  EXPECT_EQ(kills, lanes * runs);
  EXPECT_GT(confirmed_saves, 0) << "some saves finished before a kill";
}

}  // namespace
}  // namespace fotarium::app
