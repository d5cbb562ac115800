// A private session bus for one test, with a small Python service on it standing in for a
// desktop service (the file chooser portal, the file manager): `dbus-run-session` runs the
// script, the script writes the bus address to a file once its names are taken, and the
// test process points DBUS_SESSION_BUS_ADDRESS at that bus until the stand-in is dropped.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "testing/scoped_env.h"

extern char** environ;

namespace fotarium::platform::desktop {

// Debian's own Python, which has the D-Bus and GLib bindings whatever else is on PATH.
inline constexpr const char* kDebianPython = "/usr/bin/python3";

// What every stand-in script starts with: the bus, a GLib main loop, and `ready()`, which
// tells the test where the bus is.
inline constexpr const char* kStandInPreamble = R"(
import json, os, sys
import dbus, dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib
DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
def ready():
    with open(sys.argv[1] + ".part", "w") as f:
        f.write(os.environ["DBUS_SESSION_BUS_ADDRESS"])
    os.rename(sys.argv[1] + ".part", sys.argv[1])
)";

// Polls `done` every 10 ms until it holds or `timeout` has passed; its last answer.
template <typename Done>
bool wait_until(Done done, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return done();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

inline std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class StandInBus {
 public:
  // Runs `script` (after the preamble) with the arguments `ready-file args...`.
  StandInBus(const std::filesystem::path& folder, const std::string& script, std::vector<std::string> args = {}) {
    std::filesystem::path script_path = folder / "stand_in.py";
    std::ofstream(script_path) << kStandInPreamble << script;
    std::filesystem::path ready_file = folder / "bus-address";
    std::vector<std::string> argv{"dbus-run-session", "--", kDebianPython, script_path.string(), ready_file.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    for (std::string& arg : argv) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    // The bus's and the script's complaints go to a file the test can show.
    log_ = folder / "bus.log";
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 2, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A group of its own, so that the bus and the script end together.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    if (posix_spawnp(&pid_, "dbus-run-session", &files, &attributes, pointers.data(), environ) != 0) pid_ = 0;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
    if (pid_ == 0) return;
    if (!wait_until([&] { return std::filesystem::exists(ready_file); })) return;
    address_ = file_text(ready_file);
    env_.set("DBUS_SESSION_BUS_ADDRESS", address_);
  }
  ~StandInBus() {
    if (pid_ == 0) return;
    ::kill(-pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  StandInBus(const StandInBus&) = delete;
  StandInBus& operator=(const StandInBus&) = delete;

  bool ready() const { return !address_.empty(); }
  // What the bus and the script wrote to their standard error.
  std::string log() const { return file_text(log_); }

 private:
  pid_t pid_ = 0;
  std::filesystem::path log_;
  std::string address_;
  core::ScopedEnv env_;
};

}  // namespace fotarium::platform::desktop
