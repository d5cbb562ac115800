// Thumbnails of media files (see thumbnail.h).
#include "media/thumbnail.h"

#include <openssl/evp.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "core/scan/kinds.h"
#include "media/picture_decoding.h"
#include "media/video_frame.h"
#include "media/video_probe.h"
#include "platform/byte_reader.h"

namespace fotarium::media {

namespace {

constexpr std::string_view kNoThumbnail = "No thumbnail is available for this file.";

bool is_video_extension(const std::string& extension) {
  if (std::find(VIDEO_THUMBNAIL_EXTENSIONS.begin(), VIDEO_THUMBNAIL_EXTENSIONS.end(), extension) !=
      VIDEO_THUMBNAIL_EXTENSIONS.end()) {
    return true;
  }
  // Video kinds that the fixed list leaves out (mxf, flv, vob, ...) have no other
  // thumbnailer here, so they go the video way as well.
  return core::media_kind_for_extension(extension) == core::MediaKind::Video;
}

RgbaImage fitted(RgbaImage image, std::uint32_t size) {
  std::uint32_t longer = std::max(image.width, image.height);
  if (longer <= size || longer == 0) return image;
  double scale = static_cast<double>(size) / longer;
  auto side = [scale](std::uint32_t s) { return std::max<std::uint32_t>(static_cast<std::uint32_t>(std::round(s * scale)), 1); };
  return resize_image(image, side(image.width), side(image.height));
}

std::string md5_hex(std::string_view text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
  std::string hex;
  static constexpr char kDigits[] = "0123456789abcdef";
  for (unsigned int i = 0; i < length; ++i) {
    hex += kDigits[digest[i] >> 4];
    hex += kDigits[digest[i] & 15];
  }
  return hex;
}

std::filesystem::path thumbnail_cache_root() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg != nullptr && xdg[0] == '/') return std::filesystem::path(xdg) / "thumbnails";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::filesystem::path(home) / ".cache" / "thumbnails";
  return {};
}

// The value of a PNG text chunk (tEXt) with the given keyword.
std::optional<std::string> png_text(const std::string& png, std::string_view keyword) {
  static constexpr std::string_view kSignature = "\x89PNG\r\n\x1a\n";
  if (png.size() < 8 || std::string_view(png).substr(0, 8) != kSignature) return std::nullopt;
  std::size_t at = 8;
  while (at + 8 <= png.size()) {
    std::uint32_t length = platform::read_be32(platform::byte_span(png), at).value_or(0);
    std::string_view type = std::string_view(png).substr(at + 4, 4);
    if (length > png.size() - at - 8) return std::nullopt;
    if (type == "tEXt") {
      std::string_view data = std::string_view(png).substr(at + 8, length);
      auto nul = data.find('\0');
      if (nul != std::string_view::npos && data.substr(0, nul) == keyword) return std::string(data.substr(nul + 1));
    }
    if (type == "IEND") break;
    at += 12 + static_cast<std::size_t>(length);
  }
  return std::nullopt;
}

}  // namespace

std::string thumbnail_cache_uri(const std::filesystem::path& absolute_path) {
  static constexpr std::string_view kAllowed = "-._~!$&'()*+,;=:@/";
  std::string uri = "file://";
  for (unsigned char c : absolute_path.string()) {
    if (std::isalnum(c) != 0 && c < 0x80) {
      uri += static_cast<char>(c);
    } else if (kAllowed.find(static_cast<char>(c)) != std::string_view::npos) {
      uri += static_cast<char>(c);
    } else {
      static constexpr char kDigits[] = "0123456789ABCDEF";
      uri += '%';
      uri += kDigits[c >> 4];
      uri += kDigits[c & 15];
    }
  }
  return uri;
}

std::expected<RgbaImage, std::string> shell_thumbnail(const std::filesystem::path& path, std::uint32_t size) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  struct stat facts {};
  std::filesystem::path root = thumbnail_cache_root();
  if (error || root.empty() || ::stat(absolute.c_str(), &facts) != 0) return std::unexpected(std::string(kNoThumbnail));
  std::string uri = thumbnail_cache_uri(absolute);
  std::string name = md5_hex(uri) + ".png";
  // The cache's folders by their pictures' size; the smallest that is big enough first,
  // then the bigger ones, then the smaller ones.
  struct Folder {
    const char* name;
    std::uint32_t side;
  };
  std::vector<Folder> folders = {{"normal", 128}, {"large", 256}, {"x-large", 512}, {"xx-large", 1024}};
  std::stable_partition(folders.begin(), folders.end(), [size](const Folder& f) { return f.side >= size; });
  auto smaller = std::find_if(folders.begin(), folders.end(), [size](const Folder& f) { return f.side < size; });
  std::reverse(smaller, folders.end());
  for (const Folder& folder : folders) {
    std::filesystem::path candidate = root / folder.name / name;
    std::ifstream in(candidate, std::ios::binary);
    if (!in) continue;
    std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A cached thumbnail counts only when it was made from the file as it is now.
    auto mtime = png_text(png, "Thumb::MTime");
    auto named = png_text(png, "Thumb::URI");
    if (!mtime || *mtime != std::to_string(facts.st_mtim.tv_sec) || (named && *named != uri)) continue;
    auto image = decode_picture_file(candidate, DecodeSize::full());
    if (!image || image->width == 0 || image->height == 0) continue;
    return fitted(std::move(*image), size);
  }
  return std::unexpected(std::string(kNoThumbnail));
}

std::expected<RgbaImage, std::string> make_thumbnail(const std::filesystem::path& path, std::uint32_t size) {
  size = std::max<std::uint32_t>(size, 16);
  std::string extension = core::file_extension_lower(path.filename().string());
  if (!extension.empty()) extension.erase(0, 1);  // the leading "."
  std::string kept_error;
  if (is_video_extension(extension)) {
    auto info = probe_video(path);
    if (info) {
      double at = std::clamp(info->duration / 4.0, 0.0, 1.0);
      auto frame = read_video_frame(path, at, size);
      if (frame) return frame;
      kept_error = frame.error();
    } else {
      kept_error = info.error();
    }
  } else {
    auto picture = wic_open_picture(path);
    if (picture) {
      auto image = wic_decode_frame(*picture, DecodeSize::fit(size), true);
      if (!image) return image;
      return fitted(std::move(*image), size);
    }
    kept_error = picture.error();
  }
  if (auto shell = shell_thumbnail(path, size)) return shell;
  return std::unexpected(kept_error);
}

}  // namespace fotarium::media
