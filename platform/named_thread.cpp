#include "platform/named_thread.h"

#include <pthread.h>

#include <cstdio>
#include <exception>

namespace fotarium::platform {

namespace {

constexpr std::size_t kThreadNameBytes = 15;

bool continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u; }

std::string escaped_text(std::exception_ptr escaped) {
  try {
    std::rethrow_exception(escaped);
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "an exception of unknown type";
  }
}

}  // namespace

std::string thread_name_cut(std::string_view name) {
  if (name.size() <= kThreadNameBytes) return std::string(name);
  std::size_t end = kThreadNameBytes;
  // The byte after the cut continuing a character means that character does not fit.
  while (end > 0 && continuation_byte(name[end])) --end;
  return std::string(name.substr(0, end));
}

void name_this_thread(std::string_view name) {
  if (name.empty()) return;
  ::pthread_setname_np(::pthread_self(), thread_name_cut(name).c_str());
}

void name_thread(std::jthread& thread, std::string_view name) {
  if (name.empty() || !thread.joinable()) return;
  ::pthread_setname_np(thread.native_handle(), thread_name_cut(name).c_str());
}

void report_thread_failure(std::string_view thread_name, std::string_view what) {
  std::fprintf(stderr, "thread \u201c%.*s\u201d failed: %.*s\n", static_cast<int>(thread_name.size()),
               thread_name.data(), static_cast<int>(what.size()), what.data());
}

void run_reporting_failure(std::string_view thread_name, const std::function<void()>& body,
                           const ThreadFailureReporter& report) noexcept {
  std::exception_ptr escaped;
  try {
    body();
    return;
  } catch (...) {
    escaped = std::current_exception();
  }
  try {
    std::string what = escaped_text(escaped);
    if (report) {
      report(thread_name, what);
    } else {
      report_thread_failure(thread_name, what);
    }
  } catch (...) {
    // A reporter that fails too (no memory left for its text) still must not end the
    // program; standard error takes a fixed line.
    report_thread_failure(thread_name, "the failure could not be reported");
  }
}

}  // namespace fotarium::platform
