// An X server of one test's own: Xvfb started on a free display number, with DISPLAY
// pointing at it until the test ends.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "testing/scoped_env.h"

extern char** environ;

namespace fotarium::platform::window {

class PrivateDisplay {
 public:
  PrivateDisplay() {
    int pipe_ends[2];
    if (::pipe2(pipe_ends, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // Xvfb writes the display number it took to descriptor 3.
    posix_spawn_file_actions_adddup2(&files, pipe_ends[1], 3);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> argv{"Xvfb", "-displayfd", "3", "-screen", "0", "1280x800x24", "-nolisten", "tcp"};
    std::vector<char*> pointers;
    for (std::string& arg : argv) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    if (posix_spawnp(&pid_, "Xvfb", &files, nullptr, pointers.data(), environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&files);
    ::close(pipe_ends[1]);
    std::string number;
    char c = 0;
    while (pid_ != 0 && ::read(pipe_ends[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(pipe_ends[0]);
    if (number.empty()) return;
    name_ = ":" + number;
    env_.set("DISPLAY", name_);
  }
  ~PrivateDisplay() {
    if (pid_ == 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;

  bool ready() const { return !name_.empty(); }
  const std::string& name() const { return name_; }

 private:
  pid_t pid_ = 0;
  std::string name_;
  core::ScopedEnv env_;
};

}  // namespace fotarium::platform::window
