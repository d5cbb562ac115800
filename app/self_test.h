// The self-test mode: the program's own checks run against a scratch data folder, each
// reported on standard output as "ok  {name}" or "FAILED {name}: {detail}".
#pragma once

namespace fotarium::app {

// Whether every check passed.
bool run_self_test();

}  // namespace fotarium::app
