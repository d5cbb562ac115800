// What the application state knows of locked folders: where a folder's sealed store and
// key file lie, the keyring names of its keys, the process-wide registry of the folders
// unlocked in this run with their keys, and the operations that check a key and lock a
// folder again, which the locked folders themselves provide.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/secrets/credentials.h"

namespace fotarium::app {

// Key bytes, wiped from memory when they end; never copied.
class SecretBytes {
 public:
  SecretBytes() = default;
  explicit SecretBytes(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  SecretBytes(SecretBytes&& other) noexcept : bytes_(std::move(other.bytes_)) {}
  SecretBytes& operator=(SecretBytes&& other) noexcept;
  SecretBytes(const SecretBytes&) = delete;
  SecretBytes& operator=(const SecretBytes&) = delete;
  ~SecretBytes() { wipe(); }

  std::span<const std::uint8_t> bytes() const { return bytes_; }
  std::size_t size() const { return bytes_.size(); }

 private:
  void wipe();
  std::vector<std::uint8_t> bytes_;
};

// The sibling of the folder named after it with ".ztvault" ("folder.ztvault" when the
// path has no last component); its key file is "lock.json" inside it.
std::string vault_store_path(std::string_view folder);

// Of lock.json, what the start-up check reads: whether the folder was left open.
struct LockFileState {
  bool open = false;
};
// "The locked folder’s key file couldn’t be read ({reason})" when it is missing or
// damaged.
std::expected<LockFileState, std::string> lock_file_read(std::string_view folder);

// "Velporas Fotarium locked folder " and a number made from the folder's path (exact, as
// paths are); the parked key of an open folder is kept under this name and " (open)".
std::string vault_credential_name(std::string_view folder);

// A parked key kept as hexadecimal text; none when the text is not hexadecimal.
std::optional<SecretBytes> vault_key_from_credential(std::string_view text);

// Checking a key against a folder and locking the folder again belong to the locked
// folders; while absent, a folder left open stays as it is.
struct VaultOps {
  std::function<std::expected<void, std::string>(const std::string& folder, std::span<const std::uint8_t> key)>
      key_check;
  std::function<std::expected<void, std::string>(const std::string& folder)> lock;
};

// Where the parked keys are kept: the desktop's keyring, and nowhere else. Tests put a
// keyring of their own in its place.
struct Keyring {
  std::function<std::expected<std::optional<platform::secrets::SecretText>, std::string>(std::string_view target)>
      read = platform::secrets::credential_read;
  // One that is not there counts as removed.
  std::function<std::expected<void, std::string>(std::string_view target)> remove =
      platform::secrets::credential_delete;
};

// The registry of folders unlocked in this run, keyed by path; one lock guards it.
void unlocked_folders_record(const std::string& folder, SecretBytes key);
std::vector<std::string> unlocked_folders_list();

}  // namespace fotarium::app
