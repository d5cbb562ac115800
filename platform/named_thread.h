// Long-lived workers: a std::jthread that carries its name (what `top -H`, a debugger and
// a crash report show) and whose body never ends the program. An exception that leaves
// the body is caught on the thread and handed to a reporter, so it is neither a
// std::terminate nor silently lost; the caller decides what it becomes (a job's error, a
// warning), and by default it is written to standard error.
#pragma once

#include <functional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <utility>

namespace fotarium::platform {

// The name Linux keeps for a thread: at most 15 bytes, cut before a UTF-8 character
// that would not fit whole, so that a name never ends in half a character.
std::string thread_name_cut(std::string_view name);
// Names the calling thread, or `thread`, with `thread_name_cut(name)`; an empty name
// leaves the inherited one.
void name_this_thread(std::string_view name);
void name_thread(std::jthread& thread, std::string_view name);

// Told the thread's name and the text of what escaped its body.
using ThreadFailureReporter = std::function<void(std::string_view thread_name, std::string_view what)>;
// Writes one line "thread “{name}” failed: {what}" to standard error.
void report_thread_failure(std::string_view thread_name, std::string_view what);
// Runs `body`; what it throws goes to `report` (or to standard error when `report` is
// empty) with a readable text. Never throws, whatever the reporter does.
void run_reporting_failure(std::string_view thread_name, const std::function<void()>& body,
                           const ThreadFailureReporter& report) noexcept;

// Starts `body` on a std::jthread named `name` (empty: unnamed); the name is there before
// the body runs and when this returns. A body that takes a std::stop_token gets the
// thread's own, which the jthread's destructor requests before it joins. Throws
// std::system_error, as std::jthread does, when no thread can be started.
template <class Body>
std::jthread start_named_thread(std::string name, Body body, ThreadFailureReporter report = {}) {
  std::string kept = name;
  std::jthread thread([name = std::move(name), body = std::move(body),
                       report = std::move(report)](std::stop_token stop) mutable {
    name_this_thread(name);
    run_reporting_failure(
        name,
        [&] {
          if constexpr (std::is_invocable_v<Body&, std::stop_token>) {
            body(std::move(stop));
          } else {
            body();
          }
        },
        report);
  });
  name_thread(thread, kept);
  return thread;
}

}  // namespace fotarium::platform
