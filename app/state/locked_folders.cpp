#include "app/state/locked_folders.h"

#include <map>
#include <mutex>

#include "app/state/thumbnails.h"
#include "core/persist/file_io.h"
#include "core/persist/hex.h"
#include "core/persist/json.h"
#include "core/persist/json_record.h"
#include "core/persist/json_record_names.h"
#include "core/scan/paths.h"
#include "platform/secrets/secret_text.h"

namespace fotarium::app {

namespace {

struct UnlockedFolders {
  std::mutex mutex;
  std::map<std::string, SecretBytes> keys;
};

UnlockedFolders& unlocked_folders() {
  static UnlockedFolders registry;
  return registry;
}

}  // namespace

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept {
  if (this != &other) {
    wipe();
    bytes_ = std::move(other.bytes_);
  }
  return *this;
}

void SecretBytes::wipe() {
  platform::secrets::wipe_bytes(bytes_.data(), bytes_.size());
  bytes_.clear();
}

std::string vault_store_path(std::string_view folder) {
  std::string_view trimmed = core::without_trailing_separators(folder);
  std::size_t slash = trimmed.rfind('/');
  std::string_view parent = slash == std::string_view::npos ? std::string_view() : trimmed.substr(0, slash);
  std::string_view name = slash == std::string_view::npos ? trimmed : trimmed.substr(slash + 1);
  if (name.empty()) name = "folder";
  return std::string(parent) + "/" + std::string(name) + ".ztvault";
}

std::expected<LockFileState, std::string> lock_file_read(std::string_view folder) {
  auto failure = [](std::string_view reason) {
    return std::unexpected("The locked folder’s key file couldn’t be read (" + std::string(reason) + ")");
  };
  auto text = core::read_file(vault_store_path(folder) + "/lock.json");
  if (!text) return failure(text.error().message());
  auto document = core::JsonDocument::parse(std::string(core::skip_byte_order_marks(*text)));
  if (!document) return failure(document.error());
  const core::JsonView root = document->root();
  if (!root.is_object()) {
    return failure(core::json_invalid_type(root, core::record_expecting_text(core::record_names::lock_file))
                       .error()
                       .message);
  }
  const std::optional<core::JsonView> open = root.find("open");
  return LockFileState{open && open->is_bool() && open->as_bool()};
}

std::string vault_credential_name(std::string_view folder) {
  return "Velporas Fotarium locked folder " + std::to_string(fnv1a_64(core::normalize_path_key(folder)));
}

std::optional<SecretBytes> vault_key_from_credential(std::string_view text) {
  if (text.size() % 2 != 0) return std::nullopt;
  std::vector<std::uint8_t> bytes(text.size() / 2);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    int high = core::hex_digit_value(text[2 * i]), low = core::hex_digit_value(text[2 * i + 1]);
    if (high < 0 || low < 0) {
      platform::secrets::wipe_bytes(bytes.data(), bytes.size());
      return std::nullopt;
    }
    bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  return SecretBytes(std::move(bytes));
}

void unlocked_folders_record(const std::string& folder, SecretBytes key) {
  std::lock_guard lock(unlocked_folders().mutex);
  unlocked_folders().keys[folder] = std::move(key);
}

std::vector<std::string> unlocked_folders_list() {
  std::lock_guard lock(unlocked_folders().mutex);
  std::vector<std::string> folders;
  for (const auto& [folder, key] : unlocked_folders().keys) folders.push_back(folder);
  return folders;
}

}  // namespace fotarium::app
