#include "app/ui/panorama/make_360_photo.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <vector>

#include "app/ui/panorama/look.h"
#include "core/persist/atomic_write.h"
#include "core/persist/file_io.h"
#include "media/encode.h"
#include "media/runtime.h"

namespace fotarium::app::ui {

namespace {

std::vector<std::string_view> words(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (i < text.size()) {
    while (i < text.size() && space(text[i])) ++i;
    std::size_t start = i;
    while (i < text.size() && !space(text[i])) ++i;
    if (i > start) out.push_back(text.substr(start, i - start));
  }
  return out;
}

std::optional<float> decimal(std::string_view word) {
  float value = 0;
  const char* begin = word.data();
  if (!word.empty() && word.front() == '+') ++begin;
  auto [end, ec] = std::from_chars(begin, word.data() + word.size(), value);
  if (ec != std::errc() || end != word.data() + word.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

media::RgbaImage panorama_test_pattern(std::uint32_t width, std::uint32_t height) {
  static constexpr std::uint8_t quarters[4][3] = {{200, 60, 60}, {60, 170, 80}, {60, 90, 210}, {220, 190, 60}};
  media::RgbaImage image;
  image.width = width;
  image.height = height;
  image.pixels.resize(std::size_t{width} * height * 4);
  for (std::uint32_t y = 0; y < height; ++y) {
    std::uint8_t* row = image.pixels.data() + std::size_t{y} * width * 4;
    bool lower = y >= height / 2;
    for (std::uint32_t x = 0; x < width; ++x) {
      std::uint8_t* px = row + std::size_t{x} * 4;
      px[3] = 255;
      if (y % 256 < 6 || x % 256 < 6) {
        px[0] = px[1] = px[2] = 255;
        continue;
      }
      auto q = static_cast<int>(std::floor((static_cast<double>(x) / width * 360 + 45) / 90)) % 4;
      for (int c = 0; c < 3; ++c) px[c] = lower ? quarters[q][c] / 2 : quarters[q][c];
    }
  }
  return image;
}

std::string panorama_xmp_packet(bool gpano) {
  std::string packet = "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>";
  packet += "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">";
  packet += "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">";
  packet += "<rdf:Description rdf:about=\"\" xmlns:GPano=\"http://ns.google.com/photos/1.0/panorama/\" ";
  if (gpano) packet += "GPano:ProjectionType=\"equirectangular\" GPano:UsePanoramaViewer=\"True\"";
  packet += "/>";
  packet += "</rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
  return packet;
}

std::string jpeg_with_xmp(std::string_view jpeg, std::string_view packet) {
  static constexpr std::string_view xmp_namespace{"http://ns.adobe.com/xap/1.0/\0", 29};
  std::size_t length = packet.size() + 31;
  std::string segment = "\xFF\xE1";
  segment += static_cast<char>((length >> 8) & 0xFF);
  segment += static_cast<char>(length & 0xFF);
  segment += xmp_namespace;
  segment += packet;
  std::size_t at = 2;
  if (jpeg.size() > 6 && static_cast<unsigned char>(jpeg[2]) == 0xFF && static_cast<unsigned char>(jpeg[3]) == 0xE0) {
    at = 4 + (std::size_t{static_cast<unsigned char>(jpeg[4])} << 8 | static_cast<unsigned char>(jpeg[5]));
  }
  at = std::min(at, jpeg.size());
  std::string out(jpeg.substr(0, at));
  out += segment;
  out += jpeg.substr(at);
  return out;
}

std::expected<void, std::string> make_360_photo_command(AppState&, std::string_view arguments) {
  std::vector<std::string_view> args = words(arguments);
  if (args.empty()) return std::unexpected(std::string(make_360_photo_usage));
  std::filesystem::path target{std::string(args[0])};
  bool gpano = args.size() < 2 || args[1] != "flip";

  auto runtime = media::media_runtime_start();
  if (!runtime) return std::unexpected(runtime.error());
  std::filesystem::path making = target;
  making.replace_extension("making.jpg");
  auto saved = media::wic_save_picture(panorama_test_pattern(), making, platform::imaging::ContainerFormat::jpeg,
                                       media::PixelFormat::bgr24, 0.9f);
  media::media_runtime_stop(*runtime);
  if (!saved) return std::unexpected(saved.error());
  auto jpeg = core::read_file(making);
  std::error_code ignored;
  std::filesystem::remove(making, ignored);
  if (!jpeg) return std::unexpected(jpeg.error().message());

  auto written = core::write_file_atomically(target, jpeg_with_xmp(*jpeg, panorama_xmp_packet(gpano)));
  if (!written) return std::unexpected(written.error().message());
  return {};
}

std::expected<void, std::string> viewer_look_command(AppState&, std::string_view arguments) {
  std::vector<float> numbers;
  for (std::string_view word : words(arguments)) {
    if (auto value = decimal(word)) numbers.push_back(*value);
  }
  if (numbers.size() != 3) return std::unexpected(std::string(viewer_look_usage));
  pending_look_set(LookAngles{numbers[0], numbers[1], numbers[2]});
  return {};
}

}  // namespace fotarium::app::ui
