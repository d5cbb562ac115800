// A keyring of the tests' own: a private session bus with gnome-keyring's Secret Service
// on it, unlocked, its files in a temporary folder (never the user's keyring). GLib keeps
// one session bus connection per process, so a process has one such keyring, made when
// a test first asks for it and ended when the process ends; the session bus address
// points at it from then on.
#pragma once

#include <libsecret/secret.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "core/tests/child_process.h"
#include "core/tests/run_command.h"
#include "core/tests/scoped_env.h"
#include "core/tests/temp_folder.h"

namespace fotarium::platform::secrets::testing {

class PrivateKeyring {
 public:
  PrivateKeyring() {
    using namespace std::chrono_literals;
    std::filesystem::create_directories(folder_ / "data");
    std::filesystem::create_directories(folder_ / "run");
    std::filesystem::permissions(folder_ / "run", std::filesystem::perms::owner_all);
    std::string bus = (folder_ / "bus").string();
    bus_.emplace(std::vector<std::string>{"dbus-daemon", "--config-file=/usr/share/dbus-1/session.conf", "--nofork",
                                          "--nosyslog", "--address=unix:path=" + bus});
    auto until = std::chrono::steady_clock::now() + 10s;
    while (!std::filesystem::exists(bus) && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(10ms);
    env_.set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + bus)
        .set("XDG_DATA_HOME", (folder_ / "data").string())
        .set("XDG_RUNTIME_DIR", (folder_ / "run").string())
        .unset("SECRET_BACKEND");
    // The daemon leaves with the bus it serves.
    if (core::run_command("printf test-password | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1")
            .status != 0) {
      throw std::runtime_error("gnome-keyring-daemon did not start");
    }
    secret_service_disconnect();
  }
  PrivateKeyring(const PrivateKeyring&) = delete;
  PrivateKeyring& operator=(const PrivateKeyring&) = delete;
  ~PrivateKeyring() { secret_service_disconnect(); }

  // `secret-tool` with these arguments, on this keyring. It prints the attributes of what
  // it finds on its standard error, so that goes to the output too.
  core::CommandResult secret_tool(const std::string& arguments, const std::string& input = "") const {
    std::string command = "secret-tool " + arguments;
    if (!input.empty()) command = "printf %s " + core::shell_quoted(input) + " | " + command;
    return core::run_command(command + (arguments.starts_with("search") ? " 2>&1" : " 2>/dev/null"));
  }

 private:
  core::TempFolder folder_;
  core::ScopedEnv env_;
  std::optional<core::ChildProcess> bus_;
};

inline PrivateKeyring& shared_private_keyring() {
  static PrivateKeyring keyring;
  return keyring;
}

}  // namespace fotarium::platform::secrets::testing
