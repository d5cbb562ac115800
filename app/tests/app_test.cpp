#include "app/app.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "app/state/locked_folders.h"
#include "app/updater.h"
#include "core/catalogue/library.h"
#include "core/persist/data_folders.h"
#include "testing/run_command.h"
#include "testing/scoped_env.h"
#include "testing/temp_folder.h"

namespace fotarium::app {
namespace {

TEST(App, TheWindowSizeIsKeptOnlyWhenWiderThan200AndNotMaximised) {
  AppState state;
  std::optional<std::pair<float, float>> last;
  record_window_size(state, last, {1400, 900}, false);
  EXPECT_EQ(state.settings.window.width, 1400.0f);
  EXPECT_TRUE(state.settings_dirty_since);
  state.settings_dirty_since.reset();
  record_window_size(state, last, {1400, 900}, false);
  EXPECT_FALSE(state.settings_dirty_since) << "an unchanged size changes nothing";
  record_window_size(state, last, {180, 900}, false);
  EXPECT_EQ(state.settings.window.width, 1400.0f) << "too narrow to keep";
  EXPECT_TRUE(state.settings_dirty_since);
  record_window_size(state, last, {2560, 1400}, true);
  EXPECT_TRUE(state.settings.window.maximized);
  EXPECT_EQ(state.settings.window.width, 1400.0f) << "the size before maximising stays";
  record_window_size(state, last, {1000, 700}, false);
  EXPECT_FALSE(state.settings.window.maximized);
  EXPECT_EQ(state.settings.window.height, 700.0f);
}

TEST(App, AClosingThatWouldInterruptWorkOpensTheQuitGuardAndOtherwiseSavesFirst) {
  core::TempFolder folder;
  core::StorageFolders storage(folder / "data", folder / "cache");
  AppState state;
  state.library.source_path = folder / "data/library.json";
  std::filesystem::create_directories(folder / "data");
  int cancelled = 0;
  auto cancel = [&] { ++cancelled; };

  EXPECT_FALSE(close_step(state, false, cancel)) << "nothing asked";
  ActivityHandle copying = activity_start(state.activities, "Copying", "", true);
  core::note_change(state.library);
  EXPECT_FALSE(close_step(state, true, cancel));
  EXPECT_EQ(cancelled, 1);
  EXPECT_EQ(sheet_id(state.sheet), "quit-guard");
  EXPECT_FALSE(std::filesystem::exists(folder / "data/library.json")) << "nothing is saved while the user decides";

  // The user quits anyway: the guard sets both flags, and the close goes ahead saved.
  state.quit_requested = state.quit_confirmed = true;
  EXPECT_TRUE(close_step(state, false, cancel));
  EXPECT_TRUE(std::filesystem::exists(folder / "data/library.json"));
  EXPECT_TRUE(close_step(state, true, cancel));
  EXPECT_EQ(cancelled, 1);

  AppState idle;
  idle.library.source_path = folder / "data/idle.json";
  core::note_change(idle.library);
  EXPECT_TRUE(close_step(idle, true, cancel)) << "with nothing running the window closes at once";
  EXPECT_TRUE(std::filesystem::exists(folder / "data/idle.json"));
  EXPECT_EQ(cancelled, 1);
  activity_finish(copying, ActivityOutcome::done());
}

TEST(App, TheFrameTimeHistoryKeepsTheNewest240) {
  std::deque<float> history;
  for (int i = 0; i < 241; ++i) record_frame_time(history, static_cast<float>(i));
  EXPECT_EQ(history.size(), 240u);
  EXPECT_EQ(history.front(), 1.0f);
  EXPECT_EQ(history.back(), 240.0f);
}

TEST(App, TheExitLocksUnlockedFoldersSavesAndInstallsAStagedUpdateOnlyWhenNothingRuns) {
  core::TempFolder folder;
  core::StorageFolders storage(folder / "data", folder / "cache");
  App app;
  app.state = std::make_unique<AppState>();
  AppState& state = *app.state;
  state.library.source_path = folder / "data/library.json";
  core::note_change(state.library);

  auto keys = std::make_shared<std::vector<std::string>>();
  state.keyring.read = [](std::string_view) -> std::expected<std::optional<platform::secrets::SecretText>, std::string> {
    return std::nullopt;
  };
  state.keyring.remove = [keys](std::string_view name) -> std::expected<void, std::string> {
    keys->emplace_back(name);
    return {};
  };
  std::vector<std::string> locked;
  state.vault.lock = [&](const std::string& f) -> std::expected<void, std::string> {
    locked.push_back(f);
    if (f == "/vaults/first") return std::unexpected("The folder was opened in another session.");
    return {};
  };
  unlocked_folders_record("/vaults/first", SecretBytes({1, 2}));
  unlocked_folders_record("/vaults/second", SecretBytes({3, 4}));

  int installs = 0;
  {
    UpdaterShared& updater = updater_shared();
    std::lock_guard lock(updater.mutex);
    updater.staged = StagedUpdate{"2.0.0", "202406110930"};
    updater.install = [&](const StagedUpdate&) -> std::optional<std::string> {
      ++installs;
      return std::nullopt;
    };
  }
  ActivityHandle running = activity_start(state.activities, "Copying", "", true);
  app_on_exit(app);
  EXPECT_NE(std::ranges::find(locked, "/vaults/first"), locked.end());
  EXPECT_NE(std::ranges::find(locked, "/vaults/second"), locked.end()) << "a failure does not stop the next one";
  EXPECT_NE(std::ranges::find((*keys), vault_credential_name("/vaults/second") + " (open)"), (*keys).end());
  EXPECT_EQ(std::ranges::find((*keys), vault_credential_name("/vaults/first") + " (open)"), (*keys).end())
      << "a folder that did not lock keeps its parked key";
  EXPECT_TRUE(std::filesystem::exists(folder / "data/library.json"));
  EXPECT_EQ(installs, 0) << "work still runs";

  activity_finish(running, ActivityOutcome::done());
  app_on_exit(app);
  EXPECT_EQ(installs, 1);
  std::ifstream log(core::cache_dir() / "Logs/updates.log");
  std::string line;
  std::getline(log, line);
  EXPECT_TRUE(line.ends_with("installed 2.0.0 (202406110930) at quit")) << line;
  std::lock_guard lock(updater_shared().mutex);
  updater_shared().staged.reset();
  updater_shared().install = nullptr;
}

TEST(App, TheAutomaticUpdateCheckRunsFirstAtItsTimeThenHourlyOnceADayHasPassed) {
  using namespace std::chrono_literals;
  core::ScopedEnv automation;
  automation.unset("FOTARIUM_AUTOMATION");
  auto t0 = std::chrono::steady_clock::now();
  int started = 0;
  {
    UpdaterShared& updater = updater_shared();
    std::lock_guard lock(updater.mutex);
    updater.first_check_at = t0 + 30s;
    updater.first_check_done = false;
    updater.start_check = [&](bool user) {
      EXPECT_FALSE(user);
      ++started;
    };
  }
  core::Settings settings = core::default_settings();
  const double day = 86400;
  struct Step {
    std::chrono::steady_clock::duration at;
    std::optional<double> last_check_ago;  // seconds before the wall clock's now
    bool automation;
    bool starts;
  } steps[] = {
      {0s, std::nullopt, false, false},                 // before the first check time
      {31s, std::nullopt, false, true},                 // the first check, never checked before
      {40s, std::nullopt, false, false},                // the next look is an hour later
      {31s + 1h, 100, false, false},                    // an hour on, but checked 100 s ago
      {31s + 2h, day, false, true},                     // a day since the last check
      {31s + 3h, -50, false, false},                    // a clock that went back counts as 0
      {31s + 9h, 2 * day, true, false},                 // never in automation mode
  };
  const double wall = 1.7e9;
  for (const Step& step : steps) {
    if (step.automation) automation.set("FOTARIUM_AUTOMATION", "/script.txt");
    settings.updates.last_check.reset();
    if (step.last_check_ago) settings.updates.last_check = wall - *step.last_check_ago;
    int before = started;
    EXPECT_EQ(update_check_step(settings, t0 + step.at, wall), step.starts)
        << std::chrono::duration_cast<std::chrono::seconds>(step.at).count() << " s";
    EXPECT_EQ(started - before, step.starts ? 1 : 0);
  }
  UpdaterShared& updater = updater_shared();
  std::lock_guard lock(updater.mutex);
  updater.start_check = nullptr;
}

TEST(App, UpdateArgumentsAndTheOldProgramFile) {
  struct Case {
    std::vector<std::string> arguments;
    std::optional<std::uint32_t> pid;
  } cases[] = {{{"--updated=42"}, 42},         {{"--updated=+7"}, 7},         {{"--updated=-1", "--updated=9"}, 9},
               {{"--updated=4294967296"}, {}}, {{"--updated=12x"}, {}},        {{"--updated="}, {}},
               {{"x", "--updated=4294967295"}, 4294967295u}};
  for (const Case& c : cases) EXPECT_EQ(updated_from_process(c.arguments), c.pid);
  EXPECT_EQ(old_program_path("/opt/fotarium/fotarium"), "/opt/fotarium/fotarium.old");
  core::TempFolder folder;
  EXPECT_TRUE(remove_file_retrying(folder / "nothing.old", 1)) << "nothing to remove is harmless";
  std::ofstream(folder / "fotarium.old") << "x";
  EXPECT_TRUE(remove_file_retrying(folder / "fotarium.old", 8));
  EXPECT_FALSE(std::filesystem::exists(folder / "fotarium.old"));
}

}  // namespace
}  // namespace fotarium::app
