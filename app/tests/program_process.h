// The whole program as a child process on the test's display, with its own data and cache
// folders and an automation script; its standard output read line by line.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/persist/json.h"
#include "testing/canonical_json.h"

namespace fotarium::app {

// The program started with its own data and cache folders and a script; its standard
// output read line by line.
class Program {
 public:
  using Clock = std::chrono::steady_clock;

  Program(const std::filesystem::path& root, const std::filesystem::path& script) {
    // The environment is made before the fork: the child of a process with threads may
    // only call what is safe after a fork until it has exec'd.
    std::vector<std::string> environment;
    for (char** variable = environ; *variable; ++variable) {
      std::string_view entry(*variable);
      std::string_view name = entry.substr(0, entry.find('='));
      if (name != "FOTARIUM_DATA_DIR" && name != "FOTARIUM_CACHE_DIR" && name != "FOTARIUM_AUTOMATION" &&
          name != "XDG_RUNTIME_DIR") {
        environment.emplace_back(entry);
      }
    }
    environment.push_back("FOTARIUM_DATA_DIR=" + (root / "data").string());
    environment.push_back("FOTARIUM_CACHE_DIR=" + (root / "cache").string());
    environment.push_back("FOTARIUM_AUTOMATION=" + script.string());
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(FOTARIUM_PROGRAM), nullptr};
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], 1);
      ::execve(FOTARIUM_PROGRAM, argv, envp.data());
      ::_exit(127);
    }
    ::close(out[1]);
    fd_ = out[0];
  }
  ~Program() {
    if (pid_ > 0) kill();
    if (fd_ >= 0) ::close(fd_);
  }

  // The next line, waiting until the deadline; none at the end or after it.
  std::optional<std::string> line(Clock::time_point deadline) {
    while (true) {
      // Only the bytes that came since the last look are searched: a report line of
      // megabytes arrives in many reads.
      if (std::size_t end = buffer_.find('\n', searched_); end != std::string::npos) {
        std::string line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        searched_ = 0;
        return line;
      }
      searched_ = buffer_.size();
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return std::nullopt;
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left)) <= 0) return std::nullopt;
      char chunk[65536];
      ssize_t got = ::read(fd_, chunk, sizeof chunk);
      if (got <= 0) return std::nullopt;
      buffer_.append(chunk, static_cast<std::size_t>(got));
    }
  }
  // Every line until the program's output ends, or until `within` has passed.
  std::vector<std::string> lines_until_end(Clock::duration within) {
    std::vector<std::string> lines;
    Clock::time_point deadline = Clock::now() + within;
    while (auto next = line(deadline)) lines.push_back(*next);
    return lines;
  }
  void kill() {
    ::kill(pid_, SIGKILL);
    wait();
  }
  int wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  int fd_ = -1;
  std::string buffer_;
  std::size_t searched_ = 0;  // bytes of the buffer known to hold no line end
};

// One key of a `print-state` line, as compact JSON text; "missing" when the line has none.
inline std::string report_field(const std::string& report, std::string_view key) {
  auto parsed = core::parse_json(report);
  const core::Json* value = parsed ? parsed->find(key) : nullptr;
  return value ? core::json_to_compact_text(*value) : "missing";
}

}  // namespace fotarium::app
