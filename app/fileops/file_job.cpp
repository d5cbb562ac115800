#include "app/fileops/file_job.h"

#include <algorithm>

#include <fmt/format.h>

#include "core/text/numbers.h"

namespace fotarium::app {

namespace {

std::string grouped(std::uint64_t value) { return core::format_integer_grouped(static_cast<std::int64_t>(value)); }
std::string size_text(std::uint64_t bytes) { return core::format_size(static_cast<std::int64_t>(bytes)); }

bool counts_bytes(const FileJobView& job) {
  return (job.kind == FileJobKind::Copy || job.kind == FileJobKind::Move) && job.total_bytes > 0;
}

}  // namespace

std::string_view file_job_title(FileJobKind kind) {
  switch (kind) {
    case FileJobKind::Copy:
      return "Copying files";
    case FileJobKind::Move:
      return "Moving files";
    case FileJobKind::Rename:
      return "Renaming";
    case FileJobKind::Recycle:
      return "Moving to the Trash";
  }
  return "";
}

float file_job_progress(const FileJobView& job) {
  double progress = 1;
  if (counts_bytes(job)) {
    progress = static_cast<double>(job.done_bytes) / static_cast<double>(job.total_bytes);
  } else if (job.total_files > 0) {
    progress = static_cast<double>(job.done_files) / static_cast<double>(job.total_files);
  }
  return static_cast<float>(std::min(progress, 1.0));
}

std::string file_job_live_text(const FileJobView& job) {
  const std::uint64_t n = std::min(job.done_files + 1, std::max<std::uint64_t>(job.total_files, 1));
  switch (job.kind) {
    case FileJobKind::Copy:
    case FileJobKind::Move: {
      std::string bytes;
      if (job.total_bytes > 0) bytes = fmt::format(" \u00b7 {} of {}", size_text(job.done_bytes), size_text(job.total_bytes));
      return fmt::format("{} {} of {}{}", job.kind == FileJobKind::Copy ? "Copying" : "Moving", grouped(n),
                         grouped(job.total_files), bytes);
    }
    case FileJobKind::Rename:
      return "Renaming\u2026";
    case FileJobKind::Recycle:
      return fmt::format("Moving {} of {} to the Trash", grouped(n), grouped(job.total_files));
  }
  return {};
}

std::string file_job_summary(const FileJobView& job) {
  const std::string count = core::format_count(job.done_items.size(), "file");
  const std::string failed = grouped(job.failures.size());
  const bool stopped = job.state == FileJobState::Stopped;
  switch (job.kind) {
    case FileJobKind::Copy:
    case FileJobKind::Move: {
      const char* verb = job.kind == FileJobKind::Copy ? "copied" : "moved";
      std::string destination = job.destination_label.empty() ? "" : " to " + job.destination_label;
      if (stopped) return fmt::format("Stopped: {} {}{}, the rest left where it was", count, verb, destination);
      std::string failures = job.failures.empty() ? "" : fmt::format(" \u00b7 {} not {}", failed, verb);
      return fmt::format("{} {}{}{}", count, verb, destination, failures);
    }
    case FileJobKind::Recycle: {
      if (stopped) return fmt::format("Stopped: {} moved to the Trash, the rest left where it was", count);
      std::string failures = job.failures.empty() ? "" : fmt::format(" \u00b7 {} not moved", failed);
      return fmt::format("{} moved to the Trash{}", count, failures);
    }
    case FileJobKind::Rename:
      if (job.done_items.size() == 1) return "Renamed";
      if (job.failures.empty()) return "Not renamed";
      return job.failures.front().reason;
  }
  return {};
}

}  // namespace fotarium::app
