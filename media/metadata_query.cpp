// Typed metadata queries and their conversions (see metadata_query.h).
#include "media/metadata_query.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <limits>

#include "core/text/unicode.h"

namespace fotarium::media {

namespace {

using platform::imaging::PictureMetadata;
using platform::imaging::PropertyKind;
using platform::imaging::PropertyValue;
using Kind = MetadataValue::Kind;

// Bytes read as UTF-8 (invalid sequences replaced), without the NULs that pad their end.
std::string bytes_as_text(std::string_view bytes) {
  std::string text = core::decode_utf8_lossy(bytes);
  while (!text.empty() && text.back() == '\0') text.pop_back();
  return text;
}

std::optional<MetadataValue> from_scalar(const PropertyValue& stored) {
  switch (stored.kind) {
    case PropertyKind::UInt8:
    case PropertyKind::UInt16:
    case PropertyKind::UInt32:
      return MetadataValue::of_unsigned(Kind::Unsigned, stored.unsigned_values.front());
    case PropertyKind::Int8:
    case PropertyKind::Int16:
    case PropertyKind::Int32:
      return MetadataValue::of_signed(Kind::Signed, stored.signed_values.front());
    case PropertyKind::UnsignedRational:
      return MetadataValue::of_unsigned(Kind::UnsignedRational, stored.unsigned_values.front());
    case PropertyKind::SignedRational:
      return MetadataValue::of_signed(Kind::SignedRational, stored.signed_values.front());
    case PropertyKind::Float32:
    case PropertyKind::Float64: {
      MetadataValue value;
      value.kind = Kind::Float;
      value.float_value = stored.float_values.front();
      return value;
    }
    case PropertyKind::Ascii:
    case PropertyKind::Unicode:
      // A text that is not valid in its encoding becomes the empty text.
      return MetadataValue::of_text(core::is_valid_utf8(stored.text) ? stored.text : std::string());
    case PropertyKind::Bytes:
      return MetadataValue::of_text(bytes_as_text(stored.text));
  }
  return std::nullopt;
}

std::optional<MetadataValue> from_vector(const PropertyValue& stored) {
  switch (stored.kind) {
    case PropertyKind::UInt8:
      // Several bytes read as text, as a byte blob is.
      return MetadataValue::of_text(bytes_as_text(std::string(stored.unsigned_values.begin(), stored.unsigned_values.end())));
    case PropertyKind::UInt16:
    case PropertyKind::UInt32:
    case PropertyKind::UnsignedRational: {
      MetadataValue value;
      value.kind = Kind::UnsignedList;
      value.unsigned_list = stored.unsigned_values;
      return value;
    }
    case PropertyKind::SignedRational: {
      MetadataValue value;
      value.kind = Kind::SignedList;
      value.signed_list = stored.signed_values;
      return value;
    }
    default:
      // Lists of signed integers or floating-point numbers are read by no one.
      return std::nullopt;
  }
}

bool has_elements(const PropertyValue& stored) {
  switch (stored.kind) {
    case PropertyKind::Ascii:
    case PropertyKind::Unicode:
    case PropertyKind::Bytes:
      return true;
    default:
      return !stored.unsigned_values.empty() || !stored.signed_values.empty() || !stored.float_values.empty();
  }
}

std::optional<MetadataValue> query_tag(const PictureMetadata& reader, std::string_view directory, std::uint16_t tag,
                                       std::string_view property_name) {
  if (auto value = query_metadata(reader, fmt::format("/app1/ifd{}{{ushort={}}}", directory, tag))) return value;
  if (auto value = query_metadata(reader, fmt::format("/ifd{}{{ushort={}}}", directory, tag))) return value;
  if (property_name.empty()) return std::nullopt;
  return query_metadata(reader, property_name);
}

std::optional<double> rational_value(std::int64_t numerator, std::int64_t denominator) {
  if (denominator == 0) return std::nullopt;
  return static_cast<double>(numerator) / static_cast<double>(denominator);
}

std::optional<double> unsigned_rational(std::uint64_t packed) {
  return rational_value(static_cast<std::uint32_t>(packed), static_cast<std::uint32_t>(packed >> 32));
}

std::optional<double> signed_rational(std::int64_t packed) {
  const auto bits = static_cast<std::uint64_t>(packed);
  return rational_value(static_cast<std::int32_t>(bits), static_cast<std::int32_t>(bits >> 32));
}

// A non-negative float as a whole number: rounded or truncated, saturated at 2^64 − 1.
std::uint64_t saturating_u64(double value) {
  if (value >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(value);
}

std::optional<double> parse_float_text(std::string_view text) {
  text = core::trim_white_space(text);
  // from_chars takes no leading "+"; a decimal number may still carry one.
  if (text.starts_with('+') && !text.substr(1).starts_with('-') && !text.substr(1).starts_with('+')) {
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<std::uint64_t> parse_unsigned_text(std::string_view text) {
  text = core::trim_white_space(text);
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<MetadataValue> query_metadata(const PictureMetadata& reader, std::string_view query) {
  const std::optional<PropertyValue> stored = reader.query(query);
  if (!stored || !has_elements(*stored)) return std::nullopt;
  return stored->vector ? from_vector(*stored) : from_scalar(*stored);
}

std::optional<MetadataValue> query_ifd_tag(const PictureMetadata& reader, std::uint16_t tag,
                                           std::string_view property_name) {
  return query_tag(reader, "/", tag, property_name);
}

std::optional<MetadataValue> query_exif_tag(const PictureMetadata& reader, std::uint16_t tag,
                                            std::string_view property_name) {
  return query_tag(reader, "/exif/", tag, property_name);
}

std::optional<MetadataValue> query_gps_tag(const PictureMetadata& reader, std::uint16_t tag,
                                           std::string_view property_name) {
  return query_tag(reader, "/gps/", tag, property_name);
}

std::uint32_t read_orientation(const PictureMetadata& reader) {
  constexpr std::string_view queries[] = {"/app1/ifd/{ushort=274}", "/ifd/{ushort=274}", "System.Photo.Orientation",
                                          "/xmp/tiff:Orientation"};
  for (std::string_view query : queries) {
    const std::optional<MetadataValue> value = query_metadata(reader, query);
    if (!value) continue;
    const std::optional<std::uint64_t> orientation = value_as_unsigned(*value);
    return orientation && *orientation >= 1 && *orientation <= 8 ? static_cast<std::uint32_t>(*orientation) : 1;
  }
  return 1;
}

std::optional<double> value_as_float(const MetadataValue& value) {
  switch (value.kind) {
    case Kind::Unsigned:
      return static_cast<double>(value.unsigned_value);
    case Kind::Signed:
      return static_cast<double>(value.signed_value);
    case Kind::Float:
      return value.float_value;
    case Kind::UnsignedRational:
      return unsigned_rational(value.unsigned_value);
    case Kind::SignedRational:
      return signed_rational(value.signed_value);
    case Kind::Text:
      return parse_float_text(value.text);
    case Kind::UnsignedList:
      if (value.unsigned_list.empty()) return std::nullopt;
      return unsigned_rational(value.unsigned_list.front());
    case Kind::SignedList:
      if (value.signed_list.empty()) return std::nullopt;
      return signed_rational(value.signed_list.front());
  }
  return std::nullopt;
}

std::optional<std::uint64_t> value_as_unsigned(const MetadataValue& value) {
  switch (value.kind) {
    case Kind::Unsigned:
      return value.unsigned_value;
    case Kind::Signed:
      if (value.signed_value < 0) return std::nullopt;
      return static_cast<std::uint64_t>(value.signed_value);
    case Kind::UnsignedRational:
    case Kind::SignedRational: {
      const std::optional<double> number = value_as_float(value);
      if (!number || *number < 0) return std::nullopt;
      return saturating_u64(std::round(*number));
    }
    case Kind::Float:
      if (std::isnan(value.float_value) || value.float_value < 0) return std::nullopt;
      return saturating_u64(std::trunc(value.float_value));
    case Kind::Text:
      return parse_unsigned_text(value.text);
    case Kind::UnsignedList:
      if (value.unsigned_list.empty()) return std::nullopt;
      return value.unsigned_list.front();
    case Kind::SignedList:
      return std::nullopt;
  }
  return std::nullopt;
}

std::optional<std::string> value_as_text(const MetadataValue& value) {
  if (value.kind != Kind::Text) return std::nullopt;
  const std::string_view trimmed = core::trim_white_space(value.text);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

std::optional<std::string> value_text(const std::optional<MetadataValue>& value) {
  if (!value) return std::nullopt;
  return value_as_text(*value);
}

}  // namespace fotarium::media
