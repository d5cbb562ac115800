#include "app/state/file_targets.h"

#include <algorithm>
#include <unordered_set>

#include "app/state/app_state.h"

namespace fotarium::app {

namespace {

bool same_set(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  if (a.size() != b.size()) return false;
  std::unordered_set<std::string_view> in_a(a.begin(), a.end());
  return in_a.size() == a.size() && std::ranges::all_of(b, [&](const std::string& id) { return in_a.contains(id); });
}

}  // namespace

ActionTargets files_for_action(AppState& state) {
  std::vector<std::string> marked = marked_files(state);
  std::vector<std::string> selected = selected_files(state);
  if (marked.empty()) return OnlySelected{std::move(selected)};
  if (selected.empty() || same_set(marked, selected)) return OnlyMarked{std::move(marked)};
  return MarkedAndSelected{std::move(marked), std::move(selected)};
}

JobRequest files_for_job(AppState& state, std::optional<std::string> name) {
  JobRequest request;
  request.project_id = state.current_project.value_or(std::string());
  ActionTargets targets = files_for_action(state);
  if (auto* marked = std::get_if<OnlyMarked>(&targets)) request.ids = std::move(marked->ids);
  else if (auto* both = std::get_if<MarkedAndSelected>(&targets)) request.ids = std::move(both->marked);
  else request.ids = std::move(std::get<OnlySelected>(targets).ids);
  request.name = std::move(name);
  return request;
}

ViewContext view_context(AppState& state) {
  return {state.current_project.value_or(std::string()), selected_files(state), marked_files(state),
          view_file_ids(state)};
}

void run_file_tool(AppState& state, const std::string& label, const FileTool& tool) {
  ActionTargets targets = files_for_action(state);
  if (auto* marked = std::get_if<OnlyMarked>(&targets)) return start_file_tool(state, tool, std::move(marked->ids));
  if (auto* selected = std::get_if<OnlySelected>(&targets))
    return start_file_tool(state, tool, std::move(selected->ids));
  auto& both = std::get<MarkedAndSelected>(targets);
  state.marked_question = MarkedQuestion{tool, label, std::move(both.marked), std::move(both.selected)};
  if (state.marked_answer) answer_marked_question(state, *state.marked_answer);
}

void answer_marked_question(AppState& state, MarkedAnswer answer) {
  if (!state.marked_question || answer == MarkedAnswer::none) return;
  MarkedQuestion question = std::move(*state.marked_question);
  state.marked_question.reset();
  switch (answer) {
    case MarkedAnswer::marked:
      return start_file_tool(state, question.action, std::move(question.marked));
    case MarkedAnswer::selected:
      return start_file_tool(state, question.action, std::move(question.selected));
    case MarkedAnswer::cancel:
    case MarkedAnswer::none:
      return;
  }
}

void start_file_tool(AppState& state, const FileTool& tool, std::vector<std::string> ids) {
  if (const auto* sheet = std::get_if<OpenSheetTool>(&tool)) {
    state.tool_requests.push_back({sheet->sheet, std::move(ids)});
    return;
  }
  const auto& send = std::get<SendTool>(tool);
  state.sheet = sheet::MakeSmaller{std::make_shared<const SendRequest>(
      SendRequest{state.current_project.value_or(std::string()), std::move(ids), send.argument})};
}

}  // namespace fotarium::app
