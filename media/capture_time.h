// The moment a photo or clip was captured, as its own metadata tells it: milliseconds
// since 1970-01-01 UTC.
#pragma once

#include <filesystem>
#include <optional>

#include "core/catalogue/model.h"

namespace fotarium::media {

// An image's EXIF date with its offset (without one, the date is read on this computer's
// clock); a video's QuickTime creation date (without an offset it is UTC), else its movie
// header's creation time, which is UTC. None for any other kind, for metadata that cannot
// be read and for a date that does not convert. Images are read on a thread that holds a
// MediaRuntimeGuard.
std::optional<double> read_capture_time(const std::filesystem::path& path, core::MediaKind kind);

}  // namespace fotarium::media
