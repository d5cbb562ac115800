// Running an outside program through the shell, for tests that let a real tool judge.
#pragma once

#include <stdio.h>
#include <sys/wait.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fotarium::core {

// A text as one word of a shell command line.
inline std::string shell_quoted(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

inline std::string shell_quoted(const std::string& text) { return shell_quoted(std::string_view(text)); }
inline std::string shell_quoted(const char* text) { return shell_quoted(std::string_view(text)); }
inline std::string shell_quoted(const std::filesystem::path& path) { return shell_quoted(std::string_view(path.native())); }

struct CommandResult {
  bool started = false;
  int status = -1;     // the exit status; -1 when the command did not end by exiting
  std::string output;  // what it wrote to standard output
};

inline CommandResult run_command(const std::string& command) {
  CommandResult result;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  result.started = true;
  char buffer[4096];
  while (std::size_t got = ::fread(buffer, 1, sizeof buffer, pipe)) result.output.append(buffer, got);
  int status = ::pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// The lines of a tool's output, without their line ends; a last line without one counts.
inline std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The standard output of a command that exited with 0; nothing otherwise.
inline std::optional<std::string> command_output(const std::string& command) {
  CommandResult result = run_command(command);
  if (result.status != 0) return std::nullopt;
  return std::move(result.output);
}

}  // namespace fotarium::core
