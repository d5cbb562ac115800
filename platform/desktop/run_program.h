// Running one of the desktop's helper programs (zenity, xdg-user-dir, xdg-mime) and waiting
// for it: found on PATH, given its arguments as they are, never through a shell. Its
// standard input is empty, its standard error is dropped, and it inherits none of the
// program's other descriptors.
#pragma once

#include <expected>
#include <string>
#include <vector>

namespace fotarium::platform::desktop {

struct ProgramRun {
  int exit_status = -1;  // -1 when it did not end by exiting
  std::string output;    // what it wrote to its standard output
};

// Runs argv[0] with argv; fails with the system's error number when it cannot be started.
std::expected<ProgramRun, int> run_program(const std::vector<std::string>& argv);

}  // namespace fotarium::platform::desktop
