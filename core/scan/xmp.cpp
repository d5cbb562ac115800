#include "core/scan/xmp.h"

#include <dirent.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include <fmt/format.h>

#include "core/persist/atomic_write.h"
#include "core/persist/file_io.h"
#include "core/persist/json.h"
#include "core/scan/kinds.h"
#include "core/text/unicode.h"

namespace fotarium::core {

namespace {

// Embedded packets sit near the start of a picture; the scan reads no further, so a large
// file costs no more than a small one.
constexpr std::size_t embedded_read_limit = 8 * 1024 * 1024;
// Sidecars are a few kilobytes; one larger than this is no sidecar we read or rewrite.
constexpr std::size_t sidecar_read_limit = 16 * 1024 * 1024;

bool is_quote(char c) { return c == '"' || c == '\''; }

bool is_ascii_white_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

bool is_name_character(char32_t c) {
  return is_alphanumeric(c) || c == U'-' || c == U'.' || c == U':' || c == U'_';
}

// The character that ends just before byte `end`; U+FFFD when those bytes are no
// complete UTF-8 character.
char32_t code_point_before(std::string_view text, std::size_t end) {
  std::size_t start = end - 1;
  while (start > 0 && end - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
  std::size_t index = start;
  char32_t c = next_code_point(text, index);
  return index == end ? c : U'\uFFFD';
}

std::size_t skip_white_space(std::string_view text, std::size_t index) {
  while (index < text.size()) {
    std::size_t next = index;
    if (!is_white_space(next_code_point(text, next))) break;
    index = next;
  }
  return index;
}

struct NamespaceDeclaration {
  std::string prefix;
  std::size_t offset = 0;  // where its "xmlns:" starts
};

std::optional<NamespaceDeclaration> find_namespace_declaration(std::string_view text,
                                                               std::string_view namespace_name) {
  constexpr std::string_view marker = "xmlns:";
  std::size_t resume = 0;
  while (true) {
    std::size_t at = text.find(marker, resume);
    if (at == std::string_view::npos) return std::nullopt;
    std::size_t equals = text.find('=', at + marker.size());
    if (equals == std::string_view::npos) return std::nullopt;
    std::string_view prefix = trim_white_space(text.substr(at + marker.size(), equals - at - marker.size()));
    std::size_t open = skip_white_space(text, equals + 1);
    if (open < text.size() && is_quote(text[open])) {
      std::size_t close = text.find(text[open], open + 1);
      if (close != std::string_view::npos && text.substr(open + 1, close - open - 1) == namespace_name &&
          !prefix.empty()) {
        return NamespaceDeclaration{std::string(prefix), at};
      }
    }
    resume = equals + 1;
  }
}

// An rdf:Description start tag: its '<', the insertion point and the byte after its '>'.
struct StartTag {
  std::size_t start = 0;
  std::size_t insertion_point = 0;
  std::size_t end = 0;
};

std::string description_tag_marker(std::string_view text) {
  std::optional<std::string> prefix = xmp_namespace_prefix(text, rdf_namespace);
  return "<" + prefix.value_or("rdf") + ":Description";
}

// The first rdf:Description start tag at or after `from`. Quoted attribute values may hold
// '>', so the tag ends at the first '>' outside quotes.
std::optional<StartTag> description_tag_from(std::string_view text, std::string_view marker, std::size_t from) {
  std::size_t start = text.find(marker, from);
  if (start == std::string_view::npos) return std::nullopt;
  char open_quote = 0;
  for (std::size_t i = start; i < text.size(); ++i) {
    char c = text[i];
    if (open_quote != 0) {
      if (c == open_quote) open_quote = 0;
    } else if (is_quote(c)) {
      open_quote = c;
    } else if (c == '>') {
      std::size_t insertion = (i > 0 && text[i - 1] == '/') ? i - 1 : i;
      return StartTag{start, insertion, i + 1};
    }
  }
  return std::nullopt;
}

// The start tag that a new attribute of the namespace declared at `declaration` goes
// into, and whether the declaration is in scope there. Tools that write one
// rdf:Description per namespace declare each namespace on its own tag, and an attribute
// whose prefix is not in scope makes the whole packet unreadable to strict XMP readers.
struct InsertionTag {
  StartTag tag;
  bool declared = false;
};

std::optional<InsertionTag> insertion_tag_for(std::string_view text, std::size_t declaration) {
  std::string marker = description_tag_marker(text);
  std::optional<StartTag> first = description_tag_from(text, marker, 0);
  if (!first) return std::nullopt;
  // Declared on an enclosing element (x:xmpmeta, rdf:RDF): in scope everywhere.
  if (declaration < first->start) return InsertionTag{*first, true};
  for (std::optional<StartTag> tag = first; tag; tag = description_tag_from(text, marker, tag->start + 1)) {
    if (tag->start <= declaration && declaration < tag->end) return InsertionTag{*tag, true};
  }
  return InsertionTag{*first, false};
}

std::string rating_text(const FileMark& mark) {
  if (mark.flag == Flag::Reject) return "-1";
  return std::to_string(mark.rating.value_or(0));
}

std::string new_sidecar_text(const FileMark& mark) {
  std::string text;
  text += fmt::format("<x:xmpmeta xmlns:x=\"{}\" x:xmptk=\"Velporas Fotarium\">\n", xmp_meta_namespace);
  text += fmt::format(" <rdf:RDF xmlns:rdf=\"{}\">\n", rdf_namespace);
  text += "  <rdf:Description rdf:about=\"\"\n";
  text += fmt::format("    xmlns:xmp=\"{}\"\n", xmp_basic_namespace);
  text += fmt::format("    xmlns:photomechanic=\"{}\"\n", photo_mechanic_namespace);
  if (mark.flag == Flag::Pick) {
    text += fmt::format("   xmp:Rating=\"{}\"\n", rating_text(mark));
    text += "   photomechanic:Tagged=\"True\"/>\n";
  } else {
    text += fmt::format("   xmp:Rating=\"{}\"/>\n", rating_text(mark));
  }
  text += " </rdf:RDF>\n";
  text += "</x:xmpmeta>\n";
  return text;
}

// Removes every `Tagged` of Photo Mechanic's namespace, with the line it stood on when it
// is an element of its own.
void remove_tagged(std::string& text) {
  std::optional<std::string> prefix = xmp_namespace_prefix(text, photo_mechanic_namespace);
  if (!prefix) return;
  std::string qualified = *prefix + ":Tagged";
  while (std::optional<XmpPropertyMatch> match = xmp_find_property(text, qualified)) {
    std::size_t start = match->span_start;
    std::size_t end = match->span_end;
    if (match->form == XmpPropertyForm::Element) {
      while (start > 0 && (text[start - 1] == ' ' || text[start - 1] == '\t')) --start;
      if (text.compare(end, 2, "\r\n") == 0) {
        end += 2;
      } else if (end < text.size() && text[end] == '\n') {
        end += 1;
      }
    }
    text.erase(start, end - start);
  }
}

// The folder part of a path; a bare name or a root has none.
std::optional<std::filesystem::path> folder_of(const std::filesystem::path& path) {
  if (!path.has_relative_path() || !path.has_parent_path()) return std::nullopt;
  return path.parent_path();
}

// The last component of a path as text; "." and ".." name no file.
std::optional<std::string> file_name_of(const std::filesystem::path& path) {
  std::filesystem::path name = path.filename();
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  return decode_utf8_lossy(name.native());
}

// The name up to its last '.', unless that '.' starts the name.
std::string_view name_stem(std::string_view name) {
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return name;
  return name.substr(0, dot);
}

std::optional<double> parse_finite_decimal(std::string_view text) {
  text = trim_white_space(text);
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

constexpr std::string_view embedded_xmp_extensions[] = {"jpg", "jpeg", "hif", "heic", "heif",
                                                        "tif", "tiff", "png", "webp", "avif"};

}  // namespace

std::optional<FileMark> xmp_marks_from_values(std::optional<std::string_view> rating,
                                             std::optional<std::string_view> tagged) {
  FileMark mark;
  std::optional<double> number = rating ? parse_finite_decimal(*rating) : std::nullopt;
  if (number && *number < 0) return FileMark{std::nullopt, Flag::Reject};
  if (number) {
    double rounded = std::round(*number);
    if (rounded >= 1 && rounded <= 5) mark.rating = static_cast<std::uint8_t>(rounded);
  }
  if (tagged) {
    std::string word = to_lower_full(trim_white_space(*tagged));
    if (word == "1" || word == "yes" || word == "true") mark.flag = Flag::Pick;
  }
  if (!mark.rating && !mark.flag) return std::nullopt;
  return mark;
}

std::optional<std::string> xmp_namespace_prefix(std::string_view text, std::string_view namespace_name) {
  std::optional<NamespaceDeclaration> declaration = find_namespace_declaration(text, namespace_name);
  if (!declaration) return std::nullopt;
  return std::move(declaration->prefix);
}

std::optional<XmpPropertyMatch> xmp_find_property(std::string_view text, std::string_view qualified_name) {
  if (qualified_name.empty()) return std::nullopt;
  std::size_t from = 0;
  while (true) {
    std::size_t at = text.find(qualified_name, from);
    if (at == std::string_view::npos) return std::nullopt;
    std::size_t after = at + qualified_name.size();
    from = after;
    if (after < text.size()) {
      std::size_t index = after;
      if (is_name_character(next_code_point(text, index))) continue;
    }
    char32_t before = at == 0 ? U' ' : code_point_before(text, at);
    if (is_white_space(before)) {
      std::size_t equals = skip_white_space(text, after);
      if (equals >= text.size() || text[equals] != '=') continue;
      std::size_t open = skip_white_space(text, equals + 1);
      if (open >= text.size() || !is_quote(text[open])) continue;
      std::size_t close = text.find(text[open], open + 1);
      if (close == std::string_view::npos) continue;
      std::size_t start = at;
      while (start > 0 && is_ascii_white_space(text[start - 1])) --start;
      return XmpPropertyMatch{XmpPropertyForm::Attribute, start, close + 1, open + 1, close};
    }
    if (before != U'<') continue;
    std::size_t tag_end = text.find('>', after);
    if (tag_end == std::string_view::npos) return std::nullopt;
    if (text[tag_end - 1] == '/') {
      return XmpPropertyMatch{XmpPropertyForm::Element, at - 1, tag_end + 1, tag_end - 1, tag_end - 1};
    }
    std::string closing = fmt::format("</{}>", qualified_name);
    std::size_t close = text.find(closing, tag_end + 1);
    if (close == std::string_view::npos) return std::nullopt;
    return XmpPropertyMatch{XmpPropertyForm::Element, at - 1, close + closing.size(), tag_end + 1, close};
  }
}

std::optional<std::string> xmp_read_property(std::string_view text, std::string_view namespace_name,
                                             std::string_view local_name) {
  std::optional<std::string> prefix = xmp_namespace_prefix(text, namespace_name);
  if (!prefix) return std::nullopt;
  std::optional<XmpPropertyMatch> match = xmp_find_property(text, *prefix + ":" + std::string(local_name));
  if (!match) return std::nullopt;
  std::string value(trim_white_space(text.substr(match->value_start, match->value_end - match->value_start)));
  value = replace_all(value, "&quot;", "\"");
  value = replace_all(value, "&apos;", "'");
  value = replace_all(value, "&lt;", "<");
  value = replace_all(value, "&gt;", ">");
  return replace_all(value, "&amp;", "&");
}

std::optional<XmpDescriptionTag> xmp_description_tag(std::string_view text) {
  std::optional<StartTag> tag = description_tag_from(text, description_tag_marker(text), 0);
  if (!tag) return std::nullopt;
  return XmpDescriptionTag{tag->start, tag->insertion_point};
}

bool xmp_set_property(std::string& text, std::string_view namespace_name, std::string_view default_prefix,
                      std::string_view local_name, std::string_view value) {
  std::optional<NamespaceDeclaration> declaration = find_namespace_declaration(text, namespace_name);
  if (!declaration) {
    std::optional<XmpDescriptionTag> tag = xmp_description_tag(text);
    if (!tag) return false;
    text.insert(tag->insertion_point, fmt::format("\n    xmlns:{}=\"{}\"", default_prefix, namespace_name));
    declaration = NamespaceDeclaration{std::string(default_prefix), tag->insertion_point + 1};
  }
  std::string qualified = declaration->prefix + ":" + std::string(local_name);
  std::optional<XmpPropertyMatch> match = xmp_find_property(text, qualified);
  if (match && match->form == XmpPropertyForm::Attribute) {
    text.replace(match->value_start, match->value_end - match->value_start, value);
  } else if (match) {
    text.replace(match->span_start, match->span_end - match->span_start,
                 fmt::format("<{0}>{1}</{0}>", qualified, value));
  } else {
    std::optional<InsertionTag> target = insertion_tag_for(text, declaration->offset);
    if (!target) return false;
    std::string addition;
    if (!target->declared) {
      addition = fmt::format("\n    xmlns:{}=\"{}\"", declaration->prefix, namespace_name);
    }
    addition += fmt::format("\n   {}=\"{}\"", qualified, value);
    text.insert(target->tag.insertion_point, addition);
  }
  // In a text that is no well-formed XMP the value may land where no reader finds it
  // (behind an element that is never closed, or after an "xmlns:" without a value, which
  // the reader then takes for the start of the declaration added behind it), and each
  // later change would add it once more: only a value that reads back is a success.
  return xmp_read_property(text, namespace_name, local_name) == value;
}

std::optional<std::string> build_sidecar_text(std::optional<std::string_view> existing, const FileMark& mark) {
  if (!existing) return new_sidecar_text(mark);
  std::string text(skip_byte_order_marks(*existing));
  if (!xmp_description_tag(text)) return std::nullopt;
  if (!xmp_set_property(text, xmp_basic_namespace, "xmp", "Rating", rating_text(mark))) return std::nullopt;
  if (mark.flag == Flag::Pick) {
    if (!xmp_set_property(text, photo_mechanic_namespace, "photomechanic", "Tagged", "True")) return std::nullopt;
  } else {
    remove_tagged(text);
  }
  // A text that is no well-formed XMP may take the new values where no reader finds them,
  // setting one value may change where the other is found, and an element that runs on
  // over other markup takes that markup with it when it is replaced: such a sidecar is
  // left as it is rather than written without the mark, or written so that no later
  // change can be made to it. What reads back is exactly what was written, and the start
  // tag that later changes go into is still there, so writing the same mark again
  // changes nothing.
  const std::optional<std::string> tagged = xmp_read_property(text, photo_mechanic_namespace, "Tagged");
  if (xmp_read_property(text, xmp_basic_namespace, "Rating") != rating_text(mark)) return std::nullopt;
  if (mark.flag == Flag::Pick ? tagged != "True" : tagged.has_value()) return std::nullopt;
  if (!xmp_description_tag(text)) return std::nullopt;
  return text;
}

std::optional<FileMark> xmp_text_mark(std::string_view text) {
  std::optional<std::string> rating = xmp_read_property(text, xmp_basic_namespace, "Rating");
  std::optional<std::string> tagged = xmp_read_property(text, photo_mechanic_namespace, "Tagged");
  return xmp_marks_from_values(rating ? std::optional<std::string_view>(*rating) : std::nullopt,
                              tagged ? std::optional<std::string_view>(*tagged) : std::nullopt);
}

std::vector<std::string> list_folder_names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = ::readdir(dir)) {
    std::string_view name = entry->d_name;
    // A name that is not UTF-8 is no name a catalogued file's sidecar can have: read as
    // text, it would name no file, or the sidecar of another file.
    if (name == "." || name == ".." || !is_valid_utf8(name)) continue;
    names.push_back(std::string(name));
  }
  ::closedir(dir);
  return names;
}

SidecarNames::SidecarNames(std::span<const std::string> entry_names) {
  for (const std::string& entry : entry_names) {
    // Only a name ending in ".xmp" in some letter case can equal a candidate below once
    // lower-cased (no other letter lower-cases to x, m or p), so only those are kept.
    if (entry.size() > 4 && ends_with_ignoring_ascii_case(entry, ".xmp")) {
      by_lower_name_.try_emplace(to_lower_full(entry), entry);
    }
  }
}

std::optional<std::string> SidecarNames::match(std::string_view name) const {
  if (by_lower_name_.empty()) return std::nullopt;
  for (std::string candidate : {std::string(name_stem(name)) + ".xmp", std::string(name) + ".xmp"}) {
    auto found = by_lower_name_.find(to_lower_full(candidate));
    if (found != by_lower_name_.end()) return found->second;
  }
  return std::nullopt;
}

std::optional<std::string> match_sidecar_name(std::string_view name, std::span<const std::string> entry_names) {
  return SidecarNames(entry_names).match(name);
}

std::optional<std::filesystem::path> find_xmp_sidecar(const std::filesystem::path& media_path) {
  std::optional<std::filesystem::path> folder = folder_of(media_path);
  std::optional<std::string> name = file_name_of(media_path);
  if (!folder || !name) return std::nullopt;
  std::optional<std::string> found = match_sidecar_name(*name, list_folder_names(*folder));
  if (!found) return std::nullopt;
  return *folder / *found;
}

std::expected<std::optional<FileMark>, std::error_code> read_sidecar_mark(const std::filesystem::path& sidecar_path) {
  std::expected<std::string, std::error_code> bytes = read_regular_file(sidecar_path, sidecar_read_limit);
  if (!bytes) {
    // A sidecar that went away between the listing and now simply has nothing to say.
    if (bytes.error() == std::errc::no_such_file_or_directory) return std::nullopt;
    return std::unexpected(bytes.error());
  }
  return xmp_text_mark(decode_utf8_lossy(*bytes));
}

std::optional<std::string> read_embedded_xmp(const std::filesystem::path& picture_path) {
  constexpr std::string_view open_tag = "<x:xmpmeta";
  constexpr std::string_view close_tag = "</x:xmpmeta>";
  std::expected<std::string, std::error_code> bytes = read_file(picture_path, embedded_read_limit);
  if (!bytes || bytes->size() < open_tag.size()) return std::nullopt;
  std::size_t start = bytes->find(open_tag);
  if (start == std::string::npos) return std::nullopt;
  std::size_t close = bytes->find(close_tag, start);
  if (close == std::string::npos) return std::nullopt;
  return decode_utf8_lossy(std::string_view(*bytes).substr(start, close + close_tag.size() - start));
}

std::expected<std::optional<FileMark>, std::error_code> read_xmp_mark(const std::filesystem::path& media_path,
                                                                      const SidecarNames& sidecars) {
  std::optional<std::string> name = file_name_of(media_path);
  if (!name) return std::nullopt;
  std::string extension = normalize_extension(file_extension_lower(*name));
  if (is_raw_extension(extension)) {
    // The embedded metadata of a RAW file is the camera's; the user's marks live beside it.
    std::optional<std::string> sidecar = sidecars.match(*name);
    std::optional<std::filesystem::path> folder = folder_of(media_path);
    if (!sidecar || !folder) return std::nullopt;
    return read_sidecar_mark(*folder / *sidecar);
  }
  for (std::string_view embedded : embedded_xmp_extensions) {
    if (extension != embedded) continue;
    std::optional<std::string> packet = read_embedded_xmp(media_path);
    if (!packet) return std::nullopt;
    return xmp_text_mark(*packet);
  }
  return std::nullopt;
}

std::expected<void, std::string> write_xmp_sidecar(const std::filesystem::path& raw_path, const FileMark& mark) {
  std::optional<std::filesystem::path> folder = folder_of(raw_path);
  if (!folder) return std::unexpected(std::string("The RAW file has no folder."));
  std::string name = file_name_of(raw_path).value_or(std::string());
  std::optional<std::string> found = match_sidecar_name(name, list_folder_names(*folder));
  std::filesystem::path target = *folder / (found ? *found : std::string(name_stem(name)) + ".xmp");
  bool has_mark = mark.rating.has_value() || mark.flag.has_value();
  std::string left_as_it_is = fmt::format("The XMP sidecar of {} couldn’t be read, so it was left as it is.", name);

  std::optional<std::string> existing;
  if (found) {
    std::expected<std::string, std::error_code> bytes = read_regular_file(target, sidecar_read_limit);
    if (!bytes) {
      if (!has_mark) return {};
      return std::unexpected(left_as_it_is);
    }
    existing = decode_utf8_lossy(*bytes);
  }
  // An empty mark creates no sidecar; an existing one is still brought up to date.
  if (!existing && !has_mark) return {};

  std::optional<std::string> text =
      build_sidecar_text(existing ? std::optional<std::string_view>(*existing) : std::nullopt, mark);
  if (!text) return std::unexpected(left_as_it_is);
  std::expected<void, std::error_code> written = write_file_atomically(target, *text);
  if (!written) {
    return std::unexpected(fmt::format("The XMP sidecar of {} couldn’t be saved: {}", name, written.error().message()));
  }
  return {};
}

}  // namespace fotarium::core
