#include "app/state/tool_jobs.h"

namespace fotarium::app {

std::string_view tool_kind_label(ToolKind kind) {
  switch (kind) {
    case ToolKind::OptimizeVideos:
      return "Optimize Videos";
    case ToolKind::RemoveAudio:
      return "Remove Audio";
    case ToolKind::ExtractAudio:
      return "Extract Audio";
  }
  return "Optimize Videos";
}

ToolJobRegistry& tool_jobs() {
  static ToolJobRegistry registry;
  return registry;
}

void tool_jobs_register(ToolJobRegistry& registry, std::shared_ptr<SharedToolJob> job) {
  std::lock_guard lock(registry.mutex);
  registry.jobs.push_back(std::move(job));
}

std::vector<std::shared_ptr<SharedToolJob>> tool_jobs_list(ToolJobRegistry& registry) {
  std::lock_guard lock(registry.mutex);
  return registry.jobs;
}

}  // namespace fotarium::app
