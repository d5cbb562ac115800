// The actions that change a recipe's grade windows, each answering with the undo label
// and the window to select, or a refusal (with a sentence only when the user should see
// one).
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/persist/json.h"
#include "core/video/grade_window.h"

namespace fotarium::core::video {

struct WindowAction {
  struct Add {
    std::string shape;
  };
  struct Delete {
    std::string id;
  };
  struct Duplicate {
    std::string id;
  };
  struct Rename {
    std::string id;
    std::string name;
  };
  struct SetOn {
    std::string id;
    bool on = true;
  };
  struct SetInvert {
    std::string id;
    bool invert = false;
  };
  struct Move {
    std::string id;
    bool up = true;
  };
  struct Reset {
    std::string id;
  };
  struct SwitchWindows {
    bool on = true;
  };
  std::variant<Add, Delete, Duplicate, Rename, SetOn, SetInvert, Move, Reset, SwitchWindows> action;
};

struct WindowActionDone {
  std::string label;                  // names the undo step
  std::optional<std::string> select;  // the window to select afterwards
};

// Applies the action to the recipe's windows (the recipe is changed in place). A refusal
// carries "A grade holds up to 8 windows." or, when nothing changed and nothing is to be
// shown, an empty text.
std::expected<WindowActionDone, std::string> windows_apply_action(Json& recipe, const WindowAction& action);

// The copy Duplicate adds: a new id, the name "<name> Copy", moved by +0.04 across and
// -0.04 along y, everything else copied.
GradeWindow window_duplicate(const GradeWindow& window, const std::vector<GradeWindow>& existing);

}  // namespace fotarium::core::video
