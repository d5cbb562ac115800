// TIFF files through libtiff, written to memory: 8-bit RGB with straight (unassociated)
// alpha or without it, LZW with horizontal prediction.
#include <tiffio.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "platform/imaging/codecs.h"
#include "platform/imaging/output_buffer.h"

namespace fotarium::platform::imaging {

namespace {

struct MemoryOutput {
  OutputBuffer buffer;
  std::uint64_t position = 0;
  bool error = false;  // libtiff reported an error
};

tmsize_t read_proc(thandle_t handle, void* into, tmsize_t count) {
  auto* output = static_cast<MemoryOutput*>(handle);
  if (count <= 0 || output->position >= output->buffer.size()) return 0;
  std::size_t available = output->buffer.size() - static_cast<std::size_t>(output->position);
  std::size_t take = std::min(available, static_cast<std::size_t>(count));
  std::memcpy(into, output->buffer.data() + output->position, take);
  output->position += take;
  return static_cast<tmsize_t>(take);
}

tmsize_t write_proc(thandle_t handle, void* bytes, tmsize_t count) {
  auto* output = static_cast<MemoryOutput*>(handle);
  if (count < 0 || !output->buffer.write_at(output->position, bytes, static_cast<std::size_t>(count))) return -1;
  output->position += static_cast<std::uint64_t>(count);
  return count;
}

toff_t seek_proc(thandle_t handle, toff_t offset, int whence) {
  auto* output = static_cast<MemoryOutput*>(handle);
  std::uint64_t base = whence == SEEK_CUR ? output->position : whence == SEEK_END ? output->buffer.size() : 0;
  output->position = base + offset;
  return output->position;
}

int close_proc(thandle_t) { return 0; }
toff_t size_proc(thandle_t handle) { return static_cast<MemoryOutput*>(handle)->buffer.size(); }
int map_proc(thandle_t, void**, toff_t*) { return 0; }
void unmap_proc(thandle_t, void*, toff_t) {}

int on_error(TIFF*, void* user_data, const char*, const char*, va_list) {
  static_cast<MemoryOutput*>(user_data)->error = true;
  return 1;
}
int on_warning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

TIFF* open_for_writing(MemoryOutput& output) {
  silence_tiff_messages();
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (options == nullptr) return nullptr;
  TIFFOpenOptionsSetErrorHandlerExtR(options, on_error, &output);
  TIFFOpenOptionsSetWarningHandlerExtR(options, on_warning, nullptr);
  TIFF* tiff = TIFFClientOpenExt("picture.tif", "w", &output, read_proc, write_proc, seek_proc, close_proc, size_proc,
                                 map_proc, unmap_proc, options);
  TIFFOpenOptionsFree(options);
  return tiff;
}

bool write_rows(TIFF* tiff, std::span<const std::uint8_t> rgba, PictureSize size, bool alpha) {
  std::uint16_t samples = alpha ? 4 : 3;
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, size.width);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, size.height);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
  if (alpha) {
    std::uint16_t extra = EXTRASAMPLE_UNASSALPHA;
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
  }
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
  std::vector<std::uint8_t> row(std::size_t{size.width} * samples);
  for (std::uint32_t y = 0; y < size.height; ++y) {
    const std::uint8_t* in = rgba.data() + std::size_t{y} * size.width * 4;
    for (std::uint32_t x = 0; x < size.width; ++x) {
      for (int c = 0; c < samples; ++c) row[std::size_t{x} * samples + c] = in[std::size_t{x} * 4 + c];
    }
    if (TIFFWriteScanline(tiff, row.data(), y, 0) < 0) return false;
  }
  return TIFFFlush(tiff) == 1;
}

}  // namespace

std::expected<std::string, FailureCode> encode_tiff(std::span<const std::uint8_t> rgba, PictureSize size, bool alpha) {
  MemoryOutput output;
  TIFF* tiff = open_for_writing(output);
  if (tiff == nullptr) return std::unexpected(kLibraryFailureCode);
  bool written = false;
  try {
    written = write_rows(tiff, rgba, size, alpha);
  } catch (const std::bad_alloc&) {
    TIFFClose(tiff);
    return std::unexpected(failure_code_from_errno(ENOMEM));
  }
  TIFFClose(tiff);
  if (!written || output.error) return std::unexpected(kLibraryFailureCode);
  try {
    return output.buffer.to_string();
  } catch (const std::bad_alloc&) {
    return std::unexpected(failure_code_from_errno(ENOMEM));
  }
}

}  // namespace fotarium::platform::imaging
