// What the program's entry, the application object and the frame logic share with the
// updater: the after-update tidying of the entry, the updater's log, and the updater's
// process-wide state that times the automatic check and holds a staged update.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/state/repaint.h"

namespace fotarium::app {

// The process id of the first "--updated=" argument whose rest reads as an unsigned
// 32-bit decimal number (a leading "+" allowed).
std::optional<std::uint32_t> updated_from_process(const std::vector<std::string>& arguments);
// Appends "{time} [{pid}] {text}" and a line feed to updates.log in the cache folder's
// Logs folder; failures are ignored.
void update_log(std::string_view text);
// The program file's path with ".old" after its name.
std::filesystem::path old_program_path(const std::filesystem::path& program);
// Removes the file, trying `tries` times 250 ms apart; true once it is gone.
bool remove_file_retrying(const std::filesystem::path& path, int tries,
                          std::chrono::milliseconds pause = std::chrono::milliseconds(250));

// A staged update's record.
struct StagedUpdate {
  std::string version;
  std::string build;
};

struct UpdaterShared {
  std::mutex mutex;
  bool automatic_checks = true;
  bool check_running = false;
  std::chrono::steady_clock::time_point first_check_at = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  bool first_check_done = false;
  std::chrono::steady_clock::time_point next_check_at;
  std::optional<StagedUpdate> staged;
  bool dialog_requested = false;
  Repaint repaint_waker;
  // Starts a check on a thread of its own (true: the user asked). Empty where no update
  // feed is known; the frame logic then starts nothing.
  std::function<void(bool user)> start_check;
  // Replaces the program with the staged update; the error's text.
  std::function<std::optional<std::string>(const StagedUpdate&)> install;
};
UpdaterShared& updater_shared();

// The update test of the command line: reports on standard output; the exit code.
int run_update_test(const std::vector<std::string>& arguments);

}  // namespace fotarium::app
