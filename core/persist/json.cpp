#include "core/persist/json.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <fmt/format.h>

#include "core/persist/hex.h"
#include "core/persist/huge_pages.h"

namespace fotarium::core {

// ---------------------------------------------------------------------------
// Json

Json Json::signed_integer(std::int64_t value) {
  Json json;
  json.value_ = value;
  return json;
}

double Json::as_double() const {
  switch (type()) {
    case JsonType::UInt:
      return static_cast<double>(as_uint());
    case JsonType::Int:
      return static_cast<double>(as_int());
    default:
      return std::get<double>(value_);
  }
}

const Json* Json::find(std::string_view key) const {
  if (!is_object()) return nullptr;
  const auto& object = as_object();
  auto it = object.find(key);
  return it == object.end() ? nullptr : &it->second;
}

Json* Json::find(std::string_view key) {
  if (!is_object()) return nullptr;
  auto& object = as_object();
  auto it = object.find(key);
  return it == object.end() ? nullptr : &it->second;
}

bool operator==(const Json& a, const Json& b) { return a.value_ == b.value_; }

std::string_view skip_byte_order_marks(std::string_view text) {
  static constexpr std::string_view bom = "\xEF\xBB\xBF";
  while (text.starts_with(bom)) text.remove_prefix(bom.size());
  return text;
}

// ---------------------------------------------------------------------------
// Parser

namespace {

enum class JsonFault {
  EofWhileParsingList,
  EofWhileParsingObject,
  EofWhileParsingString,
  EofWhileParsingValue,
  ExpectedColon,
  ExpectedListCommaOrEnd,
  ExpectedObjectCommaOrEnd,
  ExpectedSomeIdent,
  ExpectedSomeValue,
  InvalidEscape,
  InvalidNumber,
  NumberOutOfRange,
  InvalidUnicodeCodePoint,
  ControlCharacterWhileParsingString,
  KeyMustBeAString,
  LoneLeadingSurrogateInHexEscape,
  TrailingComma,
  TrailingCharacters,
  UnexpectedEndOfHexEscape,
  RecursionLimitExceeded,
};

const char* fault_text(JsonFault fault) {
  switch (fault) {
    case JsonFault::EofWhileParsingList: return "EOF while parsing a list";
    case JsonFault::EofWhileParsingObject: return "EOF while parsing an object";
    case JsonFault::EofWhileParsingString: return "EOF while parsing a string";
    case JsonFault::EofWhileParsingValue: return "EOF while parsing a value";
    case JsonFault::ExpectedColon: return "expected `:`";
    case JsonFault::ExpectedListCommaOrEnd: return "expected `,` or `]`";
    case JsonFault::ExpectedObjectCommaOrEnd: return "expected `,` or `}`";
    case JsonFault::ExpectedSomeIdent: return "expected ident";
    case JsonFault::ExpectedSomeValue: return "expected value";
    case JsonFault::InvalidEscape: return "invalid escape";
    case JsonFault::InvalidNumber: return "invalid number";
    case JsonFault::NumberOutOfRange: return "number out of range";
    case JsonFault::InvalidUnicodeCodePoint: return "invalid unicode code point";
    case JsonFault::ControlCharacterWhileParsingString:
      return "control character (\\u0000-\\u001F) found while parsing a string";
    case JsonFault::KeyMustBeAString: return "key must be a string";
    case JsonFault::LoneLeadingSurrogateInHexEscape: return "lone leading surrogate in hex escape";
    case JsonFault::TrailingComma: return "trailing comma";
    case JsonFault::TrailingCharacters: return "trailing characters";
    case JsonFault::UnexpectedEndOfHexEscape: return "unexpected end of hex escape";
    case JsonFault::RecursionLimitExceeded: return "recursion limit exceeded";
  }
  return "expected value";
}

// Bytes that end the fast scan of a string: the quote, the backslash, control characters,
// and the bytes above ASCII, whose sequences must be checked.
constexpr std::array<bool, 256> string_stops = [] {
  std::array<bool, 256> stops{};
  for (int c = 0; c < 0x20; ++c) stops[c] = true;
  for (int c = 0x80; c < 0x100; ++c) stops[c] = true;
  stops['"'] = true;
  stops['\\'] = true;
  return stops;
}();

// The length of the well-formed UTF-8 sequence at `i` (the first byte above ASCII), or 0:
// no overlong forms, no surrogates, nothing above U+10FFFF.
std::size_t utf8_sequence_length(const char* text, std::size_t i, std::size_t size) {
  auto byte = [&](std::size_t at) { return at < size ? static_cast<unsigned char>(text[at]) : 0u; };
  const unsigned lead = byte(i);
  auto continuation = [&](std::size_t at, unsigned low = 0x80, unsigned high = 0xBF) {
    return byte(at) >= low && byte(at) <= high;
  };
  if (lead >= 0xC2 && lead <= 0xDF) return continuation(i + 1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    const unsigned low = lead == 0xE0 ? 0xA0 : 0x80;
    const unsigned high = lead == 0xED ? 0x9F : 0xBF;
    return continuation(i + 1, low, high) && continuation(i + 2) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    const unsigned low = lead == 0xF0 ? 0x90 : 0x80;
    const unsigned high = lead == 0xF4 ? 0x8F : 0xBF;
    return continuation(i + 1, low, high) && continuation(i + 2) && continuation(i + 3) ? 4 : 0;
  }
  return 0;
}

// The index of the first byte from `i` on that ends the fast scan of a string, or
// `size`. Paths make up most of a catalogue's text, so sixteen bytes are looked at at once.
std::size_t find_string_stop(const char* text, std::size_t i, std::size_t size) {
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i highest_control = _mm_set1_epi8(0x1F);
  while (size - i >= 16) {
    __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
    __m128i stops = _mm_or_si128(_mm_cmpeq_epi8(chunk, quote), _mm_cmpeq_epi8(chunk, backslash));
    // Unsigned bytes up to 0x1F are those that the minimum with 0x1F leaves unchanged.
    stops = _mm_or_si128(stops, _mm_cmpeq_epi8(_mm_min_epu8(chunk, highest_control), chunk));
    // The bytes above ASCII are those with their top bit set.
    int mask = _mm_movemask_epi8(stops) | _mm_movemask_epi8(chunk);
    if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    i += 16;
  }
#endif
  while (i < size && !string_stops[static_cast<unsigned char>(text[i])]) ++i;
  return i;
}

void append_utf8(std::string& out, std::uint32_t code_point) {
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    out += static_cast<char>(0xC0 | (code_point >> 6));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    out += static_cast<char>(0xE0 | (code_point >> 12));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code_point >> 18));
    out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  }
}

// The line and column of the byte before `end`.
JsonTextPlace json_text_place(std::string_view text, std::size_t end) {
  JsonTextPlace place;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < end; ++i) {
    if (text[i] == '\n') {
      ++place.line;
      line_start = i + 1;
    }
  }
  place.column = end - line_start;
  return place;
}

}  // namespace

// Recursive descent over the text into the document's flat node list. Positions of
// faults follow the usual convention of JSON readers: a fault found by looking at a
// byte counts that byte; a fault found after consuming bytes counts those consumed.
class JsonParser {
 public:
  JsonParser(JsonDocument& document)
      : document_(document),
        text_(document.text_.data()),
        size_(document.text_.size()) {}
  // Parses `text` into `scratch` only to learn where node `watch` ends.
  JsonParser(JsonDocument& scratch, std::string_view text, std::uint32_t watch)
      : document_(scratch), text_(text.data()), size_(text.size()), watch_(watch) {}

  std::size_t watched_end() const { return watched_end_; }

  std::expected<void, std::string> parse() {
    reserve_with_huge_pages(document_.nodes_, size_ / 8 + 16);
    if (!parse_value()) return std::unexpected(error_text());
    if (skip_white_space()) return std::unexpected(fail_peek(JsonFault::TrailingCharacters));
    return {};
  }

 private:
  using Node = JsonDocument::Node;

  // Returns true when a byte follows, leaving the index on it.
  bool skip_white_space() {
    while (index_ < size_) {
      char c = text_[index_];
      if (c != ' ' && c != '\n' && c != '\t' && c != '\r') return true;
      ++index_;
    }
    return false;
  }

  // A fault counted up to and including the byte looked at.
  std::string fail_peek(JsonFault fault) {
    fault_ = fault;
    fault_index_ = std::min(size_, index_ + 1);
    return error_text();
  }
  bool fail_peek_false(JsonFault fault) {
    fail_peek(fault);
    return false;
  }
  // A fault counted up to the bytes consumed.
  bool fail_here(JsonFault fault) {
    fault_ = fault;
    fault_index_ = index_;
    return false;
  }

  std::string error_text() const {
    const JsonTextPlace place = json_text_place(std::string_view(text_, size_), fault_index_);
    return fmt::format("{} at line {} column {}", fault_text(fault_), place.line, place.column);
  }

  std::uint32_t push(JsonType type) {
    auto& nodes = document_.nodes_;
    if (nodes.size() == nodes.capacity()) reserve_with_huge_pages(nodes, nodes.capacity() * 2);
    nodes.push_back(Node{type, false, 0, {0}});
    return static_cast<std::uint32_t>(nodes.size() - 1);
  }

  bool parse_value() {
    const std::size_t first = document_.nodes_.size();
    if (!parse_any_value()) return false;
    if (first == watch_) watched_end_ = index_;
    return true;
  }

  bool parse_any_value() {
    if (!skip_white_space()) return fail_peek_false(JsonFault::EofWhileParsingValue);
    switch (text_[index_]) {
      case 'n':
        ++index_;
        if (!parse_ident("ull")) return false;
        push(JsonType::Null);
        return true;
      case 't': {
        ++index_;
        if (!parse_ident("rue")) return false;
        auto node = push(JsonType::Bool);
        document_.nodes_[node].u = 1;
        return true;
      }
      case 'f':
        ++index_;
        if (!parse_ident("alse")) return false;
        push(JsonType::Bool);
        return true;
      case '-':
      case '0': case '1': case '2': case '3': case '4':
      case '5': case '6': case '7': case '8': case '9':
        return parse_number();
      case '"': {
        ++index_;
        auto node = push(JsonType::String);
        return parse_string(node);
      }
      case '[':
        return parse_array();
      case '{':
        return parse_object();
      default:
        return fail_peek_false(JsonFault::ExpectedSomeValue);
    }
  }

  bool parse_ident(std::string_view rest) {
    for (char expected : rest) {
      if (index_ >= size_) return fail_here(JsonFault::EofWhileParsingValue);
      char next = text_[index_++];
      if (next != expected) return fail_here(JsonFault::ExpectedSomeIdent);
    }
    return true;
  }

  bool is_digit_at(std::size_t i) const { return i < size_ && text_[i] >= '0' && text_[i] <= '9'; }

  bool parse_number() {
    std::size_t start = index_;
    bool negative = text_[index_] == '-';
    if (negative) ++index_;
    if (index_ >= size_) return fail_here(JsonFault::EofWhileParsingValue);
    char first = text_[index_++];
    if (first < '0' || first > '9') return fail_here(JsonFault::InvalidNumber);

    bool integral = true;
    bool fits = true;
    std::uint64_t significand = static_cast<std::uint64_t>(first - '0');
    if (first == '0') {
      if (is_digit_at(index_)) return fail_peek_false(JsonFault::InvalidNumber);
    } else {
      while (is_digit_at(index_)) {
        std::uint64_t digit = static_cast<std::uint64_t>(text_[index_] - '0');
        if (fits && (significand > (UINT64_MAX - digit) / 10)) fits = false;
        if (fits) significand = significand * 10 + digit;
        ++index_;
      }
    }
    if (index_ < size_ && text_[index_] == '.') {
      integral = false;
      ++index_;
      if (!is_digit_at(index_)) {
        if (index_ < size_) return fail_peek_false(JsonFault::InvalidNumber);
        return fail_peek_false(JsonFault::EofWhileParsingValue);
      }
      while (is_digit_at(index_)) ++index_;
    }
    if (index_ < size_ && (text_[index_] == 'e' || text_[index_] == 'E')) {
      integral = false;
      ++index_;
      bool negative_exponent = false;
      if (index_ < size_ && (text_[index_] == '+' || text_[index_] == '-')) {
        negative_exponent = text_[index_] == '-';
        ++index_;
      }
      if (index_ >= size_) return fail_here(JsonFault::EofWhileParsingValue);
      char digit = text_[index_++];
      if (digit < '0' || digit > '9') return fail_here(JsonFault::InvalidNumber);
      // An exponent beyond 32 bits makes a non-zero number too large (an error found
      // at the digit that overflowed) or a zero.
      std::int64_t exponent = digit - '0';
      bool overflowed = false;
      while (is_digit_at(index_)) {
        exponent = exponent * 10 + (text_[index_++] - '0');
        if (!overflowed && exponent > INT32_MAX) {
          overflowed = true;
          if (!negative_exponent && has_nonzero_digit(start, index_)) {
            return fail_here(JsonFault::NumberOutOfRange);
          }
        }
        if (overflowed) exponent = INT32_MAX;
      }
      if (overflowed) {
        auto node = push(JsonType::Float);
        document_.nodes_[node].f = negative ? -0.0 : 0.0;
        return true;
      }
    }

    if (integral && fits) {
      if (!negative) {
        auto node = push(JsonType::UInt);
        document_.nodes_[node].u = significand;
        return true;
      }
      // A negative literal is signed when it fits; "-0" and values below the signed
      // range are floats.
      if (significand != 0 && significand <= (std::uint64_t{1} << 63)) {
        auto node = push(JsonType::Int);
        document_.nodes_[node].i = static_cast<std::int64_t>(0 - significand);
        return true;
      }
    }
    return push_float(start, index_);
  }

  // Whether the number's digits before its exponent hold anything but zeros.
  bool has_nonzero_digit(std::size_t start, std::size_t end) const {
    for (std::size_t i = start; i < end; ++i) {
      char c = text_[i];
      if (c == 'e' || c == 'E') break;
      if (c >= '1' && c <= '9') return true;
    }
    return false;
  }

  bool push_float(std::size_t start, std::size_t end) {
    double value = 0;
    auto [ptr, ec] = std::from_chars(text_ + start, text_ + end, value);
    if (ec == std::errc::result_out_of_range) {
      // Too small for a float gives zero; too large is an error.
      if (decimal_exponent_is_positive(start, end)) return fail_here(JsonFault::NumberOutOfRange);
      value = text_[start] == '-' ? -0.0 : 0.0;
    } else if (ec != std::errc() || ptr != text_ + end) {
      return fail_here(JsonFault::InvalidNumber);
    }
    auto node = push(JsonType::Float);
    document_.nodes_[node].f = value;
    return true;
  }

  // Whether the literal's magnitude is at least 1 (its first significant digit stands
  // before the point once the exponent is applied).
  bool decimal_exponent_is_positive(std::size_t start, std::size_t end) const {
    std::size_t i = start;
    if (text_[i] == '-') ++i;
    std::int64_t position = 0;  // decimal exponent of the first significant digit
    bool found = false;
    std::int64_t integer_digits = 0;
    while (i < end && text_[i] >= '0' && text_[i] <= '9') {
      if (!found && text_[i] != '0') {
        found = true;
        position = 0;
      }
      if (found) ++position;
      ++integer_digits;
      ++i;
    }
    if (i < end && text_[i] == '.') {
      ++i;
      std::int64_t fraction_index = 0;
      while (i < end && text_[i] >= '0' && text_[i] <= '9') {
        ++fraction_index;
        if (!found && text_[i] != '0') {
          found = true;
          position = -fraction_index + 1;
        }
        ++i;
      }
    }
    if (!found) return false;
    std::int64_t exponent = 0;
    if (i < end && (text_[i] == 'e' || text_[i] == 'E')) {
      ++i;
      bool negative = false;
      if (text_[i] == '+' || text_[i] == '-') negative = text_[i++] == '-';
      while (i < end && exponent < 100000000) exponent = exponent * 10 + (text_[i++] - '0');
      if (negative) exponent = -exponent;
    }
    return position + exponent > 0;
  }

  // Reads a string whose opening quote is consumed into `node`.
  bool parse_string(std::uint32_t node) {
    std::size_t start = index_;
    std::string* scratch = nullptr;
    std::size_t scratch_start = 0;
    while (true) {
      index_ = find_string_stop(text_, index_, size_);
      if (index_ >= size_) return fail_here(JsonFault::EofWhileParsingString);
      char c = text_[index_];
      if (c == '"') {
        Node& n = document_.nodes_[node];
        if (!scratch) {
          n.offset = start;
          n.extent = static_cast<std::uint32_t>(index_ - start);
        } else {
          scratch->append(text_ + start, index_ - start);
          n.escaped = true;
          n.offset = scratch_start;
          n.extent = static_cast<std::uint32_t>(scratch->size() - scratch_start);
        }
        ++index_;
        return true;
      }
      if (c == '\\') {
        if (!scratch) {
          scratch = &document_.unescaped_;
          scratch_start = scratch->size();
        }
        scratch->append(text_ + start, index_ - start);
        ++index_;
        if (!parse_escape(*scratch)) return false;
        start = index_;
        continue;
      }
      if (static_cast<unsigned char>(c) >= 0x80) {
        // JSON text is UTF-8; a string that is not would be written back as it came.
        const std::size_t length = utf8_sequence_length(text_, index_, size_);
        if (length == 0) {
          ++index_;
          return fail_here(JsonFault::InvalidUnicodeCodePoint);
        }
        index_ += length;
        continue;
      }
      ++index_;
      return fail_here(JsonFault::ControlCharacterWhileParsingString);
    }
  }

  bool decode_hex_escape(std::uint32_t& value) {
    if (index_ + 4 > size_) {
      index_ = size_;
      return fail_here(JsonFault::EofWhileParsingString);
    }
    value = 0;
    for (int i = 0; i < 4; ++i) {
      int digit = hex_digit_value(text_[index_++]);
      if (digit < 0) return fail_here(JsonFault::InvalidEscape);
      value = (value << 4) | static_cast<std::uint32_t>(digit);
    }
    return true;
  }

  bool parse_escape(std::string& out) {
    if (index_ >= size_) return fail_here(JsonFault::EofWhileParsingString);
    char c = text_[index_++];
    switch (c) {
      case '"': out += '"'; return true;
      case '\\': out += '\\'; return true;
      case '/': out += '/'; return true;
      case 'b': out += '\b'; return true;
      case 'f': out += '\f'; return true;
      case 'n': out += '\n'; return true;
      case 'r': out += '\r'; return true;
      case 't': out += '\t'; return true;
      case 'u': break;
      default: return fail_here(JsonFault::InvalidEscape);
    }
    std::uint32_t first = 0;
    if (!decode_hex_escape(first)) return false;
    if (first >= 0xDC00 && first <= 0xDFFF) return fail_here(JsonFault::LoneLeadingSurrogateInHexEscape);
    if (first < 0xD800 || first > 0xDBFF) {
      append_utf8(out, first);
      return true;
    }
    // A leading surrogate must be followed by an escaped trailing one.
    for (char expected : {'\\', 'u'}) {
      if (index_ >= size_) return fail_here(JsonFault::EofWhileParsingString);
      if (text_[index_] != expected) {
        ++index_;
        return fail_here(JsonFault::UnexpectedEndOfHexEscape);
      }
      ++index_;
    }
    std::uint32_t second = 0;
    if (!decode_hex_escape(second)) return false;
    if (second < 0xDC00 || second > 0xDFFF) return fail_here(JsonFault::LoneLeadingSurrogateInHexEscape);
    append_utf8(out, (((first - 0xD800) << 10) | (second - 0xDC00)) + 0x10000);
    return true;
  }

  bool enter() {
    if (--remaining_depth_ == 0) return fail_peek_false(JsonFault::RecursionLimitExceeded);
    return true;
  }

  bool parse_array() {
    if (!enter()) return false;
    ++index_;
    auto node = push(JsonType::Array);
    std::uint64_t count = 0;
    while (true) {
      if (!skip_white_space()) return fail_peek_false(JsonFault::EofWhileParsingList);
      char c = text_[index_];
      if (c == ']') break;
      if (count > 0) {
        if (c != ',') return fail_peek_false(JsonFault::ExpectedListCommaOrEnd);
        ++index_;
        if (!skip_white_space()) return fail_peek_false(JsonFault::EofWhileParsingValue);
        if (text_[index_] == ']') return fail_peek_false(JsonFault::TrailingComma);
      }
      if (!parse_value()) return false;
      ++count;
    }
    ++index_;
    ++remaining_depth_;
    finish_container(node, count);
    return true;
  }

  bool parse_object() {
    if (!enter()) return false;
    ++index_;
    auto node = push(JsonType::Object);
    std::uint64_t count = 0;
    while (true) {
      if (!skip_white_space()) return fail_peek_false(JsonFault::EofWhileParsingObject);
      char c = text_[index_];
      if (c == '}') break;
      if (count > 0) {
        if (c != ',') return fail_peek_false(JsonFault::ExpectedObjectCommaOrEnd);
        ++index_;
        if (!skip_white_space()) return fail_peek_false(JsonFault::EofWhileParsingValue);
        c = text_[index_];
        if (c == '}') return fail_peek_false(JsonFault::TrailingComma);
      }
      if (c != '"') return fail_peek_false(JsonFault::KeyMustBeAString);
      ++index_;
      auto key = push(JsonType::String);
      if (!parse_string(key)) return false;
      if (key == watch_) watched_end_ = index_;
      if (!skip_white_space()) return fail_peek_false(JsonFault::EofWhileParsingObject);
      if (text_[index_] != ':') return fail_peek_false(JsonFault::ExpectedColon);
      ++index_;
      if (!parse_value()) return false;
      ++count;
    }
    ++index_;
    ++remaining_depth_;
    finish_container(node, count);
    return true;
  }

  void finish_container(std::uint32_t node, std::uint64_t count) {
    Node& n = document_.nodes_[node];
    n.count = count;
    n.extent = static_cast<std::uint32_t>(document_.nodes_.size());
  }

  JsonDocument& document_;
  const char* text_;
  std::size_t size_;
  std::size_t index_ = 0;
  int remaining_depth_ = 128;
  std::size_t watch_ = SIZE_MAX;
  std::size_t watched_end_ = 0;
  JsonFault fault_ = JsonFault::ExpectedSomeValue;
  std::size_t fault_index_ = 0;
};

std::expected<JsonDocument, std::string> JsonDocument::parse(std::string text) {
  JsonDocument document;
  document.text_ = std::move(text);
  JsonParser parser(document);
  if (auto parsed = parser.parse(); !parsed) return std::unexpected(parsed.error());
  return document;
}

std::size_t JsonDocument::end_offset(std::uint32_t index) const {
  JsonDocument scratch;
  JsonParser parser(scratch, text_, index);
  // The text parsed once already, so it parses again.
  (void)parser.parse();
  return parser.watched_end();
}

std::string_view JsonDocument::string_at(std::uint32_t index) const {
  const Node& node = nodes_[index];
  const std::string& source = node.escaped ? unescaped_ : text_;
  return std::string_view(source).substr(node.offset, node.extent);
}

std::expected<Json, std::string> parse_json(std::string_view text) {
  auto document = JsonDocument::parse(std::string(text));
  if (!document) return std::unexpected(document.error());
  return document->root().to_json();
}

// ---------------------------------------------------------------------------
// JsonView

JsonType JsonView::type() const { return document_->nodes_[index_].type; }
bool JsonView::as_bool() const { return document_->nodes_[index_].u != 0; }
std::uint64_t JsonView::as_uint() const { return document_->nodes_[index_].u; }
std::int64_t JsonView::as_int() const { return document_->nodes_[index_].i; }

double JsonView::as_double() const {
  const auto& node = document_->nodes_[index_];
  switch (node.type) {
    case JsonType::UInt: return static_cast<double>(node.u);
    case JsonType::Int: return static_cast<double>(node.i);
    default: return node.f;
  }
}

std::string_view JsonView::as_string() const { return document_->string_at(index_); }

std::size_t JsonView::size() const { return document_->nodes_[index_].count; }

std::uint32_t JsonView::end_index() const {
  const auto& node = document_->nodes_[index_];
  if (node.type == JsonType::Array || node.type == JsonType::Object) return node.extent;
  return index_ + 1;
}

JsonView::Elements JsonView::elements() const {
  if (!is_array()) return Elements(document_, 0, 0);
  return Elements(document_, index_ + 1, end_index());
}

JsonView::Members JsonView::members() const {
  if (!is_object()) return Members(document_, 0, 0);
  return Members(document_, index_ + 1, end_index());
}

JsonView::Elements::iterator& JsonView::Elements::iterator::operator++() {
  index_ = JsonView(document_, index_).end_index();
  return *this;
}

std::pair<std::string_view, JsonView> JsonView::Members::iterator::operator*() const {
  return {document_->string_at(index_), JsonView(document_, index_ + 1)};
}

JsonView::Members::iterator& JsonView::Members::iterator::operator++() {
  index_ = JsonView(document_, index_ + 1).end_index();
  return *this;
}

std::optional<JsonView> JsonView::find(std::string_view key) const {
  std::optional<JsonView> found;
  for (auto [member_key, value] : members()) {
    if (member_key == key) found = value;
  }
  return found;
}

Json JsonView::to_json() const {
  switch (type()) {
    case JsonType::Null: return Json();
    case JsonType::Bool: return Json(as_bool());
    case JsonType::UInt: return Json(as_uint());
    case JsonType::Int: return Json::signed_integer(as_int());
    case JsonType::Float: return Json(as_double());
    case JsonType::String: return Json(as_string());
    case JsonType::Array: {
      JsonArray array;
      array.reserve(size());
      for (JsonView element : elements()) array.push_back(element.to_json());
      return Json(std::move(array));
    }
    case JsonType::Object: {
      JsonObject object;
      for (auto [key, value] : members()) object.insert_or_assign(std::string(key), value.to_json());
      return Json(std::move(object));
    }
  }
  return Json();
}

JsonTextPlace JsonView::end_in_text() const {
  return json_text_place(document_->text_, document_->end_offset(index_));
}

JsonTextPlace JsonView::key_end_in_text() const {
  return json_text_place(document_->text_, document_->end_offset(index_ == 0 ? 0 : index_ - 1));
}

std::optional<std::string_view> json_choice_name(JsonView value) {
  if (value.is_string()) return value.as_string();
  if (!value.is_object() || value.size() == 0) return std::nullopt;
  std::optional<std::string_view> name;
  bool last_is_null = false;
  for (auto [key, member] : value.members()) {
    if (name && *name != key) return std::nullopt;
    name = key;
    last_is_null = member.is_null();
  }
  if (!last_is_null) return std::nullopt;
  return name;
}

std::optional<std::string_view> json_choice_name(const Json& value) {
  if (value.is_string()) return value.as_string();
  if (!value.is_object() || value.as_object().size() != 1) return std::nullopt;
  const auto& [key, member] = *value.as_object().begin();
  if (!member.is_null()) return std::nullopt;
  return key;
}

}  // namespace fotarium::core
