// The program's own main window among the X server's top-level windows: the owner of the
// file dialogs. It is the visible window of this process, owned by no other window (not a
// dialog's transient window), whose title begins with the product name "Velporas Fotarium",
// compared byte for byte. A second running instance's window is never found, because its
// process differs; reaching the running instance goes through its socket instead.
#pragma once

#include <cstdint>
#include <optional>

namespace fotarium::platform::window {

// The X window id of the main window; none without an X display, or when no window of this
// process is visible, unowned and so titled.
std::optional<std::uint32_t> find_main_window();

}  // namespace fotarium::platform::window
