// A picture file's metadata (EXIF, XMP), read once and then asked one query at a time in
// the query language of the Windows imaging metadata reader: "/app1/ifd/{ushort=274}",
// "/ifd/exif/{ushort=33434}", "/xmp/xmp:Rating", "System.Photo.Orientation" and so on.
//
// Each answer keeps the type the file stores the value in, the way that reader gives it:
// EXIF BYTE, SHORT and LONG as unsigned numbers, RATIONAL packed into 64 bits (numerator
// in the low 32 bits, denominator in the high 32), several values as a vector, ASCII as
// the bytes up to the first NUL, UNDEFINED as bytes, XMP simple values as text. Turning
// an answer into a number or a text is the caller's business.
//
// Built on exiv2 (JPEG, TIFF and TIFF-based camera files, PNG, WebP, and the rest exiv2
// knows); the EXIF and XMP blocks of HEIF and AVIF files come from libheif and are
// decoded by exiv2. Nothing here fails loudly: a file that cannot be read gives metadata
// that answers no query.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fotarium::platform::imaging {

// The stored type of one answer.
enum class PropertyKind : std::uint8_t {
  UInt8,             // EXIF BYTE
  UInt16,            // EXIF SHORT
  UInt32,            // EXIF LONG (and IFD offsets)
  Int8,              // EXIF SBYTE
  Int16,             // EXIF SSHORT
  Int32,             // EXIF SLONG
  UnsignedRational,  // EXIF RATIONAL, packed
  SignedRational,    // EXIF SRATIONAL, packed the same way from the two signed halves
  Float32,           // TIFF FLOAT
  Float64,           // TIFF DOUBLE
  Ascii,             // EXIF ASCII: 8-bit text that need not be valid UTF-8
  Unicode,           // text known to be Unicode (XMP, named properties), as UTF-8
  Bytes,             // EXIF UNDEFINED
};

struct PropertyValue {
  PropertyKind kind = PropertyKind::UInt32;
  // Several elements (EXIF count above 1). Ascii, Unicode and Bytes are never vectors.
  bool vector = false;
  // UInt8, UInt16, UInt32 and UnsignedRational elements.
  std::vector<std::uint64_t> unsigned_values;
  // Int8, Int16, Int32 and SignedRational elements.
  std::vector<std::int64_t> signed_values;
  // Float32 and Float64 elements.
  std::vector<double> float_values;
  // The one text of Ascii and Unicode; all the bytes of Bytes.
  std::string text;

  friend bool operator==(const PropertyValue&, const PropertyValue&) = default;
};

// The packed form of a rational: numerator in the low 32 bits, denominator in the high 32.
constexpr std::uint64_t pack_rational(std::uint32_t numerator, std::uint32_t denominator) {
  return (std::uint64_t{denominator} << 32) | numerator;
}
constexpr std::int64_t pack_signed_rational(std::int32_t numerator, std::int32_t denominator) {
  return static_cast<std::int64_t>(pack_rational(static_cast<std::uint32_t>(numerator),
                                                 static_cast<std::uint32_t>(denominator)));
}

// The metadata of one picture file. Copies share the read data; a handle may move to
// another thread, and queries on one handle may run on several threads at once.
class PictureMetadata {
 public:
  // Metadata that answers no query.
  PictureMetadata();

  // The answer to one query, or none when the file has no such value, the value is of a
  // type the reader does not give, or the query is not one this layer knows.
  std::optional<PropertyValue> query(std::string_view query) const;

  // Whether the file gave any EXIF or XMP value at all.
  bool empty() const;

  struct Contents;

 private:
  friend PictureMetadata open_picture_metadata(const std::filesystem::path& path);
  explicit PictureMetadata(std::shared_ptr<const Contents> contents);

  std::shared_ptr<const Contents> contents_;
};

// Reads the EXIF and XMP of the picture file at `path` once. A missing or unreadable file,
// or one without metadata, gives metadata that answers no query.
PictureMetadata open_picture_metadata(const std::filesystem::path& path);

}  // namespace fotarium::platform::imaging
