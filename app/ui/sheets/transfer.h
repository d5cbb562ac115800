// The Copy or Move To sheet: where the chosen files go. One list offers every project with
// its folders on disk, the folders recently used outside the projects and the computer's
// disks (its writable mounted file systems); "Other Folder…" asks the desktop's folder
// picker. On confirmation the target is remembered among the recent folders (unless it lies
// in a project) and the state queues one copy or move job; the sheet copies nothing itself.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/state/sheet.h"
#include "app/ui/kit/context.h"
#include "platform/files/mounts.h"

namespace fotarium::core {
struct Library;
}

namespace fotarium::app {

struct AppState;

namespace ui {

// One row of the list. `kind` 0 to 99 is a project (0) or one of its folders (its depth);
// `recent_place_kind` a recent folder, `disk_place_kind` a disk.
struct TransferPlace {
  std::string path;
  std::string label;
  unsigned kind = 0;
  friend bool operator==(const TransferPlace&, const TransferPlace&) = default;
};
inline constexpr unsigned recent_place_kind = 100;
inline constexpr unsigned disk_place_kind = 200;

// The settings entry of the recent folders, most recent first.
inline constexpr std::string_view recent_folders_key = "otherLocationsRecent";
inline constexpr std::size_t max_recent_folders = 12;

// What the sheet asks of the desktop; tests and scripts put their own in.
struct TransferServices {
  std::function<std::optional<std::filesystem::path>(std::string_view title)> pick_folder;
  std::function<std::vector<platform::files::MountedFileSystem>()> disks;
};
// The desktop's picker and the mounted file systems.
TransferServices desktop_transfer_services();
// Replaces the services until the next call (none puts the desktop's back).
void set_transfer_services(std::optional<TransferServices> services);
// Under a script the desktop's picker never opens: "Other Folder…" takes the folder the
// script gave last (once), else it counts as cancelled.
void script_picked_folder(std::optional<std::filesystem::path> folder);

// The rows, in order: each project and its disk folders, the recent folders that are still
// folders (not links), then the disks.
std::vector<TransferPlace> transfer_places(const core::Library& library, const std::vector<std::string>& recent,
                                           const std::vector<platform::files::MountedFileSystem>& disks);
// "Photos (/media/ann/Photos)"; without a label "Removable Disk", "Network Drive" or
// "Local Disk", then the mount point in brackets.
std::string disk_place_label(const platform::files::MountedFileSystem& disk);
// "Copy 1 file To", "Move 1,234 files To".
std::string transfer_sheet_title(std::size_t count, bool move);

// Whether the folder is a project's folder or lies below one, part by part: "/Trips 2" is
// not inside "/Trips".
bool inside_a_project(const core::Library& library, std::string_view folder);
// The recent list after choosing `target`: the target first, the same path (byte for byte,
// as Linux names are) taken out further down, at most 12 entries. None when the target lies
// in a project and the list stays as it is.
std::optional<std::vector<std::string>> remember_recent_folder(const core::Library& library,
                                                               std::vector<std::string> recent,
                                                               const std::string& target);

// The toolkit memory id of the chosen target while the sheet is open.
kit::Id transfer_target_key();

// One frame of the sheet for the ids (`count` of them), copying or moving.
void transfer_sheet(AppState& state, kit::Context& ctx, const SharedIds& ids, std::size_t count, bool move);

}  // namespace ui
}  // namespace fotarium::app
