#include "app/state/first_poll.h"

#include <sys/stat.h>

#include "app/state/app_state.h"
#include "app/places/place_names.h"
#include "app/state/locked_folders.h"

namespace fotarium::app {

namespace {

constexpr std::size_t vault_key_bytes = 32;

bool is_plain_file(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// One folder; every failure leaves it as it is, unreported.
void relock_folder(AppState& state, const std::string& folder) {
  if (!is_plain_file(vault_store_path(folder) + "/lock.json")) return;
  auto lock_file = lock_file_read(folder);
  if (!lock_file || !lock_file->open) return;
  std::string parked = vault_credential_name(folder) + " (open)";
  if (!state.keyring.read) return;
  auto secret = state.keyring.read(parked);
  if (!secret || !*secret) return;
  if (!lock_file_read(folder)) return;
  std::optional<SecretBytes> key = vault_key_from_credential((*secret)->view());
  if (!key || key->size() != vault_key_bytes) return;
  if (!state.vault.key_check || !state.vault.key_check(folder, key->bytes())) return;
  unlocked_folders_record(folder, std::move(*key));
  if (!state.vault.lock || !state.vault.lock(folder)) return;
  if (state.keyring.remove) (void)state.keyring.remove(parked);
}

}  // namespace

void relock_folders_left_open(AppState& state) {
  std::vector<std::string> excluded;
  for (const core::MediaProject& project : state.library.projects) {
    excluded.insert(excluded.end(), project.excluded_paths.begin(), project.excluded_paths.end());
  }
  for (const std::string& folder : excluded) relock_folder(state, folder);
}

void set_place_names_switch(AppState& state) {
  place_names_set_repaint(state.repaint);
  auto found = state.settings.extra.find(std::string("placeNames"));
  bool off = found != state.settings.extra.end() && found->second.is_bool() && !found->second.as_bool();
  place_names_set_enabled(!off);
}

void first_poll_checks(AppState& state) {
  if (!state.locked_folder_pass_done) {
    state.locked_folder_pass_done = true;
    relock_folders_left_open(state);
  }
  set_place_names_switch(state);
}

}  // namespace fotarium::app
