#include "app/state/first_poll.h"

#include <map>

#include "app/places/place_names.h"
#include "app/state/locked_folders.h"
#include "app/state/tests/state_fixtures.h"
#include "core/catalogue/library.h"

namespace fotarium::app {
namespace {

using namespace testing;

// A keyring in memory that records what is asked of it.
struct MemoryKeyring {
  std::map<std::string, std::string> secrets;
  std::vector<std::string> removed;

  Keyring keyring() {
    Keyring keyring;
    keyring.read = [this](std::string_view name)
        -> std::expected<std::optional<platform::secrets::SecretText>, std::string> {
      auto found = secrets.find(std::string(name));
      if (found == secrets.end()) return std::nullopt;
      return platform::secrets::SecretText(found->second);
    };
    keyring.remove = [this](std::string_view name) -> std::expected<void, std::string> {
      removed.emplace_back(name);
      secrets.erase(std::string(name));
      return {};
    };
    return keyring;
  }
};

// A folder left open by an earlier run: its sealed store with lock.json beside it.
void leave_open(const std::filesystem::path& folder, bool open = true) {
  std::filesystem::create_directories(folder);
  std::filesystem::create_directories(vault_store_path(folder.string()));
  std::ofstream(vault_store_path(folder.string()) + "/lock.json") << "{\"open\": " << (open ? "true" : "false") << "}";
}

TEST(FirstPoll, AKeyFileOfAnotherShapeIsNamedInItsReadingMessage) {
  TempStorage storage;
  const std::filesystem::path folder = storage / "Vault";
  leave_open(folder);
  const std::string lock_json = vault_store_path(folder.string()) + "/lock.json";
  const std::string prefix = "The locked folder’s key file couldn’t be read (";
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"\"open\"", "invalid type: string \"open\", expected struct LockFile at line 1 column 6"},
      {"\n[true]", "invalid type: sequence, expected struct LockFile at line 2 column 6"},
      {"{\"open\": tru}", "expected ident at line 1 column 13"},
  };
  for (const Case& entry : cases) {
    std::ofstream(lock_json, std::ios::trunc) << entry.text;
    auto read = lock_file_read(folder.string());
    ASSERT_FALSE(read) << entry.text;
    EXPECT_EQ(read.error(), prefix + entry.message + ")");
  }
  std::ofstream(lock_json, std::ios::trunc) << "{\"open\": true, \"unknown\": [1]}";
  auto read = lock_file_read(folder.string());
  ASSERT_TRUE(read) << read.error();
  EXPECT_TRUE(read->open);
}

TEST(FirstPoll, FoldersLeftOpenAreLockedAgainWithTheirParkedKeysOnce) {
  TempStorage storage;
  AppState state;
  auto keyring = std::make_shared<MemoryKeyring>();
  state.keyring = keyring->keyring();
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
  struct Case {
    std::optional<core::Json> value;
    bool enabled;
  } cases[] = {{std::nullopt, true}, {core::Json(false), false}, {core::Json(true), true}, {core::Json("no"), true},
               {core::Json(false), false}};
  for (const Case& c : cases) {
    if (c.value) {
      state.settings.extra["placeNames"] = *c.value;
    } else {
      state.settings.extra.erase("placeNames");
    }
    first_poll_checks(state);
    EXPECT_EQ(place_names_enabled(), c.enabled);
  }
  place_names_set_enabled(true);
}

}  // namespace
}  // namespace fotarium::app
