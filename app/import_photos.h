// Bringing photos and videos from outside the library into a project: "Import from
// Pictures…" copies files chosen in the Pictures folder into the folder the library shows,
// and "Import from a Camera or Phone…" starts the desktop's own import for camera content,
// after which the user comes back to "Import from Pictures…".
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/state/activity.h"
#include "platform/desktop/content_handler.h"
#include "platform/desktop/file_pickers.h"

namespace fotarium::app {

// The extensions offered by the import dialog, in order.
std::span<const std::string_view> import_extensions();
// The dialog's request: its title, "Photos and videos" then "All files", opening in
// `start_folder` when there is one.
platform::desktop::OpenFilesRequest import_request(std::optional<std::filesystem::path> start_folder);

using PickFiles =
    std::function<std::optional<std::vector<std::filesystem::path>>(const platform::desktop::OpenFilesRequest&)>;

struct PicturesImport {
  std::optional<std::filesystem::path> destination;   // the folder the library shows
  std::optional<std::filesystem::path> start_folder;  // the Pictures folder, when there is one
  PickFiles pick_files = platform::desktop::pick_files;
  // Starts the copy of the chosen files into the destination (the state's copy job).
  std::function<void(const std::vector<std::filesystem::path>& files, const std::filesystem::path& folder)> copy_into;
};

// Asks for the files (the dialog holds the frame) and starts their copy into the
// destination; without a destination, posts the error notice "photos-import". A cancelled
// dialog or an empty choice does nothing.
void import_from_pictures(ActivityBoard& board, const PicturesImport& import);

// The content type of a camera's pictures, whose default handler imports them.
inline constexpr std::string_view kCameraContentType = "x-content/image-dcf";

using StartContentHandler =
    std::function<std::expected<std::string, platform::desktop::ContentHandlerFailure>(std::string_view)>;

// Starts the desktop's import for camera content and says so in the notice "photos-camera";
// when none is installed or it cannot be started, says that instead.
void import_from_camera(ActivityBoard& board,
                        const StartContentHandler& start = platform::desktop::start_content_handler);

}  // namespace fotarium::app
