// RGBA buffers and Catmull-Rom resizing (see image.h).
#include "media/image.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <memory>

#include "core/parallel.h"
#include "media/band_threads.h"

namespace fotarium::media {

namespace {

constexpr unsigned kResizeThreadLimit = 16;

// A float made into an integer: out-of-range values saturate and NaN gives 0.
std::int64_t saturating_index(float value) {
  if (std::isnan(value)) return 0;
  if (value >= 9.2e18f) return std::numeric_limits<std::int64_t>::max();
  if (value <= -9.2e18f) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(value);
}

// One pixel's four channels as floats; the compiler keeps it in one vector register, so
// a tap adds all four channels at once.
using Pixel = float __attribute__((vector_size(16)));

Pixel load_pixel(const float* channels) {
  Pixel pixel;
  std::memcpy(&pixel, channels, sizeof pixel);
  return pixel;
}

float catmull_rom(float t) {
  if (t < 1.0f) return 1.5f * t * t * t - 2.5f * t * t + 1.0f;
  if (t < 2.0f) return -0.5f * t * t * t + 2.5f * t * t - 4.0f * t + 2.0f;
  return 0.0f;
}

// Rounded half away from zero and clamped to 0 … 255. After the clamp the value is not
// negative, so adding one half in double precision (exact for every float) and cutting
// the fraction rounds it without a call into the maths library.
std::uint8_t round_to_byte(float value) {
  if (!(value > 0.0f)) return 0;
  return static_cast<std::uint8_t>(static_cast<double>(std::min(value, 255.0f)) + 0.5);
}

// Whether the buffer holds width × height × 4 bytes; sizes whose byte count does not
// even fit 64 bits never do.
bool holds_whole_image(const RgbaImage& image) {
  const std::uint64_t pixels = std::uint64_t{image.width} * image.height;
  if (pixels > std::numeric_limits<std::uint64_t>::max() / 4) return false;
  return image.pixels.size() >= pixels * 4;
}

bool fully_opaque(const std::vector<std::uint8_t>& pixels) {
  for (std::size_t i = 3; i < pixels.size(); i += 4) {
    if (pixels[i] != 255) return false;
  }
  return true;
}

// One row of the source as floats 0 … 255, premultiplied by alpha unless opaque.
void load_row(const std::uint8_t* row, std::uint32_t width, bool opaque, float* out) {
  for (std::uint32_t x = 0; x < width; ++x) {
    const std::size_t at = std::size_t{x} * 4;
    const std::uint8_t* p = row + at;
    const float alpha = p[3];
    const float factor = opaque ? 1.0f : alpha / 255.0f;
    out[at + 0] = p[0] * factor;
    out[at + 1] = p[1] * factor;
    out[at + 2] = p[2] * factor;
    out[at + 3] = alpha;
  }
}

}  // namespace

RgbaImage rgba_image_filled(std::uint32_t width, std::uint32_t height, std::uint32_t rgba) {
  RgbaImage image;
  image.width = width;
  image.height = height;
  const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(rgba), static_cast<std::uint8_t>(rgba >> 8),
                                 static_cast<std::uint8_t>(rgba >> 16), static_cast<std::uint8_t>(rgba >> 24)};
  const std::size_t count = std::size_t{width} * height;
  image.pixels.resize(count * 4);
  for (std::size_t i = 0; i < count; ++i) std::copy(bytes, bytes + 4, image.pixels.begin() + i * 4);
  return image;
}

std::vector<ResampleTaps> resize_weights(std::uint32_t source_length, std::uint32_t destination_length) {
  const std::int64_t last_index = std::int64_t{source_length} - 1;
  const float scale = static_cast<float>(destination_length) / static_cast<float>(source_length);
  const float filter_scale = std::max(1.0f / scale, 1.0f);
  const float support = 2.0f * filter_scale;

  std::vector<ResampleTaps> all(destination_length);
  for (std::uint32_t i = 0; i < destination_length; ++i) {
    const float center = (static_cast<float>(i) + 0.5f) / scale - 0.5f;
    const std::int64_t first = saturating_index(std::ceil(center - support));
    const std::int64_t last = saturating_index(std::floor(center + support));
    const std::int64_t start = std::clamp<std::int64_t>(first, 0, last_index);
    const std::int64_t end = std::clamp<std::int64_t>(last, 0, last_index);
    ResampleTaps& taps = all[i];
    taps.start = static_cast<std::uint32_t>(start);
    taps.weights.assign(static_cast<std::size_t>(std::max<std::int64_t>(end - start + 1, 0)), 0.0f);
    for (std::int64_t j = first; j <= last; ++j) {
      const float t = std::fabs((static_cast<float>(j) - center) / filter_scale);
      const std::int64_t tap = std::clamp<std::int64_t>(j, 0, last_index) - start;
      if (tap >= 0 && tap < static_cast<std::int64_t>(taps.weights.size())) {
        taps.weights[static_cast<std::size_t>(tap)] += catmull_rom(t);
      }
    }
    float sum = 0.0f;
    for (float w : taps.weights) sum += w;
    if (std::fabs(sum) > 0.000001f) {
      for (float& w : taps.weights) w /= sum;
    }
  }
  return all;
}

RgbaImage resize_image(const RgbaImage& image, std::uint32_t width, std::uint32_t height) {
  const std::uint32_t w = std::max(width, 1u);
  const std::uint32_t h = std::max(height, 1u);
  const std::uint32_t source_width = image.width;
  const std::uint32_t source_height = image.height;
  if (source_width == 0 || source_height == 0 || !holds_whole_image(image)) return rgba_image_filled(w, h, 0);
  if (w == source_width && h == source_height) return image;

  const bool opaque = fully_opaque(image.pixels);
  const std::vector<ResampleTaps> columns = resize_weights(source_width, w);
  const std::vector<ResampleTaps> rows = resize_weights(source_height, h);
  const unsigned threads = core::processor_threads(kResizeThreadLimit);

  // Horizontal pass first, into w × H pixels of four floats, so the vertical pass works
  // on the narrower rows whatever the change of size.
  const std::size_t middle_stride = std::size_t{w} * 4;
  // Every element is written by the band that owns its row before it is read, so the
  // buffer is not zeroed here; its pages are first touched by the band threads.
  const std::unique_ptr<float[]> middle(new float[middle_stride * source_height]);
  run_row_bands(source_height, threads, [&](std::uint32_t first_row, std::uint32_t end_row) {
    std::vector<float> source_row(std::size_t{source_width} * 4);
    for (std::uint32_t y = first_row; y < end_row; ++y) {
      load_row(image.pixels.data() + std::size_t{y} * source_width * 4, source_width, opaque, source_row.data());
      float* out = middle.get() + std::size_t{y} * middle_stride;
      for (std::uint32_t x = 0; x < w; ++x) {
        const ResampleTaps& taps = columns[x];
        Pixel sum = {0.0f, 0.0f, 0.0f, 0.0f};
        const float* in = source_row.data() + std::size_t{taps.start} * 4;
        const std::size_t count = taps.weights.size();
        const float* weights = taps.weights.data();
        for (std::size_t k = 0; k < count; ++k) sum += weights[k] * load_pixel(in + k * 4);
        std::memcpy(out + std::size_t{x} * 4, &sum, sizeof sum);
      }
    }
  });

  RgbaImage result;
  result.width = w;
  result.height = h;
  result.pixels.resize(middle_stride * h);
  run_row_bands(h, threads, [&](std::uint32_t first_row, std::uint32_t end_row) {
    std::vector<Pixel> sums(w);
    for (std::uint32_t y = first_row; y < end_row; ++y) {
      std::fill(sums.begin(), sums.end(), Pixel{0.0f, 0.0f, 0.0f, 0.0f});
      const ResampleTaps& taps = rows[y];
      for (std::size_t k = 0; k < taps.weights.size(); ++k) {
        const float weight = taps.weights[k];
        const float* in = middle.get() + (taps.start + k) * middle_stride;
        for (std::uint32_t x = 0; x < w; ++x) sums[x] += weight * load_pixel(in + std::size_t{x} * 4);
      }
      std::uint8_t* out = result.pixels.data() + std::size_t{y} * middle_stride;
      for (std::uint32_t x = 0; x < w; ++x) {
        const Pixel& sum = sums[x];
        const float alpha = std::clamp(sum[3], 0.0f, 255.0f);
        float multiplier = 1.0f;
        if (!opaque) multiplier = alpha > 0.0f ? 255.0f / alpha : 0.0f;
        for (int c = 0; c < 3; ++c) out[std::size_t{x} * 4 + c] = round_to_byte(sum[c] * multiplier);
        out[std::size_t{x} * 4 + 3] = opaque ? 255 : round_to_byte(alpha);
      }
    }
  });
  return result;
}

}  // namespace fotarium::media
