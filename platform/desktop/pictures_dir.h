// The user's Pictures folder, where the program's copies for other photo programs go and
// where its pickers for pictures open: FOTARIUM_PICTURES_DIR when it is set and not empty
// (used as it is, whether it exists or not); else, when the program runs unattended (an
// automation script or the self-test), none, so that those runs never write into the user's
// own folder; else the desktop's Pictures folder (xdg-user-dir PICTURES); else ~/Pictures.
#pragma once

#include <filesystem>
#include <optional>

namespace fotarium::platform::desktop {

std::optional<std::filesystem::path> pictures_dir();
// The same, with the unattended mode given rather than the process's own.
std::optional<std::filesystem::path> pictures_dir(bool automation);

}  // namespace fotarium::platform::desktop
