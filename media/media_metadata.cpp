// Photo metadata in one record (see media_metadata.h).
#include "media/media_metadata.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <limits>

#include "core/persist/file_io.h"
#include "core/scan/kinds.h"
#include "core/text/unicode.h"
#include "media/metadata_query.h"
#include "media/picture_decoding.h"
#include "media/text_trims.h"
#include "platform/imaging/metadata.h"

namespace fotarium::media {

namespace {

namespace imaging = platform::imaging;
using Kind = MetadataValue::Kind;

// The raw search for an XMP packet reads the head of the file and, for larger files,
// its tail, where editors append packets they could not fit in front.
constexpr std::uint64_t xmp_head_bytes = 2 * 1024 * 1024;
constexpr std::uint64_t xmp_tail_bytes = 512 * 1024;
// A packet without an end marker is taken this far.
constexpr std::size_t xmp_packet_limit = 256 * 1024;

// The namespace of the published Photo Sphere XMP schema, without its scheme and its
// final slash, so that http and https spellings both count.
constexpr std::string_view panorama_namespace = "ns.google.com/photos/1.0/panorama";

// The file name's extension without its dot, lower case; empty for names whose only
// dot is the first character, for "..", and for paths without a file name.
std::string extension_of(const std::filesystem::path& path) {
  const std::string extension = core::file_extension_lower(path.filename().string());
  return extension.empty() ? extension : extension.substr(1);
}

bool is_codec_raw_extension(std::string_view extension) {
  return std::find(CODEC_RAW_EXTENSIONS.begin(), CODEC_RAW_EXTENSIONS.end(), extension) !=
         CODEC_RAW_EXTENSIONS.end();
}

std::string extension_or(const std::string& extension, std::string_view fallback) {
  return extension.empty() ? std::string(fallback) : core::to_upper_ascii(extension);
}

// The format label by the decoder's container and the file's extension: many camera
// RAW files are TIFF inside and are named by their extension.
std::string format_label(ContainerFormat container, const std::filesystem::path& path) {
  const std::string extension = extension_of(path);
  switch (container) {
    case ContainerFormat::jpeg:
      return "JPEG";
    case ContainerFormat::png:
      return "PNG";
    case ContainerFormat::tiff:
      return is_codec_raw_extension(extension) ? core::to_upper_ascii(extension) : "TIFF";
    case ContainerFormat::gif:
      return "GIF";
    case ContainerFormat::bmp:
      return "BMP";
    case ContainerFormat::ico:
      return "ICO";
    case ContainerFormat::heif:
      if (extension == "hif" || extension == "heif") return "HEIF";
      if (extension == "avif") return "AVIF";
      return "HEIC";
    case ContainerFormat::webp:
      return "WebP";
    case ContainerFormat::wmp:
      return "JPEG XR";
    case ContainerFormat::dds:
      return "DDS";
    case ContainerFormat::raw:
      return extension_or(extension, "RAW");
    case ContainerFormat::unknown:
      break;
  }
  return extension_or(extension, "Picture");
}

// A decimal number of a text, read the way every numeric text of the metadata is read.
std::optional<double> decimal_of(std::string_view text) {
  MetadataValue value;
  value.kind = Kind::Text;
  value.text = std::string(core::trim_white_space(text));
  return value_as_float(value);
}

// A rating number as a whole number: halves away from zero, clamped to 32 bits, NaN as 0.
std::int32_t rounded_rating(double value) {
  if (std::isnan(value)) return 0;
  const double rounded = std::round(value);
  if (rounded <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
    return std::numeric_limits<std::int32_t>::min();
  }
  if (rounded >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
    return std::numeric_limits<std::int32_t>::max();
  }
  return static_cast<std::int32_t>(rounded);
}

std::optional<double> positive(std::optional<MetadataValue> value) {
  if (!value) return std::nullopt;
  const std::optional<double> number = value_as_float(*value);
  if (!number || !(*number > 0)) return std::nullopt;
  return number;
}

void read_camera_and_exposure(const imaging::PictureMetadata& reader, MediaMetadata& out) {
  out.camera_make = value_text(query_ifd_tag(reader, 271, "System.Photo.CameraManufacturer"));
  out.camera_model = value_text(query_ifd_tag(reader, 272, "System.Photo.CameraModel"));
  out.lens = value_text(query_exif_tag(reader, 42036, "System.Photo.LensModel"));
  out.exposure_time = positive(query_exif_tag(reader, 33434, "System.Photo.ExposureTime"));
  out.f_number = positive(query_exif_tag(reader, 33437, "System.Photo.FNumber"));
  if (const auto iso = query_exif_tag(reader, 34855, "System.Photo.ISOSpeed")) {
    const std::optional<std::uint64_t> number = value_as_unsigned(*iso);
    if (number && *number != 0) out.iso = static_cast<std::uint32_t>(*number);
  }
  out.focal_length = positive(query_exif_tag(reader, 37386, "System.Photo.FocalLength"));
  out.focal_length_in_film = positive(query_exif_tag(reader, 41989, "System.Photo.FocalLengthInFilm"));
}

// The value of the first of the queries that gives one.
std::optional<MetadataValue> first_xmp_value(const imaging::PictureMetadata& reader,
                                             std::initializer_list<std::string_view> queries) {
  for (std::string_view query : queries) {
    if (auto value = query_metadata(reader, query)) return value;
  }
  return std::nullopt;
}

std::optional<std::string> read_captured(const imaging::PictureMetadata& reader) {
  const std::optional<MetadataValue> candidates[] = {
      query_exif_tag(reader, 36867, ""),
      query_exif_tag(reader, 36868, ""),
      query_ifd_tag(reader, 306, "System.Photo.DateTaken"),
      first_xmp_value(reader, {"/xmp/exif:DateTimeOriginal", "/xmp/photoshop:DateCreated", "/xmp/xmp:CreateDate"}),
  };
  for (const auto& candidate : candidates) {
    const std::optional<std::string> text = value_text(candidate);
    if (!text) continue;
    if (auto date = normalize_date_text(*text)) return date;
  }
  return std::nullopt;
}

std::optional<std::string> read_offset(const imaging::PictureMetadata& reader) {
  for (std::uint16_t tag : {std::uint16_t{36881}, std::uint16_t{36880}}) {
    const std::optional<std::string> text = value_text(query_exif_tag(reader, tag, ""));
    if (!text) continue;
    const std::string_view zone = core::trim_white_space(trim_nuls(core::trim_white_space(*text)));
    if (zone.starts_with('+') || zone.starts_with('-') || zone == "Z") return std::string(zone);
  }
  const std::optional<MetadataValue> xmp_date =
      first_xmp_value(reader, {"/xmp/exif:DateTimeOriginal", "/xmp/photoshop:DateCreated"});
  const std::optional<std::string> text = value_text(xmp_date);
  if (!text) return std::nullopt;
  return offset_from_date_text(*text);
}

// Degrees from a GPS coordinate: a floating-point number as it is, one rational, or
// degrees, minutes and seconds as three rationals (a minutes or seconds rational over 0
// counts 0).
std::optional<double> gps_degrees(const std::optional<MetadataValue>& value) {
  if (!value) return std::nullopt;
  if (value->kind == Kind::Float) return value->float_value;
  if (value->kind != Kind::UnsignedList || value->unsigned_list.empty()) return std::nullopt;
  const auto rational = [](std::uint64_t packed) -> std::optional<double> {
    const auto denominator = static_cast<std::uint32_t>(packed >> 32);
    if (denominator == 0) return std::nullopt;
    return static_cast<double>(static_cast<std::uint32_t>(packed)) / denominator;
  };
  const std::vector<std::uint64_t>& list = value->unsigned_list;
  const std::optional<double> degrees = rational(list[0]);
  if (!degrees || list.size() < 3) return degrees;
  return *degrees + rational(list[1]).value_or(0) / 60 + rational(list[2]).value_or(0) / 3600;
}

bool starts_with_either(const std::optional<std::string>& text, char upper, char lower) {
  return text && !text->empty() && (text->front() == upper || text->front() == lower);
}

std::optional<core::GpsPosition> read_gps(const imaging::PictureMetadata& reader) {
  std::optional<double> latitude = gps_degrees(query_gps_tag(reader, 2, "System.GPS.Latitude"));
  std::optional<double> longitude = gps_degrees(query_gps_tag(reader, 4, "System.GPS.Longitude"));
  if (!latitude || !longitude) return std::nullopt;
  if (starts_with_either(value_text(query_gps_tag(reader, 1, "System.GPS.LatitudeRef")), 'S', 's')) {
    *latitude = -*latitude;
  }
  if (starts_with_either(value_text(query_gps_tag(reader, 3, "System.GPS.LongitudeRef")), 'W', 'w')) {
    *longitude = -*longitude;
  }
  // A NaN fails both tests below and is dropped with the out-of-range values.
  if (!(std::abs(*latitude) <= 90) || !(std::abs(*longitude) <= 180)) return std::nullopt;
  if (*latitude == 0 && *longitude == 0) return std::nullopt;
  return core::GpsPosition{*latitude, *longitude};
}

std::optional<std::int32_t> read_rating(const imaging::PictureMetadata& reader) {
  const std::optional<MetadataValue> value =
      first_xmp_value(reader, {"/xmp/xmp:Rating", "/ifd/xmp/xmp:Rating", "/app1/xmp/xmp:Rating"});
  if (!value) return std::nullopt;
  switch (value->kind) {
    case Kind::Unsigned:
      return static_cast<std::int32_t>(static_cast<std::uint32_t>(value->unsigned_value));
    case Kind::Signed:
      return static_cast<std::int32_t>(static_cast<std::uint32_t>(value->signed_value));
    case Kind::Text: {
      const std::optional<double> number = decimal_of(value->text);
      if (!number) return std::nullopt;
      return rounded_rating(*number);
    }
    default:
      return std::nullopt;
  }
}

void read_queried_fields(const std::filesystem::path& path, MediaMetadata& out) {
  const imaging::PictureMetadata reader = imaging::open_picture_metadata(path);
  if (reader.empty()) return;
  read_camera_and_exposure(reader, out);
  out.captured = read_captured(reader);
  if (out.captured) out.offset = read_offset(reader);
  out.gps = read_gps(reader);
  out.rating = read_rating(reader);
}

// Exactly `size` bytes from `offset`; none when a read fails or the file ends first.
std::optional<std::string> read_exactly_at(int fd, std::uint64_t offset, std::size_t size) {
  std::string bytes(size, '\0');
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = ::pread(fd, bytes.data() + done, size - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return std::nullopt;
    done += static_cast<std::size_t>(got);
  }
  return bytes;
}

// The packet in one part of the file: from its first "<x:xmpmeta" (else "<rdf:RDF") to
// just after the end marker, or 256 KiB on when it has none, never past the part.
std::optional<std::string_view> packet_in(std::string_view part) {
  std::size_t start = part.find("<x:xmpmeta");
  if (start == std::string_view::npos) start = part.find("<rdf:RDF");
  if (start == std::string_view::npos) return std::nullopt;
  std::size_t end = std::string_view::npos;
  for (std::string_view marker : {std::string_view("</x:xmpmeta>"), std::string_view("</rdf:RDF>")}) {
    const std::size_t found = part.find(marker, start);
    if (found != std::string_view::npos) {
      end = found + marker.size();
      break;
    }
  }
  if (end == std::string_view::npos) end = start + std::min(xmp_packet_limit, part.size() - start);
  return part.substr(start, end - start);
}

// The XMP packet found in the file's own bytes, as UTF-8 text; none when the file
// cannot be opened or read, or holds no packet where it is looked for.
std::optional<std::string> read_raw_xmp_packet(const std::filesystem::path& path) {
  const int raw_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (raw_fd < 0) return std::nullopt;
  core::FileDescriptor fd(raw_fd);
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0 || status.st_size < 0) return std::nullopt;
  const auto length = static_cast<std::uint64_t>(status.st_size);

  const std::optional<std::string> head =
      read_exactly_at(fd.get(), 0, static_cast<std::size_t>(std::min(length, xmp_head_bytes)));
  if (!head) return std::nullopt;
  std::optional<std::string> tail;
  if (length > xmp_head_bytes) {
    const std::uint64_t tail_size = std::min(length - xmp_head_bytes, xmp_tail_bytes);
    tail = read_exactly_at(fd.get(), length - tail_size, static_cast<std::size_t>(tail_size));
    if (!tail) return std::nullopt;
  }
  std::optional<std::string_view> packet = packet_in(*head);
  if (!packet && tail) packet = packet_in(*tail);
  if (!packet) return std::nullopt;
  return core::decode_utf8_lossy(*packet);
}

std::optional<std::string> trimmed_property(std::string_view packet, std::string_view name) {
  const std::optional<std::string> value = find_xmp_property(packet, std::span(&name, 1));
  if (!value) return std::nullopt;
  const std::string_view trimmed = core::trim_white_space(*value);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

void read_packet_fields(const std::string& packet, MediaMetadata& out) {
  constexpr std::array<std::string_view, 2> rating_names = {"xmp:Rating", "xap:Rating"};
  if (const auto text = find_xmp_property(packet, rating_names)) {
    if (const std::optional<double> number = decimal_of(*text)) out.rating = rounded_rating(*number);
  }
  out.tagged = trimmed_property(packet, "photomechanic:Tagged");
  out.projection = trimmed_property(packet, "GPano:ProjectionType");
  out.panorama = packet.find(panorama_namespace) != std::string::npos;
  if (out.captured) return;
  constexpr std::array<std::string_view, 2> date_names = {"exif:DateTimeOriginal", "photoshop:DateCreated"};
  const std::optional<std::string> date = find_xmp_property(packet, date_names);
  if (!date) return;
  out.captured = normalize_date_text(*date);
  if (out.captured) out.offset = offset_from_date_text(*date);
}

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// Whether the character that ends just before `position` is a letter, a digit or "_",
// so that a name found there is only the end of a longer name. Only the last four bytes
// are looked at (no character is longer); bytes that are no whole character there are
// none of those.
bool continues_a_name(std::string_view text, std::size_t position) {
  if (position == 0) return false;
  std::size_t start = position - 1;
  while (start > 0 && position - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
  const std::string_view last = text.substr(start, position - start);
  std::size_t index = 0;
  const char32_t previous = core::next_code_point(last, index);
  if (index != last.size()) return false;
  return previous == U'_' || core::is_alphanumeric(previous);
}

}  // namespace

std::expected<MediaMetadata, std::string> read_media_metadata(const std::filesystem::path& path) {
  std::expected<WicPicture, std::string> picture = wic_open_picture(path);
  if (!picture) return std::unexpected(picture.error());
  MediaMetadata out;
  out.orientation = picture->orientation;
  const bool turned = out.orientation >= 5 && out.orientation <= 8;
  out.width = turned ? picture->height : picture->width;
  out.height = turned ? picture->width : picture->height;
  out.format = format_label(picture->container_format, path);
  read_queried_fields(path, out);
  if (const std::optional<std::string> packet = read_raw_xmp_packet(path)) read_packet_fields(*packet, out);
  if (out.rating && (*out.rating < -1 || *out.rating > 5)) out.rating.reset();
  return out;
}

std::optional<std::string> normalize_date_text(std::string_view text) {
  text = trim_nuls(core::trim_white_space(text));
  if (text.size() < 19) return std::nullopt;
  for (std::size_t position : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18}) {
    if (!is_ascii_digit(text[position])) return std::nullopt;
  }
  if (text.substr(0, 4) == "0000" || text.substr(5, 2) == "00") return std::nullopt;
  std::string date;
  date.reserve(19);
  date.append(text.substr(0, 4)).append("-").append(text.substr(5, 2)).append("-").append(text.substr(8, 2));
  date.append("T").append(text.substr(11, 2)).append(":").append(text.substr(14, 2)).append(":");
  date.append(text.substr(17, 2));
  return date;
}

std::optional<std::string> offset_from_date_text(std::string_view text) {
  if (text.size() < 19) return std::nullopt;
  std::size_t position = 19;
  while (position < text.size() && (is_ascii_digit(text[position]) || text[position] == '.')) ++position;
  const std::string_view rest = text.substr(position);
  if (rest.starts_with('+') || rest.starts_with('-')) return std::string(rest);
  if (rest == "Z") return std::string(rest);
  return std::nullopt;
}

std::optional<std::string> find_xmp_property(std::string_view packet, std::span<const std::string_view> names) {
  for (std::string_view name : names) {
    if (name.empty()) continue;
    for (std::size_t at = packet.find(name); at != std::string_view::npos; at = packet.find(name, at + name.size())) {
      if (continues_a_name(packet, at)) continue;
      const std::size_t after = at + name.size();
      if (after < packet.size() && packet[after] == '=') {
        // A packet cut off right after the "=" holds no value for any name.
        if (after + 1 == packet.size()) return std::nullopt;
        const char quote = packet[after + 1];
        if (quote == '"' || quote == '\'') {
          const std::size_t close = packet.find(quote, after + 2);
          if (close != std::string_view::npos) return std::string(packet.substr(after + 2, close - after - 2));
          continue;
        }
      }
      if (after < packet.size() && packet[after] == '>' && at > 0 && packet[at - 1] == '<') {
        const std::size_t close = packet.find('<', after + 1);
        if (close != std::string_view::npos) return std::string(packet.substr(after + 1, close - after - 1));
      }
    }
  }
  return std::nullopt;
}

FourCC track_sample_entry_code(const Mp4Track& track) {
  const Mp4Box* box = &track.trak;
  for (FourCC type : {FourCC("mdia"), FourCC("minf"), FourCC("stbl"), FourCC("stsd")}) {
    box = first_child(*box, type);
    if (box == nullptr) return FourCC();
  }
  if (box->payload.size() < 16) return FourCC();
  return FourCC::from_bytes(box->payload.data() + 12);
}

}  // namespace fotarium::media
