// The program's side of the X clipboard: a thread with its own X connection and window that
// owns the CLIPBOARD selection while the program has put something there, and hands the
// bytes to every program that asks (TARGETS and TIMESTAMP too), in pieces (INCR) when they
// are large. It keeps serving after the copy returns, until another program takes the
// clipboard; then it lets the bytes go. The thread starts with the first copy and lives as
// long as the program.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace fotarium::platform::window {

// What the clipboard offers: each target (a MIME type) with its bytes.
using ClipboardOffer = std::vector<std::pair<std::string, std::shared_ptr<const std::string>>>;

enum class ClaimOutcome {
  owned,       // the offer is on the clipboard
  busy,        // another program kept the clipboard through every attempt
  no_display,  // there is no X display to talk to
};

// Puts the offer on the clipboard in place of whatever was there, and waits until the X
// server has made this program the clipboard's owner (about 300 ms at most when another
// program keeps taking it back).
ClaimOutcome claim_clipboard(ClipboardOffer offer);

}  // namespace fotarium::platform::window
