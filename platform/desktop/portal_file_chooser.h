// The desktop portal's file chooser: org.freedesktop.portal.FileChooser's OpenFile on the
// session bus, answered by the portal's Response signal on the request it made. The
// calling thread waits for the answer, as it waits for a modal dialog, running a GLib
// main context of its own meanwhile (never the window's events).
#pragma once

#include <optional>

#include "platform/desktop/open_dialog.h"

namespace fotarium::platform::desktop {

// The portal's answer; none when no portal took the request (no session bus, no portal
// on it, or one without a file chooser), so that another chooser can be asked. A portal
// that goes away before it answers counts as a failed dialog.
std::optional<ChooserAnswer> portal_open_file(const OpenDialog& dialog);

}  // namespace fotarium::platform::desktop
