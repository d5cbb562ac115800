#include "app/ui/preview/viewer_host.h"

#include "platform/shell/opening.h"
#include "platform/shell/show_in_explorer.h"

namespace fotarium::app::ui {

void ViewerHost::open_with_default_app(const std::filesystem::path& path) {
  platform::shell::open_with_default_app(path);
}

void ViewerHost::show_in_file_manager(const std::filesystem::path& path) {
  const std::filesystem::path paths[] = {path};
  platform::shell::show_in_explorer(paths);
}

}  // namespace fotarium::app::ui
