#include "platform/imaging/factory.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <new>

#include "core/scan/kinds.h"
#include "platform/imaging/codecs.h"

namespace fotarium::platform::imaging {

namespace {

enum class Signature { jpeg, png, gif, bmp, ico, tiff, webp, heif, cr3, other };

// What the first bytes of a file say it is.
Signature signature_of(std::span<const std::uint8_t> head) {
  auto starts = [&](std::size_t at, const char* text, std::size_t length) {
    return head.size() >= at + length && std::memcmp(head.data() + at, text, length) == 0;
  };
  if (starts(0, "\xFF\xD8\xFF", 3)) return Signature::jpeg;
  if (starts(0, "\x89PNG\r\n\x1A\n", 8)) return Signature::png;
  if (starts(0, "GIF87a", 6) || starts(0, "GIF89a", 6)) return Signature::gif;
  if (starts(0, "BM", 2)) return Signature::bmp;
  if (starts(0, "\0\0\1\0", 4)) return Signature::ico;
  if (starts(0, "II*\0", 4) || starts(0, "MM\0*", 4) || starts(0, "II+\0", 4) || starts(0, "MM\0+", 4)) {
    return Signature::tiff;
  }
  if (starts(0, "RIFF", 4) && starts(8, "WEBP", 4)) return Signature::webp;
  if (starts(4, "ftypcrx ", 8)) return Signature::cr3;
  if (starts(4, "ftyp", 4)) return Signature::heif;
  return Signature::other;
}

// Camera RAW formats built on TIFF (NEF, CR2, ARW, DNG, ...) carry TIFF's header; only
// files named as TIFF are read as TIFF first.
bool named_as_tiff(const std::filesystem::path& path) {
  std::string extension = core::file_extension_lower(path.filename().native());
  return extension == ".tif" || extension == ".tiff";
}

DecoderResult open_by_signature(std::shared_ptr<PictureFile> file) {
  std::uint8_t head[16] = {};
  auto got = file->read_at(0, head, sizeof head);
  if (!got) return std::unexpected(got.error());
  switch (signature_of(std::span<const std::uint8_t>(head, *got))) {
    case Signature::jpeg:
      return open_jpeg(std::move(file));
    case Signature::png:
      return open_png(std::move(file));
    case Signature::gif:
      return open_gif(std::move(file));
    case Signature::bmp:
      return open_bmp(std::move(file));
    case Signature::ico:
      return open_ico(std::move(file));
    case Signature::webp:
      return open_webp(std::move(file));
    case Signature::heif:
      return open_heif(std::move(file));
    case Signature::cr3:
      return open_raw(std::move(file));
    case Signature::tiff: {
      if (named_as_tiff(file->path())) return open_tiff(std::move(file));
      // A RAW file LibRaw cannot develop still shows its first TIFF image, as a
      // plain TIFF reader would (often the camera's small thumbnail).
      if (auto raw = open_raw(file)) return raw;
      return open_tiff(std::move(file));
    }
    case Signature::other:
      break;
  }
  // Everything else is left to LibRaw, which knows many RAW formats by their content
  // (RAF, ORF, RW2, MRW, X3F, CRW, ...) and refuses what it does not know.
  return open_raw(std::move(file));
}

}  // namespace

std::expected<std::shared_ptr<Decoder>, FailureCode> Factory::create_decoder_from_filename(
    const std::filesystem::path& path) {
  try {
    auto file = PictureFile::open(path);
    if (!file) return std::unexpected(file.error());
    auto decoder = open_by_signature(std::move(*file));
    if (!decoder) return decoder;
    PictureSize size = (*decoder)->frame_size();
    if (size.width == 0 || size.height == 0) return std::unexpected(kLibraryFailureCode);
    return decoder;
  } catch (const std::bad_alloc&) {
    return std::unexpected(failure_code_from_errno(ENOMEM));
  } catch (const std::exception&) {
    return std::unexpected(kLibraryFailureCode);
  }
}

std::expected<std::string, FailureCode> Factory::encode_picture(ContainerFormat container,
                                                            std::span<const std::uint8_t> rgba, PictureSize size,
                                                            PixelFormat pixel_format, std::optional<float> quality) {
  try {
    return imaging::encode_picture(container, rgba, size, pixel_format, quality);
  } catch (const std::bad_alloc&) {
    return std::unexpected(failure_code_from_errno(ENOMEM));
  }
}

std::shared_ptr<BitmapSource> Factory::create_bitmap_from_memory(Bitmap bitmap) {
  try {
    return bitmap_source_from_memory(std::move(bitmap));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace fotarium::platform::imaging
