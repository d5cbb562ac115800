// Copying a part of the open photo: the selection the user drags over the photo in the
// viewer, and the job that cuts that part out of the full-size picture on a thread of its
// own and puts it on the clipboard as a PNG made in memory. The selection and the list of
// running jobs are process-wide, each behind its own lock; the job shares only its result
// slot and the repaint callback with the window's thread.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/state/repaint.h"
#include "app/ui/kit/context.h"
#include "app/ui/viewer/zoom.h"
#include "media/image.h"

namespace fotarium::app {
struct AppState;
}

namespace fotarium::app::ui {

// Normalised to the photo: 0 is its left or top edge, 1 its right or bottom edge.
using NormalRect = std::array<float, 4>;  // min x, min y, max x, max y

struct CopyAreaSelection {
  static constexpr std::uint32_t selecting = 0;  // on, no drag has set a start point
  static constexpr std::uint32_t dragging = 1;   // on, a drag has set `start`
  static constexpr std::uint32_t off = 2;
  std::uint32_t mode = off;
  std::array<float, 2> start{0, 0};
  bool has_rect = false;
  NormalRect rect{0, 0, 0, 0};
};

// The process-wide selection and its lock.
std::mutex& copy_area_selection_mutex();
CopyAreaSelection& copy_area_selection();

// Turns the selection on with no rectangle (the menu entry, the automation command).
void copy_area_select();
// Turns it off, keeping the rectangle (the viewer closing ends it).
void copy_area_end();
// Whether the selection is on.
bool copy_area_selecting();

// Set by the main frame when Ctrl+C arrives while the selection is on; the pane takes it as
// a press of Copy Area.
extern std::atomic<bool> copy_command_pending;

// The outcome of one job: empty while it runs, then success or the failing step's text.
struct CopyResultSlot {
  std::mutex mutex;
  std::optional<std::expected<void, std::string>> result;
};

struct CopyAreaRequest {
  std::filesystem::path path;
  NormalRect rect{0, 0, 1, 1};
  std::shared_ptr<CopyResultSlot> result;
  Repaint repaint;
};

struct PendingCopy {
  std::string name;  // the photo's file name, for the notice
  std::shared_ptr<CopyResultSlot> result;
};

// The running jobs, process-wide, behind their own lock.
struct CopyAreaJobs {
  std::mutex mutex;
  std::vector<PendingCopy> entries;
};
CopyAreaJobs& copy_area_jobs();

// The pixels a normalised rectangle covers in a w × h picture: the edges rounded outwards,
// at least one pixel wide and high, always inside the picture. x1 and y1 are exclusive.
struct PixelRect {
  std::uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};
PixelRect copy_area_pixels(const NormalRect& rect, std::uint32_t width, std::uint32_t height);

// The part of the picture the rectangle covers.
media::RgbaImage copy_area_crop(const media::RgbaImage& picture, const NormalRect& rect);

// The job: decodes the photo at full size turned upright, cuts the part out, encodes it as
// PNG and puts it on the clipboard; then fills the slot and asks for a repaint. When only
// the PNG cannot be made the clipboard still gets the picture.
void copy_area_job(CopyAreaRequest request);

// Starts a job for the photo on a thread of the state's and lists it in `copy_area_jobs`.
void copy_area_start(AppState& state, const std::filesystem::path& path, std::string name, const NormalRect& rect);

// Reports a finished job as the notice "copy-photo"; true while the job still runs.
bool copy_area_poll(AppState& state, PendingCopy& entry);
// Walks `copy_area_jobs` under its lock, keeping only the running jobs (once per frame).
void copy_area_poll_all(AppState& state);

// The photo's rectangle in the picture area, and a screen point as a normalised point of it
// (clamped to the photo).
kit::Rect copy_area_photo_rect(const kit::Rect& picture_area, kit::Vec2 photo_size, float density,
                               const ViewZoom& zoom);
kit::Vec2 copy_area_normalised(const kit::Rect& photo, kit::Vec2 point);

// The hint bar's texts.
inline constexpr std::string_view copy_area_hint_empty = "Drag over the part to copy";
inline constexpr std::string_view copy_area_hint_again = "Drag again to change it";

// One frame of the selection over the photo the stage has just drawn: the drag region over
// the whole picture area, the dimmed bands, the hint bar with Copy Area and Cancel, and the
// decision. Does nothing while the selection is off. Starts the job when a usable rectangle
// is copied (Copy Area, Ctrl+C or `copy_command_pending`).
void copy_area_frame(kit::Ui& ui, AppState& state, const kit::Rect& picture_area, const kit::Rect& photo,
                     const std::filesystem::path& path, const std::string& name);

// The viewer pane's call after its photo stage: this frame's Ctrl+C (taken by the main
// frame) while the selection is on counts as Copy Area, and the photo's rectangle is worked
// out from the picture area, the photo's pixel size, the display density and the zoom.
void copy_area_viewer_frame(kit::Ui& ui, AppState& state, const kit::Rect& picture_area, kit::Vec2 photo_size,
                            float density, const ViewZoom& zoom, const std::filesystem::path& path,
                            const std::string& name, bool copy_requested);

}  // namespace fotarium::app::ui
