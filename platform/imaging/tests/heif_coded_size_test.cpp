// HEIF images decode only when their coded streams declare no more than the file's image
// sizes: real files from outside encoders, grids put together here from their coded
// tiles, and damaged files whose streams or grids declare more.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/imaging/codecs.h"
#include "platform/imaging/heif_coded_size.h"
#include "platform/imaging/tests/address_space.h"
#include "platform/imaging/tests/picture_fixtures.h"
#include "testing/file_fixtures.h"
#include "testing/temp_folder.h"

namespace fotarium::platform::imaging {
namespace {

using core::TempFolder;

std::shared_ptr<PictureFile> open_file(const std::filesystem::path& path) {
  auto file = PictureFile::open(path);
  EXPECT_TRUE(file.has_value()) << path;
  return file ? *file : nullptr;
}

std::string be(std::uint64_t value, int bytes) {
  std::string out;
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>(value >> (8 * i) & 0xff));
  return out;
}

std::string box(std::string_view type, const std::string& body) {
  return be(8 + body.size(), 4) + std::string(type) + body;
}

std::string full_box(std::string_view type, int version, const std::string& body) {
  return box(type, be(version, 1) + be(0, 3) + body);
}

std::string ispe(std::uint32_t width, std::uint32_t height) { return full_box("ispe", 0, be(width, 4) + be(height, 4)); }

std::string grid_descriptor(int rows, int columns, std::uint32_t width, std::uint32_t height) {
  return be(0, 1) + be(0, 1) + be(rows - 1, 1) + be(columns - 1, 1) + be(width, 2) + be(height, 2);
}

// An image item as written here: its properties are whole boxes.
struct Item {
  std::uint32_t id;
  std::string type;
  std::vector<std::string> properties;
  std::string data;
  bool in_idat = false;
};

struct Reference {
  std::string type;
  std::uint32_t from;
  std::vector<std::uint32_t> to;
};

// A HEIF file with these items, their data in 'idat' or in 'mdat' after the 'meta' box.
std::string heif_file(std::uint32_t primary, const std::vector<Item>& items, const std::vector<Reference>& references) {
  const std::string ftyp = box("ftyp", "heic" + be(0, 4) + "mif1heic");
  auto meta_with = [&](std::uint64_t mdat_data) {
    std::string infos, locations, properties, associations, idat, refs;
    std::uint64_t in_mdat = 0;
    int index = 0;
    for (const Item& item : items) {
      infos += full_box("infe", 2, be(item.id, 2) + be(0, 2) + item.type + std::string(1, '\0'));
      std::uint64_t offset = item.in_idat ? idat.size() : mdat_data + in_mdat;
      locations += be(item.id, 2) + be(item.in_idat ? 1 : 0, 2) + be(0, 2) + be(1, 2) + be(offset, 4) +
                   be(item.data.size(), 4);
      if (item.in_idat) {
        idat += item.data;
      } else {
        in_mdat += item.data.size();
      }
      associations += be(item.id, 2) + be(item.properties.size(), 1);
      for (const std::string& property : item.properties) {
        properties += property;
        associations += be(++index, 1);
      }
    }
    for (const Reference& reference : references) {
      std::string to;
      for (std::uint32_t id : reference.to) to += be(id, 2);
      refs += box(reference.type, be(reference.from, 2) + be(reference.to.size(), 2) + to);
    }
    return full_box("meta", 0,
                    full_box("hdlr", 0, be(0, 4) + "pict" + std::string(13, '\0')) + full_box("pitm", 0, be(primary, 2)) +
                        full_box("iinf", 0, be(items.size(), 2) + infos) +
                        full_box("iloc", 1, be(0x4400, 2) + be(items.size(), 2) + locations) +
                        full_box("iref", 0, refs) +
                        box("iprp", box("ipco", properties) + full_box("ipma", 0, be(items.size(), 4) + associations)) +
                        box("idat", idat));
  };
  std::string mdat;
  for (const Item& item : items) {
    if (!item.in_idat) mdat += item.data;
  }
  // The offsets take the same room whatever they are, so the second pass places them.
  const std::string meta = meta_with(ftyp.size() + meta_with(0).size() + 8);
  return ftyp + meta + box("mdat", mdat);
}

// A coded image of an outside encoder's file: its stream's configuration and its data.
struct CodedImage {
  std::string type;
  std::string configuration;
  std::string data;
};

CodedImage coded_image_of(const std::filesystem::path& path) {
  auto file = open_file(path);
  if (!file) return {};
  auto boxes = read_heif_boxes(*file);
  EXPECT_TRUE(boxes.has_value()) << path;
  if (!boxes) return {};
  for (const auto& [id, item] : boxes->items) {
    if (item.type != heif_type("hvc1") && item.type != heif_type("av01")) continue;
    CodedImage image{item.type == heif_type("hvc1") ? "hvc1" : "av01", {}, {}};
    for (std::size_t index : item.properties) {
      const HeifProperty& property = boxes->properties.at(index);
      if (property.type != heif_type("hvcC") && property.type != heif_type("av1C")) continue;
      image.configuration = box(image.type == "hvc1" ? "hvcC" : "av1C",
                                std::string(property.body.begin(), property.body.end()));
    }
    auto data = read_heif_item_data(*file, *boxes, item, 0, 1 << 20);
    EXPECT_TRUE(data.has_value());
    if (data) image.data.assign(data->begin(), data->end());
    return image;
  }
  ADD_FAILURE() << "no coded image in " << path;
  return {};
}

// HEVC by libheif's encoder; AV1 by ImageMagick (a reduced still picture header) or by
// FFmpeg (a full sequence header, with operating points).
enum class Encoder { heif_enc, imagemagick, ffmpeg };

// A gradient of this size encoded by `encoder`.
CodedImage encoded_gradient(const std::filesystem::path& folder, std::uint32_t width, std::uint32_t height,
                            Encoder encoder) {
  const bool av1 = encoder != Encoder::heif_enc;
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  const auto png = folder / (size + ".png");
  if (!run_tool(std::string(convert_tool) + " -size " + size + " gradient:orange-navy " + shell_quoted(png),
                "imagemagick")) {
    return {};
  }
  const auto encoded = folder / (size + (encoder == Encoder::ffmpeg ? "-ffmpeg" : "") + (av1 ? ".avif" : ".heic"));
  bool made = false;
  switch (encoder) {
    case Encoder::heif_enc:
      made = run_tool("heif-enc -q 60 -o " + shell_quoted(encoded) + " " + shell_quoted(png) + " >/dev/null",
                      "libheif-examples");
      break;
    case Encoder::imagemagick:
      made = run_tool(std::string(convert_tool) + " " + shell_quoted(png) + " -quality 60 " + shell_quoted(encoded),
                      "imagemagick");
      break;
    case Encoder::ffmpeg:
      made = run_tool("ffmpeg -nostdin -v error -y -i " + shell_quoted(png) + " -frames:v 1 -c:v libaom-av1 " +
                          shell_quoted(encoded),
                      "ffmpeg");
      break;
  }
  return made ? coded_image_of(encoded) : CodedImage{};
}

std::expected<Bitmap, FailureCode> decode_primary(const std::filesystem::path& path) {
  auto file = open_file(path);
  if (!file) return std::unexpected(kLibraryFailureCode);
  auto decoder = open_heif(file);
  if (!decoder) return std::unexpected(decoder.error());
  return (*decoder)->decode_frame();
}

TEST(HeifCodedSize, OutsideEncodersDeclareTheirImagesSizes) {
  TempFolder folder;
  struct Case {
    std::uint32_t width, height;
    Encoder encoder;
  };
  for (Case c : {Case{64, 48, Encoder::heif_enc}, Case{97, 61, Encoder::heif_enc}, Case{1000, 17, Encoder::heif_enc},
                 Case{97, 61, Encoder::imagemagick}, Case{300, 200, Encoder::imagemagick},
                 Case{97, 61, Encoder::ffmpeg}}) {
    const bool av1 = c.encoder != Encoder::heif_enc;
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " encoder " +
                 std::to_string(static_cast<int>(c.encoder)));
    CodedImage image = encoded_gradient(folder.path(), c.width, c.height, c.encoder);
    ASSERT_FALSE(image.configuration.empty());
    auto body = byte_span(image.configuration).subspan(8);
    std::optional<PictureSize> coded;
    if (av1) {
      // The sequence header is among the first OBUs of the data (header, size, payload).
      auto data = byte_span(image.data);
      for (std::size_t at = 0; at + 2 < data.size() && !coded; at += 2 + data[at + 1]) {
        ASSERT_EQ(data[at] & 0x86, 0x02) << "an OBU with a one-byte header and a size";
        ASSERT_LT(data[at + 1], 0x80);
        if ((data[at] >> 3 & 15) == 1) coded = av1_largest_frame(data.subspan(at + 2, data[at + 1]));
      }
    } else {
      // The parameter sets: VPS, then SPS (each array: type, count, length).
      std::size_t at = 23;
      for (int array = 0; array < body[22] && !coded; ++array) {
        std::size_t length = std::size_t{body[at + 3]} << 8 | body[at + 4];
        if ((body[at] & 0x3f) == 33) coded = hevc_coded_size(body.subspan(at + 5, length));
        at += 5 + length;
      }
    }
    ASSERT_TRUE(coded.has_value());
    EXPECT_GE(coded->width, c.width);
    EXPECT_GE(coded->height, c.height);
    EXPECT_LT(coded->width, c.width + 64);
    EXPECT_LT(coded->height, c.height + 64);
  }
}

TEST(HeifCodedSize, GridsOfRealTilesDecodeAndDamagedOnesAreRefused) {
  TempFolder folder;
  CodedImage tile = encoded_gradient(folder.path(), 128, 128, Encoder::heif_enc);
  ASSERT_FALSE(tile.data.empty());
  const std::string pixi = full_box("pixi", 0, be(3, 1) + be(0x080808, 3));
  auto tile_item = [&](std::uint32_t id, std::vector<std::string> sizes) {
    sizes.insert(sizes.begin(), tile.configuration);
    sizes.push_back(pixi);
    return Item{id, "hvc1", sizes, tile.data};
  };
  auto grid = [&](std::vector<std::string> properties, std::string descriptor) {
    return Item{1, "grid", std::move(properties), std::move(descriptor), true};
  };
  const std::vector<Reference> two_by_two{{"dimg", 1, {2, 3, 2, 3}}};
  struct Case {
    const char* name;
    std::vector<Item> items;
    std::vector<Reference> references;
    bool decodes;
  };
  const Case cases[] = {
      {"tiles cropped at the right and the bottom",
       {grid({ispe(240, 200)}, grid_descriptor(2, 2, 240, 200)), tile_item(2, {ispe(128, 128)}),
        tile_item(3, {ispe(128, 128)})},
       two_by_two,
       true},
      {"tiles without sizes of their own, coding more than their grid",
       {grid({ispe(60, 50)}, grid_descriptor(2, 2, 60, 50)), tile_item(2, {}), tile_item(3, {})},
       two_by_two,
       false},
      {"a grid whose output is larger than its size",
       {grid({ispe(240, 200)}, grid_descriptor(2, 2, 16384, 10240)), tile_item(2, {ispe(128, 128)}),
        tile_item(3, {ispe(128, 128)})},
       two_by_two,
       false},
      {"tiles whose stream codes more than their size",
       {grid({ispe(60, 50)}, grid_descriptor(2, 2, 60, 50)), tile_item(2, {ispe(32, 32)}), tile_item(3, {ispe(32, 32)})},
       two_by_two,
       false},
      {"a tile with two sizes",
       {grid({ispe(240, 200)}, grid_descriptor(2, 2, 240, 200)), tile_item(2, {ispe(128, 128), ispe(4, 4)}),
        tile_item(3, {ispe(128, 128)})},
       two_by_two,
       false},
      {"a grid made of itself",
       {grid({ispe(240, 200)}, grid_descriptor(2, 2, 240, 200)), tile_item(2, {ispe(128, 128)})},
       {{"dimg", 1, {2, 1, 2, 2}}},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = folder / "grid.heic";
    core::write_bytes(path, heif_file(1, c.items, c.references));
    auto file = open_file(path);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(heif_image_within_declared_sizes(*file, 1), c.decodes);
    auto decoded = decode_primary(path);
    ASSERT_EQ(decoded.has_value(), c.decodes);
    if (c.decodes) {
      EXPECT_EQ(decoded->width, 240u);
      EXPECT_EQ(decoded->height, 200u);
      // Each tile runs from orange at its top to navy at its bottom.
      auto red_at_row = [&](std::size_t row) { return decoded->pixels[row * 240 * 4]; };
      EXPECT_GT(red_at_row(0), 200);
      EXPECT_LT(red_at_row(127), 60);
      EXPECT_GT(red_at_row(128), 200);
    } else {
      EXPECT_EQ(decoded.error(), kLibraryFailureCode);
    }
  }
}

TEST(HeifCodedSize, SingleImagesWhoseStreamsCodeMoreThanTheirSizeAreRefused) {
  TempFolder folder;
  for (Encoder encoder : {Encoder::heif_enc, Encoder::imagemagick, Encoder::ffmpeg}) {
    const bool av1 = encoder != Encoder::heif_enc;
    SCOPED_TRACE(static_cast<int>(encoder));
    CodedImage image = encoded_gradient(folder.path(), 200, 130, encoder);
    ASSERT_FALSE(image.data.empty());
    struct Case {
      PictureSize declared;
      bool rotated;
      bool within;
      bool decodes;
    };
    // libheif writes the size of an image turned by a quarter turned as it is shown (its
    // files decode, see the media layer's tests); the size here is not what libheif then
    // makes of it, so that image is refused after decoding, as any that decodes to another
    // size than it declares.
    for (Case c : {Case{{200, 130}, false, true, true}, Case{{130, 200}, true, true, false},
                   Case{{16, 16}, false, false, false}, Case{{200, 60}, false, false, false},
                   Case{{60, 200}, true, false, false}}) {
      SCOPED_TRACE(std::to_string(c.declared.width) + "x" + std::to_string(c.declared.height) +
                   (c.rotated ? " turned" : ""));
      const auto path = folder / (av1 ? "single.avif" : "single.heic");
      std::vector<std::string> properties{image.configuration, ispe(c.declared.width, c.declared.height),
                                          full_box("pixi", 0, be(3, 1) + be(0x080808, 3))};
      if (c.rotated) properties.push_back(box("irot", be(1, 1)));
      core::write_bytes(path, heif_file(1, {Item{1, image.type, properties, image.data}}, {}));
      auto file = open_file(path);
      ASSERT_NE(file, nullptr);
      EXPECT_EQ(heif_image_within_declared_sizes(*file, 1), c.within);
      auto decoded = decode_primary(path);
      ASSERT_EQ(decoded.has_value(), c.decodes);
      if (c.decodes) {
        EXPECT_EQ(decoded->width, 200u);
      }
    }
  }
}

// A fuzzed 928-byte file whose thumbnail, a grid of 16 × 10, declares an output of
// 16384 × 10240 at 10 bits: libheif allocated 1.3 GB for it before anything failed.
TEST(HeifCodedSize, TinyFileDeclaringAHugeGridCostsNoMemory) {
  const auto path = std::filesystem::path(FOTARIUM_IMAGING_FIXTURES) / "heif_fuzzer" / "grid-larger-than-its-ispe.heic";
  EXPECT_TRUE(runs_within_address_space(64, [&] {
    auto file = PictureFile::open(path);
    if (!file) return false;
    auto decoder = open_heif(*file);
    if (!decoder) return false;
    auto thumbnail = (*decoder)->frame_thumbnail();
    if (thumbnail == nullptr || thumbnail->size() != PictureSize{16, 10}) return false;
    auto pixels = thumbnail->copy_pixels();
    return !pixels && pixels.error() == kLibraryFailureCode;
  }));
}

}  // namespace
}  // namespace fotarium::platform::imaging
