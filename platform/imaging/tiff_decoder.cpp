// TIFF through libtiff, read straight from the file: the first directory's image.
// 8- and 16-bit RGB and grey, with or without alpha, are read sample by sample (exact,
// straight alpha); every other kind (palette, bilevel, YCbCr, CMYK, planes kept apart)
// through libtiff's RGBA reader. Pixels come in stored order: the Orientation tag is
// for the caller, as with every other container. libtiff's messages are kept out of
// the output and its errors make our failures.
#include <tiffio.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <new>
#include <vector>

#include "platform/imaging/codecs.h"

namespace fotarium::platform::imaging {

namespace {

// Buffers libtiff may allocate for one strip or tile; larger claims are damaged files.
constexpr tmsize_t max_tiff_allocation = tmsize_t{256} << 20;

struct FileInput {
  const PictureFile* file;
  std::uint64_t offset = 0;
};

tmsize_t read_proc(thandle_t handle, void* into, tmsize_t count) {
  auto* input = static_cast<FileInput*>(handle);
  if (count <= 0) return 0;
  auto got = input->file->read_at(input->offset, into, static_cast<std::size_t>(count));
  if (!got) return -1;
  input->offset += *got;
  return static_cast<tmsize_t>(*got);
}

tmsize_t write_proc(thandle_t, void*, tmsize_t) { return -1; }

toff_t seek_proc(thandle_t handle, toff_t offset, int whence) {
  auto* input = static_cast<FileInput*>(handle);
  std::uint64_t base = whence == SEEK_CUR ? input->offset : whence == SEEK_END ? input->file->size() : 0;
  input->offset = base + offset;
  return input->offset;
}

int close_proc(thandle_t) { return 0; }
toff_t size_proc(thandle_t handle) { return static_cast<FileInput*>(handle)->file->size(); }
int map_proc(thandle_t, void**, toff_t*) { return 0; }
void unmap_proc(thandle_t, void*, toff_t) {}

// libtiff's errors and warnings for one file: never printed; an error is remembered.
int on_error(TIFF*, void* user_data, const char*, const char*, va_list) {
  *static_cast<bool*>(user_data) = true;
  return 1;
}
int on_warning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// An open TIFF over the picture file, closed on every way out.
class TiffReader {
 public:
  explicit TiffReader(const PictureFile& file) : input_(&file) {
    silence_tiff_messages();
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (options == nullptr) return;
    TIFFOpenOptionsSetErrorHandlerExtR(options, on_error, &error_);
    TIFFOpenOptionsSetWarningHandlerExtR(options, on_warning, nullptr);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, max_tiff_allocation);
    tiff_ = TIFFClientOpenExt(file.path().c_str(), "rm", &input_, read_proc, write_proc, seek_proc, close_proc,
                              size_proc, map_proc, unmap_proc, options);
    TIFFOpenOptionsFree(options);
  }
  TiffReader(const TiffReader&) = delete;
  TiffReader& operator=(const TiffReader&) = delete;
  ~TiffReader() {
    if (tiff_ != nullptr) TIFFClose(tiff_);
  }

  TIFF* get() const { return tiff_; }
  // Whether libtiff reported an error since the last clear.
  bool failed() const { return error_; }
  void clear_failure() { error_ = false; }

 private:
  FileInput input_;
  bool error_ = false;
  TIFF* tiff_ = nullptr;
};

// What decides how the first directory is read.
struct TiffLayout {
  PictureSize size;
  std::uint16_t bits = 1, samples = 1, photometric = PHOTOMETRIC_MINISBLACK, planar = PLANARCONFIG_CONTIG;
  std::uint16_t sample_format = SAMPLEFORMAT_UINT;
  std::uint16_t alpha = 0;  // EXTRASAMPLE_* of the first extra sample when it is alpha, else 0
  bool has_alpha = false;
  bool tiled = false;
};

std::optional<TiffLayout> read_layout(TIFF* tiff) {
  TiffLayout layout;
  std::uint32_t width = 0, height = 0;
  if (!TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height)) {
    return std::nullopt;
  }
  if (width == 0 || height == 0) return std::nullopt;
  layout.size = PictureSize{width, height};
  TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &layout.bits);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &layout.samples);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &layout.planar);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &layout.sample_format);
  if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &layout.photometric)) {
    layout.photometric = layout.samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
  }
  std::uint16_t extra_count = 0;
  std::uint16_t* extra_types = nullptr;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &extra_count, &extra_types);
  if (extra_count >= 1 && extra_types != nullptr) {
    // An extra sample of unspecified meaning right after the colours is taken as
    // straight alpha, as writers that leave it unspecified mean it.
    layout.has_alpha = true;
    layout.alpha = extra_types[0];
  }
  layout.tiled = TIFFIsTiled(tiff) != 0;
  return layout;
}

int colour_samples(const TiffLayout& layout) { return layout.photometric == PHOTOMETRIC_RGB ? 3 : 1; }

// Whether the samples can be read one by one: whole 8- or 16-bit unsigned samples,
// RGB or grey, interleaved.
bool readable_by_samples(const TiffLayout& layout) {
  bool grey = layout.photometric == PHOTOMETRIC_MINISBLACK || layout.photometric == PHOTOMETRIC_MINISWHITE;
  return (layout.bits == 8 || layout.bits == 16) && layout.sample_format == SAMPLEFORMAT_UINT &&
         layout.planar == PLANARCONFIG_CONTIG && (layout.photometric == PHOTOMETRIC_RGB || grey) &&
         layout.samples >= colour_samples(layout);
}

// Undoes premultiplied alpha in place.
void unpremultiply(Bitmap& bitmap) {
  std::uint8_t* p = bitmap.pixels.data();
  for (std::size_t i = 0; i < bitmap.pixels.size(); i += 4) {
    unsigned a = p[i + 3];
    if (a == 255) continue;
    for (int c = 0; c < 3; ++c) {
      p[i + c] = a == 0 ? 0 : static_cast<std::uint8_t>(std::min(255u, (p[i + c] * 255u + a / 2) / a));
    }
  }
}

// One run of `count` pixels of samples into RGBA.
void convert_samples(const TiffLayout& layout, const std::uint8_t* in, std::uint32_t count, std::uint8_t* out) {
  int colours = colour_samples(layout);
  bool alpha = layout.has_alpha && layout.samples > colours;
  bool invert = layout.photometric == PHOTOMETRIC_MINISWHITE;
  auto sample = [&](std::uint32_t pixel, int index) -> std::uint8_t {
    std::size_t at = std::size_t{pixel} * layout.samples + index;
    if (layout.bits == 8) return in[at];
    std::uint16_t value = reinterpret_cast<const std::uint16_t*>(in)[at];
    return static_cast<std::uint8_t>((value * 255u + 32767u) / 65535u);
  };
  for (std::uint32_t x = 0; x < count; ++x, out += 4) {
    std::uint8_t r = sample(x, 0);
    std::uint8_t g = colours == 3 ? sample(x, 1) : r;
    std::uint8_t b = colours == 3 ? sample(x, 2) : r;
    if (invert) {
      r = static_cast<std::uint8_t>(255 - r);
      g = b = r;
    }
    out[0] = r;
    out[1] = g;
    out[2] = b;
    out[3] = alpha ? sample(x, colours) : 255;
  }
}

bool read_strips_by_samples(TIFF* tiff, const TiffLayout& layout, Bitmap& bitmap) {
  tmsize_t line_size = TIFFScanlineSize(tiff);
  tmsize_t needed = static_cast<tmsize_t>(layout.size.width) * layout.samples * (layout.bits / 8);
  if (line_size < needed || line_size > max_tiff_allocation) return false;
  std::vector<std::uint8_t> line(static_cast<std::size_t>(line_size));
  for (std::uint32_t y = 0; y < layout.size.height; ++y) {
    if (TIFFReadScanline(tiff, line.data(), y, 0) < 0) return false;
    convert_samples(layout, line.data(), layout.size.width, bitmap.pixels.data() + std::size_t{y} * bitmap.width * 4);
  }
  return true;
}

bool read_tiles_by_samples(TIFF* tiff, const TiffLayout& layout, Bitmap& bitmap) {
  std::uint32_t tile_width = 0, tile_height = 0;
  if (!TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tile_width) || !TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tile_height) ||
      tile_width == 0 || tile_height == 0) {
    return false;
  }
  tmsize_t tile_size = TIFFTileSize(tiff);
  std::uint64_t needed = std::uint64_t{tile_width} * tile_height * layout.samples * (layout.bits / 8);
  if (tile_size <= 0 || static_cast<std::uint64_t>(tile_size) < needed || tile_size > max_tiff_allocation) {
    return false;
  }
  std::vector<std::uint8_t> tile(static_cast<std::size_t>(tile_size));
  std::size_t tile_row_bytes = std::size_t{tile_width} * layout.samples * (layout.bits / 8);
  for (std::uint32_t top = 0; top < layout.size.height; top += tile_height) {
    for (std::uint32_t left = 0; left < layout.size.width; left += tile_width) {
      if (TIFFReadTile(tiff, tile.data(), left, top, 0, 0) < 0) return false;
      std::uint32_t rows = std::min(tile_height, layout.size.height - top);
      std::uint32_t columns = std::min(tile_width, layout.size.width - left);
      for (std::uint32_t row = 0; row < rows; ++row) {
        std::uint8_t* out = bitmap.pixels.data() + (std::size_t{top + row} * bitmap.width + left) * 4;
        convert_samples(layout, tile.data() + row * tile_row_bytes, columns, out);
      }
    }
  }
  return true;
}

// libtiff's RGBA reader, told to keep the stored row order. It gives premultiplied
// colours for RGB-like images with alpha; those are made straight again.
bool read_through_rgba(TIFF* tiff, Bitmap& bitmap) {
  char message[1024] = {};
  if (!TIFFRGBAImageOK(tiff, message)) return false;
  TIFFRGBAImage image{};
  if (!TIFFRGBAImageBegin(&image, tiff, 1, message)) return false;
  image.req_orientation = image.orientation;
  auto* raster = reinterpret_cast<std::uint32_t*>(bitmap.pixels.data());
  int ok = TIFFRGBAImageGet(&image, raster, bitmap.width, bitmap.height);
  bool premultiplied = image.alpha != 0 && image.photometric != PHOTOMETRIC_MINISBLACK &&
                       image.photometric != PHOTOMETRIC_MINISWHITE;
  TIFFRGBAImageEnd(&image);
  if (!ok) return false;
  std::uint8_t* p = bitmap.pixels.data();
  for (std::size_t i = 0; i < std::size_t{bitmap.width} * bitmap.height; ++i, p += 4) {
    std::uint32_t value = raster[i];
    p[0] = static_cast<std::uint8_t>(TIFFGetR(value));
    p[1] = static_cast<std::uint8_t>(TIFFGetG(value));
    p[2] = static_cast<std::uint8_t>(TIFFGetB(value));
    p[3] = static_cast<std::uint8_t>(TIFFGetA(value));
  }
  if (premultiplied) unpremultiply(bitmap);
  return true;
}

class TiffDecoder final : public Decoder {
 public:
  TiffDecoder(std::shared_ptr<PictureFile> file, PictureSize size) : file_(std::move(file)), size_(size) {}

  ContainerFormat container_format() const override { return ContainerFormat::tiff; }
  PictureSize frame_size() const override { return size_; }

  std::expected<Bitmap, FailureCode> decode_frame() override {
    if (!within_pixel_budget(size_)) return std::unexpected(too_many_pixels_code());
    TiffReader reader(*file_);
    if (reader.get() == nullptr) return std::unexpected(kLibraryFailureCode);
    auto layout = read_layout(reader.get());
    if (!layout || layout->size != size_) return std::unexpected(kLibraryFailureCode);
    // Errors libtiff got past while reading the directory do not count; those while
    // reading pixels do.
    reader.clear_failure();
    auto bitmap = allocate_bitmap(size_);
    if (!bitmap) return bitmap;
    bool ok = false;
    try {
      if (!readable_by_samples(*layout)) {
        ok = read_through_rgba(reader.get(), *bitmap);
      } else {
        ok = layout->tiled ? read_tiles_by_samples(reader.get(), *layout, *bitmap)
                           : read_strips_by_samples(reader.get(), *layout, *bitmap);
        if (ok && layout->has_alpha && layout->alpha == EXTRASAMPLE_ASSOCALPHA) unpremultiply(*bitmap);
      }
    } catch (const std::bad_alloc&) {
      return std::unexpected(failure_code_from_errno(ENOMEM));
    }
    if (!ok || reader.failed()) return std::unexpected(kLibraryFailureCode);
    return bitmap;
  }

 private:
  std::shared_ptr<PictureFile> file_;
  PictureSize size_;
};

}  // namespace

DecoderResult open_tiff(std::shared_ptr<PictureFile> file) {
  TiffReader reader(*file);
  if (reader.get() == nullptr) return std::unexpected(kLibraryFailureCode);
  auto layout = read_layout(reader.get());
  if (!layout) return std::unexpected(kLibraryFailureCode);
  return std::make_shared<TiffDecoder>(std::move(file), layout->size);
}

}  // namespace fotarium::platform::imaging
