// Pictures of hundreds of megapixels in files of a few megabytes, written a row at a time
// by the reference libraries (libpng, libjpeg, libtiff), so that making them takes
// seconds and no more memory than a row. ImageMagick would hold the whole picture (and
// its resource policy here refuses pictures of this size).
//
// Every one shows the same smooth ramp: red grows from left to right, green from top to
// bottom, blue is 128, so that any faithful shrinking of it is the same ramp again
// (ramp_at gives its value at a point).
#pragma once

// jpeglib.h needs size_t and FILE declared before it.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include <cstdint>
#include <filesystem>
#include <vector>

namespace fotarium::platform::imaging {

// The ramp's red or green at a position along a side of `length`, 0 … 255.
inline std::uint8_t ramp_value(double position, std::uint32_t length) {
  double value = length > 1 ? position * 255.0 / (length - 1) : 0.0;
  return static_cast<std::uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value + 0.5);
}

// One row of the ramp as 8-bit RGB.
inline void ramp_row(std::uint32_t width, std::uint32_t height, std::uint32_t y, std::vector<std::uint8_t>& row) {
  row.resize(std::size_t{width} * 3);
  std::uint8_t green = ramp_value(y, height);
  for (std::uint32_t x = 0; x < width; ++x) {
    row[std::size_t{x} * 3] = ramp_value(x, width);
    row[std::size_t{x} * 3 + 1] = green;
    row[std::size_t{x} * 3 + 2] = 128;
  }
}

// A PNG of the ramp, compressed hard (each row differs from the one above by at most
// one step): 16000 × 16000 takes about 1 MB.
inline bool write_ramp_png(const std::filesystem::path& path, std::uint32_t width, std::uint32_t height,
                           bool interlaced = false) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  std::vector<std::uint8_t> row;
  volatile bool ok = info != nullptr;
  if (!ok) {
    // no structures to write with
  } else if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, 0, PNG_FILTER_UP);
    png_set_compression_level(png, 6);
    png_write_info(png, info);
    int passes = interlaced ? png_set_interlace_handling(png) : 1;
    for (int pass = 0; pass < passes; ++pass) {
      for (std::uint32_t y = 0; y < height; ++y) {
        ramp_row(width, height, y, row);
        png_write_row(png, row.data());
      }
    }
    png_write_end(png, info);
  } else {
    ok = false;
  }
  png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
  return std::fclose(file) == 0 && ok;
}

// A baseline JPEG of the ramp (4:2:0, quality 80).
inline bool write_ramp_jpeg(const std::filesystem::path& path, std::uint32_t width, std::uint32_t height) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file);
  info.image_width = width;
  info.image_height = height;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 80, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<std::uint8_t> row;
  while (info.next_scanline < height) {
    ramp_row(width, height, info.next_scanline, row);
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return std::fclose(file) == 0;
}

// The layout of a TIFF written by libtiff, scanline by scanline, interleaved.
struct TiffLayoutTags {
  std::uint32_t width = 0, height = 0;
  std::uint16_t samples = 3, bits = 8, photometric = PHOTOMETRIC_RGB, compression = COMPRESSION_NONE;
  std::uint32_t rows_per_strip = 1;
};

// A TIFF opened for writing with its layout set; the caller adds its own tags, writes
// the scanlines and closes it. Nothing when it cannot be created.
inline TIFF* create_tiff(const std::filesystem::path& path, const TiffLayoutTags& layout) {
  TIFF* tiff = TIFFOpen(path.c_str(), "w");
  if (tiff == nullptr) return nullptr;
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, layout.width);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, layout.height);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, layout.samples);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, layout.bits);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, layout.photometric);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, layout.compression);
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, layout.rows_per_strip);
  return tiff;
}

// A TIFF of the ramp in strips of 64 rows, deflated after horizontal differencing.
inline bool write_ramp_tiff(const std::filesystem::path& path, std::uint32_t width, std::uint32_t height) {
  TIFF* tiff = create_tiff(path, {.width = width, .height = height, .compression = COMPRESSION_ADOBE_DEFLATE,
                                  .rows_per_strip = 64});
  if (tiff == nullptr) return false;
  TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
  TIFFSetField(tiff, TIFFTAG_ZIPQUALITY, 1);
  std::vector<std::uint8_t> row;
  bool ok = true;
  for (std::uint32_t y = 0; y < height && ok; ++y) {
    ramp_row(width, height, y, row);
    ok = TIFFWriteScanline(tiff, row.data(), y, 0) == 1;
  }
  TIFFClose(tiff);
  return ok;
}

}  // namespace fotarium::platform::imaging
