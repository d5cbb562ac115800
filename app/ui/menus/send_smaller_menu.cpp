#include "app/ui/menus/send_smaller_menu.h"

#include <memory>
#include <vector>

#include "app/state/app_state.h"
#include "app/ui/widgets/menus.h"

namespace fotarium::app::ui {

void send_smaller_context_menu(const std::optional<std::string>& project_id, Sheet& sheet,
                               std::span<const std::string> targets, Ui& submenu) {
  for (const SendTarget& target : send_targets) {
    if (!menu_item(submenu, no_icon, target.label, "", false, true, false).clicked) continue;
    sheet = sheet::MakeSmaller{std::make_shared<const SendRequest>(SendRequest{
        project_id.value_or(std::string()), std::vector<std::string>(targets.begin(), targets.end()),
        std::string(target.id)})};
  }
}

std::size_t send_smaller_file_count(AppState& state) {
  ActionTargets targets = files_for_action(state);
  if (const auto* marked = std::get_if<OnlyMarked>(&targets)) return marked->ids.size();
  if (const auto* selected = std::get_if<OnlySelected>(&targets)) return selected->ids.size();
  return std::get<MarkedAndSelected>(targets).marked.size();
}

void send_smaller_menu(AppState& state, Ui& popup) {
  bool enabled = send_smaller_file_count(state) > 0;
  for (const SendTarget& target : send_targets) {
    if (menu_item(popup, no_icon, target.label, "", false, enabled, false).clicked) {
      run_file_tool(state, "Make Smaller to Send", SendTool{std::string(target.id)});
    }
  }
  if (enabled) return;
  menu_separator(popup);
  menu_heading(popup, "Select photos or videos first");
}

}  // namespace fotarium::app::ui
