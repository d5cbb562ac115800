// GIF through giflib: the first image of the file, drawn at its place on the logical
// screen, transparent where it does not cover the screen or where its graphic control
// names a transparent colour, row by row as it is read. Later frames of an animation
// are not read.
#include <gif_lib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/imaging/codecs.h"
#include "platform/imaging/row_reducer.h"

namespace fotarium::platform::imaging {

namespace {

struct SequentialInput {
  const PictureFile* file;
  std::uint64_t offset;
};

int read_from_file(GifFileType* gif, GifByteType* into, int count) {
  auto* input = static_cast<SequentialInput*>(gif->UserData);
  if (count <= 0) return 0;
  auto got = input->file->read_at(input->offset, into, static_cast<std::size_t>(count));
  if (!got) return 0;
  input->offset += *got;
  return static_cast<int>(*got);
}

// A giflib reader over the file from its start, closed on every way out.
struct GifReader {
  SequentialInput input;
  GifFileType* gif = nullptr;
  explicit GifReader(const PictureFile& file) : input{&file, 0} {
    int error = 0;
    gif = DGifOpen(&input, read_from_file, &error);
  }
  GifReader(const GifReader&) = delete;
  GifReader& operator=(const GifReader&) = delete;
  ~GifReader() {
    int error = 0;
    if (gif != nullptr) DGifCloseFile(gif, &error);
  }
};

// Reads records up to the first image descriptor; the transparent colour index of the
// graphic control extension before it, or -1.
std::optional<int> advance_to_first_image(GifFileType* gif) {
  int transparent = -1;
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) return std::nullopt;
    if (type == IMAGE_DESC_RECORD_TYPE) {
      if (DGifGetImageDesc(gif) == GIF_ERROR) return std::nullopt;
      if (gif->Image.Width <= 0 || gif->Image.Height <= 0) return std::nullopt;
      return transparent;
    }
    if (type != EXTENSION_RECORD_TYPE) return std::nullopt;  // the file ends without an image
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return std::nullopt;
    while (block != nullptr) {
      if (code == GRAPHICS_EXT_FUNC_CODE && block[0] >= 4) transparent = (block[1] & 1) ? block[4] : -1;
      if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return std::nullopt;
    }
  }
}

// The logical screen, or the first image's own size when the screen is given as empty.
PictureSize canvas_size(const GifFileType* gif) {
  if (gif->SWidth > 0 && gif->SHeight > 0) {
    return PictureSize{static_cast<std::uint32_t>(gif->SWidth), static_cast<std::uint32_t>(gif->SHeight)};
  }
  return PictureSize{static_cast<std::uint32_t>(gif->Image.Width), static_cast<std::uint32_t>(gif->Image.Height)};
}

// The rows of an interlaced image in the order they are stored.
std::vector<int> stored_row_order(int height, bool interlaced) {
  std::vector<int> order;
  order.reserve(static_cast<std::size_t>(height));
  if (!interlaced) {
    for (int y = 0; y < height; ++y) order.push_back(y);
    return order;
  }
  static constexpr int starts[4] = {0, 4, 2, 1};
  static constexpr int steps[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    for (int y = starts[pass]; y < height; y += steps[pass]) order.push_back(y);
  }
  return order;
}

class GifDecoder final : public Decoder {
 public:
  GifDecoder(std::shared_ptr<PictureFile> file, PictureSize size) : file_(std::move(file)), size_(size) {}

  ContainerFormat container_format() const override { return ContainerFormat::gif; }
  PictureSize frame_size() const override { return size_; }
  bool reads_rows() const override { return true; }
  // A row of colour indexes and the same row in RGBA.
  std::uint64_t row_working_pixels() const override { return std::uint64_t{size_.width} * 2; }
  std::uint64_t working_pixels(PictureSize) const override { return row_working_pixels(); }

  std::expected<void, FailureCode> read_rows(RowSink& sink) override {
    GifReader reader(*file_);
    if (reader.gif == nullptr) return std::unexpected(kLibraryFailureCode);
    auto transparent = advance_to_first_image(reader.gif);
    if (!transparent) return std::unexpected(kLibraryFailureCode);
    const GifImageDesc& image = reader.gif->Image;
    const ColorMapObject* colours = image.ColorMap != nullptr ? image.ColorMap : reader.gif->SColorMap;
    if (colours == nullptr || colours->Colors == nullptr) return std::unexpected(kLibraryFailureCode);
    try {
      std::vector<GifPixelType> line(static_cast<std::size_t>(image.Width));
      std::vector<std::uint8_t> rgba(static_cast<std::size_t>(image.Width) * 4);
      for (int y : stored_row_order(image.Height, image.Interlace)) {
        if (DGifGetLine(reader.gif, line.data(), image.Width) == GIF_ERROR) return std::unexpected(kLibraryFailureCode);
        put_row(sink, image, y, line, rgba, *colours, *transparent);
      }
    } catch (const std::bad_alloc&) {
      return std::unexpected(failure_code_from_errno(ENOMEM));
    }
    return {};
  }

  std::expected<Bitmap, FailureCode> decode_frame() override { return decode_rows_whole(*this); }

 private:
  // One row of the image at its place on the canvas; what falls outside is cut off, and
  // the canvas around the image stays transparent.
  void put_row(RowSink& sink, const GifImageDesc& image, int y, const std::vector<GifPixelType>& line,
               std::vector<std::uint8_t>& rgba, const ColorMapObject& colours, int transparent) const {
    long canvas_y = static_cast<long>(image.Top) + y;
    if (canvas_y < 0 || canvas_y >= static_cast<long>(size_.height) || image.Left < 0 ||
        static_cast<long>(image.Left) >= static_cast<long>(size_.width)) {
      return;
    }
    const long visible = std::min<long>(image.Width, static_cast<long>(size_.width) - image.Left);
    for (long x = 0; x < visible; ++x) {
      std::uint8_t* pixel = rgba.data() + x * 4;
      int index = line[static_cast<std::size_t>(x)];
      if (index == transparent) {
        std::memset(pixel, 0, 4);
        continue;
      }
      bool known = index < colours.ColorCount;
      pixel[0] = known ? colours.Colors[index].Red : 0;
      pixel[1] = known ? colours.Colors[index].Green : 0;
      pixel[2] = known ? colours.Colors[index].Blue : 0;
      pixel[3] = 255;
    }
    sink.put(static_cast<std::uint32_t>(canvas_y), static_cast<std::uint32_t>(image.Left), 1, rgba.data(),
             static_cast<std::uint32_t>(visible));
  }

  std::shared_ptr<PictureFile> file_;
  PictureSize size_;
};

}  // namespace

DecoderResult open_gif(std::shared_ptr<PictureFile> file) {
  GifReader reader(*file);
  if (reader.gif == nullptr) return std::unexpected(kLibraryFailureCode);
  if (!advance_to_first_image(reader.gif)) return std::unexpected(kLibraryFailureCode);
  PictureSize size = canvas_size(reader.gif);
  return std::make_shared<GifDecoder>(std::move(file), size);
}

}  // namespace fotarium::platform::imaging
