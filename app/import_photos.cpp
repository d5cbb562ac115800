#include "app/import_photos.h"

#include <array>

namespace fotarium::app {

namespace fs = std::filesystem;

namespace {

constexpr std::array<std::string_view, 27> kExtensions = {
    "jpg", "jpeg", "png", "heic", "heif", "webp", "gif", "tif", "tiff", "bmp", "dng", "cr2", "cr3", "nef",
    "arw", "orf", "rw2", "raf", "mp4", "mov", "m4v", "avi", "mkv", "mts", "m2ts", "3gp", "wmv"};

constexpr std::string_view kComeBack = "When it’s done, use File › Import from Pictures… to bring them into this project.";

}  // namespace

std::span<const std::string_view> import_extensions() { return kExtensions; }

platform::desktop::OpenFilesRequest import_request(std::optional<fs::path> start_folder) {
  platform::desktop::FileTypeFilter filter{"Photos and videos", {kExtensions.begin(), kExtensions.end()}};
  return {"Import from Pictures", platform::desktop::file_types_of(filter), std::move(start_folder)};
}

void import_from_pictures(ActivityBoard& board, const PicturesImport& import) {
  if (!import.destination) {
    notice_post(board, notice_error("photos-import", "Open a project first",
                                    "Imported photos are copied into a project’s folder."));
    return;
  }
  auto chosen = import.pick_files(import_request(import.start_folder));
  if (!chosen || chosen->empty()) return;
  import.copy_into(*chosen, *import.destination);
}

void import_from_camera(ActivityBoard& board, const StartContentHandler& start) {
  auto started = start(kCameraContentType);
  if (started) {
    std::string title = started->empty() ? "The camera import opened" : *started + " opened";
    notice_post(board, notice_info("photos-camera", std::move(title), std::string(kComeBack)));
    return;
  }
  if (!started.error().installed) {
    notice_post(board, notice_error("photos-camera", "No camera import is installed",
                                    "Copy the photos into Pictures with the file manager, then use File › Import "
                                    "from Pictures… here."));
    return;
  }
  std::string detail = "The desktop’s import for cameras didn’t start";
  detail += started.error().reason.empty() ? "." : " (" + started.error().reason + ").";
  notice_post(board, notice_error("photos-camera", "The camera import couldn’t be started", std::move(detail)));
}

}  // namespace fotarium::app
