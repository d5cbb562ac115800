// JSON values, the parser and the two printers of every persisted file.
//
// Numbers keep the form they were written in: a literal without fraction or exponent
// that fits 64 bits is an integer (unsigned, or signed when negative), anything else a
// 64-bit float. Objects hold one value per key (the later of a repeated key) in byte
// order of the keys. Parse errors read "{description} at line {line} column {column}",
// and nesting is limited to 127 levels of arrays and objects.
//
// Two ways in: `parse_json` builds an owning `Json` tree, for small files and for
// values that records keep whole. `JsonDocument` parses a large file into one flat
// buffer and hands out `JsonView`s, so that records are read straight from it without
// building a tree (library.json opens at once). A view also sees repeated keys, which
// a few strict readers must refuse.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace fotarium::core {

enum class JsonType : std::uint8_t { Null, Bool, UInt, Int, Float, String, Array, Object };

class Json;
using JsonArray = std::vector<Json>;
using JsonObject = std::map<std::string, Json, std::less<>>;

// An owning JSON value.
class Json {
 public:
  Json() = default;
  Json(std::nullptr_t) {}
  Json(bool value) : value_(value) {}
  template <typename T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
  Json(T value) {
    if constexpr (std::is_signed_v<T>) {
      if (value < 0) {
        value_ = static_cast<std::int64_t>(value);
        return;
      }
    }
    value_ = static_cast<std::uint64_t>(value);
  }
  Json(double value) : value_(value) {}
  Json(std::string value) : value_(std::move(value)) {}
  Json(std::string_view value) : value_(std::string(value)) {}
  Json(const char* value) : value_(std::string(value)) {}
  Json(JsonArray value) : value_(std::move(value)) {}
  Json(JsonObject value) : value_(std::move(value)) {}

  // A signed integer that stays signed in the value, as a negative literal would be.
  static Json signed_integer(std::int64_t value);

  JsonType type() const { return static_cast<JsonType>(value_.index()); }
  bool is_null() const { return type() == JsonType::Null; }
  bool is_bool() const { return type() == JsonType::Bool; }
  bool is_uint() const { return type() == JsonType::UInt; }
  bool is_int() const { return type() == JsonType::Int; }
  bool is_float() const { return type() == JsonType::Float; }
  bool is_integer() const { return is_uint() || is_int(); }
  bool is_number() const { return is_uint() || is_int() || is_float(); }
  bool is_string() const { return type() == JsonType::String; }
  bool is_array() const { return type() == JsonType::Array; }
  bool is_object() const { return type() == JsonType::Object; }

  // Accessors; each expects the matching type.
  bool as_bool() const { return std::get<bool>(value_); }
  std::uint64_t as_uint() const { return std::get<std::uint64_t>(value_); }
  std::int64_t as_int() const { return std::get<std::int64_t>(value_); }
  // Any number as a 64-bit float.
  double as_double() const;
  const std::string& as_string() const { return std::get<std::string>(value_); }
  const JsonArray& as_array() const { return std::get<JsonArray>(value_); }
  JsonArray& as_array() { return std::get<JsonArray>(value_); }
  const JsonObject& as_object() const { return std::get<JsonObject>(value_); }
  JsonObject& as_object() { return std::get<JsonObject>(value_); }

  // The member with this key of an object; null for a missing key or a non-object.
  const Json* find(std::string_view key) const;
  Json* find(std::string_view key);

  // Values are equal when they have the same type and equal contents
  // (so 1 and 1.0 differ, as do two NaNs).
  friend bool operator==(const Json& a, const Json& b);

 private:
  std::variant<std::monostate, bool, std::uint64_t, std::int64_t, double, std::string, JsonArray,
               JsonObject>
      value_;
};

// The text after every leading U+FEFF (byte-order mark).
std::string_view skip_byte_order_marks(std::string_view text);

// Parses one JSON document (white space may surround it) into a tree.
std::expected<Json, std::string> parse_json(std::string_view text);

class JsonDocument;

// A place in a document's text: the line counted from 1, and the bytes of that line up
// to and including the place's byte (0 before the line's first byte), as parse errors
// count them.
struct JsonTextPlace {
  std::size_t line = 1;
  std::size_t column = 0;
  friend bool operator==(const JsonTextPlace&, const JsonTextPlace&) = default;
};

// A value inside a `JsonDocument`; cheap to copy, valid while the document lives.
class JsonView {
 public:
  JsonType type() const;
  bool is_null() const { return type() == JsonType::Null; }
  bool is_bool() const { return type() == JsonType::Bool; }
  bool is_uint() const { return type() == JsonType::UInt; }
  bool is_int() const { return type() == JsonType::Int; }
  bool is_float() const { return type() == JsonType::Float; }
  bool is_integer() const { return is_uint() || is_int(); }
  bool is_number() const { return is_uint() || is_int() || is_float(); }
  bool is_string() const { return type() == JsonType::String; }
  bool is_array() const { return type() == JsonType::Array; }
  bool is_object() const { return type() == JsonType::Object; }

  bool as_bool() const;
  std::uint64_t as_uint() const;
  std::int64_t as_int() const;
  double as_double() const;
  std::string_view as_string() const;

  // Number of elements of an array or members of an object.
  std::size_t size() const;

  // Elements of an array, in order.
  class Elements;
  Elements elements() const;
  // Members of an object in written order, repeated keys included.
  class Members;
  Members members() const;

  // The last member with this key of an object (the one a tree would keep).
  std::optional<JsonView> find(std::string_view key) const;

  // An owning copy of the value.
  Json to_json() const;

  // Where the value ends in its document's text; for a member's value, where its key
  // ends. Reading messages name these places. The text is read again to find them, so
  // they are for faults, not for every value.
  JsonTextPlace end_in_text() const;
  JsonTextPlace key_end_in_text() const;

 private:
  friend class JsonDocument;
  JsonView(const JsonDocument* document, std::uint32_t index) : document_(document), index_(index) {}
  std::uint32_t end_index() const;

  const JsonDocument* document_ = nullptr;
  std::uint32_t index_ = 0;
};

class JsonView::Elements {
 public:
  class iterator {
   public:
    JsonView operator*() const { return JsonView(document_, index_); }
    iterator& operator++();
    bool operator==(const iterator& other) const { return index_ == other.index_; }

   private:
    friend class Elements;
    iterator(const JsonDocument* document, std::uint32_t index) : document_(document), index_(index) {}
    const JsonDocument* document_;
    std::uint32_t index_;
  };
  iterator begin() const { return iterator(document_, first_); }
  iterator end() const { return iterator(document_, end_); }

 private:
  friend class JsonView;
  Elements(const JsonDocument* document, std::uint32_t first, std::uint32_t end)
      : document_(document), first_(first), end_(end) {}
  const JsonDocument* document_;
  std::uint32_t first_;
  std::uint32_t end_;
};

class JsonView::Members {
 public:
  class iterator {
   public:
    std::pair<std::string_view, JsonView> operator*() const;
    iterator& operator++();
    bool operator==(const iterator& other) const { return index_ == other.index_; }

   private:
    friend class Members;
    iterator(const JsonDocument* document, std::uint32_t index) : document_(document), index_(index) {}
    const JsonDocument* document_;
    std::uint32_t index_;
  };
  iterator begin() const { return iterator(document_, first_); }
  iterator end() const { return iterator(document_, end_); }

 private:
  friend class JsonView;
  Members(const JsonDocument* document, std::uint32_t first, std::uint32_t end)
      : document_(document), first_(first), end_(end) {}
  const JsonDocument* document_;
  std::uint32_t first_;
  std::uint32_t end_;
};

// A parsed document held in one flat buffer. It owns its text; moving it keeps
// its views valid only when they are taken again from the moved-to document.
class JsonDocument {
 public:
  static std::expected<JsonDocument, std::string> parse(std::string text);
  JsonView root() const { return JsonView(this, 0); }

  struct Node {
    JsonType type;
    bool escaped;         // a string whose unescaped bytes live in `unescaped_`
    std::uint32_t extent; // string length, or index after a container's last node
    union {
      std::uint64_t u;
      std::int64_t i;
      double f;
      std::uint64_t offset;  // string start
      std::uint64_t count;   // container elements or members
    };
  };

 private:
  friend class JsonView;
  friend class JsonParser;
  std::string_view string_at(std::uint32_t index) const;
  // The text offset just past node `index`, found by parsing the text again.
  std::size_t end_offset(std::uint32_t index) const;

  std::string text_;
  std::string unescaped_;
  std::vector<Node> nodes_;
};

// Writes JSON text, either compact (library.json: no white space at all) or indented
// (settings.json: two spaces per level, ": " after keys, "{}" and "[]" when empty).
// Neither writes a byte-order mark or a final newline.
class JsonWriter {
 public:
  enum class Layout { Compact, Indented };
  explicit JsonWriter(std::string& out, Layout layout = Layout::Compact)
      : out_(out), layout_(layout) {}

  void begin_object();
  void end_object();
  void begin_array();
  void end_array();
  void key(std::string_view key);

  void null();
  void boolean(bool value);
  void uint(std::uint64_t value);
  void integer(std::int64_t value);
  void f64(double value);
  void f32(float value);
  void string(std::string_view value);
  void value(const Json& value);
  // A value the caller has written as JSON text already (compact), put in as it stands.
  void raw(std::string_view json_text);

  // The member `name` only when it has a value: a boolean, an unsigned or signed integer,
  // a 64-bit float, a text or a tree; with `write`, what `write(*this, value)` writes.
  template <typename T>
  void optional_member(std::string_view name, const std::optional<T>& member) {
    if (!member) return;
    key(name);
    if constexpr (std::is_same_v<T, bool>) {
      boolean(*member);
    } else if constexpr (std::is_same_v<T, double>) {
      f64(*member);
    } else if constexpr (std::is_integral_v<T> && std::is_unsigned_v<T>) {
      uint(*member);
    } else if constexpr (std::is_integral_v<T>) {
      integer(*member);
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
      string(*member);
    } else {
      value(*member);
    }
  }
  template <typename T, typename Write>
  void optional_member(std::string_view name, const std::optional<T>& member, Write write) {
    if (!member) return;
    key(name);
    write(*this, *member);
  }

 private:
  void before_value();

  std::string& out_;
  Layout layout_;
  struct Level {
    bool empty = true;
  };
  std::vector<Level> levels_;
  bool after_key_ = false;
};

// The name of a choice (an enumeration value) in its persisted form: a string, or an
// object with exactly one key whose value is null (a repeated key counts once, its later
// value deciding, as in a tree). Nothing for any other value.
std::optional<std::string_view> json_choice_name(JsonView value);
std::optional<std::string_view> json_choice_name(const Json& value);

// The compact and indented texts of a value.
std::string json_to_compact_text(const Json& value);
std::string json_to_indented_text(const Json& value);

// The pieces of both layouts: a quoted, escaped string; a 64-bit float as its
// shortest round-trip digits (plain notation for decimal exponents -5 to 15, with at
// least one digit after the point, else d[.ddd]e±N; not finite gives null); a 32-bit
// float the same way at 32-bit width (plain for exponents -6 to 12).
void append_json_string(std::string& out, std::string_view text);
void append_json_f64(std::string& out, double value);
void append_json_f32(std::string& out, float value);

}  // namespace fotarium::core
