// Whether the program runs unattended: an automation script (FOTARIUM_AUTOMATION set and not
// empty) or its self-test ("--self-test" among the command-line arguments). Parts of the
// program that would touch the user's own folders or the network hold back then.
#pragma once

#include <span>
#include <string>

namespace fotarium::core {

// Decided once per process, from the environment and the process's own command line.
bool automation_enabled();

// The rule itself: the variable's value (null when unset) and the arguments after the
// program's name.
bool automation_mode(const char* variable, std::span<const std::string> arguments);

}  // namespace fotarium::core
