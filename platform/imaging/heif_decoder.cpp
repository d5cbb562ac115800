// HEIF and AVIF through libheif (HEVC by libde265, AV1 by dav1d or aom), read straight
// from the file: the primary image with the file's own rotation, mirroring and
// cropping applied (HEIF's rule), and its first thumbnail as the frame's thumbnail.
// 10- and 12-bit images come out as 8-bit RGBA.
#include <libheif/heif.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <new>
#include <vector>

#include "platform/imaging/codecs.h"
#include "platform/imaging/heif_coded_size.h"

namespace fotarium::platform::imaging {

namespace {

struct FileInput {
  const PictureFile* file;
  std::int64_t position = 0;
};

std::int64_t get_position(void* user_data) { return static_cast<FileInput*>(user_data)->position; }

int read_bytes(void* into, size_t count, void* user_data) {
  auto* input = static_cast<FileInput*>(user_data);
  auto got = input->file->read_at(static_cast<std::uint64_t>(input->position), into, count);
  if (!got || *got != count) return 1;
  input->position += static_cast<std::int64_t>(count);
  return 0;
}

int seek_to(std::int64_t position, void* user_data) {
  auto* input = static_cast<FileInput*>(user_data);
  if (position < 0 || static_cast<std::uint64_t>(position) > input->file->size()) return 1;
  input->position = position;
  return 0;
}

heif_reader_grow_status wait_for_size(std::int64_t target, void* user_data) {
  auto* input = static_cast<FileInput*>(user_data);
  return target >= 0 && static_cast<std::uint64_t>(target) <= input->file->size()
             ? heif_reader_grow_status_size_reached
             : heif_reader_grow_status_size_beyond_eof;
}

constexpr heif_reader file_reader{1, get_position, read_bytes, seek_to, wait_for_size};

// The parsed file; it reads the picture file as long as any image handle lives.
struct HeifFile {
  std::shared_ptr<PictureFile> file;
  FileInput input;
  heif_context* context = nullptr;
  explicit HeifFile(std::shared_ptr<PictureFile> f) : file(std::move(f)), input{file.get()} {}
  HeifFile(const HeifFile&) = delete;
  HeifFile& operator=(const HeifFile&) = delete;
  ~HeifFile() {
    if (context != nullptr) heif_context_free(context);
  }
};

// One image of the file (the primary image or a thumbnail), keeping the file open.
struct HeifImage {
  std::shared_ptr<HeifFile> owner;
  heif_image_handle* handle = nullptr;
  heif_item_id id = 0;
  HeifImage(std::shared_ptr<HeifFile> o, heif_image_handle* h, heif_item_id i) : owner(std::move(o)), handle(h), id(i) {}
  HeifImage(const HeifImage&) = delete;
  HeifImage& operator=(const HeifImage&) = delete;
  ~HeifImage() {
    if (handle != nullptr) heif_image_handle_release(handle);
  }
  PictureSize size() const {
    int width = heif_image_handle_get_width(handle), height = heif_image_handle_get_height(handle);
    if (width <= 0 || height <= 0) return {};
    return PictureSize{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
  }
};

struct DecodedImage {
  heif_image* image = nullptr;
  DecodedImage() = default;
  DecodedImage(const DecodedImage&) = delete;
  DecodedImage& operator=(const DecodedImage&) = delete;
  ~DecodedImage() {
    if (image != nullptr) heif_image_release(image);
  }
};

struct DecodingOptions {
  heif_decoding_options* options = heif_decoding_options_alloc();
  DecodingOptions() = default;
  DecodingOptions(const DecodingOptions&) = delete;
  DecodingOptions& operator=(const DecodingOptions&) = delete;
  ~DecodingOptions() {
    if (options != nullptr) heif_decoding_options_free(options);
  }
};

std::expected<Bitmap, FailureCode> decode_image(const HeifImage& source) {
  PictureSize declared = source.size();
  if (!within_pixel_budget(declared)) return std::unexpected(too_many_pixels_code());
  // libheif sizes what it allocates by the coded streams, which a damaged file may make
  // far larger than the sizes checked above.
  if (!heif_image_within_declared_sizes(*source.owner->file, source.id)) return std::unexpected(kLibraryFailureCode);
  bool alpha = heif_image_handle_has_alpha_channel(source.handle) != 0;
  DecodingOptions options;
  if (options.options == nullptr) return std::unexpected(failure_code_from_errno(ENOMEM));
  options.options->convert_hdr_to_8bit = 1;
  DecodedImage decoded;
  heif_error error = heif_decode_image(source.handle, &decoded.image, heif_colorspace_RGB,
                                       alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                                       options.options);
  if (error.code != heif_error_Ok || decoded.image == nullptr) return std::unexpected(kLibraryFailureCode);
  int width = heif_image_get_width(decoded.image, heif_channel_interleaved);
  int height = heif_image_get_height(decoded.image, heif_channel_interleaved);
  int stride = 0;
  const std::uint8_t* plane = heif_image_get_plane_readonly(decoded.image, heif_channel_interleaved, &stride);
  if (plane == nullptr || width <= 0 || height <= 0) return std::unexpected(kLibraryFailureCode);
  // A file whose image decodes to another size than it declares is damaged: callers size
  // their work, and choose among embedded pictures, by the declared size.
  if (PictureSize{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)} != declared) {
    return std::unexpected(kLibraryFailureCode);
  }
  int channels = alpha ? 4 : 3;
  if (heif_image_get_bits_per_pixel_range(decoded.image, heif_channel_interleaved) != 8 || stride < width * channels) {
    return std::unexpected(kLibraryFailureCode);
  }
  auto bitmap = allocate_bitmap(PictureSize{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)});
  if (!bitmap) return bitmap;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* in = plane + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
    std::uint8_t* out = bitmap->pixels.data() + static_cast<std::size_t>(y) * width * 4;
    if (alpha) {
      std::memcpy(out, in, static_cast<std::size_t>(width) * 4);
      continue;
    }
    for (int x = 0; x < width; ++x, in += 3, out += 4) {
      out[0] = in[0];
      out[1] = in[1];
      out[2] = in[2];
      out[3] = 255;
    }
  }
  return bitmap;
}

// libheif is C++ inside; nothing it throws may leave the layer.
std::expected<Bitmap, FailureCode> decode_image_guarded(const HeifImage& source) {
  try {
    return decode_image(source);
  } catch (const std::bad_alloc&) {
    return std::unexpected(failure_code_from_errno(ENOMEM));
  } catch (const std::exception&) {
    return std::unexpected(kLibraryFailureCode);
  }
}

class HeifImageSource final : public BitmapSource {
 public:
  explicit HeifImageSource(std::shared_ptr<HeifImage> image) : image_(std::move(image)) {}
  std::optional<PictureSize> size() const override { return image_->size(); }
  std::expected<Bitmap, FailureCode> copy_pixels() override { return decode_image_guarded(*image_); }

 private:
  std::shared_ptr<HeifImage> image_;
};

class HeifDecoder final : public Decoder {
 public:
  explicit HeifDecoder(std::shared_ptr<HeifImage> primary) : primary_(std::move(primary)) {}

  ContainerFormat container_format() const override { return ContainerFormat::heif; }
  PictureSize frame_size() const override { return primary_->size(); }
  // libheif's decoded planes and its interleaved copy of them, each the picture's size.
  std::uint64_t working_pixels(PictureSize size) const override { return 2 * std::uint64_t{size.width} * size.height; }
  std::expected<Bitmap, FailureCode> decode_frame() override { return decode_image_guarded(*primary_); }

  std::shared_ptr<BitmapSource> frame_thumbnail() override {
    try {
      if (heif_image_handle_get_number_of_thumbnails(primary_->handle) < 1) return nullptr;
      heif_item_id id = 0;
      if (heif_image_handle_get_list_of_thumbnail_IDs(primary_->handle, &id, 1) != 1) return nullptr;
      heif_image_handle* thumbnail = nullptr;
      if (heif_image_handle_get_thumbnail(primary_->handle, id, &thumbnail).code != heif_error_Ok) return nullptr;
      auto image = std::make_shared<HeifImage>(primary_->owner, thumbnail, id);
      if (image->size().width == 0) return nullptr;
      return std::make_shared<HeifImageSource>(std::move(image));
    } catch (const std::exception&) {
      return nullptr;
    }
  }

 private:
  std::shared_ptr<HeifImage> primary_;
};

// Files whose main brand promises HEVC or AV1 are only opened when a decoder for it
// is installed; generic brands are tried and fail at decoding if need be.
bool decoder_installed_for_brand(const PictureFile& file) {
  std::uint8_t head[12];
  auto got = file.read_at(0, head, sizeof head);
  if (!got || *got < sizeof head) return false;
  heif_brand2 brand = heif_read_main_brand(head, sizeof head);
  for (const char* hevc : {"heic", "heix", "heim", "heis", "hevc", "hevx", "hevm", "hevs"}) {
    if (brand == heif_fourcc_to_brand(hevc)) return heif_have_decoder_for_format(heif_compression_HEVC) != 0;
  }
  for (const char* av1 : {"avif", "avis"}) {
    if (brand == heif_fourcc_to_brand(av1)) return heif_have_decoder_for_format(heif_compression_AV1) != 0;
  }
  return true;
}

DecoderResult open_primary_image(std::shared_ptr<PictureFile> file) {
  if (!decoder_installed_for_brand(*file)) return std::unexpected(kLibraryFailureCode);
  auto parsed = std::make_shared<HeifFile>(std::move(file));
  parsed->context = heif_context_alloc();
  if (parsed->context == nullptr) return std::unexpected(failure_code_from_errno(ENOMEM));
  if (heif_context_read_from_reader(parsed->context, &file_reader, &parsed->input, nullptr).code != heif_error_Ok) {
    return std::unexpected(kLibraryFailureCode);
  }
  heif_item_id id = 0;
  heif_image_handle* handle = nullptr;
  if (heif_context_get_primary_image_ID(parsed->context, &id).code != heif_error_Ok ||
      heif_context_get_primary_image_handle(parsed->context, &handle).code != heif_error_Ok) {
    return std::unexpected(kLibraryFailureCode);
  }
  auto primary = std::make_shared<HeifImage>(parsed, handle, id);
  if (primary->size().width == 0) return std::unexpected(kLibraryFailureCode);
  return std::make_shared<HeifDecoder>(std::move(primary));
}

}  // namespace

DecoderResult open_heif(std::shared_ptr<PictureFile> file) {
  try {
    return open_primary_image(std::move(file));
  } catch (const std::bad_alloc&) {
    return std::unexpected(failure_code_from_errno(ENOMEM));
  } catch (const std::exception&) {
    return std::unexpected(kLibraryFailureCode);
  }
}

}  // namespace fotarium::platform::imaging
