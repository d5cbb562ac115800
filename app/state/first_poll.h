// Checks of the state poll that look at the run's surroundings: locked folders that an
// earlier run left open (a crash, a power cut) are locked again with the key it parked
// in the keyring, once, in the first poll; and the place-name lookup gets the window's
// repaint request and its switch from the settings, in every poll, so that a change in
// the settings takes effect at once.
#pragma once

namespace fotarium::app {

struct AppState;

// Step 11 of the poll.
void first_poll_checks(AppState& state);
// Locks again, with their parked keys, the folders an earlier run left open.
void relock_folders_left_open(AppState& state);
// Hands the place-name lookup the repaint request and switches it from "placeNames" (off
// only when that is false).
void set_place_names_switch(AppState& state);

}  // namespace fotarium::app
