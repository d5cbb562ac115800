#include <string>

#include "app/state/app_state.h"
#include "app/state/file_targets.h"
#include "app/state/selection.h"
#include "app/state/state_dates.h"
#include "app/ui/menus/file_menu_entries.h"

namespace fotarium::app::ui {

FileMenuToolAction file_menu_tool_action(FileMenuTool tool) {
  switch (tool) {
    case FileMenuTool::export_images:
      return {"Export Images", "export-images"};
    case FileMenuTool::watermark:
      return {"Add Watermark", "watermark"};
    case FileMenuTool::private_info:
      return {"Remove Private Info", "private-info"};
    case FileMenuTool::cinematic:
      return {"Make a Cinematic Clip", "cinematic"};
  }
  return {};
}

void set_dates_entry(AppState& state, const FileMenuTargets& targets) {
  set_dates_to_capture_time(state, targets.target_ids);
}

void tool_entry(AppState& state, const FileMenuTargets& targets, FileMenuTool tool) {
  // The tools work on the selection (or the marked files): the clicked file becomes the
  // selection when it was not part of it.
  if (!state.selection.contains(targets.clicked_id)) select_only(state, targets.clicked_id);
  FileMenuToolAction action = file_menu_tool_action(tool);
  run_file_tool(state, std::string(action.title), OpenSheetTool{std::string(action.sheet)});
}

}  // namespace fotarium::app::ui
