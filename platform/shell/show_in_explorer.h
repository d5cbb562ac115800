// Showing files and folders selected in the file manager, one window per folder: the
// desktop's org.freedesktop.FileManager1 ShowItems call on the session bus, or, where no
// file manager answers it, the folder opened with its default application. Like the other
// opening operations it runs on a shell thread, returns at once and reports nothing.
#pragma once

#include <filesystem>
#include <span>
#include <vector>

namespace fotarium::platform::shell {

// One file manager window's worth of work.
struct ExplorerGroup {
  std::filesystem::path folder;              // absolute
  std::vector<std::filesystem::path> items;  // absolute, in the order given; repeats kept
  friend bool operator==(const ExplorerGroup&, const ExplorerGroup&) = default;
};

// The paths grouped by the folder that holds them, in the order in which the folders are
// first met. Empty paths and paths that cannot be made absolute are left out; the root is
// its own folder. Folders compare exactly, as the file system does.
std::vector<ExplorerGroup> explorer_groups(std::span<const std::filesystem::path> paths);

// For each group in order: the items that still exist are shown selected in their folder;
// with none left the folder itself is shown selected in its parent; a folder that no longer
// exists is skipped. When the file manager cannot be asked, the folder is opened instead.
void show_in_explorer(std::span<const std::filesystem::path> paths);

}  // namespace fotarium::platform::shell
