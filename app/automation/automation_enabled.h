// Whether the program runs scripted (automation) or checks itself (self-test): then it
// makes no network requests and uses no folder of the user's of its own accord.
#pragma once

namespace fotarium::app {

// True when FOTARIUM_AUTOMATION is set and not empty, or when an argument of the
// program's command line is "--self-test". Worked out once per process and kept.
bool automation_enabled();

}  // namespace fotarium::app
