// Video tool jobs (Optimize Videos, Remove Audio, Extract Audio): the record a job's worker
// and the window share, and the process-wide list of every job started during the run. The
// worker fills in the outputs and sets `done` under the job's lock, then finishes its
// activity; the window collects the job once that activity has left the board.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

namespace fotarium::app {

enum class ToolKind : std::uint8_t { OptimizeVideos = 0, RemoveAudio = 1, ExtractAudio = 2 };

// "Optimize Videos", "Remove Audio" or "Extract Audio".
std::string_view tool_kind_label(ToolKind kind);

struct ToolInput {
  std::filesystem::path path;
  std::uint64_t size = 0;
};

// What one input became; no path when it produced no file.
struct ToolOutput {
  std::optional<std::filesystem::path> path;
  std::uint64_t size = 0;
};

struct ToolJob {
  std::vector<ToolInput> inputs;
  std::vector<ToolOutput> outputs;  // one per input, at the same position
  std::uint64_t id = 0;
  std::uint64_t activity_id = 0;
  bool recycle_originals = false;  // Optimize Videos: the originals go to the Trash once collected
  bool done = false;
  bool collected = false;
  ToolKind kind = ToolKind::OptimizeVideos;
};

struct SharedToolJob {
  std::mutex mutex;  // guards `job`
  ToolJob job;
};

// Jobs are appended as they start and never removed; the lock is held only to append or to
// copy the list.
struct ToolJobRegistry {
  std::mutex mutex;
  std::vector<std::shared_ptr<SharedToolJob>> jobs;
};

ToolJobRegistry& tool_jobs();
void tool_jobs_register(ToolJobRegistry& registry, std::shared_ptr<SharedToolJob> job);
std::vector<std::shared_ptr<SharedToolJob>> tool_jobs_list(ToolJobRegistry& registry);

}  // namespace fotarium::app
