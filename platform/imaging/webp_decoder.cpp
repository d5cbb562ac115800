// WebP through libwebp: still pictures decoded whole or scaled by the decoder itself;
// the first frame of an animation composed on its canvas (libwebp's animation decoder).
#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/imaging/codecs.h"

namespace fotarium::platform::imaging {

namespace {

// Enough of the file's start for the RIFF header and the first chunk's header.
constexpr std::size_t features_bytes = 4096;

struct AnimationDecoder {
  WebPAnimDecoder* decoder;
  explicit AnimationDecoder(WebPAnimDecoder* d) : decoder(d) {}
  AnimationDecoder(const AnimationDecoder&) = delete;
  AnimationDecoder& operator=(const AnimationDecoder&) = delete;
  ~AnimationDecoder() {
    if (decoder != nullptr) WebPAnimDecoderDelete(decoder);
  }
};

std::expected<Bitmap, FailureCode> decode_first_animation_frame(std::span<const std::uint8_t> webp) {
  WebPAnimDecoderOptions options;
  if (!WebPAnimDecoderOptionsInit(&options)) return std::unexpected(kLibraryFailureCode);
  options.color_mode = MODE_RGBA;
  options.use_threads = 0;
  WebPData data{webp.data(), webp.size()};
  AnimationDecoder animation(WebPAnimDecoderNew(&data, &options));
  if (animation.decoder == nullptr) return std::unexpected(kLibraryFailureCode);
  WebPAnimInfo info{};
  if (!WebPAnimDecoderGetInfo(animation.decoder, &info)) return std::unexpected(kLibraryFailureCode);
  auto bitmap = allocate_bitmap(PictureSize{info.canvas_width, info.canvas_height});
  if (!bitmap) return bitmap;
  std::uint8_t* canvas = nullptr;
  int timestamp = 0;
  if (!WebPAnimDecoderGetNext(animation.decoder, &canvas, &timestamp) || canvas == nullptr) {
    return std::unexpected(kLibraryFailureCode);
  }
  std::memcpy(bitmap->pixels.data(), canvas, bitmap->pixels.size());
  return bitmap;
}

// A still picture at `size`: its own size, or smaller through the decoder's scaling.
std::expected<Bitmap, FailureCode> decode_still(std::span<const std::uint8_t> webp, PictureSize stored, PictureSize size) {
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) return std::unexpected(kLibraryFailureCode);
  auto bitmap = allocate_bitmap(size);
  if (!bitmap) return bitmap;
  if (size != stored) {
    config.options.use_scaling = 1;
    config.options.scaled_width = static_cast<int>(size.width);
    config.options.scaled_height = static_cast<int>(size.height);
  }
  config.output.colorspace = MODE_RGBA;
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = bitmap->pixels.data();
  config.output.u.RGBA.stride = static_cast<int>(size.width) * 4;
  config.output.u.RGBA.size = bitmap->pixels.size();
  VP8StatusCode status = WebPDecode(webp.data(), webp.size(), &config);
  WebPFreeDecBuffer(&config.output);
  if (status != VP8_STATUS_OK) return std::unexpected(kLibraryFailureCode);
  return bitmap;
}

class WebpDecoder final : public Decoder, public SourceTransform {
 public:
  WebpDecoder(std::shared_ptr<PictureFile> file, PictureSize size, bool animated, bool lossless)
      : file_(std::move(file)), size_(size), animated_(animated), lossless_(lossless) {}

  ContainerFormat container_format() const override { return ContainerFormat::webp; }
  PictureSize frame_size() const override { return size_; }
  std::expected<Bitmap, FailureCode> decode_frame() override { return decode_at(size_); }
  SourceTransform* source_transform() override { return animated_ ? nullptr : this; }

  // The whole file; a lossless picture decodes into a buffer of its whole size whatever
  // the size asked, and an animation keeps its canvas twice (the frame and the one
  // before).
  std::uint64_t working_pixels(PictureSize) const override {
    std::uint64_t stored = std::uint64_t{size_.width} * size_.height;
    return file_->size() / 4 + (animated_ ? 2 * stored : lossless_ ? stored : 0);
  }

  // The decoder scales to any size; it is never asked to enlarge.
  std::expected<PictureSize, FailureCode> closest_size(PictureSize asked) override {
    return PictureSize{std::clamp<std::uint32_t>(asked.width, 1, size_.width),
                       std::clamp<std::uint32_t>(asked.height, 1, size_.height)};
  }

  std::expected<Bitmap, FailureCode> copy_pixels_at(PictureSize size) override {
    if (size.width == 0 || size.height == 0 || size.width > size_.width || size.height > size_.height) {
      return std::unexpected(failure_code_from_errno(EINVAL));
    }
    return decode_at(size);
  }

 private:
  std::expected<Bitmap, FailureCode> decode_at(PictureSize size) {
    bool whole_inside = animated_ || lossless_;
    if (!within_pixel_budget(size) || (whole_inside && !within_pixel_budget(size_))) {
      return std::unexpected(too_many_pixels_code());
    }
    auto bytes = file_->read_all();
    if (!bytes) return std::unexpected(bytes.error());
    if (animated_) return decode_first_animation_frame(bytes->span());
    return decode_still(bytes->span(), size_, size);
  }

  std::shared_ptr<PictureFile> file_;
  PictureSize size_;
  bool animated_;
  bool lossless_;
};

}  // namespace

DecoderResult open_webp(std::shared_ptr<PictureFile> file) {
  std::uint8_t head[features_bytes];
  auto got = file->read_at(0, head, sizeof head);
  if (!got) return std::unexpected(got.error());
  WebPBitstreamFeatures features{};
  if (WebPGetFeatures(head, *got, &features) != VP8_STATUS_OK || features.width <= 0 || features.height <= 0) {
    return std::unexpected(kLibraryFailureCode);
  }
  PictureSize size{static_cast<std::uint32_t>(features.width), static_cast<std::uint32_t>(features.height)};
  return std::make_shared<WebpDecoder>(std::move(file), size, features.has_animation != 0, features.format == 2);
}

}  // namespace fotarium::platform::imaging
