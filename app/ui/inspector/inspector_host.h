// What the inspector reaches of parts of the program that live elsewhere: the Info
// section's service, blur hints and private-information check, the Make Smaller to Send
// menu, the file context menu, the photo editor and the file manager. The defaults stand
// for a program without them; the file manager is the desktop's.
#pragma once

#include <string>
#include <vector>

#include "app/privacy/inspector_info.h"
#include "app/ui/widgets/menus.h"

namespace fotarium::app::ui {

class InspectorHost : public privacy::InspectorInfoHost {
 public:
  // The choices of Make Smaller to Send, drawn into the open popup.
  virtual void send_smaller_menu(Ui& menu);
  // The file commands of the context menu; none draws an empty menu.
  virtual FileContextMenu* file_menu();
  // Opens the photo editor on the file.
  virtual void photo_editor_open(AppState& state, const std::string& file_id);
  // Shows the files selected in the file manager.
  virtual void show_in_file_manager(const std::vector<std::string>& paths);
};

}  // namespace fotarium::app::ui
