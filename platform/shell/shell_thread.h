// The fire-and-forget threads of the shell layer: opening a link, a file or a folder, and
// showing files in the file manager each run on a thread of their own that nobody waits for,
// so that the window never waits on a browser's or a file manager's start.
#pragma once

#include <functional>

namespace fotarium::platform::shell {

// Runs `request` on a new unnamed thread that is let go at once. A request that fails in
// any way, by throwing included, ends its thread without a word to the user: nothing it
// does can stop the program (what it threw is written to standard error). When the system
// refuses a new thread the request is dropped, as silently as every other failure of these
// operations. Returns whether the thread was started.
bool start_shell_thread(std::function<void()> request);

}  // namespace fotarium::platform::shell
