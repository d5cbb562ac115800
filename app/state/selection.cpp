#include "app/state/selection.h"

#include <atomic>

#include "app/state/app_state.h"

namespace fotarium::app {

std::uint64_t next_selection_generation() {
  static std::atomic<std::uint64_t> counter{0};
  return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

void clear_selection(AppState& state) {
  state.selection.clear();
  state.focused_file.reset();
  state.selection_anchor.reset();
  state.selection_generation = next_selection_generation();
}

void select_only(AppState& state, const std::string& file_id) {
  state.selection = {file_id};
  state.focused_file = file_id;
  state.selection_anchor = file_id;
  state.selection_generation = next_selection_generation();
}

void prune_selection(AppState& state, const std::function<bool(const std::string&)>& keep) {
  state.selection_generation = next_selection_generation();
  std::erase_if(state.selection, [&](const std::string& id) { return !keep(id); });
}

}  // namespace fotarium::app
