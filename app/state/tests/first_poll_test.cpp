#include "app/state/first_poll.h"

#include <map>

#include "app/state/folder_watch.h"
#include "app/state/locked_folders.h"
#include "app/state/tests/state_fixtures.h"
#include "core/catalogue/library.h"

namespace fotarium::app {
namespace {

using namespace testing;

// A keyring in memory that records what is asked of it.
class MemoryKeyring final : public Keyring {
 public:
  std::map<std::string, std::string> secrets;
  std::vector<std::string> removed;
  std::expected<std::optional<SecretText>, std::string> read(std::string_view name) override {
    auto found = secrets.find(std::string(name));
    if (found == secrets.end()) return std::nullopt;
    return SecretText(found->second);
  }
  std::expected<void, std::string> remove(std::string_view name) override {
    removed.emplace_back(name);
    secrets.erase(std::string(name));
    return {};
  }
};

// A folder left open by an earlier run: its sealed store with lock.json beside it.
void leave_open(const std::filesystem::path& folder, bool open = true) {
  std::filesystem::create_directories(folder);
  std::filesystem::create_directories(vault_store_path(folder.string()));
  std::ofstream(vault_store_path(folder.string()) + "/lock.json") << "{\"open\": " << (open ? "true" : "false") << "}";
}

TEST(FirstPoll, FoldersLeftOpenAreLockedAgainWithTheirParkedKeysOnce) {
  TempStorage storage;
  AppState state;
  auto keyring = std::make_shared<MemoryKeyring>();
  state.keyring = keyring;
  std::vector<std::string> checked, locked;
  state.vault.key_check = [&](const std::string& folder, std::span<const std::uint8_t> key) -> std::expected<void, std::string> {
    checked.push_back(folder);
    if (key[0] == 0xee) return std::unexpected("The parked key doesn’t fit this folder.");
    return {};
  };
  state.vault.lock = [&](const std::string& folder) -> std::expected<void, std::string> {
    locked.push_back(folder);
    return {};
  };
  std::string key32(64, 'a'), key16(32, 'b'), wrong(64, 'e');
  struct Folder {
    const char* name;
    bool open;
    std::optional<std::string> parked;
  } folders[] = {{"open", true, key32},     {"no-key", true, std::nullopt}, {"short", true, key16},
                 {"closed", false, key32},  {"wrong", true, wrong},         {"not-hex", true, std::string(64, 'z')}};
  core::MediaProject project;
  project.id = "p";
  project.path = storage.root().string();
  for (const Folder& f : folders) {
    std::string path = (storage / f.name).string();
    leave_open(path, f.open);
    if (f.parked) keyring->secrets[vault_credential_name(path) + " (open)"] = *f.parked;
    project.excluded_paths.push_back(path);
  }
  project.excluded_paths.push_back((storage / "no-store").string());
  state.library.projects.push_back(project);

  first_poll_checks(state);
  std::string open = (storage / "open").string();
  EXPECT_EQ(checked, (std::vector<std::string>{open, (storage / "wrong").string()}));
  EXPECT_EQ(locked, (std::vector<std::string>{open}));
  EXPECT_EQ(keyring->removed, (std::vector<std::string>{vault_credential_name(open) + " (open)"}));
  EXPECT_EQ(keyring->secrets.size(), 4u) << "every other parked key stays";
  auto unlocked = unlocked_folders_list();
  EXPECT_NE(std::ranges::find(unlocked, open), unlocked.end());

  checked.clear();
  first_poll_checks(state);
  EXPECT_TRUE(checked.empty()) << "the check runs in the first poll only";
}

TEST(FirstPoll, ThePlaceNameSwitchFollowsTheSettingInEveryPoll) {
  AppState state;
  int repaints = 0;
  state.repaint = [&] { ++repaints; };
  struct Case {
    std::optional<core::Json> value;
    bool enabled;
  } cases[] = {{std::nullopt, true}, {core::Json(false), false}, {core::Json(true), true}, {core::Json("no"), true}};
  for (const Case& c : cases) {
    if (c.value) {
      state.settings.extra["placeNames"] = *c.value;
    } else {
      state.settings.extra.erase("placeNames");
    }
    first_poll_checks(state);
    EXPECT_EQ(place_names_lookup().enabled.load(), c.enabled);
  }
  std::lock_guard lock(place_names_lookup().mutex);
  request_repaint(place_names_lookup().repaint);
  EXPECT_EQ(repaints, 1);
}

TEST(FolderWatch, TheWatcherFollowsTheProjectFoldersAndItsReportsBecomeScans) {
  TempStorage storage;
  AppState state;
  std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> handed;
  state.folder_watch->set_folders = [&](const std::vector<std::string>& roots, const std::vector<std::string>& excluded) {
    handed.emplace_back(roots, excluded);
  };
  for (const char* name : {"a", "b"}) {
    std::filesystem::create_directories(storage / name);
    ASSERT_TRUE(core::add_project(state.library, (storage / name).string()));
  }
  std::string a = state.library.projects[0].path, b = state.library.projects[1].path;
  sync_folder_watch(state);
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_EQ(handed[0].first, (std::vector<std::string>{a, b}));
  state.library.projects[0].excluded_paths.push_back(a + "/private");
  sync_folder_watch(state);
  EXPECT_EQ(handed.size(), 1u) << "excluded folders alone do not re-arm the watcher";

  {
    std::lock_guard lock(state.folder_watch->mutex);
    state.folder_watch->reports = {a, a + "/", a, b + "X", std::string(a).replace(a.size() - 1, 1, "A")};
  }
  sync_folder_watch(state);
  ASSERT_EQ(state.scan_queue.size(), 1u) << "three reports of one folder, one scan; other names none";
  EXPECT_EQ(state.scan_queue[0].project_id, state.library.projects[0].id);

  core::MediaProject removed = *core::take_project(state.library, state.library.projects[0].id);
  (void)core::take_project(state.library, state.library.projects[0].id);
  sync_folder_watch(state);
  ASSERT_EQ(handed.size(), 2u);
  EXPECT_TRUE(handed[1].first.empty());
  EXPECT_TRUE(handed[1].second.empty());
}

}  // namespace
}  // namespace fotarium::app
