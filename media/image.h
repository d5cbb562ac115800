// The in-memory picture that the media layer hands to the rest of the program, and its
// resizing with a separable Catmull-Rom filter.
#pragma once

#include <cstdint>
#include <vector>

namespace fotarium::media {

// Straight (not premultiplied) 8-bit RGBA: rows from the top, 4 bytes a pixel in the
// order R, G, B, A, no padding between rows. Every producer of the media layer makes
// `pixels` exactly width × height × 4 bytes long. Copies are deep.
struct RgbaImage {
  std::vector<std::uint8_t> pixels;
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  friend bool operator==(const RgbaImage&, const RgbaImage&) = default;
};

// The filter taps of one output position along one axis: weights (summing to 1) for the
// source samples from `start` on.
struct ResampleTaps {
  std::uint32_t start = 0;
  std::vector<float> weights;
};

// An image of the given size with every pixel set to the four bytes of `rgba` in memory
// order, R first (0xAABBGGRR). A zero-sized image has no bytes.
RgbaImage rgba_image_filled(std::uint32_t width, std::uint32_t height, std::uint32_t rgba);

// The image scaled to width × height (0 is taken as 1) with a Catmull-Rom filter, widened
// when shrinking, on premultiplied colours unless the image is fully opaque. A source
// with no pixels, or fewer bytes than its size needs, gives transparent black. Never fails.
RgbaImage resize_image(const RgbaImage& image, std::uint32_t width, std::uint32_t height);

// The taps of every destination position when `source_length` samples become
// `destination_length` (both at least 1). Samples beyond an edge count as the edge sample.
std::vector<ResampleTaps> resize_weights(std::uint32_t source_length, std::uint32_t destination_length);

}  // namespace fotarium::media
