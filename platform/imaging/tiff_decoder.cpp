// TIFF through libtiff, read straight from the file: the first directory's image.
// RGB and grey, with or without alpha, in 8- or 16-bit unsigned or 16-, 32- or 64-bit
// floating-point samples, interleaved or in planes apart, are read sample by sample
// (exact, straight alpha; floating point as linear light, float_samples.h); every other
// kind (palette, bilevel, YCbCr, CMYK, ...) through libtiff's RGBA reader. Rows come
// out a strip or a row of tiles at a time, so a reader that shrinks them as they come
// (row_sink.h) never holds the whole picture. Pixels come in stored order: the
// Orientation tag is for the caller, as with every other container. libtiff's messages
// are kept out of the output and its errors make our failures.
#include <tiffio.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "platform/imaging/codecs.h"
#include "platform/imaging/float_samples.h"
#include "platform/imaging/row_reducer.h"

namespace fotarium::platform::imaging {

namespace {

// Buffers libtiff may allocate for one strip or tile; larger claims are damaged files.
constexpr tmsize_t max_tiff_allocation = tmsize_t{256} << 20;
// The most pixels one band of rows through the RGBA reader may hold when the picture is
// read row by row (a strip or a row of tiles); a picture stored in taller strips is
// only read whole.
constexpr std::uint64_t max_band_pixels = std::uint64_t{1} << 22;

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
  explicit TiffReader(const PictureFile& file) : input_{&file} {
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
  std::uint32_t rows_per_strip = 0;  // strips only, at most the height
  std::uint32_t tile_width = 0, tile_height = 0;  // tiles only
  std::uint64_t chunk_bytes = 0;  // of one strip or tile (of one plane, when planes lie apart)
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
  if (layout.tiled) {
    if (!TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &layout.tile_width) ||
        !TIFFGetField(tiff, TIFFTAG_TILELENGTH, &layout.tile_height)) {
      layout.tile_width = layout.tile_height = 0;
    }
  } else {
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &layout.rows_per_strip);
    layout.rows_per_strip = std::clamp<std::uint32_t>(layout.rows_per_strip, 1, height);
  }
  layout.chunk_bytes = layout.tiled ? TIFFTileSize64(tiff) : TIFFStripSize64(tiff);
  return layout;
}

int colour_samples(const TiffLayout& layout) { return layout.photometric == PHOTOMETRIC_RGB ? 3 : 1; }

bool float_samples(const TiffLayout& layout) {
  return layout.sample_format == SAMPLEFORMAT_IEEEFP && (layout.bits == 16 || layout.bits == 32 || layout.bits == 64);
}

// Whether the samples can be read one by one: whole 8- or 16-bit unsigned samples or
// 16-, 32- or 64-bit floats, RGB or grey, interleaved or in planes apart.
bool readable_by_samples(const TiffLayout& layout) {
  bool grey = layout.photometric == PHOTOMETRIC_MINISBLACK || layout.photometric == PHOTOMETRIC_MINISWHITE;
  bool whole_unsigned = layout.sample_format == SAMPLEFORMAT_UINT && (layout.bits == 8 || layout.bits == 16);
  bool planes = layout.planar == PLANARCONFIG_CONTIG || layout.planar == PLANARCONFIG_SEPARATE;
  bool tiles = !layout.tiled || (layout.tile_width > 0 && layout.tile_height > 0);
  return (whole_unsigned || float_samples(layout)) && planes && tiles &&
         (layout.photometric == PHOTOMETRIC_RGB || grey) && layout.samples >= colour_samples(layout);
}

// Whether libtiff's RGBA reader can give the picture a band at a time: a strip, or a
// row of tiles, of a size worth holding.
bool readable_in_rgba_bands(const TiffLayout& layout) {
  std::uint32_t band = layout.tiled ? layout.tile_height : layout.rows_per_strip;
  return band > 0 && std::uint64_t{band} * layout.size.width <= max_band_pixels;
}

void unpremultiply_row(std::uint8_t* p, std::uint32_t count) {
  for (std::uint32_t i = 0; i < count; ++i, p += 4) {
    unsigned a = p[3];
    if (a == 255) continue;
    for (int c = 0; c < 3; ++c) {
      p[c] = a == 0 ? 0 : static_cast<std::uint8_t>(std::min(255u, (p[c] * 255u + a / 2) / a));
    }
  }
}

// Where one run of pixels' samples lie: each sample index used (colours, then alpha)
// at its own address, `step` bytes from one pixel to the next (interleaved samples lie
// side by side; samples in planes apart each in their own plane).
struct SampleRun {
  std::array<const std::uint8_t*, 4> at{};
  std::size_t step = 0;
};

class SampleConverter {
 public:
  explicit SampleConverter(const TiffLayout& layout)
      : layout_(layout),
        colours_(colour_samples(layout)),
        alpha_(layout.has_alpha && layout.samples > colours_),
        associated_(layout.alpha == EXTRASAMPLE_ASSOCALPHA),
        bytes_(layout.bits / 8) {}

  // How many sample indices a run uses.
  int used_samples() const { return colours_ + (alpha_ ? 1 : 0); }
  std::size_t sample_bytes() const { return bytes_; }

  // One run of `count` pixels into RGBA.
  void convert(const SampleRun& run, std::uint32_t count, std::uint8_t* out) const {
    if (float_samples(layout_)) {
      convert_floats(run, count, out);
    } else {
      convert_unsigned(run, count, out);
    }
  }

 private:
  std::uint32_t unsigned_sample(const SampleRun& run, int index, std::uint32_t pixel) const {
    const std::uint8_t* p = run.at[static_cast<std::size_t>(index)] + pixel * run.step;
    if (bytes_ == 1) return *p;
    std::uint16_t value;
    // The buffers hold bytes: a wider sample is copied out of them, never read through a
    // pointer of its type, whose alignment nothing here promises.
    std::memcpy(&value, p, sizeof value);
    return (value * 255u + 32767u) / 65535u;
  }

  double float_sample(const SampleRun& run, int index, std::uint32_t pixel) const {
    const std::uint8_t* p = run.at[static_cast<std::size_t>(index)] + pixel * run.step;
    if (bytes_ == 2) {
      std::uint16_t half;
      std::memcpy(&half, p, sizeof half);
      return half_to_float(half);
    }
    if (bytes_ == 4) {
      float value;
      std::memcpy(&value, p, sizeof value);
      return value;
    }
    double value;
    std::memcpy(&value, p, sizeof value);
    return value;
  }

  void convert_unsigned(const SampleRun& run, std::uint32_t count, std::uint8_t* out) const {
    bool invert = layout_.photometric == PHOTOMETRIC_MINISWHITE;
    std::uint8_t* row = out;
    for (std::uint32_t x = 0; x < count; ++x, out += 4) {
      auto r = static_cast<std::uint8_t>(unsigned_sample(run, 0, x));
      std::uint8_t g = colours_ == 3 ? static_cast<std::uint8_t>(unsigned_sample(run, 1, x)) : r;
      std::uint8_t b = colours_ == 3 ? static_cast<std::uint8_t>(unsigned_sample(run, 2, x)) : r;
      if (invert) {
        r = static_cast<std::uint8_t>(255 - r);
        g = b = r;
      }
      out[0] = r;
      out[1] = g;
      out[2] = b;
      out[3] = alpha_ ? static_cast<std::uint8_t>(unsigned_sample(run, colours_, x)) : 255;
    }
    if (alpha_ && associated_) unpremultiply_row(row, count);
  }

  // Linear light: premultiplied colours are made straight before the curve.
  void convert_floats(const SampleRun& run, std::uint32_t count, std::uint8_t* out) const {
    bool invert = layout_.photometric == PHOTOMETRIC_MINISWHITE;
    for (std::uint32_t x = 0; x < count; ++x, out += 4) {
      double colour[3];
      for (int c = 0; c < colours_; ++c) colour[c] = float_sample(run, c, x);
      if (colours_ == 1) {
        if (invert) colour[0] = 1.0 - colour[0];
        colour[1] = colour[2] = colour[0];
      }
      double alpha = alpha_ ? float_sample(run, colours_, x) : 1.0;
      if (alpha_ && associated_) {
        for (double& c : colour) c = alpha > 0.0 ? c / std::min(alpha, 1.0) : 0.0;
      }
      for (int c = 0; c < 3; ++c) out[c] = linear_to_srgb8(colour[c]);
      out[3] = alpha_ ? unit_to_byte(alpha) : 255;
    }
  }

  const TiffLayout& layout_;
  int colours_;
  bool alpha_;
  bool associated_;
  std::size_t bytes_;
};

// Reads the picture sample by sample, a band of rows at a time, into the sink.
class SampleReader {
 public:
  SampleReader(TIFF* tiff, const TiffLayout& layout) : tiff_(tiff), layout_(layout), converter_(layout) {}

  bool read(RowSink& sink) {
    if (layout_.tiled) return read_tiles(sink);
    if (layout_.planar == PLANARCONFIG_CONTIG) return read_scanlines(sink);
    return read_plane_strips(sink);
  }

 private:
  bool separate() const { return layout_.planar == PLANARCONFIG_SEPARATE; }
  std::size_t pixel_bytes() const { return (separate() ? 1 : layout_.samples) * converter_.sample_bytes(); }

  // The run of samples starting at `base` (a row of interleaved samples) or at
  // `planes` (the same row in each plane).
  SampleRun interleaved_run(const std::uint8_t* base) const {
    SampleRun run;
    run.step = pixel_bytes();
    for (int s = 0; s < converter_.used_samples(); ++s) {
      run.at[static_cast<std::size_t>(s)] = base + static_cast<std::size_t>(s) * converter_.sample_bytes();
    }
    return run;
  }
  SampleRun planar_run(const std::vector<std::vector<std::uint8_t>>& planes, std::size_t offset) const {
    SampleRun run;
    run.step = converter_.sample_bytes();
    for (int s = 0; s < converter_.used_samples(); ++s) {
      run.at[static_cast<std::size_t>(s)] = planes[static_cast<std::size_t>(s)].data() + offset;
    }
    return run;
  }

  // Interleaved strips, scanline after scanline as libtiff decodes them.
  bool read_scanlines(RowSink& sink) {
    const std::uint32_t width = layout_.size.width;
    tmsize_t line_size = TIFFScanlineSize(tiff_);
    if (line_size < static_cast<tmsize_t>(width * pixel_bytes()) || line_size > max_tiff_allocation) return false;
    std::vector<std::uint8_t> line(static_cast<std::size_t>(line_size));
    std::vector<std::uint8_t> rgba(std::size_t{width} * 4);
    for (std::uint32_t y = 0; y < layout_.size.height; ++y) {
      if (TIFFReadScanline(tiff_, line.data(), y, 0) < 0) return false;
      converter_.convert(interleaved_run(line.data()), width, rgba.data());
      sink.put_row(y, rgba.data(), width);
    }
    return true;
  }

  // Strips of planes apart: each plane's strip of the same rows, then those rows.
  bool read_plane_strips(RowSink& sink) {
    const std::uint32_t width = layout_.size.width, rows = layout_.rows_per_strip;
    const std::size_t row_bytes = std::size_t{width} * converter_.sample_bytes();
    tmsize_t strip_size = TIFFStripSize(tiff_);
    if (strip_size < static_cast<tmsize_t>(row_bytes * rows) || strip_size > max_tiff_allocation) return false;
    std::vector<std::vector<std::uint8_t>> planes(static_cast<std::size_t>(converter_.used_samples()),
                                                  std::vector<std::uint8_t>(static_cast<std::size_t>(strip_size)));
    std::vector<std::uint8_t> rgba(std::size_t{width} * 4);
    const std::uint32_t strips_per_plane = (layout_.size.height + rows - 1) / rows;
    for (std::uint32_t strip = 0; strip < strips_per_plane; ++strip) {
      const std::uint32_t top = strip * rows, count = std::min(rows, layout_.size.height - top);
      for (std::size_t s = 0; s < planes.size(); ++s) {
        tmsize_t got = TIFFReadEncodedStrip(tiff_, static_cast<std::uint32_t>(s) * strips_per_plane + strip,
                                            planes[s].data(), strip_size);
        if (got < static_cast<tmsize_t>(row_bytes * count)) return false;
      }
      for (std::uint32_t row = 0; row < count; ++row) {
        converter_.convert(planar_run(planes, row * row_bytes), width, rgba.data());
        sink.put_row(top + row, rgba.data(), width);
      }
    }
    return true;
  }

  // Tiles: a row of tiles (every plane's tile, when planes lie apart) makes a band.
  bool read_tiles(RowSink& sink) {
    const std::uint32_t width = layout_.size.width, tile_width = layout_.tile_width, tile_height = layout_.tile_height;
    const std::size_t tile_row_bytes = std::size_t{tile_width} * pixel_bytes();
    tmsize_t tile_size = TIFFTileSize(tiff_);
    if (tile_size <= 0 || static_cast<std::uint64_t>(tile_size) < std::uint64_t{tile_row_bytes} * tile_height ||
        tile_size > max_tiff_allocation) {
      return false;
    }
    std::size_t buffers = separate() ? static_cast<std::size_t>(converter_.used_samples()) : 1;
    std::vector<std::vector<std::uint8_t>> tiles(buffers, std::vector<std::uint8_t>(static_cast<std::size_t>(tile_size)));
    std::vector<std::uint8_t> band(std::size_t{width} * tile_height * 4);
    for (std::uint32_t top = 0; top < layout_.size.height; top += tile_height) {
      const std::uint32_t rows = std::min(tile_height, layout_.size.height - top);
      for (std::uint32_t left = 0; left < width; left += tile_width) {
        for (std::size_t s = 0; s < buffers; ++s) {
          if (TIFFReadTile(tiff_, tiles[s].data(), left, top, 0, static_cast<std::uint16_t>(s)) < 0) return false;
        }
        const std::uint32_t columns = std::min(tile_width, width - left);
        for (std::uint32_t row = 0; row < rows; ++row) {
          SampleRun run = separate() ? planar_run(tiles, row * tile_row_bytes)
                                     : interleaved_run(tiles[0].data() + row * tile_row_bytes);
          converter_.convert(run, columns, band.data() + (std::size_t{row} * width + left) * 4);
        }
      }
      for (std::uint32_t row = 0; row < rows; ++row) sink.put_row(top + row, band.data() + std::size_t{row} * width * 4, width);
    }
    return true;
  }

  TIFF* tiff_;
  const TiffLayout& layout_;
  SampleConverter converter_;
};

// libtiff's RGBA reader, told to keep the stored row order. It gives premultiplied
// colours for RGB-like images with alpha; those are made straight again.
class RgbaReader {
 public:
  explicit RgbaReader(TIFF* tiff) {
    char message[1024] = {};
    if (!TIFFRGBAImageOK(tiff, message) || !TIFFRGBAImageBegin(&image_, tiff, 1, message)) return;
    began_ = true;
    image_.req_orientation = image_.orientation;
  }
  RgbaReader(const RgbaReader&) = delete;
  RgbaReader& operator=(const RgbaReader&) = delete;
  ~RgbaReader() {
    if (began_) TIFFRGBAImageEnd(&image_);
  }

  // `rows` rows from `top` as straight RGBA into `out` (`rows` × width pixels, aligned
  // for 32-bit values: the reader writes them).
  bool read(std::uint32_t top, std::uint32_t rows, std::uint8_t* out) {
    if (!began_) return false;
    image_.row_offset = static_cast<int>(top);
    const std::uint32_t width = image_.width;
    if (!TIFFRGBAImageGet(&image_, reinterpret_cast<std::uint32_t*>(out), width, rows)) return false;
    bool premultiplied = image_.alpha != 0 && image_.photometric != PHOTOMETRIC_MINISBLACK &&
                         image_.photometric != PHOTOMETRIC_MINISWHITE;
    std::uint8_t* p = out;
    const std::size_t count = std::size_t{width} * rows;
    for (std::size_t i = 0; i < count; ++i, p += 4) {
      std::uint32_t value;
      std::memcpy(&value, p, sizeof value);
      p[0] = static_cast<std::uint8_t>(TIFFGetR(value));
      p[1] = static_cast<std::uint8_t>(TIFFGetG(value));
      p[2] = static_cast<std::uint8_t>(TIFFGetB(value));
      p[3] = static_cast<std::uint8_t>(TIFFGetA(value));
    }
    if (premultiplied) {
      for (std::uint32_t row = 0; row < rows; ++row) unpremultiply_row(out + std::size_t{row} * width * 4, width);
    }
    return true;
  }

 private:
  TIFFRGBAImage image_{};
  bool began_ = false;
};

// Rows of the RGBA reader a band at a time: whole strips (enough of them for a few dozen
// rows) or a row of tiles.
bool read_rgba_bands(TIFF* tiff, const TiffLayout& layout, RowSink& sink) {
  const std::uint32_t width = layout.size.width;
  std::uint32_t band = layout.tiled ? layout.tile_height : layout.rows_per_strip;
  if (!layout.tiled) {
    const std::uint64_t strips = std::max<std::uint64_t>(1, std::min<std::uint64_t>(
        (64 + band - 1) / band, max_band_pixels / (std::uint64_t{band} * width)));
    band = static_cast<std::uint32_t>(std::min<std::uint64_t>(strips * band, layout.size.height));
  }
  RgbaReader reader(tiff);
  std::unique_ptr<std::uint32_t[]> raster(new std::uint32_t[std::size_t{width} * band]);
  auto* bytes = reinterpret_cast<std::uint8_t*>(raster.get());
  for (std::uint32_t top = 0; top < layout.size.height; top += band) {
    const std::uint32_t rows = std::min(band, layout.size.height - top);
    if (!reader.read(top, rows, bytes)) return false;
    for (std::uint32_t row = 0; row < rows; ++row) sink.put_row(top + row, bytes + std::size_t{row} * width * 4, width);
  }
  return true;
}

class TiffDecoder final : public Decoder {
 public:
  TiffDecoder(std::shared_ptr<PictureFile> file, TiffLayout layout) : file_(std::move(file)), layout_(layout) {}

  ContainerFormat container_format() const override { return ContainerFormat::tiff; }
  PictureSize frame_size() const override { return layout_.size; }

  bool reads_rows() const override { return readable_by_samples(layout_) || readable_in_rgba_bands(layout_); }

  // A strip or tile of every plane as stored (libtiff refuses larger ones), and a band
  // of rows in RGBA.
  std::uint64_t row_working_pixels() const override {
    std::uint64_t planes = layout_.planar == PLANARCONFIG_SEPARATE ? layout_.samples : 1;
    std::uint64_t chunk = std::min<std::uint64_t>(layout_.chunk_bytes, max_tiff_allocation);
    std::uint64_t band = std::max(layout_.tiled ? layout_.tile_height : std::min<std::uint32_t>(layout_.rows_per_strip, 64), 1u);
    return chunk * planes / 4 + band * layout_.size.width;
  }
  std::uint64_t working_pixels(PictureSize) const override { return row_working_pixels(); }

  std::expected<void, FailureCode> read_rows(RowSink& sink) override {
    if (!reads_rows()) return std::unexpected(failure_code_from_errno(ENOTSUP));
    return with_reader([&](TIFF* tiff, const TiffLayout& layout) {
      return readable_by_samples(layout) ? SampleReader(tiff, layout).read(sink) : read_rgba_bands(tiff, layout, sink);
    });
  }

  std::expected<Bitmap, FailureCode> decode_frame() override {
    if (reads_rows()) return decode_rows_whole(*this);
    // Tall strips through the RGBA reader: read whole, straight into the bitmap.
    if (!within_pixel_budget(layout_.size)) return std::unexpected(too_many_pixels_code());
    auto sink = BitmapSink::make(layout_.size);
    if (!sink) return std::unexpected(sink.error());
    auto done = with_reader([&](TIFF* tiff, const TiffLayout& layout) {
      return RgbaReader(tiff).read(0, layout.size.height, sink->row(0));
    });
    if (!done) return std::unexpected(done.error());
    return sink->take();
  }

 private:
  // Opens the file again and runs `read` over its first directory.
  template <typename Read>
  std::expected<void, FailureCode> with_reader(Read read) {
    TiffReader reader(*file_);
    if (reader.get() == nullptr) return std::unexpected(kLibraryFailureCode);
    auto layout = read_layout(reader.get());
    if (!layout || layout->size != layout_.size) return std::unexpected(kLibraryFailureCode);
    // Errors libtiff got past while reading the directory do not count; those while
    // reading pixels do.
    reader.clear_failure();
    try {
      if (!read(reader.get(), *layout) || reader.failed()) return std::unexpected(kLibraryFailureCode);
    } catch (const std::bad_alloc&) {
      return std::unexpected(failure_code_from_errno(ENOMEM));
    }
    return {};
  }

  std::shared_ptr<PictureFile> file_;
  TiffLayout layout_;
};

}  // namespace

DecoderResult open_tiff(std::shared_ptr<PictureFile> file) {
  TiffReader reader(*file);
  if (reader.get() == nullptr) return std::unexpected(kLibraryFailureCode);
  auto layout = read_layout(reader.get());
  if (!layout) return std::unexpected(kLibraryFailureCode);
  return std::make_shared<TiffDecoder>(std::move(file), *layout);
}

}  // namespace fotarium::platform::imaging
