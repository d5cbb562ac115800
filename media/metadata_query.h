// One picture metadata query at a time, as a typed value, and that value as the number or
// text a reader of photo metadata needs. None of these fails: a missing or unreadable
// value is simply none.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/imaging/metadata.h"

namespace fotarium::media {

// The typed value of one metadata query.
struct MetadataValue {
  enum class Kind : std::uint8_t {
    Unsigned,          // `unsigned_value`
    Signed,            // `signed_value`
    UnsignedRational,  // `unsigned_value`: numerator in the low 32 bits, denominator in the high 32
    SignedRational,    // `signed_value`: the same with a signed numerator and denominator
    Float,             // `float_value`
    Text,              // `text`
    UnsignedList,      // `unsigned_list` (rational arrays keep the packed form)
    SignedList,        // `signed_list` (signed rationals, packed)
  };

  Kind kind = Kind::Unsigned;
  std::uint64_t unsigned_value = 0;
  std::int64_t signed_value = 0;
  double float_value = 0;
  std::string text;
  std::vector<std::uint64_t> unsigned_list;
  std::vector<std::int64_t> signed_list;

  friend bool operator==(const MetadataValue&, const MetadataValue&) = default;

  static MetadataValue of_unsigned(Kind kind, std::uint64_t number) {
    MetadataValue value;
    value.kind = kind;
    value.unsigned_value = number;
    return value;
  }
  static MetadataValue of_signed(Kind kind, std::int64_t number) {
    MetadataValue value;
    value.kind = kind;
    value.signed_value = number;
    return value;
  }
  static MetadataValue of_float(double number) {
    MetadataValue value;
    value.kind = Kind::Float;
    value.float_value = number;
    return value;
  }
  static MetadataValue of_text(std::string text) {
    MetadataValue value;
    value.kind = Kind::Text;
    value.text = std::move(text);
    return value;
  }
  static MetadataValue of_unsigned_list(std::vector<std::uint64_t> numbers) {
    MetadataValue value;
    value.kind = Kind::UnsignedList;
    value.unsigned_list = std::move(numbers);
    return value;
  }
};

// The picture's value at one query path ("/app1/ifd/{ushort=274}", "/xmp/xmp:Rating",
// "System.Photo.Orientation", ...); none when the path is missing or its type is one no
// reader uses.
std::optional<MetadataValue> query_metadata(const platform::imaging::PictureMetadata& reader, std::string_view query);

// A tag of the first EXIF directory, tried at "/app1/ifd/{ushort=N}" (JPEG), then at
// "/ifd/{ushort=N}" (TIFF-based and the other files), then as the named property when
// `property_name` is not empty.
std::optional<MetadataValue> query_ifd_tag(const platform::imaging::PictureMetadata& reader, std::uint16_t tag,
                                           std::string_view property_name);
// The same for a tag of the EXIF sub-directory ("/app1/ifd/exif/{ushort=N}", ...).
std::optional<MetadataValue> query_exif_tag(const platform::imaging::PictureMetadata& reader, std::uint16_t tag,
                                            std::string_view property_name);
// The same for a tag of the GPS directory ("/app1/ifd/gps/{ushort=N}", ...).
std::optional<MetadataValue> query_gps_tag(const platform::imaging::PictureMetadata& reader, std::uint16_t tag,
                                           std::string_view property_name);

// The EXIF orientation 1 … 8; 1 when the picture has none or an invalid one.
std::uint32_t read_orientation(const platform::imaging::PictureMetadata& reader);

// The value as a number: rationals divided out (none for a zero denominator), texts
// parsed, lists by their first element read as a rational.
std::optional<double> value_as_float(const MetadataValue& value);
// The value as a whole number that is not negative: rationals rounded, floats truncated,
// texts only of digits (with an optional "+"), lists by their first element as it is.
std::optional<std::uint64_t> value_as_unsigned(const MetadataValue& value);
// A text value without white space at its ends; none for numbers and for empty texts.
std::optional<std::string> value_as_text(const MetadataValue& value);
// `value_as_text` of a query's result, none when the query gave none.
std::optional<std::string> value_text(const std::optional<MetadataValue>& value);

}  // namespace fotarium::media
