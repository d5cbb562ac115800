// Picture encoding (see encode.h).
#include "media/encode.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <span>

#include "core/persist/atomic_write.h"
#include "media/media_errors.h"
#include "media/picture_decoding.h"

namespace fotarium::media {

namespace {

// The folder the picture is written into must exist already (saving never makes
// folders); its absence is the failure of opening the output.
std::optional<platform::FailureCode> missing_folder(const std::filesystem::path& path) {
  std::filesystem::path folder = path.parent_path();
  struct stat status {};
  if (::stat(folder.empty() ? "." : folder.c_str(), &status) != 0) return platform::failure_code_from_errno(errno);
  if (!S_ISDIR(status.st_mode)) return platform::failure_code_from_errno(ENOTDIR);
  return std::nullopt;
}

// The file a save writes: the path itself, or where its chain of symbolic links ends,
// so that saving over a link replaces the picture it names and leaves the link a link.
// A link whose target is missing names the file to create. Relative links count from
// the folder of the link that holds them.
std::expected<std::filesystem::path, platform::FailureCode> file_named_by(std::filesystem::path path) {
  // As many links as the system itself follows before it gives up.
  constexpr int kLinkLimit = 40;
  for (int hops = 0; hops <= kLinkLimit; ++hops) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
      if (errno == ENOENT) return path;
      return std::unexpected(platform::failure_code_from_errno(errno));
    }
    if (!S_ISLNK(status.st_mode)) return path;
    std::string target(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 255) + 1, '\0');
    ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length < 0) return std::unexpected(platform::failure_code_from_errno(errno));
    // A link that grew since lstat is read again on the next round.
    if (static_cast<std::size_t>(length) >= target.size()) continue;
    target.resize(static_cast<std::size_t>(length));
    std::filesystem::path next(target);
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  return std::unexpected(platform::failure_code_from_errno(ELOOP));
}

// A quality that cannot be written (not a number) is left out, as a refused option is.
std::optional<float> clamped_quality(std::optional<float> quality) {
  if (!quality || std::isnan(*quality)) return std::nullopt;
  return std::clamp(*quality, 0.0f, 1.0f);
}

}  // namespace

std::expected<void, std::string> wic_save_picture(const RgbaImage& image, const std::filesystem::path& path,
                                                  platform::imaging::ContainerFormat container_format,
                                                  PixelFormat pixel_format, std::optional<float> quality) {
  if (image.width == 0 || image.height == 0 ||
      image.pixels.size() != std::uint64_t{image.width} * image.height * 4) {
    return std::unexpected("The picture to save is empty.");
  }
  auto factory = wic_factory();
  if (!factory) return std::unexpected(factory.error());
  auto target = file_named_by(path);
  if (!target) return std::unexpected(picture_save_error(target.error()));
  if (auto failure = missing_folder(*target)) return std::unexpected(picture_save_error(*failure));

  auto encoded = (*factory)->encode_picture(container_format, std::span<const std::uint8_t>(image.pixels),
                                            {image.width, image.height}, pixel_format, clamped_quality(quality));
  if (!encoded) return std::unexpected(picture_save_error(encoded.error()));
  if (encoded->empty()) return std::unexpected(picture_not_saved_error());

  // Written under a temporary name in the same folder and renamed over the target: an
  // existing picture at the path stays whole until the new one is complete.
  auto written = core::write_file_atomically(*target, *encoded);
  if (!written) return std::unexpected(picture_save_error(platform::failure_code_from_errno(written.error().value())));
  return {};
}

}  // namespace fotarium::media
