#include "app/ui/sidebar/sidebar_host.h"

#include <system_error>

#include "app/state/locked_folders.h"
#include "platform/desktop/file_pickers.h"
#include "platform/shell/opening.h"

namespace fotarium::app::ui {

FolderLockState folder_lock_state_on_disk(const std::string& folder) {
  std::error_code error;
  if (!std::filesystem::is_directory(vault_store_path(folder), error)) return FolderLockState::not_locked;
  auto lock_file = lock_file_read(folder);
  return lock_file && lock_file->open ? FolderLockState::open : FolderLockState::locked;
}

void SidebarHost::folders_panel(Ui&, AppState&, std::vector<ManualFolderRow>&) {}

std::uint64_t SidebarHost::camera_originals_count(AppState&) { return 0; }

std::vector<SidebarPhone> SidebarHost::connected_phones() { return {}; }

std::optional<std::string> SidebarHost::open_phone() { return std::nullopt; }

void SidebarHost::open_phone_view(const std::string&) {}

bool SidebarHost::signed_in() { return false; }

void SidebarHost::service_section(Ui&, AppState&) {}

std::optional<std::filesystem::path> SidebarHost::pick_folder(std::string_view title) {
  return platform::desktop::pick_folder(title);
}

void SidebarHost::show_in_file_manager(const std::string& folder) {
  platform::shell::open_with_default_app(std::filesystem::path(folder));
}

FolderLockState SidebarHost::folder_lock_state(const std::string& folder) { return folder_lock_state_on_disk(folder); }

void SidebarHost::lock_folder_now(AppState&, const std::string&) {}

}  // namespace fotarium::app::ui
