// Starting the program on a virtual display (its own Xvfb server): with a library.json of
// 100,000 files in the data folder, beside the same program on an empty library.
// BENCH_SCALE shrinks the library.
//
// The program reports its frames through an automation script whose one line runs in
// its third frame, so the time to that line bounds the time to the first drawn frame
// from above (by the two frames before it, asked for within 50 ms each).
//
// Prints:
//   startup_ms          process start to the script's first line, the large library
//   startup_empty_ms    the same on an empty library
//   startup_extra_ms    the difference
//   idle_cpu_percent    processor time of the program without a script on the empty
//                       library, over 5 s once its window shows, as a share of one core
//                       (the large library's files are not on this disk, so the program
//                       is busy reading and scanning them for a while after it starts)
//   files
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include <fmt/format.h>

#include "bench/bench_support.h"
#include "core/catalogue/library.h"
#include "core/catalogue/library_json.h"
#include "core/scan/scan.h"
#include "testing/temp_folder.h"

using namespace fotarium;
using Clock = std::chrono::steady_clock;

namespace {

struct Child {
  pid_t pid = -1;
  int out = -1;
};

Child spawn(const std::vector<std::string>& environment, const std::vector<std::string>& argv) {
  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC) != 0) std::exit(1);
  Child child;
  child.pid = ::fork();
  if (child.pid == 0) {
    ::dup2(pipe[1], 1);
    for (const std::string& entry : environment) ::putenv(const_cast<char*>(entry.c_str()));
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  ::close(pipe[1]);
  child.out = pipe[0];
  return child;
}

// Waits for a line that begins with `prefix` on the child's output; false after 60 s.
bool wait_for_line(const Child& child, const std::string& prefix) {
  std::string buffer;
  Clock::time_point end = Clock::now() + std::chrono::seconds(60);
  while (Clock::now() < end) {
    pollfd p{child.out, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    char chunk[4096];
    ssize_t got = ::read(child.out, chunk, sizeof chunk);
    if (got <= 0) return false;
    buffer.append(chunk, static_cast<std::size_t>(got));
    std::istringstream lines(buffer);
    for (std::string line; std::getline(lines, line);) {
      if (line.starts_with(prefix)) return true;
    }
  }
  return false;
}

void stop(Child& child) {
  ::kill(child.pid, SIGKILL);
  ::waitpid(child.pid, nullptr, 0);
  ::close(child.out);
}

double cpu_seconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) stime = std::stol(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

double time_to_first_line(const std::filesystem::path& data, const std::filesystem::path& cache,
                          const std::filesystem::path& script, const std::string& display) {
  auto start = Clock::now();
  Child child = spawn({"DISPLAY=" + display, "FOTARIUM_DATA_DIR=" + data.string(), "FOTARIUM_CACHE_DIR=" + cache.string(),
                       "FOTARIUM_AUTOMATION=" + script.string()},
                      {FOTARIUM_PROGRAM});
  bool seen = wait_for_line(child, "automation: echo");
  double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  stop(child);
  if (!seen) {
    std::fprintf(stderr, "the program did not start\n");
    std::exit(1);
  }
  return ms;
}

}  // namespace

int main() {
  core::TempFolder folder;
  std::size_t files = static_cast<std::size_t>(100'000 * core::bench_scale());
  core::Library library;
  core::MediaProject project;
  project.id = "p";
  project.name = "Pictures";
  project.path = (folder / "Pictures").string();
  for (std::size_t i = 0; i < files; ++i) {
    project.files.push_back(core::make_media_file(project, fmt::format("{}/IMG_{:05}.JPG", 2015 + i % 9, i), 3'000'000 + i,
                                                  1.6e12 + static_cast<double>(i) * 1000));
  }
  library.projects.push_back(std::move(project));
  if (!core::library_write_json(folder / "large/library.json", library)) return 1;
  std::filesystem::create_directories(folder / "empty");
  std::ofstream(folder / "script.txt") << "echo first frames\n";

  // One virtual display for every run.
  int display_pipe[2];
  if (::pipe(display_pipe) != 0) return 1;
  Child xvfb = spawn({}, {"Xvfb", "-displayfd", std::to_string(display_pipe[1]), "-screen", "0", "1600x1000x24",
                          "-nolisten", "tcp"});
  ::close(display_pipe[1]);
  char number[16] = {};
  if (::read(display_pipe[0], number, sizeof number - 1) <= 0) return 1;
  std::string display = ":" + std::string(number, std::strcspn(number, "\n"));

  double empty = 1e300, large = 1e300;
  for (int run = 0; run < 3; ++run) {
    empty = std::min(empty, time_to_first_line(folder / "empty", folder / "cache-e", folder / "script.txt", display));
    large = std::min(large, time_to_first_line(folder / "large", folder / "cache-l", folder / "script.txt", display));
  }

  // Idle: no script; sampled once the window shows.
  Child idle = spawn({"DISPLAY=" + display, "FOTARIUM_DATA_DIR=" + (folder / "empty").string(),
                      "FOTARIUM_CACHE_DIR=" + (folder / "cache-e").string()},
                     {FOTARIUM_PROGRAM});
  // Long after the window shows: twice the start-up time measured above.
  std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<long>(std::max(3000.0, 2 * empty))));
  double before = cpu_seconds(idle.pid);
  std::this_thread::sleep_for(std::chrono::seconds(5));
  double after = cpu_seconds(idle.pid);
  stop(idle);
  stop(xvfb);

  core::print_ms("startup_ms", large);
  core::print_ms("startup_empty_ms", empty);
  core::print_ms("startup_extra_ms", large - empty);
  fmt::print("idle_cpu_percent: {:.2f} %\n", (after - before) / 5.0 * 100.0);
  fmt::print("files: {}\n", files);
  return 0;
}
