// The quit guard: what closing the window would cut off, in plain sentences, and the sheet
// that holds the close back until the user says "Quit" or goes back to work.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/ui/widgets/labels.h"

namespace fotarium::app {
struct AppState;
}

namespace fotarium::app::ui {

inline constexpr std::string_view quit_guard_sheet_id = "quit-guard";

// What runs, as the guard counts it.
struct QuitGuardWork {
  std::size_t unfinished_uploads = 0;
  bool file_jobs = false;   // a copy or move waits or runs
  bool conversion = false;  // the video conversion has not finished
  std::vector<std::string> activity_titles;  // every activity of the board, in list order
};

// The sentences for `work` in the order they are written, a sentence equal to the one
// before it left out. Upload and conversion activities add none of their own: the first
// two sentences stand for them.
std::vector<std::string> quit_guard_sentences(const QuitGuardWork& work);
// Reads the work from the upload engine, the file-job queue, the conversion job and the
// activity board, each under its own lock in turn.
QuitGuardWork quit_guard_work(AppState& state);
// The sentences joined with line feeds; none when nothing would stop.
std::optional<std::string> quit_guard_reasons(AppState& state);

// The sheet's body and footer for one frame while it is open. It closes itself when the
// work has ended, on "Keep Working" and on the sheet's close request; "Quit" sets quit
// confirmed and close now.
void quit_guard_sheet(AppState& state, kit::Context& ctx);
// The sentences, one wrapping label each, `width` wide.
void quit_guard_body(Ui& ui, const std::string& reasons, float width, Color text);
void quit_guard_footer(Ui& ui, bool& quit, bool& keep_working);
// "Quit" first, then "Keep Working", in a right-to-left row.
void quit_guard_buttons(Ui& row, bool& quit, bool& keep_working);

}  // namespace fotarium::app::ui
