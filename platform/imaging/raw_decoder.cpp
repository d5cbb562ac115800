// Camera RAW files (DNG included) through LibRaw: developed with the camera's white
// balance into 8-bit sRGB, whole or at half size (LibRaw's half-size decoding), and
// the embedded preview as the file's preview. LibRaw is left to read the file itself
// (it reads only the headers until a decode is asked for). Pixels come unrotated: the
// orientation is for the caller, as with every other container. LibRaw's messages are
// kept out of the output.
#include <libraw/libraw.h>

#include <cerrno>
#include <exception>
#include <new>
#include <vector>

#include "platform/imaging/codecs.h"

namespace fotarium::platform::imaging {

namespace {

void ignore_data_error(void*, const char*, const int) {}
void ignore_memory_error(void*, const char*, const char*) {}

// A LibRaw instance with the file opened and the settings every decode uses.
std::unique_ptr<LibRaw> open_with_libraw(const PictureFile& file, bool half_size) {
  auto raw = std::make_unique<LibRaw>();
  raw->set_dataerror_handler(ignore_data_error, nullptr);
  raw->set_memerror_handler(ignore_memory_error, nullptr);
  libraw_output_params_t& params = raw->imgdata.params;
  params.half_size = half_size ? 1 : 0;
  params.use_camera_wb = 1;
  params.user_flip = 0;
  params.output_bps = 8;
  params.output_color = 1;  // sRGB
  if (raw->open_file(file.path().c_str()) != LIBRAW_SUCCESS) return nullptr;
  return raw;
}

struct RawSizes {
  PictureSize developed;  // what LibRaw's processing gives
  PictureSize sensor;     // the sensor data it reads
};

// The sizes of LibRaw's processing, without processing.
std::optional<RawSizes> developed_size(const PictureFile& file, bool half_size) {
  auto raw = open_with_libraw(file, half_size);
  if (raw == nullptr || raw->adjust_sizes_info_only() != LIBRAW_SUCCESS) return std::nullopt;
  int width = raw->imgdata.sizes.iwidth, height = raw->imgdata.sizes.iheight;
  if (width <= 0 || height <= 0) return std::nullopt;
  return RawSizes{PictureSize{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)},
                  PictureSize{raw->imgdata.sizes.raw_width, raw->imgdata.sizes.raw_height}};
}

// Grey or RGB rows as LibRaw copies them out, widened to RGBA in place from the end.
void widen_to_rgba(Bitmap& bitmap, int colours) {
  std::size_t count = std::size_t{bitmap.width} * bitmap.height;
  std::uint8_t* p = bitmap.pixels.data();
  for (std::size_t i = count; i-- > 0;) {
    std::uint8_t r = p[i * colours], g = p[i * colours + (colours == 3 ? 1 : 0)],
                 b = p[i * colours + (colours == 3 ? 2 : 0)];
    p[i * 4] = r;
    p[i * 4 + 1] = g;
    p[i * 4 + 2] = b;
    p[i * 4 + 3] = 255;
  }
}

std::expected<Bitmap, FailureCode> develop(const PictureFile& file, bool half_size) {
  auto raw = open_with_libraw(file, half_size);
  if (raw == nullptr) return std::unexpected(kLibraryFailureCode);
  // The sensor data is refused before it is read when the picture is beyond the budget.
  PictureSize sensor{raw->imgdata.sizes.raw_width, raw->imgdata.sizes.raw_height};
  if (!within_pixel_budget(sensor)) return std::unexpected(too_many_pixels_code());
  if (raw->unpack() != LIBRAW_SUCCESS || raw->dcraw_process() != LIBRAW_SUCCESS) {
    return std::unexpected(kLibraryFailureCode);
  }
  int width = 0, height = 0, colours = 0, bits = 0;
  raw->get_mem_image_format(&width, &height, &colours, &bits);
  if (width <= 0 || height <= 0 || bits != 8 || (colours != 1 && colours != 3)) {
    return std::unexpected(kLibraryFailureCode);
  }
  auto bitmap = allocate_bitmap(PictureSize{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)});
  if (!bitmap) return bitmap;
  if (raw->copy_mem_image(bitmap->pixels.data(), width * colours, 0) != LIBRAW_SUCCESS) {
    return std::unexpected(kLibraryFailureCode);
  }
  widen_to_rgba(*bitmap, colours);
  return bitmap;
}

std::expected<Bitmap, FailureCode> develop_guarded(const PictureFile& file, bool half_size) {
  try {
    return develop(file, half_size);
  } catch (const std::bad_alloc&) {
    return std::unexpected(failure_code_from_errno(ENOMEM));
  } catch (const std::exception&) {
    return std::unexpected(kLibraryFailureCode);
  }
}

// The embedded preview: a JPEG stream, or 8-bit RGB that some cameras store instead.
std::shared_ptr<BitmapSource> embedded_preview(const PictureFile& file) {
  auto raw = open_with_libraw(file, false);
  if (raw == nullptr || raw->unpack_thumb() != LIBRAW_SUCCESS) return nullptr;
  const libraw_thumbnail_t& thumbnail = raw->imgdata.thumbnail;
  if (thumbnail.thumb == nullptr || thumbnail.tlength == 0) return nullptr;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(thumbnail.thumb);
  if (thumbnail.tformat == LIBRAW_THUMBNAIL_JPEG) {
    return embedded_jpeg_source(std::vector<std::uint8_t>(bytes, bytes + thumbnail.tlength));
  }
  if (thumbnail.tformat != LIBRAW_THUMBNAIL_BITMAP || thumbnail.tcolors != 3) return nullptr;
  PictureSize size{thumbnail.twidth, thumbnail.theight};
  if (std::uint64_t{size.width} * size.height * 3 > thumbnail.tlength) return nullptr;
  auto bitmap = allocate_bitmap(size);
  if (!bitmap) return nullptr;
  for (std::size_t i = 0; i < std::size_t{size.width} * size.height; ++i) {
    bitmap->pixels[i * 4] = bytes[i * 3];
    bitmap->pixels[i * 4 + 1] = bytes[i * 3 + 1];
    bitmap->pixels[i * 4 + 2] = bytes[i * 3 + 2];
    bitmap->pixels[i * 4 + 3] = 255;
  }
  return bitmap_source_from_memory(std::move(*bitmap));
}

class RawDecoder final : public Decoder, public SourceTransform {
 public:
  RawDecoder(std::shared_ptr<PictureFile> file, RawSizes sizes)
      : file_(std::move(file)), size_(sizes.developed), sensor_(sizes.sensor) {}

  ContainerFormat container_format() const override { return ContainerFormat::raw; }
  PictureSize frame_size() const override { return size_; }
  // The sensor's 16-bit samples, and LibRaw's four 16-bit channels of the developed
  // size and its 8-bit copy of them.
  std::uint64_t working_pixels(PictureSize size) const override {
    return std::uint64_t{sensor_.width} * sensor_.height / 2 + 3 * std::uint64_t{size.width} * size.height;
  }
  std::expected<Bitmap, FailureCode> decode_frame() override { return develop_guarded(*file_, false); }
  SourceTransform* source_transform() override { return this; }

  std::expected<PictureSize, FailureCode> closest_size(PictureSize asked) override {
    std::optional<PictureSize> half = half_size();
    if (half && half->width >= asked.width && half->height >= asked.height) return *half;
    return size_;
  }

  std::expected<Bitmap, FailureCode> copy_pixels_at(PictureSize size) override {
    if (size == size_) return decode_frame();
    if (half_size() == size) return develop_guarded(*file_, true);
    return std::unexpected(failure_code_from_errno(EINVAL));
  }

  std::shared_ptr<BitmapSource> preview() override {
    try {
      return embedded_preview(*file_);
    } catch (const std::exception&) {
      return nullptr;
    }
  }

 private:
  // Half-size decoding only exists for mosaic sensors; for others it is the full size.
  std::optional<PictureSize> half_size() {
    if (!half_) {
      try {
        auto half = developed_size(*file_, true);
        half_ = half ? half->developed : size_;
      } catch (const std::exception&) {
        half_ = size_;
      }
    }
    return half_;
  }

  std::shared_ptr<PictureFile> file_;
  PictureSize size_;
  PictureSize sensor_;
  std::optional<PictureSize> half_;
};

}  // namespace

DecoderResult open_raw(std::shared_ptr<PictureFile> file) {
  try {
    auto size = developed_size(*file, false);
    if (!size) return std::unexpected(kLibraryFailureCode);
    return std::make_shared<RawDecoder>(std::move(file), *size);
  } catch (const std::bad_alloc&) {
    return std::unexpected(failure_code_from_errno(ENOMEM));
  } catch (const std::exception&) {
    return std::unexpected(kLibraryFailureCode);
  }
}

}  // namespace fotarium::platform::imaging
