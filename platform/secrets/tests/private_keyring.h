// A keyring of the tests' own: a private session bus with gnome-keyring's Secret Service
// on it, unlocked, its files in a temporary folder (never the user's keyring). GLib keeps
// one session bus connection per process, so a process has one such keyring, made when
// a test first asks for it and ended when the process ends; the session bus address
// points at it from then on.
#pragma once

#include <libsecret/secret.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "testing/child_process.h"
#include "testing/run_command.h"
#include "testing/scoped_env.h"
#include "testing/temp_folder.h"

namespace fotarium::platform::secrets::testing {

class PrivateKeyring {
 public:
  PrivateKeyring() {
    using namespace std::chrono_literals;
    for (const char* name : {"home", "data", "cache", "config", "run"}) std::filesystem::create_directories(folder_ / name);
    std::filesystem::permissions(folder_ / "run", std::filesystem::perms::owner_all);
    // Set before anything starts, so that the bus and the keyring find their folders here.
    std::string bus = (folder_ / "bus").string();
    env_.set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + bus)
        .set("HOME", (folder_ / "home").string())
        .set("XDG_DATA_HOME", (folder_ / "data").string())
        .set("XDG_CACHE_HOME", (folder_ / "cache").string())
        .set("XDG_CONFIG_HOME", (folder_ / "config").string())
        .set("XDG_RUNTIME_DIR", (folder_ / "run").string())
        .unset("SECRET_BACKEND");
    // A bus that starts no service on demand: only the keyring started below can answer,
    // never one the bus would start with the user's own folders.
    std::ofstream(folder_ / "bus.conf")
        << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig><type>session</type><listen>unix:path="
        << bus
        << "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\" "
           "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
    bus_.emplace(std::vector<std::string>{"dbus-daemon", "--config-file=" + (folder_ / "bus.conf").string(),
                                          "--nofork", "--nosyslog"});
    auto until = std::chrono::steady_clock::now() + 30s;
    while (!std::filesystem::exists(bus) && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(10ms);
    // The daemon leaves with the bus it serves.
    if (core::run_command("printf test-password | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1")
            .status != 0) {
      throw std::runtime_error("gnome-keyring-daemon did not start");
    }
    // The command returns before its daemon has taken the service's name.
    while (!service_is_up()) {
      if (std::chrono::steady_clock::now() > until) throw std::runtime_error("the keyring did not come up");
      std::this_thread::sleep_for(20ms);
    }
    secret_service_disconnect();
  }
  PrivateKeyring(const PrivateKeyring&) = delete;
  PrivateKeyring& operator=(const PrivateKeyring&) = delete;
  ~PrivateKeyring() { secret_service_disconnect(); }

  static bool service_is_up() {
    auto reply = core::command_output(
        "dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "
        "org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null");
    return reply && reply->find("boolean true") != std::string::npos;
  }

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
