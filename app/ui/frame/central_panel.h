// The library window's central panel: from the top down the viewer banner, the
// upload-selection bar, the toolbar row and the content, with the status bar along the
// bottom edge. It decides which strips exist, in which order and with which fills; their
// contents belong to the status bar and to the panels the root frame is given.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "app/ui/frame/root_frame.h"

namespace fotarium::app::ui {

// The pending-upload selection: present while the user picks files to upload to a page of
// the online service (its kind and the two texts the bar shows).
struct PendingUploadSelection {
  std::uint8_t kind = 0;
  std::string first;
  std::string second;
};
struct PendingUploadSlot {
  std::mutex mutex;  // guards `selection`
  std::optional<PendingUploadSelection> selection;
};
// The process's slot, empty on first use.
PendingUploadSlot& pending_upload_selection();
// A copy taken under the slot's lock.
std::optional<PendingUploadSelection> pending_upload_copy();

// The culling keyboard slot: the frame in which the culling stage last had the keyboard to
// itself, or none. The stage's input hook acts only while the current frame is at most 2
// past it.
void set_cull_keyboard_frame(std::optional<std::uint64_t> frame);
std::optional<std::uint64_t> cull_keyboard_frame();
bool cull_keyboard_active(std::uint64_t current_frame);

// What the content region shows: the empty state without a current project, else the
// culling stage while "cullMode" is on, else the grid or the list by the view setting.
LibraryContent choose_library_content(const AppState& state);

// The panel in `area` (what the root frame leaves of the window), in the palette's colours.
void central_panel(kit::Context& ctx, const Rect& area, AppState& state, LibraryPanels& panels, Color background,
                   Color bar, Color separator, Color accent_soft);
void viewer_banner(Ui& ui, AppState& state, LibraryPanels& panels);
// "Viewing “name”" and the first warning, or the note that a viewed folder is no project.
void viewer_banner_title(Ui& ui, const std::string& name, const std::optional<std::string>& warning, Color text,
                         Color text_dim);
void upload_selection_bar(Ui& ui, AppState& state, LibraryPanels& panels);
void library_content(Ui& ui, AppState& state, LibraryPanels& panels, Color separator);

}  // namespace fotarium::app::ui
