// The sizes a HEIF image decodes at, as its coded streams declare them. libheif sizes its
// planes by what the coded data says (an HEVC stream's parameter sets, an AV1 sequence
// header, a grid's or an overlay's own output size), while a file's image sizes ('ispe')
// are what the decoder checks against the pixel budget: a small file whose stream
// declares a huge picture would cost that picture's memory before failing.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/byte_reader.h"
#include "platform/imaging/bitmap.h"
#include "platform/imaging/heif_boxes.h"

namespace fotarium::platform::imaging {

// The picture an HEVC sequence parameter set (its NAL unit, header included) codes;
// nothing when it is cut short or is no such unit.
std::optional<PictureSize> hevc_coded_size(ByteSpan nal_unit);

// The largest frame an AV1 sequence header (the OBU's payload) allows; nothing when it is
// cut short.
std::optional<PictureSize> av1_largest_frame(ByteSpan sequence_header);

// Whether decoding item `item` of the file, with every image it is made of (a grid's
// tiles, an overlay's or a rotation's input, the alpha planes that go with them), only
// allocates for the sizes the file declares for these images: each coded stream's
// picture at most its image's size (a stream may round it up to whole coding blocks of
// 64 pixels), each grid's or overlay's output at most its image's size (either size may
// be given turned by a quarter), and every size within the pixel budget. An image without a size of its own takes the size of the
// image it is part of. False too when the file's boxes cannot be read, or images refer to
// each other in a loop.
bool heif_image_within_declared_sizes(const PictureFile& file, std::uint32_t item);

}  // namespace fotarium::platform::imaging
