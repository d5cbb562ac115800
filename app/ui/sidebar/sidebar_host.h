// What the sidebar and its menus need of parts of the program that live elsewhere: the
// folders panel, the camera-originals set, the phones, the online service, the desktop's
// folder picker and file manager, and the locked folders. The defaults stand for a program
// without those parts where they do not exist yet (no phones, signed out, no folders panel),
// and use the desktop layer where it does (the picker, the file manager, the lock file).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/ui/sidebar/sidebar_drop_targets.h"
#include "app/ui/widgets/labels.h"
#include "core/phones.h"

namespace fotarium::app {
struct AppState;
}

namespace fotarium::app::ui {

// A phone connected to the computer, as the sidebar shows it.
struct SidebarPhone {
  std::string id;
  std::string name;  // the display name
  core::PhoneState state;
  bool is_iphone = false;
  std::optional<std::uint64_t> new_files;  // from the media summary; none until it arrived
  bool reading = false;                    // the phones worker is reading its media
};

enum class FolderLockState : std::uint8_t { not_locked, locked, open };

// Whether `folder` is a locked folder and, if so, whether it is open: its store beside it
// holds the key file, which says whether it was left open. A store without a readable key
// file still counts as locked, so that unlocking can say what is wrong with it.
FolderLockState folder_lock_state_on_disk(const std::string& folder);

class SidebarHost {
 public:
  virtual ~SidebarHost() = default;

  // Draws the "Folders" section of the current project (its header, its rows and the gap
  // after them) and appends each manual folder row it drew, in drawing order.
  virtual void folders_panel(Ui& ui, AppState& state, std::vector<ManualFolderRow>& manual_rows);
  // The number of the current project's files that are camera originals.
  virtual std::uint64_t camera_originals_count(AppState& state);

  virtual std::vector<SidebarPhone> connected_phones();
  // The phone the phones view shows, if any.
  virtual std::optional<std::string> open_phone();
  virtual void open_phone_view(const std::string& phone_id);

  virtual bool signed_in();
  // The online service's section at the sidebar's end.
  virtual void service_section(Ui& ui, AppState& state);

  // The desktop's folder chooser; none when the user cancels.
  virtual std::optional<std::filesystem::path> pick_folder(std::string_view title);
  // Opens the folder in the file manager.
  virtual void show_in_file_manager(const std::string& folder);
  virtual FolderLockState folder_lock_state(const std::string& folder);
  // Starts locking an open locked folder again at once.
  virtual void lock_folder_now(AppState& state, const std::string& folder);
};

}  // namespace fotarium::app::ui
