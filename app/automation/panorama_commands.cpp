#include "app/automation/panorama_commands.h"

#include "app/ui/panorama/make_360_photo.h"
#include "app/ui/preview/copy_area.h"

namespace fotarium::app {

namespace {

using Handler = std::expected<void, std::string> (*)(AppState&, std::string_view);

AutomationCommand command(std::string name, std::string_view usage, Handler handler) {
  return {std::move(name), std::string(usage),
          [handler](AutomationRunner&, AppState& state, std::string_view argument) -> AutomationOutcome {
            auto done = handler(state, argument);
            if (!done) return std::unexpected(done.error());
            return std::nullopt;
          }};
}

}  // namespace

std::vector<AutomationCommand> panorama_commands() {
  return {
      command("make-360-photo", ui::make_360_photo_usage, ui::make_360_photo_command),
      command("viewer-look", ui::viewer_look_usage, ui::viewer_look_command),
  };
}

std::vector<AutomationCommand> copy_area_commands() {
  return {{"preview-select-area", "preview-select-area (the open viewer's Select an Area to Copy)",
           [](AutomationRunner&, AppState&, std::string_view) -> AutomationOutcome {
             ui::copy_area_select();
             return std::nullopt;
           }}};
}

}  // namespace fotarium::app
