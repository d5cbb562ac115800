// Picture metadata queries answered from exiv2 (see metadata.h).
#include "platform/imaging/metadata.h"

#include <libheif/heif.h>

#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <mutex>

#include <exiv2/exiv2.hpp>

#include "core/text/unicode.h"
#include "platform/byte_reader.h"

namespace fotarium::platform::imaging {

struct PictureMetadata::Contents {
  Exiv2::ExifData exif;
  Exiv2::XmpData xmp;
  // JPEG files keep their EXIF under the "/app1" root; every other file under "/".
  bool jpeg = false;
};

namespace {

// Where a query of the table is asked.
enum class QueryForm : std::uint8_t {
  // An EXIF tag path after the file's root: "/app1/" for JPEG files, "/" for the others.
  ExifTag,
  // An XMP property after "/xmp/", "/ifd/xmp/" or "/app1/xmp/".
  XmpProperty,
  // A named property of the picture, converted to the property's own type.
  NamedProperty,
};

struct QueryMapping {
  QueryForm form;
  std::string_view query;
  std::string_view exif_key;  // empty when the query has no EXIF source
  std::string_view xmp_key;   // empty when the query has no XMP source
  PropertyKind property_kind = PropertyKind::Unicode;  // NamedProperty only
};

// Every query this layer answers, and the exiv2 keys behind it. A named property reads
// its EXIF source first and its XMP source when the file has no such EXIF value.
// System.Photo.DateTaken and System.GPS.Latitude/Longitude are left out on purpose: the
// reader gives them as a file time and as three floating-point numbers, types no caller
// reads, so they never answer.
constexpr std::array kQueries = {
    QueryMapping{QueryForm::ExifTag, "ifd/{ushort=271}", "Exif.Image.Make", ""},
    QueryMapping{QueryForm::ExifTag, "ifd/{ushort=272}", "Exif.Image.Model", ""},
    QueryMapping{QueryForm::ExifTag, "ifd/{ushort=274}", "Exif.Image.Orientation", ""},
    QueryMapping{QueryForm::ExifTag, "ifd/{ushort=306}", "Exif.Image.DateTime", ""},
    QueryMapping{QueryForm::ExifTag, "ifd/exif/{ushort=33434}", "Exif.Photo.ExposureTime", ""},
    QueryMapping{QueryForm::ExifTag, "ifd/exif/{ushort=33437}", "Exif.Photo.FNumber", ""},
    QueryMapping{QueryForm::ExifTag, "ifd/exif/{ushort=34855}", "Exif.Photo.ISOSpeedRatings", ""},
    QueryMapping{QueryForm::ExifTag, "ifd/exif/{ushort=36867}", "Exif.Photo.DateTimeOriginal", ""},
    QueryMapping{QueryForm::ExifTag, "ifd/exif/{ushort=36868}", "Exif.Photo.DateTimeDigitized", ""},
    QueryMapping{QueryForm::ExifTag, "ifd/exif/{ushort=36880}", "Exif.Photo.OffsetTime", ""},
    QueryMapping{QueryForm::ExifTag, "ifd/exif/{ushort=36881}", "Exif.Photo.OffsetTimeOriginal", ""},
    QueryMapping{QueryForm::ExifTag, "ifd/exif/{ushort=37386}", "Exif.Photo.FocalLength", ""},
    QueryMapping{QueryForm::ExifTag, "ifd/exif/{ushort=41989}", "Exif.Photo.FocalLengthIn35mmFilm", ""},
    QueryMapping{QueryForm::ExifTag, "ifd/exif/{ushort=42036}", "Exif.Photo.LensModel", ""},
    QueryMapping{QueryForm::ExifTag, "ifd/gps/{ushort=1}", "Exif.GPSInfo.GPSLatitudeRef", ""},
    QueryMapping{QueryForm::ExifTag, "ifd/gps/{ushort=2}", "Exif.GPSInfo.GPSLatitude", ""},
    QueryMapping{QueryForm::ExifTag, "ifd/gps/{ushort=3}", "Exif.GPSInfo.GPSLongitudeRef", ""},
    QueryMapping{QueryForm::ExifTag, "ifd/gps/{ushort=4}", "Exif.GPSInfo.GPSLongitude", ""},
    QueryMapping{QueryForm::XmpProperty, "xmp:Rating", "", "Xmp.xmp.Rating"},
    QueryMapping{QueryForm::XmpProperty, "xmp:CreateDate", "", "Xmp.xmp.CreateDate"},
    QueryMapping{QueryForm::XmpProperty, "tiff:Orientation", "", "Xmp.tiff.Orientation"},
    QueryMapping{QueryForm::XmpProperty, "exif:DateTimeOriginal", "", "Xmp.exif.DateTimeOriginal"},
    QueryMapping{QueryForm::XmpProperty, "photoshop:DateCreated", "", "Xmp.photoshop.DateCreated"},
    QueryMapping{QueryForm::NamedProperty, "System.Photo.Orientation", "Exif.Image.Orientation",
                 "Xmp.tiff.Orientation", PropertyKind::UInt16},
    QueryMapping{QueryForm::NamedProperty, "System.Photo.CameraManufacturer", "Exif.Image.Make", "Xmp.tiff.Make",
                 PropertyKind::Unicode},
    QueryMapping{QueryForm::NamedProperty, "System.Photo.CameraModel", "Exif.Image.Model", "Xmp.tiff.Model",
                 PropertyKind::Unicode},
    QueryMapping{QueryForm::NamedProperty, "System.Photo.LensModel", "Exif.Photo.LensModel", "Xmp.exifEX.LensModel",
                 PropertyKind::Unicode},
    QueryMapping{QueryForm::NamedProperty, "System.Photo.ExposureTime", "Exif.Photo.ExposureTime",
                 "Xmp.exif.ExposureTime", PropertyKind::Float64},
    QueryMapping{QueryForm::NamedProperty, "System.Photo.FNumber", "Exif.Photo.FNumber", "Xmp.exif.FNumber",
                 PropertyKind::Float64},
    QueryMapping{QueryForm::NamedProperty, "System.Photo.ISOSpeed", "Exif.Photo.ISOSpeedRatings",
                 "Xmp.exif.ISOSpeedRatings", PropertyKind::UInt16},
    QueryMapping{QueryForm::NamedProperty, "System.Photo.FocalLength", "Exif.Photo.FocalLength",
                 "Xmp.exif.FocalLength", PropertyKind::Float64},
    QueryMapping{QueryForm::NamedProperty, "System.Photo.FocalLengthInFilm", "Exif.Photo.FocalLengthIn35mmFilm",
                 "Xmp.exif.FocalLengthIn35mmFilm", PropertyKind::UInt16},
    QueryMapping{QueryForm::NamedProperty, "System.GPS.LatitudeRef", "Exif.GPSInfo.GPSLatitudeRef", "",
                 PropertyKind::Unicode},
    QueryMapping{QueryForm::NamedProperty, "System.GPS.LongitudeRef", "Exif.GPSInfo.GPSLongitudeRef", "",
                 PropertyKind::Unicode},
};

constexpr std::array<std::string_view, 3> kXmpRoots = {"/xmp/", "/ifd/xmp/", "/app1/xmp/"};

const QueryMapping* find_mapping(QueryForm form, std::string_view query) {
  for (const QueryMapping& mapping : kQueries) {
    if (mapping.form == form && mapping.query == query) return &mapping;
  }
  return nullptr;
}

const QueryMapping* mapping_for(std::string_view query, bool jpeg) {
  if (query.starts_with("System.")) return find_mapping(QueryForm::NamedProperty, query);
  for (std::string_view root : kXmpRoots) {
    if (query.starts_with(root)) return find_mapping(QueryForm::XmpProperty, query.substr(root.size()));
  }
  const std::string_view exif_root = jpeg ? "/app1/" : "/";
  if (query.starts_with(exif_root)) return find_mapping(QueryForm::ExifTag, query.substr(exif_root.size()));
  return nullptr;
}

// --- Reading the file ---------------------------------------------------------------

std::mutex xmp_toolkit_lock;

void lock_xmp_toolkit(void*, bool lock) {
  if (lock) {
    xmp_toolkit_lock.lock();
  } else {
    xmp_toolkit_lock.unlock();
  }
}

// exiv2's XMP toolkit must be started once, with a lock, before threads parse packets;
// its warnings would only clutter the program's error output.
void start_exiv2() {
  static std::once_flag once;
  std::call_once(once, [] {
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    Exiv2::XmpParser::initialize(lock_xmp_toolkit, nullptr);
    // Canon's CR3 and other ISO base media files; HEIF and AVIF are read through libheif.
    Exiv2::enableBMFF(true);
  });
}

// Whether the file starts like a HEIF or AVIF file (libheif knows it, whether or not a
// decoder for its pictures is present).
bool is_heif_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::array<char, 64> head{};
  in.read(head.data(), head.size());
  const auto got = static_cast<int>(in.gcount());
  if (got < 12) return false;
  const heif_filetype_result result = heif_check_filetype(reinterpret_cast<const std::uint8_t*>(head.data()), got);
  return result == heif_filetype_yes_supported || result == heif_filetype_yes_unsupported;
}

struct HeifContextDeleter {
  void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HeifHandleDeleter {
  void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};

// The EXIF block of a HEIF file begins with the 32-bit big-endian distance from the end
// of those four bytes to the TIFF header; some writers put "Exif\0\0" before the header.
void decode_heif_exif(const std::vector<std::uint8_t>& block, Exiv2::ExifData& exif) {
  const std::optional<std::uint32_t> skip = read_be32(block, 0);
  if (!skip || *skip > block.size() - 4) return;
  std::size_t start = 4 + static_cast<std::size_t>(*skip);
  constexpr std::string_view exif_marker{"Exif\0\0", 6};
  if (block.size() - start >= exif_marker.size() &&
      text_of(block, start, start + exif_marker.size()) == exif_marker) {
    start += exif_marker.size();
  }
  if (block.size() - start < 8) return;
  Exiv2::ExifParser::decode(exif, block.data() + start, static_cast<std::uint32_t>(block.size() - start));
}

void read_heif_metadata(const std::filesystem::path& path, PictureMetadata::Contents& contents) {
  std::unique_ptr<heif_context, HeifContextDeleter> context(heif_context_alloc());
  if (!context) return;
  if (heif_context_read_from_file(context.get(), path.c_str(), nullptr).code != heif_error_Ok) return;
  heif_image_handle* primary = nullptr;
  if (heif_context_get_primary_image_handle(context.get(), &primary).code != heif_error_Ok) return;
  std::unique_ptr<heif_image_handle, HeifHandleDeleter> handle(primary);

  const int count = heif_image_handle_get_number_of_metadata_blocks(handle.get(), nullptr);
  if (count <= 0) return;
  std::vector<heif_item_id> ids(static_cast<std::size_t>(count));
  const int listed = heif_image_handle_get_list_of_metadata_block_IDs(handle.get(), nullptr, ids.data(), count);
  ids.resize(static_cast<std::size_t>(std::max(listed, 0)));
  bool have_exif = false;
  bool have_xmp = false;
  for (heif_item_id id : ids) {
    const std::string_view type = heif_image_handle_get_metadata_type(handle.get(), id);
    const std::string_view content_type = heif_image_handle_get_metadata_content_type(handle.get(), id);
    const bool exif = type == "Exif" && !have_exif;
    const bool xmp = type == "mime" && content_type == "application/rdf+xml" && !have_xmp;
    if (!exif && !xmp) continue;
    std::vector<std::uint8_t> block(heif_image_handle_get_metadata_size(handle.get(), id));
    if (heif_image_handle_get_metadata(handle.get(), id, block.data()).code != heif_error_Ok) continue;
    if (exif) {
      decode_heif_exif(block, contents.exif);
      have_exif = !contents.exif.empty();
    } else if (Exiv2::XmpParser::decode(contents.xmp, std::string(block.begin(), block.end())) == 0) {
      have_xmp = !contents.xmp.empty();
    }
  }
}

void read_exiv2_metadata(const std::filesystem::path& path, PictureMetadata::Contents& contents) {
  auto image = Exiv2::ImageFactory::open(path.string(), false);
  if (image.get() == nullptr) return;
  image->readMetadata();
  contents.exif = image->exifData();
  contents.xmp = image->xmpData();
  contents.jpeg = image->mimeType() == "image/jpeg";
}

// --- Answers ----------------------------------------------------------------------

PropertyValue vector_of(PropertyKind kind, std::size_t count) {
  PropertyValue value;
  value.kind = kind;
  value.vector = count > 1;
  return value;
}

template <class Rational>
const std::vector<Rational>* rationals_of(const Exiv2::Value& value) {
  const auto* typed = dynamic_cast<const Exiv2::ValueType<Rational>*>(&value);
  return typed == nullptr ? nullptr : &typed->value_;
}

// The value as the file stores it; none for types the reader does not give.
std::optional<PropertyValue> stored_value(const Exiv2::Exifdatum& datum) {
  const Exiv2::Value& value = datum.value();
  const long count = value.count();
  if (count <= 0) return std::nullopt;
  const auto n = static_cast<std::size_t>(count);
  switch (datum.typeId()) {
    case Exiv2::unsignedByte:
    case Exiv2::unsignedShort:
    case Exiv2::unsignedLong:
    case Exiv2::tiffIfd: {
      const PropertyKind kind = datum.typeId() == Exiv2::unsignedByte    ? PropertyKind::UInt8
                                : datum.typeId() == Exiv2::unsignedShort ? PropertyKind::UInt16
                                                                         : PropertyKind::UInt32;
      PropertyValue out = vector_of(kind, n);
      for (long i = 0; i < count; ++i) out.unsigned_values.push_back(static_cast<std::uint32_t>(value.toLong(i)));
      return out;
    }
    case Exiv2::signedByte:
    case Exiv2::signedShort:
    case Exiv2::signedLong: {
      const PropertyKind kind = datum.typeId() == Exiv2::signedByte    ? PropertyKind::Int8
                                : datum.typeId() == Exiv2::signedShort ? PropertyKind::Int16
                                                                       : PropertyKind::Int32;
      PropertyValue out = vector_of(kind, n);
      for (long i = 0; i < count; ++i) {
        const long element = value.toLong(i);
        // Bytes are kept unsigned by exiv2 whatever their declared type.
        out.signed_values.push_back(kind == PropertyKind::Int8 ? static_cast<std::int8_t>(element) : element);
      }
      return out;
    }
    case Exiv2::unsignedRational: {
      const auto* rationals = rationals_of<Exiv2::URational>(value);
      if (rationals == nullptr) return std::nullopt;
      PropertyValue out = vector_of(PropertyKind::UnsignedRational, rationals->size());
      for (const auto& [numerator, denominator] : *rationals) {
        out.unsigned_values.push_back(pack_rational(numerator, denominator));
      }
      return out;
    }
    case Exiv2::signedRational: {
      const auto* rationals = rationals_of<Exiv2::Rational>(value);
      if (rationals == nullptr) return std::nullopt;
      PropertyValue out = vector_of(PropertyKind::SignedRational, rationals->size());
      for (const auto& [numerator, denominator] : *rationals) {
        out.signed_values.push_back(pack_signed_rational(numerator, denominator));
      }
      return out;
    }
    case Exiv2::tiffFloat:
    case Exiv2::tiffDouble: {
      PropertyValue out = vector_of(datum.typeId() == Exiv2::tiffFloat ? PropertyKind::Float32 : PropertyKind::Float64, n);
      for (long i = 0; i < count; ++i) out.float_values.push_back(value.toFloat(i));
      return out;
    }
    case Exiv2::asciiString: {
      // The text up to its first NUL, as a C string would read.
      PropertyValue out = vector_of(PropertyKind::Ascii, 1);
      out.text = value.toString();
      return out;
    }
    case Exiv2::undefined: {
      PropertyValue out = vector_of(PropertyKind::Bytes, 1);
      out.text.resize(static_cast<std::size_t>(value.size()));
      value.copy(reinterpret_cast<Exiv2::byte*>(out.text.data()), Exiv2::invalidByteOrder);
      return out;
    }
    default:
      return std::nullopt;
  }
}

std::optional<PropertyValue> stored_value(const Exiv2::Xmpdatum& datum) {
  if (datum.typeId() != Exiv2::xmpText) return std::nullopt;
  PropertyValue out = vector_of(PropertyKind::Unicode, 1);
  out.text = datum.toString();
  return out;
}

std::optional<double> parse_real(std::string_view text) {
  text = core::trim_white_space(text);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// XMP writes rationals as "1/250"; plain numbers pass as they are.
std::optional<double> real_from_text(std::string_view text) {
  const auto slash = text.find('/');
  if (slash == std::string_view::npos) return parse_real(text);
  const auto numerator = parse_real(text.substr(0, slash));
  const auto denominator = parse_real(text.substr(slash + 1));
  if (!numerator || !denominator || *denominator == 0) return std::nullopt;
  return *numerator / *denominator;
}

std::optional<double> first_real(const PropertyValue& value) {
  switch (value.kind) {
    case PropertyKind::UnsignedRational: {
      const std::uint64_t packed = value.unsigned_values.front();
      const auto denominator = static_cast<std::uint32_t>(packed >> 32);
      if (denominator == 0) return std::nullopt;
      return static_cast<double>(static_cast<std::uint32_t>(packed)) / denominator;
    }
    case PropertyKind::SignedRational: {
      const auto packed = static_cast<std::uint64_t>(value.signed_values.front());
      const auto denominator = static_cast<std::int32_t>(packed >> 32);
      if (denominator == 0) return std::nullopt;
      return static_cast<double>(static_cast<std::int32_t>(packed)) / denominator;
    }
    case PropertyKind::UInt8:
    case PropertyKind::UInt16:
    case PropertyKind::UInt32:
      return static_cast<double>(value.unsigned_values.front());
    case PropertyKind::Int8:
    case PropertyKind::Int16:
    case PropertyKind::Int32:
      return static_cast<double>(value.signed_values.front());
    case PropertyKind::Float32:
    case PropertyKind::Float64:
      return value.float_values.front();
    case PropertyKind::Ascii:
    case PropertyKind::Unicode:
      return real_from_text(value.text);
    case PropertyKind::Bytes:
      return std::nullopt;
  }
  return std::nullopt;
}

// A stored value given as a named property's own type.
std::optional<PropertyValue> as_property(const PropertyValue& stored, PropertyKind kind) {
  PropertyValue out = vector_of(kind, 1);
  switch (kind) {
    case PropertyKind::Unicode:
      if (stored.kind != PropertyKind::Ascii && stored.kind != PropertyKind::Unicode) return std::nullopt;
      out.text = core::decode_utf8_lossy(stored.text);
      return out;
    case PropertyKind::Float64: {
      const auto real = first_real(stored);
      if (!real) return std::nullopt;
      out.float_values.push_back(*real);
      return out;
    }
    case PropertyKind::UInt16: {
      const auto real = first_real(stored);
      if (!real || *real < 0 || *real > 65535 || *real != std::floor(*real)) return std::nullopt;
      out.unsigned_values.push_back(static_cast<std::uint64_t>(*real));
      return out;
    }
    default:
      return std::nullopt;
  }
}

std::optional<PropertyValue> exif_answer(const Exiv2::ExifData& exif, std::string_view key) {
  if (key.empty()) return std::nullopt;
  const auto found = exif.findKey(Exiv2::ExifKey(std::string(key)));
  if (found == exif.end()) return std::nullopt;
  return stored_value(*found);
}

std::optional<PropertyValue> xmp_answer(const Exiv2::XmpData& xmp, std::string_view key, bool first_element) {
  if (key.empty()) return std::nullopt;
  const auto found = xmp.findKey(Exiv2::XmpKey(std::string(key)));
  if (found == xmp.end()) return std::nullopt;
  if (!first_element) return stored_value(*found);
  // A named property takes the first element of an XMP list (ISO speeds are a sequence).
  if (found->count() < 1) return std::nullopt;
  PropertyValue out = vector_of(PropertyKind::Unicode, 1);
  out.text = found->typeId() == Exiv2::xmpText ? found->toString() : found->toString(0);
  return out;
}

std::optional<PropertyValue> answer(const PictureMetadata::Contents& contents, const QueryMapping& mapping) {
  if (mapping.form != QueryForm::NamedProperty) {
    if (auto value = exif_answer(contents.exif, mapping.exif_key)) return value;
    return xmp_answer(contents.xmp, mapping.xmp_key, false);
  }
  if (auto value = exif_answer(contents.exif, mapping.exif_key)) return as_property(*value, mapping.property_kind);
  if (auto value = xmp_answer(contents.xmp, mapping.xmp_key, true)) return as_property(*value, mapping.property_kind);
  return std::nullopt;
}

}  // namespace

PictureMetadata::PictureMetadata() = default;

PictureMetadata::PictureMetadata(std::shared_ptr<const Contents> contents) : contents_(std::move(contents)) {}

bool PictureMetadata::empty() const { return !contents_ || (contents_->exif.empty() && contents_->xmp.empty()); }

std::optional<PropertyValue> PictureMetadata::query(std::string_view query) const {
  if (!contents_) return std::nullopt;
  const QueryMapping* mapping = mapping_for(query, contents_->jpeg);
  if (mapping == nullptr) return std::nullopt;
  try {
    return answer(*contents_, *mapping);
  } catch (...) {
    // exiv2 reports a value it cannot give as an exception; here it is simply absent.
    return std::nullopt;
  }
}

PictureMetadata open_picture_metadata(const std::filesystem::path& path) {
  start_exiv2();
  auto contents = std::make_shared<PictureMetadata::Contents>();
  try {
    if (is_heif_file(path)) {
      read_heif_metadata(path, *contents);
    } else {
      read_exiv2_metadata(path, *contents);
    }
  } catch (...) {
    // Whatever was read before the failure stands; a damaged file answers fewer queries.
  }
  return PictureMetadata(std::move(contents));
}

}  // namespace fotarium::platform::imaging
